#pragma once

#include "Velmor/Audio/DSP/IAudioData.h"
#include "Velmor/Audio/DSP/ISampleRate.h"
#include "Velmor/Core/MTRefCountItem.h"
#include "Velmor/DataModel/Objects/IDynamicPropertyValue.h"

#include <memory>

namespace Velmor::Audio
{

/** A custom property value holding audio data, shared between copies through atomic reference
    counts, and presented resampled to a requested sample rate when automatic resampling is on.
    Made, read and re-rated off the audio thread; the audio thread uses its own copy. */
class CAudioDataPropertyValue final : public DataModel::Objects::IDynamicPropertyValue, public DSP::ISampleRate
{
public:
    static constexpr const char* ClassId = "{81C2491E-6BA9-4C43-BCC7-D3231E48DE2F}";

    /** Owns the audio data it is given. */
    struct SOwnedAudioData
    {
        explicit SOwnedAudioData(DSP::IAudioData* data) noexcept : data(data) {}
        explicit operator DSP::IAudioData*() const noexcept { return data.get(); }
        std::unique_ptr<DSP::IAudioData> data;
    };
    using CHolder = Core::MTRefCountItem<DSP::IAudioData*, SOwnedAudioData>;

    /** No data, sample rate 0, automatic resampling on. */
    CAudioDataPropertyValue() = default;
    /** Takes over data (may be null) as its source, at data's own rate. */
    CAudioDataPropertyValue(DSP::IAudioData* data, bool autoResample);
    CAudioDataPropertyValue(const CAudioDataPropertyValue&) = delete;
    CAudioDataPropertyValue& operator=(const CAudioDataPropertyValue&) = delete;
    ~CAudioDataPropertyValue() override;

    /** The value itself, its current data (IAudioData, may be null), and ISampleRate only while
        automatic resampling is on. */
    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    /** Shares the data. */
    IDynamicPropertyValue* Clone() const override;
    /** Same rate, count and samples, or both without data. */
    bool IsEqual(const IDynamicPropertyValue& other) const override;
    const char* GetTypeId() const override { return ClassId; }
    /** "autoResample", "isNull" and the source data's own values. */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** A failed read, or data holding a sample that is not a finite number, leaves the value
        as it was. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    double GetSampleRate() const override { return mSampleRate; }
    /** A new rate resamples the source (once per rate) when automatic resampling is on. */
    void SetSampleRate(double sampleRate) override;

    DSP::IAudioData* GetAudioData() const noexcept { return mCurrent; }
    DSP::IAudioData* GetSourceAudioData() const noexcept;
    bool IsAutoResample() const noexcept { return mAutoResample; }

    /** Every sample of every channel is a finite number. */
    static bool HasOnlyFiniteSamples(const DSP::IAudioData& data);

private:
    void UpdatePresentedData();
    void ReleaseHolders() noexcept;

    CHolder* mSource = nullptr;
    CHolder* mResampled = nullptr;
    DSP::IAudioData* mCurrent = nullptr;
    double mSampleRate = 0.0;
    bool mAutoResample = true;
};

} // namespace Velmor::Audio
