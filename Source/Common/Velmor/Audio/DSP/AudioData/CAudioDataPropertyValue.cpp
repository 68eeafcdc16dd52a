/*
 * Keeps audio data as a property value and presents it at the sample rate it is told to follow.
 * mSource holds the data as supplied, mResampled an optional converted copy, and mCurrent points
 * to whichever of the two is presented. A change of rate or data goes through UpdatePresentedData,
 * which either converts at once or leaves that to the reader of the data. Clones share both
 * holders by reference count, and only the source is stored.
 */
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Velmor::Audio
{

// The holder takes over the data, and mCurrent is a plain pointer into it. Following the data's
// own rate at first means that nothing is converted until another rate is set.
CAudioDataPropertyValue::CAudioDataPropertyValue(DSP::IAudioData* data, bool autoResample) : mAutoResample(autoResample)
{
    if (data != nullptr)
    {
        mSource = new CHolder(data);
        mCurrent = data;
        mSampleRate = data->GetSampleRate();
    }
}

CAudioDataPropertyValue::~CAudioDataPropertyValue()
{
    ReleaseHolders();
}

// mCurrent points into one of the holders, so it must be cleared along with them.
void CAudioDataPropertyValue::ReleaseHolders() noexcept
{
    if (mSource != nullptr)
        mSource->Release();
    if (mResampled != nullptr)
        mResampled->Release();
    mSource = nullptr;
    mResampled = nullptr;
    mCurrent = nullptr;
}

DSP::IAudioData* CAudioDataPropertyValue::GetSourceAudioData() const noexcept
{
    return mSource != nullptr ? mSource->GetItem() : nullptr;
}

void* CAudioDataPropertyValue::QueryInterface(const char* interfaceId)
{
    // The cast to const selects the other overload; without it this function would call itself.
    return const_cast<void*>(static_cast<const CAudioDataPropertyValue*>(this)->QueryInterface(interfaceId));
}

const void* CAudioDataPropertyValue::QueryInterface(const char* interfaceId) const
{
    if (Runtime::AreIdsEqual(interfaceId, ClassId))
        return this;
    // This is the presented data, which may be null. The pointer can become invalid when the rate
    // or the data changes, so it should be queried again afterwards.
    if (Runtime::AreIdsEqual(interfaceId, DSP::IAudioData::InterfaceId))
        return mCurrent;
    // With automatic resampling off, the rate interface is not offered, so a caller that asks for
    // it here finds nothing to set. The cast matters because the caller gets an untyped pointer,
    // which must be the address of that base.
    if (Runtime::AreIdsEqual(interfaceId, DSP::ISampleRate::InterfaceId) && mAutoResample)
        return static_cast<const DSP::ISampleRate*>(this);
    return nullptr;
}

// The samples are shared, not copied. Setting another rate on the clone later exchanges its own
// pointers and leaves this value's presented data as it is.
DataModel::Objects::IDynamicPropertyValue* CAudioDataPropertyValue::Clone() const
{
    auto* clone = new CAudioDataPropertyValue();
    clone->mSampleRate = mSampleRate;
    clone->mAutoResample = mAutoResample;
    clone->mSource = mSource;
    clone->mResampled = mResampled;
    clone->mCurrent = mCurrent;
    if (mSource != nullptr)
        mSource->AddRef();
    if (mResampled != nullptr)
        mResampled->AddRef();
    return clone;
}

bool CAudioDataPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    // The query for ClassId returns the object's own address as an untyped pointer, so it may be
    // cast back to exactly this class.
    const auto* value = static_cast<const CAudioDataPropertyValue*>(other.QueryInterface(ClassId));
    if (value == nullptr)
        return false;
    if (mCurrent == nullptr || value->mCurrent == nullptr)
        return mCurrent == nullptr && value->mCurrent == nullptr;
    // Comparing reads the samples only; the streams ask for write access to find them. The rate
    // followed counts too: data left to its reader to convert is presented at its own rate.
    return mSampleRate == value->mSampleRate && mCurrent->GetSampleRate() == value->mCurrent->GetSampleRate() &&
           mCurrent->GetSamplesCount() == value->mCurrent->GetSamplesCount() &&
           DSP::AreAudioStreamVectorsEqual(mCurrent->GetChannels(), value->mCurrent->GetChannels(), -1);
}

bool CAudioDataPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    stream.WriteBool("autoResample", mAutoResample); // not counted
    // The source is stored, not the converted copy, so saving and loading repeatedly does not
    // resample the samples again and again.
    DSP::IAudioData* source = GetSourceAudioData();
    const bool isNull = stream.WriteBool("isNull", source == nullptr);
    const bool data = source == nullptr || CAudioData::Serialize(stream, *source);
    return isNull && data;
}

