/*
 * Backs a resizable contiguous stream whose samples are zeroed whenever the silent flag flips.
 * Copies carry a pending clear along with the samples, so a copy of a lazily silenced stream still
 * reads as zero.
 */
#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"

#include <algorithm>

namespace Velmor::Audio::DSP
{

CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& other)
    : IAudioStream(),
      mLazyClear(other.mLazyClear),
      mSamples(other.mSamples),
      mSilent(other.mSilent),
      mClearPending(other.mClearPending)
{
}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other)
{
    if (this == &other)
        return *this;
    const int count = other.mSamples.GetCount();
    if (!mSamples.SetSize(count, true))
        return *this;
    if (count > 0)
        std::copy_n(other.mSamples.GetData(), count, mSamples.GetData());
    // mLazyClear stays the target's own; a pending clear taken from a lazy source is still
    // honoured at the next data access.
    mSilent = other.mSilent;
    mClearPending = other.mClearPending;
    return *this;
}

void CDynamicAudioStream::SetSilent(bool silent) noexcept
{
    if (silent == mSilent)
        return;
    mSilent = silent;
    mClearPending = true;
    if (!mLazyClear)
        ClearPending();
}

bool CDynamicAudioStream::Resize(int count, bool allowShrink)
{
    if (count < 0)
        return false;
    // For a stream that is not silent SetSilent returns early, so growing it does not zero its
    // samples.
    if (count > mSamples.GetCount())
        SetSilent(false);
    return mSamples.SetSize(count, allowShrink);
}

void CDynamicAudioStream::Clear() noexcept
{
    ZeroPending();
}

void CDynamicAudioStream::ZeroPending() noexcept
{
    mClearPending = false;
    std::fill_n(mSamples.GetData(), mSamples.GetCount(), 0.0f);
}

} // namespace Velmor::Audio::DSP
