#pragma once

#include "Velmor/Containers/ICount.h"

#include <memory>

namespace Velmor::Platform::FFT
{
template <class T>
class TRealFFT;
}

namespace Velmor::Audio::DSP::Algorithm
{

/** The forward real FFT of a spectrum analyzer, in place on N values: afterwards a[0] is bin 0,
    a[1] bin N/2 (both real), and a[2k], a[2k + 1] the real and imaginary parts of bin k for
    0 < k < N/2, the imaginary part taken as Σ x[j]·sin(2πjk/N). SetCount makes the tables (off
    the audio thread); Transform allocates nothing. T is float or double. */
template <class T>
class TFFT final : public virtual Containers::ICount
{
public:
    TFFT();
    explicit TFFT(int size);
    /** A copy makes its own tables for the same size. */
    TFFT(const TFFT& other);
    TFFT& operator=(const TFFT& other);
    ~TFFT() override;

    int GetCount() const override { return mSize; }
    /** A power of two of at least 2, or 0 for no transform; the same size does nothing. */
    bool SetCount(int count) override;

    /** N values in place; nothing without a size. */
    void Transform(T* values) noexcept;

private:
    int mSize = 0;
    std::unique_ptr<Platform::FFT::TRealFFT<T>> mFFT;
};

extern template class TFFT<float>;
extern template class TFFT<double>;

} // namespace Velmor::Audio::DSP::Algorithm
