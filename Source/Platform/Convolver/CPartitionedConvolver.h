#pragma once

#include "Platform/FFT/TRealFFT.h"

#include <complex>
#include <vector>

namespace Velmor::Platform::Convolver
{
/** Uniformly partitioned convolution of one channel with blocks of B samples and no latency: each
    call convolves its samples at once (one FFT pair per call, plus one pass over the partitions per
    completed block). Init allocates; Process and Reset never do. */
class CPartitionedConvolver final
{
public:
    /** Takes `length` samples of the response, read every `stride` samples. An empty response
        gives silence. False for a block size below 1 (the convolver then stays silent). */
    [[nodiscard]] bool Init(int blockSize, const float* response, int length, int stride);
    /** Convolves n samples; input and output may be the same buffer. [audio thread] */
    void Process(const float* input, float* output, int n) noexcept;
    /** Clears the history and keeps the response. */
    void Reset() noexcept;
    void CopyFrom(const CPartitionedConvolver& other);

private:
    using Complex = std::complex<float>;
    void CompleteBlock() noexcept;
    Complex* Spectrum(std::vector<Complex>& table, int index) noexcept
    {
        return table.data() + static_cast<size_t>(index) * static_cast<size_t>(mBins);
    }

    int mBlockSize = 0;
    int mBins = 0;
    int mPartitions = 0;
    int mPosition = 0;      // samples of the current block already taken
    int mNewest = 0;        // ring index of the newest completed input spectrum
    float mScale = 0.0f;    // 1 / FFT size
    FFT::TRealFFT<float> mFFT;
    std::vector<Complex> mResponse;  // partition k at k × bins
    std::vector<Complex> mHistory;   // ring of the spectra of the last completed input blocks
    std::vector<Complex> mPast;      // what the completed blocks add to the current one
    std::vector<Complex> mCurrent;   // scratch: spectrum of the current block
    std::vector<float> mBlock;       // current input block, zero-padded to the FFT size
    std::vector<float> mResult;      // scratch: last inverse transform
    std::vector<float> mOverlap;     // second half of the previous block's result
};
} // namespace Velmor::Platform::Convolver
