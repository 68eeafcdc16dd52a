/*
 * Manages the buffer behind a strided stream view and the zeroing that goes with silence. Copies
 * duplicate an owned buffer, moves hand it over, and both recompute mFirst, the cached pointer the
 * inline accessors return. SetSilent raises a pending clear that is carried out at once or, when
 * deferred, by the next GetData or GetDataForWriting.
 */
#include "Velmor/Audio/DSP/Streams/CAudioStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace Velmor::Audio::DSP
{

CAudioStream::CAudioStream(float* data, int size, int offset, int stride, bool owned) noexcept
    : mData(data), mOffset(offset), mSize(size), mStride(stride), mOwned(owned)
{
    UpdateFirst();
}

CAudioStream::CAudioStream(const CAudioStream& other)
    : IAudioStream(),
      mData(other.mData),
      mOffset(other.mOffset),
      mSize(other.mSize),
      mStride(other.mStride),
      mOwned(other.mOwned),
      mSilent(other.mSilent),
      mClearPending(other.mClearPending),
      mDeferredClearing(other.mDeferredClearing)
{
    UpdateFirst();
    // The members still alias the source's buffer: complete for a borrowing copy, but an owning
    // one must replace mData before its destructor could free it.
    if (!other.mOwned || other.mData == nullptr)
        return;
    // Exactly the floats the source's samples occupy, so nothing past its buffer is read.
    const long long length = GetBufferLength(other.mSize, other.mOffset, other.mStride);
    if (length <= 0)
    {
        mData = nullptr;
        mOwned = false;
        UpdateFirst();
        return;
    }
    // If this throws, no destructor runs for the half-built object, so the source's buffer is not
    // freed through the alias.
    mData = new float[static_cast<std::size_t>(length)];
    std::memcpy(mData, other.mData, static_cast<std::size_t>(length) * sizeof(float));
    UpdateFirst();
}

CAudioStream::CAudioStream(CAudioStream&& other) noexcept
    : IAudioStream(),
      mData(std::exchange(other.mData, nullptr)),
      mOffset(other.mOffset),
      mSize(other.mSize),
      mStride(other.mStride),
      mOwned(std::exchange(other.mOwned, false)),
      mSilent(other.mSilent),
      mClearPending(other.mClearPending),
      mDeferredClearing(other.mDeferredClearing)
{
    UpdateFirst();
    other.mFirst = nullptr;
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other)
{
    if (this != &other)
    {
        // Allocation happens in the temporary, so a throw leaves this stream as it was.
        CAudioStream copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CAudioStream& CAudioStream::operator=(CAudioStream&& other) noexcept
{
    if (this != &other)
    {
        // Must come before mData and mOwned are overwritten, since they decide what is freed.
        ReleaseBuffer();
        mData = std::exchange(other.mData, nullptr);
        mOwned = std::exchange(other.mOwned, false);
        mOffset = other.mOffset;
        mSize = other.mSize;
        mStride = other.mStride;
        mSilent = other.mSilent;
        mClearPending = other.mClearPending;
        mDeferredClearing = other.mDeferredClearing;
        UpdateFirst();
        other.mFirst = nullptr;
    }
    return *this;
}

CAudioStream::~CAudioStream()
{
    ReleaseBuffer();
}

void CAudioStream::SetSilent(bool silent) noexcept
{
    if (silent == mSilent)
        return;
    mSilent = silent;
    mClearPending = silent;
    if (silent && !mDeferredClearing)
        ClearPending();
}

long long CAudioStream::GetBufferLength(int size, int offset, int stride) noexcept
{
    // Size 4, offset 1, stride 2 gives 1 + 3 × 2 + 1 = 8; the 64-bit product cannot overflow
    // before the INT_MAX check.
    const long long length =
        static_cast<long long>(offset) + static_cast<long long>(size - 1LL) * static_cast<long long>(stride) + 1;
    if (length > INT_MAX)
        return -1;
    return std::max(length, 1LL);
}

void CAudioStream::ZeroPending() noexcept
{
    mClearPending = false;
    Zero();
}

void CAudioStream::Zero() noexcept
{
    if (mData == nullptr || mSize <= 0)
        return;
    // With offset 1 and stride 2 this zeroes floats 1, 3, 5 and so on, leaving the other
    // interleaved channel untouched.
    float* samples = mData + mOffset;
    if (mStride == 1)
        std::fill_n(samples, mSize, 0.0f);
    else if (mStride == 0)
        samples[0] = 0.0f;
    else
        for (int k = 0; k < mSize; ++k)
            samples[static_cast<long long>(k) * mStride] = 0.0f;
}

} // namespace Velmor::Audio::DSP
