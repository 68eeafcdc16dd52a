/*
 * Convolves a stream with a long response by overlap-add in the frequency domain. Init cuts the
 * response into blocks and keeps a spectrum of each. Process transforms the block being filled,
 * adds the share of earlier blocks and emits the samples that just arrived; an unfinished block is
 * transformed again on the next call, so calls may have any length. When a block fills,
 * CompleteBlock saves the second half of its result for the next block and sums in advance what
 * the finished blocks contribute.
 */
#include "Platform/Convolver/CPartitionedConvolver.h"

#include <algorithm>

namespace Velmor::Platform::Convolver
{
namespace
{
// sum += x × h over the bins, written out: std::complex's operator* takes a slow path for the
// NaN and infinity cases that the compiler cannot vectorise.
void MultiplyAdd(const std::complex<float>* x, const std::complex<float>* h, const std::complex<float>* add,
                 std::complex<float>* sum, int bins) noexcept
{
    // A complex float may be read as two adjacent floats, real then imaginary. add and sum may be
    // one array, because each bin is read before it is written. (1+2i)(3+4i) gives re = 3 - 8 = -5
    // and im = 4 + 6 = 10.
    const float* a = reinterpret_cast<const float*>(x);
    const float* b = reinterpret_cast<const float*>(h);
    const float* c = reinterpret_cast<const float*>(add);
    float* out = reinterpret_cast<float*>(sum);
    for (int i = 0; i < 2 * bins; i += 2)
    {
        const float re = a[i] * b[i] - a[i + 1] * b[i + 1];
        const float im = a[i] * b[i + 1] + a[i + 1] * b[i];
        out[i] = c[i] + re;
        out[i + 1] = c[i + 1] + im;
    }
}
} // namespace

bool CPartitionedConvolver::Init(int blockSize, const float* response, int length, int stride)
{
    // Cleared before anything can fail: with mPartitions at 0, Process writes zeros.
    mBlockSize = mBins = mStride = mPartitions = mPosition = mNewest = 0;
    for (auto* table : {&mResponse, &mHistory, &mPast, &mCurrent})
        table->clear();
    for (auto* buffer : {&mBlock, &mResult, &mOverlap})
        buffer->clear();
    if (blockSize < 1 || !mFFT.Init(2 * blockSize))
        return false;
    mBlockSize = blockSize;
    mBins = blockSize + 1;
    // A block of 256 has 257 bins and a stride of 264. Eight complex floats take 64 bytes, so
    // spectra lie a multiple of 64 bytes apart.
    mStride = (mBins + 7) / 8 * 8;
    mScale = 1.0f / static_cast<float>(2 * blockSize);
    if (response == nullptr || length <= 0)
        return true; // no partitions: silence
    stride = std::max(stride, 1);

    // Rounds up: 1000 samples in blocks of 256 give 1255 / 256 = 4 partitions, the last with 232
    // samples followed by zeros.
    mPartitions = (length + blockSize - 1) / blockSize;
    const size_t spectra = static_cast<size_t>(mPartitions) * static_cast<size_t>(mStride);
    mResponse.assign(spectra, Complex());
    mHistory.assign(spectra, Complex());
    mPast.assign(static_cast<size_t>(mBins), Complex());
    mCurrent.assign(static_cast<size_t>(mBins), Complex());
    mBlock.assign(static_cast<size_t>(2 * blockSize), 0.0f);
    mResult.assign(static_cast<size_t>(2 * blockSize), 0.0f);
    mOverlap.assign(static_cast<size_t>(blockSize), 0.0f);

    // Only the first half is ever filled. The zeros behind it make room for the end of the linear
    // convolution, which would otherwise wrap round onto the first samples.
    Samples segment(static_cast<size_t>(2 * blockSize), 0.0f);
    for (int k = 0; k < mPartitions; ++k)
    {
        std::fill(segment.begin(), segment.end(), 0.0f);
        const int count = std::min(blockSize, length - k * blockSize);
        for (int i = 0; i < count; ++i)
            segment[static_cast<size_t>(i)] =
                response[static_cast<size_t>(k * blockSize + i) * static_cast<size_t>(stride)];
        mFFT.Forward(segment.data(), Spectrum(mResponse, k));
    }
    return true;
}

void CPartitionedConvolver::Process(const float* input, float* output, int n) noexcept
{
    if (mPartitions == 0)
    {
        std::fill_n(output, std::max(n, 0), 0.0f);
        return;
    }
    while (n > 0)
    {
        // Stops at the block's end, so that CompleteBlock updates the overlap and the past before
        // the next sample is taken.
        const int count = std::min(n, mBlockSize - mPosition);
        std::copy_n(input, count, mBlock.data() + mPosition);

        // The samples not yet taken are zeros, so the partial block yields exact outputs so far.
        // The oldest history slot is no longer part of the past: the current block's spectrum
        // goes there and stays when the block completes.
        Complex* x = Spectrum(mHistory, (mNewest + 1) % mPartitions);
        mFFT.Forward(mBlock.data(), x);
        const Complex* first = Spectrum(mResponse, 0);
        MultiplyAdd(x, first, mPast.data(), mCurrent.data(), mBins);
        // The inverse transform is unscaled, so mScale is applied wherever mResult is read.
        mFFT.Inverse(mCurrent.data(), mResult.data());
        for (int i = 0; i < count; ++i)
            output[i] =
                mResult[static_cast<size_t>(mPosition + i)] * mScale + mOverlap[static_cast<size_t>(mPosition + i)];

        mPosition += count;
        input += count;
        output += count;
        n -= count;
        if (mPosition == mBlockSize)
            CompleteBlock();
    }
}

void CPartitionedConvolver::CompleteBlock() noexcept
{
    // mResult still belongs to the full block here, because Process calls this right after that
    // block's last transform.
    for (int i = 0; i < mBlockSize; ++i)
        mOverlap[static_cast<size_t>(i)] = mResult[static_cast<size_t>(mBlockSize + i)] * mScale;

    mNewest = (mNewest + 1) % mPartitions;
    // The second half of mBlock is never written after Init and stays zero.
    std::fill_n(mBlock.begin(), mBlockSize, 0.0f);
    mPosition = 0;

    // What the blocks completed so far add to the next one: block m - k times partition k + 1.
    std::fill(mPast.begin(), mPast.end(), Complex());
    // With 4 partitions and mNewest at 1, slots 1, 0 and 3 meet partitions 1, 2 and 3, which
    // leaves slot 2 free for the next block. Adding mPartitions keeps the index from going
    // negative.
    for (int k = 0; k + 1 < mPartitions; ++k)
    {
        const Complex* x = Spectrum(mHistory, (mNewest - k + mPartitions) % mPartitions);
        const Complex* h = Spectrum(mResponse, k + 1);
        MultiplyAdd(x, h, mPast.data(), mPast.data(), mBins);
    }
}

void CPartitionedConvolver::Reset() noexcept
{
    // mCurrent and mResult may keep old values, since Process overwrites both before reading them.
    std::fill(mHistory.begin(), mHistory.end(), Complex());
    std::fill(mPast.begin(), mPast.end(), Complex());
    std::fill(mBlock.begin(), mBlock.end(), 0.0f);
    std::fill(mOverlap.begin(), mOverlap.end(), 0.0f);
    mPosition = 0;
    mNewest = 0;
}

void CPartitionedConvolver::CopyFrom(const CPartitionedConvolver& other)
{
    if (this == &other)
        return;
    // The transform is set up anew for the same size, not copied. The position, ring and overlap
    // copied below let this convolver go on in mid-block where the other stands.
    if (!mFFT.Init(other.mFFT.GetSize()))
        (void)mFFT.Init(0); // the other has no plans either: stay silent
    mBlockSize = other.mBlockSize;
    mBins = other.mBins;
    mStride = other.mStride;
    mPartitions = other.mPartitions;
    mPosition = other.mPosition;
    mNewest = other.mNewest;
    mScale = other.mScale;
    mResponse = other.mResponse;
    mHistory = other.mHistory;
    mPast = other.mPast;
    mCurrent = other.mCurrent;
    mBlock = other.mBlock;
    mResult = other.mResult;
    mOverlap = other.mOverlap;
}
} // namespace Velmor::Platform::Convolver
