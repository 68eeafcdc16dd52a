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
    using Spectra = std::vector<Complex, FFT::TAlignedAllocator<Complex>>;
    using Samples = std::vector<float, FFT::TAlignedAllocator<float>>;
    void CompleteBlock() noexcept;
    Complex* Spectrum(Spectra& table, int index) noexcept
    {
        return table.data() + static_cast<size_t>(index) * static_cast<size_t>(mStride);
    }

    int mBlockSize = 0;
    int mBins = 0;
    int mStride = 0; // bins rounded up so that every spectrum starts aligned
    int mPartitions = 0;
    int mPosition = 0;   // samples of the current block already taken
    int mNewest = 0;     // ring index of the newest completed input spectrum
    float mScale = 0.0f; // 1 / FFT size
    FFT::TRealFFT<float> mFFT;
    Spectra mResponse; // partition k at k × bins
    Spectra mHistory;  // ring of the spectra of the last completed input blocks
    Spectra mPast;     // what the completed blocks add to the current one
    Spectra mCurrent;  // scratch: spectrum of the current block
    Samples mBlock;    // current input block, zero-padded to the FFT size
    Samples mResult;   // scratch: last inverse transform
    Samples mOverlap;  // second half of the previous block's result
};
} // namespace Velmor::Platform::Convolver
