/*
 * Presents audio samples as a function of a position between 0 and 1, averaged over the channels.
 * The data is either owned by the curve or reached through a reference-counted holder, and whether
 * mHolder is set decides how it is given up. The setters and a successful read replace the data;
 * evaluating, cloning and storing leave it alone.
 */
#include "Velmor/Audio/DSP/AudioData/CAudioDataCurve.h"

#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <memory>

namespace Velmor::Audio
{

namespace
{
// Null when the property value offers no audio data; the curve then evaluates to 0.
DSP::IAudioData* AudioDataOf(CAudioDataCurve::IPropertyHolder& holder)
{
    // The curve only reads the samples; the streams hand them out through their writable side.
    return const_cast<DSP::IAudioData*>(
        static_cast<const DSP::IAudioData*>(holder.GetItem().QueryInterface(DSP::IAudioData::InterfaceId)));
}
} // namespace

CAudioDataCurve::~CAudioDataCurve()
{
    ReleaseData();
}

// With a holder, mData belongs to the property value and only the reference is dropped. Without
// one, the curve owns mData and deletes it.
void CAudioDataCurve::ReleaseData() noexcept
{
    if (mHolder != nullptr)
        mHolder->Release();
    else
        delete mData;
    mHolder = nullptr;
    mData = nullptr;
}

double CAudioDataCurve::Evaluate(double x) const noexcept
{
    if (mData == nullptr)
        return 0.0;
    std::int64_t length = mData->GetSamplesCount();
    if (mMaxSamples >= 0 && mMaxSamples < length)
        length = mMaxSamples;
    if (length <= 0)
        return 0.0;
    const double position = double(length) * x;
    // With 4 samples, x = 0.5 gives index 2, and x = 1 or above gives the last index, 3. A
    // negative x gives 0. NaN, the one value unequal to itself, also takes the last sample, so it
    // never reaches the cast.
    std::int64_t k = position >= double(length) || position != position ? length - 1
                     : position < 0.0                                   ? 0
                                                                        : std::int64_t(position);
    if (k >= length)
        k = length - 1;
    Containers::IVector<DSP::IAudioStream>& channels = mData->GetChannels();
    const int count = channels.GetCount();
    if (count <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        DSP::IAudioStream& channel = channels.GetItem(i);
        const float* data = channel.GetData();
        // A channel shorter than the samples count (not made by this system) adds nothing there.
        if (data != nullptr && k < channel.GetSize())
            sum += double(data[k * channel.GetStride()]);
    }
    // The divisor is the number of all channels, including those that added nothing.
    return sum / count;
}

Math::IFunction* CAudioDataCurve::Clone() const
{
    auto* clone = new CAudioDataCurve();
    clone->mMaxSamples = mMaxSamples;
    clone->SetSharedAudioData(mHolder);
    return clone;
}

void CAudioDataCurve::SetAudioData(CAudioData* data)
{
    ReleaseData();
    mData = data;
}

// The new holder is referenced before the previous one is released, so passing the holder already
// in use cannot destroy it in between.
void CAudioDataCurve::SetSharedAudioData(IPropertyHolder* holder)
{
    IPropertyHolder* previous = mHolder;
    if (previous == nullptr)
        delete mData;
    mData = nullptr;
    mHolder = holder;
    if (holder != nullptr)
    {
        holder->AddRef();
        mData = AudioDataOf(*holder);
    }
    if (previous != nullptr)
        previous->Release();
}

bool CAudioDataCurve::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    if (mData == nullptr)
        return stream.WriteBool("isNull", true);
    const bool isNull = stream.WriteBool("isNull", false);
    return CAudioData::Serialize(stream, *mData) && isNull;
}

bool CAudioDataCurve::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Without a stored flag, the curve's present state decides whether data is expected.
    bool isNull = mData == nullptr;
    bool result = stream.ReadBool("isNull", isNull) || stream.GetModeFlag();
    std::unique_ptr<CAudioData> data;
    if (!isNull)
    {
        data.reset(CAudioData::DeSerialize(stream, mData));
        result = data != nullptr;
    }
    if (!result)
        return false; // a malformed record keeps the current data
    // The old data goes only now, because it served as the default while reading. This also clears
    // mHolder, which makes the curve the owner of the new data.
    ReleaseData();
    mData = data.release();
    return true;
}

namespace
{
// The initializer registers the class with the factory as a side effect; the constant itself is
// not read.
[[maybe_unused]] const bool kCurveRegistered = Runtime::RegisterClass<CAudioDataCurve, Math::IFunction>();
} // namespace

} // namespace Velmor::Audio
