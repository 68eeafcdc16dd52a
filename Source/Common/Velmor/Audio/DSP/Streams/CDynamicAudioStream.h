#pragma once

#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"

namespace Velmor::Audio::DSP
{

/** A contiguous stream owning a growable sample buffer (scratch and accumulation streams).
    Sized off the audio thread; SetSize within the capacity allocates nothing. Any change of the
    silent flag zeroes the samples, at once or, with lazy clearing, at the next data access.
    Final and a plain base, as CAudioStream. */
class CDynamicAudioStream final : public IAudioStream
{
public:
    CDynamicAudioStream() = default;
    CDynamicAudioStream(const CDynamicAudioStream& other);
    /** Takes the source's size (shrinking allowed), samples and flags. */
    CDynamicAudioStream& operator=(const CDynamicAudioStream& other);

    const float* GetData() noexcept override
    {
        ClearPending();
        return mSamples.GetData();
    }
    float* GetDataForWriting() noexcept override
    {
        ClearPending();
        mSilent = false;
        return mSamples.GetData();
    }
    int GetSize() const noexcept override { return mSamples.GetCount(); }
    int GetStride() const noexcept override { return 1; }
    bool IsSilent() const noexcept override { return mSilent; }
    void SetSilent(bool silent) noexcept override;

    /** Growing first makes the stream not silent (which zeroes it); the first samples are kept.
        False when the buffer cannot be had. */
    bool SetSize(int count, bool allowShrink)
    {
        // Most calls come every block with the size the stream has: nothing to do, in line.
        if (!allowShrink && count == mSamples.GetCount())
            return true;
        return Resize(count, allowShrink);
    }
    int GetCapacity() const noexcept { return mSamples.GetCapacity(); }
    /** Zeroes every sample now, dropping a pending clear; the silent flag stays. */
    void Clear() noexcept;
    void SetLazyClear(bool lazy) noexcept { mLazyClear = lazy; }

private:
    void ClearPending() noexcept
    {
        if (mClearPending) [[unlikely]]
            ZeroPending();
    }
    [[gnu::noinline]] void ZeroPending() noexcept;
    bool Resize(int count, bool allowShrink);

    bool mLazyClear = false;
    Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TMemoryCopier> mSamples;
    bool mSilent = false;
    bool mClearPending = false;
};

} // namespace Velmor::Audio::DSP
