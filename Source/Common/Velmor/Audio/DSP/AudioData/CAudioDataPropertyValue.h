#pragma once

#include "Velmor/Audio/DSP/AudioData/IAudioData.h"
#include "Velmor/Audio/DSP/Setup/ISampleRate.h"
#include "Velmor/Core/Ownership/MTRefCountItem.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <memory>

namespace Velmor::Audio
{

/** A custom property value holding audio data, shared between copies through atomic reference
    counts, and presented resampled to a requested sample rate when automatic resampling is on.
    Made, read and re-rated off the audio thread; the audio thread uses its own copy. The audio
    is an impulse response: data outside the bounds below is refused, so that no value asks for
    unbounded work of whoever converts or prepares it. */
class CAudioDataPropertyValue final : public DataModel::Objects::IDynamicPropertyValue, public DSP::ISampleRate
{
public:
    static constexpr const char* ClassId = "{81C2491E-6BA9-4C43-BCC7-D3231E48DE2F}";

    /** The rates a response may have, and its longest duration at its own rate. */
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 384000.0;
    static constexpr double kMaxSeconds = 10.0;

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
    /** Same rate followed, presented rate, count and samples, or both without data. */
    bool IsEqual(const IDynamicPropertyValue& other) const override;
    const char* GetTypeId() const override { return ClassId; }
    /** "autoResample", "isNull" and the source data's own values. */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** A failed read, data holding a sample that is not a finite number, or data out of the
        bounds leaves the value as it was. Reading converts nothing: the data read is presented
        at its own rate until a rate is set again (SetSampleRate). */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    double GetSampleRate() const override { return mSampleRate; }
    /** A new rate resamples the source (once per rate) when automatic resampling is on. */
    void SetSampleRate(double sampleRate) override;
    /** Takes the rate and converts nothing: a copy already at that rate is presented, else the
        source at its own rate, which its reader converts (the convolver's preparation does). */
    void SetSampleRateDeferred(double sampleRate) override;

    DSP::IAudioData* GetAudioData() const noexcept { return mCurrent; }
    DSP::IAudioData* GetSourceAudioData() const noexcept;
    bool IsAutoResample() const noexcept { return mAutoResample; }

    /** Every sample of every channel is a finite number. */
    static bool HasOnlyFiniteSamples(const DSP::IAudioData& data);
    /** Data without samples, or at a rate from kMinSampleRate to kMaxSampleRate lasting at most
        kMaxSeconds. */
    static bool IsWithinBounds(const DSP::IAudioData& data) noexcept;

private:
    /** convert: resample now when no copy at the rate exists; else present the source. */
    void UpdatePresentedData(bool convert);
    void ReleaseHolders() noexcept;

    CHolder* mSource = nullptr;
    CHolder* mResampled = nullptr;
    DSP::IAudioData* mCurrent = nullptr;
    double mSampleRate = 0.0;
    bool mAutoResample = true;
};

} // namespace Velmor::Audio
