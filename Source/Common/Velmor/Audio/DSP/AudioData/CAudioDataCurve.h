#pragma once

#include "Velmor/Core/Ownership/IRefCountItem.h"
#include "Velmor/Math/IFunction.h"

#include <cstdint>

namespace Velmor::DataModel::Objects
{
class IDynamicPropertyValue;
}

namespace Velmor::Audio
{

class CAudioData;
namespace DSP
{
class IAudioData;
}

/** Audio data as a curve: x is the position as a fraction of the length, y the mean over the
    channels of the sample there. The data is owned, or shared through a property value's
    reference-counted holder. Built on one thread, then only read (evaluated, cloned, stored). */
class CAudioDataCurve final : public Math::IFunction
{
public:
    static constexpr const char* ClassId = "{8FECD0D5-90DB-4EC8-96CF-646ED45B42AC}";
    using IPropertyHolder = Core::IRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>;

    CAudioDataCurve() = default;
    CAudioDataCurve(const CAudioDataCurve&) = delete;
    CAudioDataCurve& operator=(const CAudioDataCurve&) = delete;
    ~CAudioDataCurve() override;

    /** With data: "isNull" false and the data's stored values; without: "isNull" true. The
        samples limit is not stored. */
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const noexcept override;
    /** Shares the holder; a curve that owns its data clones to one without data. */
    Math::IFunction* Clone() const override;
    /** A failed read leaves the curve as it was. */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** Takes over data (or none). */
    void SetAudioData(CAudioData* data);
    /** Shares the audio data of the holder's property value (one reference taken), or none. */
    void SetSharedAudioData(IPropertyHolder* holder);
    /** Samples used from the start; negative for all. */
    void SetMaxSamplesCount(std::int64_t count) noexcept { mMaxSamples = count; }
    const DSP::IAudioData* GetAudioData() const noexcept { return mData; }

private:
    void ReleaseData() noexcept;

    DSP::IAudioData* mData = nullptr;
    IPropertyHolder* mHolder = nullptr;
    std::int64_t mMaxSamples = -1;
};

} // namespace Velmor::Audio
