#pragma once

#include "Velmor/Audio/DSP/Streams/IAudioStream.h"

namespace Velmor::Audio::DSP
{

/** A stream over a float buffer, owned or borrowed: the plug-in layer wraps host channels in
    these without copying, and the background state uses them as views into its own streams.
    Becoming silent zeroes the samples (at once, or at the next data access when deferred
    clearing is on). A copy of an owning stream owns a copy of the buffer; a copy of a borrowing
    one borrows the same buffer. Final and a plain base: modules read these a few times a block,
    so a call reaches the accessor without an adjusting thunk. */
class CAudioStream final : public IAudioStream
{
public:
    CAudioStream() noexcept = default;
    /** An owned buffer must come from new float[]. */
    CAudioStream(float* data, int size, int offset = 0, int stride = 1, bool owned = false) noexcept;
    CAudioStream(const CAudioStream& other);
    CAudioStream(CAudioStream&& other) noexcept;
    CAudioStream& operator=(const CAudioStream& other);
    CAudioStream& operator=(CAudioStream&& other) noexcept;
    ~CAudioStream() override;

    const float* GetData() noexcept override
    {
        ClearPending();
        return mFirst;
    }
    float* GetDataForWriting() noexcept override
    {
        ClearPending();
        mSilent = false;
        return mFirst;
    }
    int GetSize() const noexcept override { return mSize; }
    int GetStride() const noexcept override { return mStride; }
    bool IsSilent() const noexcept override { return mSilent; }
    void SetSilent(bool silent) noexcept override;

    /** Makes this a borrowing view with the given silent flag, as the host hands a channel; the
        samples are not touched. An owned buffer is released first. */
    void SetView(float* data, int size, int offset, int stride, bool silent) noexcept
    {
        ReleaseBuffer();
        mData = data;
        mSize = size;
        mOffset = offset;
        mStride = stride;
        mSilent = silent;
        mClearPending = false;
        UpdateFirst();
    }
    void SetDeferredClearing(bool deferred) noexcept { mDeferredClearing = deferred; }
    int GetOffset() const noexcept { return mOffset; }
    bool IsOwned() const noexcept { return mOwned; }

    /** Floats a buffer needs for offset and size samples at stride: offset + (size - 1) × stride
        + 1, at least 1; -1 when that does not fit an int. */
    static long long GetBufferLength(int size, int offset, int stride) noexcept;

private:
    void ClearPending() noexcept
    {
        if (mClearPending) [[unlikely]]
            ZeroPending();
    }
    [[gnu::noinline]] void ZeroPending() noexcept;
    void Zero() noexcept;
    void ReleaseBuffer() noexcept
    {
        if (mOwned)
            delete[] mData;
        mData = nullptr;
        mFirst = nullptr;
        mOwned = false;
    }
    /** Kept with the buffer and the offset, so that reading the samples' start is one load. */
    void UpdateFirst() noexcept { mFirst = mData != nullptr ? mData + mOffset : nullptr; }

    float* mData = nullptr;
    /** The first sample: mData + mOffset, null without a buffer. */
    float* mFirst = nullptr;
    int mOffset = 0;
    int mSize = 0;
    int mStride = 1;
    bool mOwned = false;
    bool mSilent = false;
    bool mClearPending = false;
    bool mDeferredClearing = false;
};

} // namespace Velmor::Audio::DSP
