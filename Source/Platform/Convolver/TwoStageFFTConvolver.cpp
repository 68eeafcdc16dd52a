#include "Platform/Convolver/TwoStageFFTConvolver.h"

#include <algorithm>

namespace Velmor::Platform::Convolver
{
bool TwoStageFFTConvolver::Init(int headBlockSize, int tailBlockSize, const float* response, int length, int stride)
{
    mLength = 0;
    mHasTail = false;
    mTailPosition = 0;
    mTailBlockSize = 0;
    for (auto* buffer : {&mTailInput, &mTailQueued, &mTailResult, &mTailOutput})
        buffer->clear();
    if (headBlockSize < 1 || tailBlockSize < 1)
    {
        (void)mHead.Init(1, nullptr, 0, 1);
        return false;
    }
    if (response == nullptr || length < 0)
        length = 0;
    stride = std::max(stride, 1);

    const int headLength = std::min(length, 2 * tailBlockSize);
    if (!mHead.Init(headBlockSize, response, headLength, stride))
        return false;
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

void TwoStageFFTConvolver::CopyFrom(const TwoStageFFTConvolver& other)
{
    if (this == &other)
        return;
    mLength = other.mLength;
    mTailBlockSize = other.mTailBlockSize;
    mTailPosition = other.mTailPosition;
    mHasTail = other.mHasTail;
    mHead.CopyFrom(other.mHead);
    mTail.CopyFrom(other.mTail);
    mTailInput = other.mTailInput;
    mTailQueued = other.mTailQueued;
    mTailResult = other.mTailResult;
    mTailOutput = other.mTailOutput;
}

void TwoStageFFTConvolver::Process(const float* input, float* output, int n) noexcept
{
    if (!mHasTail)
    {
        mHead.Process(input, output, n);
        return;
    }
    while (n > 0)
    {
        const int count = std::min(n, mTailBlockSize - mTailPosition);
        // Taken before the head writes: input and output may be one buffer.
        std::copy_n(input, count, mTailInput.data() + mTailPosition);
        mHead.Process(input, output, count);
        const float* tail = mTailOutput.data() + mTailPosition;
        for (int i = 0; i < count; ++i)
            output[i] += tail[i];

        mTailPosition += count;
        input += count;
        output += count;
        n -= count;
        if (mTailPosition == mTailBlockSize)
        {
            // The result for the block before this one plays during the next block.
            WaitForBackgroundProcessing();
            mTailOutput.swap(mTailResult);
            mTailQueued.swap(mTailInput);
            mTailPosition = 0;
            StartBackgroundProcessing();
        }
    }
}

void TwoStageFFTConvolver::DoBackgroundProcessing() noexcept
{
    if (mHasTail)
        mTail.Process(mTailQueued.data(), mTailResult.data(), mTailBlockSize);
}

void TwoStageFFTConvolver::Reset() noexcept
{
    WaitForBackgroundProcessing();
    mHead.Reset();
    mTail.Reset();
    for (auto* buffer : {&mTailInput, &mTailQueued, &mTailResult, &mTailOutput})
        std::fill(buffer->begin(), buffer->end(), 0.0f);
    mTailPosition = 0;
}
} // namespace Velmor::Platform::Convolver
