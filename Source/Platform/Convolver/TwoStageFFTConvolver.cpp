/*
 * Spreads the cost of a long response over stages with growing blocks, each starting late enough
 * in the response to hide its own block delay. Process cuts a call at block boundaries, lets the
 * head write the output, then adds the middle and tail results computed from earlier blocks. The
 * middle runs inline whenever its block fills, while the tail passes through a queue and two hooks
 * so that a subclass can move it to another thread. Buffers change hands only between the wait
 * hook and the start hook.
 */
#include "Platform/Convolver/TwoStageFFTConvolver.h"

#include <algorithm>

namespace Velmor::Platform::Convolver
{
namespace
{
// Head blocks in one middle block.
constexpr int kMiddleFactor = 8;
} // namespace

bool TwoStageFFTConvolver::Init(int headBlockSize, int tailBlockSize, const float* response, int length, int stride)
{
    // With both flags false, Process uses the head alone, so the early return below only has to
    // make the head silent.
    mLength = 0;
    mHasTail = mHasMiddle = false;
    mTailPosition = mTailBlockSize = mMiddlePosition = mMiddleBlockSize = 0;
    for (auto* buffer : {&mTailInput, &mTailQueued, &mTailResult, &mTailOutput, &mMiddleInput, &mMiddleOutput})
        buffer->clear();
    if (headBlockSize < 1 || tailBlockSize < 1)
    {
        (void)mHead.Init(1, nullptr, 0, 1);
        return false;
    }
    if (response == nullptr || length < 0)
        length = 0;
    stride = std::max(stride, 1);

    // With head blocks of 64, tail blocks of 1024 and 5000 samples, headLength is 2048 and a
    // middle block is 512. The first part then covers samples 0 to 511, the middle 512 to 2047 and
    // the tail the remaining 2952.
    const int headLength = std::min(length, 2 * tailBlockSize);
    // The middle part starts after one middle block, which the first part covers.
    const long middleBlock = static_cast<long>(headBlockSize) * kMiddleFactor;
    mHasMiddle = middleBlock < headLength;
    // The cast cannot overflow, because middleBlock is below headLength, an int, whenever it is
    // used.
    const int firstLength = mHasMiddle ? static_cast<int>(middleBlock) : headLength;
    if (!mHead.Init(headBlockSize, response, firstLength, stride))
        return false;
    if (mHasMiddle)
    {
        mMiddleBlockSize = static_cast<int>(middleBlock);
        // Lengths count response samples, so the offset is multiplied by stride to step through
        // interleaved data.
        const float* middleStart = response + static_cast<size_t>(firstLength) * static_cast<size_t>(stride);
        if (!mMiddle.Init(mMiddleBlockSize, middleStart, headLength - firstLength, stride))
            return false;
        mMiddleInput.assign(static_cast<size_t>(mMiddleBlockSize), 0.0f);
        mMiddleOutput.assign(static_cast<size_t>(mMiddleBlockSize), 0.0f);
    }
    mLength = length;
    mTailBlockSize = tailBlockSize;
    mHasTail = length > headLength;
    if (!mHasTail)
        return true;

    const float* tailStart = response + static_cast<size_t>(headLength) * static_cast<size_t>(stride);
    if (!mTail.Init(tailBlockSize, tailStart, length - headLength, stride))
    {
        mHasTail = false;
        return false;
    }
    for (auto* buffer : {&mTailInput, &mTailQueued, &mTailResult, &mTailOutput})
        buffer->assign(static_cast<size_t>(tailBlockSize), 0.0f);
    return true;
}

// Copies the tail buffers without calling the wait hook, so no tail work may be running in either
// object.
void TwoStageFFTConvolver::CopyFrom(const TwoStageFFTConvolver& other)
{
    if (this == &other)
        return;
    mLength = other.mLength;
    mTailBlockSize = other.mTailBlockSize;
    mTailPosition = other.mTailPosition;
    mHasTail = other.mHasTail;
    mMiddleBlockSize = other.mMiddleBlockSize;
    mMiddlePosition = other.mMiddlePosition;
    mHasMiddle = other.mHasMiddle;
    mHead.CopyFrom(other.mHead);
    mMiddle.CopyFrom(other.mMiddle);
    mMiddleInput = other.mMiddleInput;
    mMiddleOutput = other.mMiddleOutput;
    mTail.CopyFrom(other.mTail);
    mTailInput = other.mTailInput;
    mTailQueued = other.mTailQueued;
    mTailResult = other.mTailResult;
    mTailOutput = other.mTailOutput;
}

void TwoStageFFTConvolver::Process(const float* input, float* output, int n) noexcept
{
    if (!mHasMiddle && !mHasTail)
    {
        mHead.Process(input, output, n);
        return;
    }
    // Each piece ends at the nearest block boundary of the active stages. With a middle block of
    // 512 and a longer tail block, a first call of 700 samples runs as 512 and then 188.
    while (n > 0)
    {
        int count = n;
        if (mHasMiddle)
            count = std::min(count, mMiddleBlockSize - mMiddlePosition);
        if (mHasTail)
            count = std::min(count, mTailBlockSize - mTailPosition);
        // Taken before the head writes: input and output may be one buffer.
        if (mHasMiddle)
            std::copy_n(input, count, mMiddleInput.data() + mMiddlePosition);
        if (mHasTail)
            std::copy_n(input, count, mTailInput.data() + mTailPosition);
        // The head must come first: it overwrites the output, and the other stages add to it.
        mHead.Process(input, output, count);
        if (mHasMiddle)
        {
            const float* middle = mMiddleOutput.data() + mMiddlePosition;
            for (int i = 0; i < count; ++i)
                output[i] += middle[i];
            mMiddlePosition += count;
            if (mMiddlePosition == mMiddleBlockSize)
            {
                // Its response starts one middle block late: what this block makes plays next.
                mMiddle.Process(mMiddleInput.data(), mMiddleOutput.data(), mMiddleBlockSize);
                mMiddlePosition = 0;
            }
        }
        if (mHasTail)
        {
            const float* tail = mTailOutput.data() + mTailPosition;
            for (int i = 0; i < count; ++i)
                output[i] += tail[i];
            mTailPosition += count;
            if (mTailPosition == mTailBlockSize)
            {
                // The result for the block before this one plays during the next block.
                WaitForBackgroundProcessing();
                // The work reads mTailQueued and writes mTailResult, so it must have finished
                // before either is swapped. With tail blocks of 1024, input 0 to 1023 is queued at
                // 1024, its result is fetched at 2048 and plays up to 3071, which matches the
                // tail's start two blocks into the response.
                mTailOutput.swap(mTailResult);
                mTailQueued.swap(mTailInput);
                mTailPosition = 0;
                StartBackgroundProcessing();
            }
        }
        input += count;
        output += count;
        n -= count;
    }
}

void TwoStageFFTConvolver::DoBackgroundProcessing() noexcept
{
    // Between the start and wait hooks, Process leaves mTail, mTailQueued and mTailResult alone.
    // Code added here must keep to these members to stay free of races.
    if (mHasTail)
        mTail.Process(mTailQueued.data(), mTailResult.data(), mTailBlockSize);
}

void TwoStageFFTConvolver::Reset() noexcept
{
    // Work still running would write into mTail and mTailResult while they are being cleared.
    WaitForBackgroundProcessing();
    mHead.Reset();
    mMiddle.Reset();
    mTail.Reset();
    for (auto* buffer : {&mTailInput, &mTailQueued, &mTailResult, &mTailOutput, &mMiddleInput, &mMiddleOutput})
        std::fill(buffer->begin(), buffer->end(), 0.0f);
    mTailPosition = mMiddlePosition = 0;
}
} // namespace Velmor::Platform::Convolver