// Reads into local variables and checks them before touching a member. In partial mode a missing
// flag keeps its present value, and the current source supplies missing parts of the data.
bool CAudioDataPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool partial = stream.GetModeFlag();
    bool autoResample = mAutoResample;
    const bool flagFound = stream.ReadBool("autoResample", autoResample) || partial;
    bool isNull = GetSourceAudioData() == nullptr;
    const bool nullFound = stream.ReadBool("isNull", isNull) || partial;
    std::unique_ptr<CAudioData> data;
    bool result = flagFound && nullFound;
    if (!isNull)
    {
        data.reset(CAudioData::DeSerialize(stream, GetSourceAudioData()));
        // A sample that is not a finite number would make everything convolved with it NaN.
        result = data != nullptr && HasOnlyFiniteSamples(*data) && IsWithinBounds(*data);
    }
    if (!result)
        return false; // a malformed record changes nothing

    // Must come after DeSerialize, which may read from the source released here.
    ReleaseHolders();
    mAutoResample = autoResample;
    if (data != nullptr)
    {
        mCurrent = data.get();
        mSource = new CHolder(data.release());
        // A rate already being followed survives: a value following 48000 that loads data at 44100
        // stays at 48000 if automatic resampling is on. With it off, the rate becomes 44100.
        if (mSampleRate == 0.0 || !mAutoResample)
            mSampleRate = mCurrent->GetSampleRate();
        // States are read on the host's threads: the conversion is left to the data's reader.
        UpdatePresentedData(false);
    }
    return true;
}

// Converts on the calling thread, unless nothing would change. After SetSampleRateDeferred(48000)
// on data at 44100, calling this with 48000 still converts, although the rate is the same.
void CAudioDataPropertyValue::SetSampleRate(double sampleRate)
{
    // The same rate converts again only when an earlier call left the conversion to the reader.
    if (sampleRate == mSampleRate && (mCurrent == nullptr || mSampleRate == 0.0 ||
                                      mCurrent->GetSampleRate() == mSampleRate || mCurrent->GetSamplesCount() <= 0))
        return;
    mSampleRate = sampleRate;
    UpdatePresentedData(true);
}

// Presents the source at its own rate, unless a copy at the new rate already exists or none is
// needed.
void CAudioDataPropertyValue::SetSampleRateDeferred(double sampleRate)
{
    mSampleRate = sampleRate;
    UpdatePresentedData(false);
}

// Chooses what mCurrent points to: the source if its rate fits, else an existing copy at the right
// rate, else a new copy or, without `convert`, the source unconverted.
void CAudioDataPropertyValue::UpdatePresentedData(bool convert)
{
    DSP::IAudioData* source = GetSourceAudioData();
    if (source == nullptr)
        return;
    // An empty response stays empty: resampling would invent samples.
    if (mSampleRate == 0.0 || mSampleRate == source->GetSampleRate() || source->GetSamplesCount() <= 0)
    {
        // The source itself is presented from here on, so this value gives up its reference to the
        // copy.
        if (mResampled != nullptr)
            mResampled->Release();
        mResampled = nullptr;
        mCurrent = source;
        return;
    }
    if (mResampled != nullptr)
    {
        if (mResampled->GetItem()->GetSampleRate() == mSampleRate)
        {
            mCurrent = mResampled->GetItem();
            return;
        }
        // The copy has the wrong rate. A new one is made from the source, not from this one, so
        // going from 44100 to 48000 and then to 96000 converts just once from 44100.
        mResampled->Release();
        mResampled = nullptr;
    }
    if (!convert)
    {
        mCurrent = source;
        return;
    }
    CAudioData* resampled = CAudioData::Resample(*source, 1, mSampleRate);
    mResampled = resampled != nullptr ? new CHolder(resampled) : nullptr;
    // If the conversion fails this is null, and the value presents no data until the rate or the
    // data changes.
    mCurrent = resampled;
}

bool CAudioDataPropertyValue::HasOnlyFiniteSamples(const DSP::IAudioData& data)
{
    const std::int64_t count = data.GetSamplesCount();
    // Reading only: the streams' read access is not const.
    auto& channels = const_cast<DSP::IAudioData&>(data).GetChannels();
    for (int c = 0; c < channels.GetCount(); ++c)
    {
        DSP::IAudioStream& stream = channels.GetItem(c);
        const float* samples = stream.GetData();
        // The smaller of the two lengths keeps the loop inside a channel that is shorter than the
        // samples count.
        const std::int64_t n = std::min<std::int64_t>(count, stream.GetSize());
        for (std::int64_t k = 0; samples != nullptr && k < n; ++k)
            if (!std::isfinite(samples[k * stream.GetStride()]))
                return false;
    }
    return true;
}

// Data without samples passes whatever its rate. Otherwise a rate of NaN fails the comparisons,
// and the length is compared as a product, which needs no division by the rate.
bool CAudioDataPropertyValue::IsWithinBounds(const DSP::IAudioData& data) noexcept
{
    const std::int64_t count = data.GetSamplesCount();
    if (count <= 0)
        return true;
    const double rate = data.GetSampleRate();
    return rate >= kMinSampleRate && rate <= kMaxSampleRate && static_cast<double>(count) <= kMaxSeconds * rate;
}

namespace
{
[[maybe_unused]] const bool kPropertyValueRegistered =
    Runtime::RegisterClass<CAudioDataPropertyValue, DataModel::Objects::IDynamicPropertyValue>();
} // namespace

} // namespace Velmor::Audio
