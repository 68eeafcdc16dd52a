#pragma once

#include "Platform/Convolver/CPartitionedConvolver.h"

#include <vector>

namespace Velmor::Platform::Convolver
{
/** Zero-latency convolution of one channel in two stages: a head over the first two tail blocks of
    the response, computed in the calling thread, and a tail of large blocks (the tail block size)
    over the rest, whose result is needed only two tail blocks after its input arrived, so its work
    can run in the background.

    The head itself has two parts: blocks of the head block size over the first 8 head blocks,
    convolved as each call comes, and blocks of 8 head blocks over the rest, convolved whenever one
    is complete and played during the next one. That keeps the work per sample low for long heads.

    The tail work runs between two hooks that Process calls: StartBackgroundProcessing after the
    input of a completed tail block is queued, WaitForBackgroundProcessing before the previous
    result is used. As they stand, the start hook does the work at once and the wait hook does
    nothing; a subclass may hand DoBackgroundProcessing to another thread instead.

    Init and CopyFrom allocate; Process and Reset never do. */
class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver() = default;
    virtual ~TwoStageFFTConvolver() = default;
    TwoStageFFTConvolver(const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator=(const TwoStageFFTConvolver&) = delete;

    /** Prepares convolution with the first `length` samples of `response`, read every `stride`
        samples. A length of 0 gives silence. False for a head or tail block size below 1 (the
        convolver then stays silent). [not audio] */
    [[nodiscard]] bool Init(int headBlockSize, int tailBlockSize, const float* response, int length, int stride);
    /** The complete state of another convolver (response and history). [not audio] */
    void CopyFrom(const TwoStageFFTConvolver& other);
    /** Convolves n samples; input and output may be the same buffer. [audio thread] */
    void Process(const float* input, float* output, int n) noexcept;
    /** Clears the history and keeps the response; waits for the tail work first. */
    void Reset() noexcept;

    int GetResponseLength() const noexcept { return mLength; }
    bool HasBackgroundStage() const noexcept { return mHasTail; }

protected:
    virtual void StartBackgroundProcessing() noexcept { DoBackgroundProcessing(); }
    virtual void WaitForBackgroundProcessing() noexcept {}
    /** The tail work for the queued block. [any thread, one at a time] */
    void DoBackgroundProcessing() noexcept;

private:
    int mLength = 0;
    int mMiddleBlockSize = 0;
    int mMiddlePosition = 0;
    bool mHasMiddle = false;
    int mTailBlockSize = 0;
    int mTailPosition = 0;
    bool mHasTail = false;
    CPartitionedConvolver mHead;
    CPartitionedConvolver mMiddle;
    std::vector<float> mMiddleInput;  // the middle block being filled
    std::vector<float> mMiddleOutput; // the middle part's share of the current block
    CPartitionedConvolver mTail;
    std::vector<float> mTailInput;  // the tail block being filled
    std::vector<float> mTailQueued; // the last completed block, for the background work
    std::vector<float> mTailResult; // what the background work made of it
    std::vector<float> mTailOutput; // the tail's share of the current block
};
} // namespace Velmor::Platform::Convolver
