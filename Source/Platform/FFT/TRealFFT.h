#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <new>

namespace Velmor::Platform::FFT
{
/** A real FFT of one even size N over FFTW, in float or double.

    Plans are made by Init, off the audio thread; every transform after that allocates nothing and
    may run on any thread (one transform at a time per object). Buffers may have any alignment;
    those aligned to 64 bytes (see TAlignedAllocator) are transformed in place of a copy.

    Two layouts:
    - complex: N/2 + 1 bins, bin k = sum x[j] e^(-2 pi i j k / N); Inverse is unscaled (a forward
      and inverse pass multiplies by N);
    - packed, in place on N values: a[0] = bin 0, a[1] = bin N/2 (both real), then a[2k], a[2k+1]
      for bin k, 0 < k < N/2, with the imaginary part as sum x[j] sin(2 pi j k / N) (the sign the
      analyzer's tables were made with). */
/** Allocates on 64-byte boundaries, as the SIMD transforms want their buffers. */
template <class T>
struct TAlignedAllocator
{
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};
    TAlignedAllocator() noexcept = default;
    template <class U>
    TAlignedAllocator(const TAlignedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
    void deallocate(T* memory, std::size_t) noexcept { ::operator delete(memory, kAlignment); }
    template <class U>
    bool operator==(const TAlignedAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
class TRealFFT final
{
public:
    using Complex = std::complex<T>;

    TRealFFT() noexcept;
    ~TRealFFT();
    TRealFFT(const TRealFFT&) = delete;
    TRealFFT& operator=(const TRealFFT&) = delete;

    /** Makes the plans for size N (even, at least 2); false for a bad size, leaving no plan.
        The same size again does nothing. [not audio] */
    [[nodiscard]] bool Init(int size);
    int GetSize() const noexcept { return mSize; }

    /** N samples to N/2 + 1 bins. The input is not changed. [any thread] */
    void Forward(const T* input, Complex* bins) noexcept;
    /** N/2 + 1 bins to N samples, unscaled. The bins are not changed. [any thread] */
    void Inverse(const Complex* bins, T* output) noexcept;
    /** Forward transform of N values in place, in the packed layout. [any thread] */
    void ForwardPacked(T* values) noexcept;

private:
    struct SPlans;
    int mSize = 0;
    std::unique_ptr<SPlans> mPlans;
};

extern template class TRealFFT<float>;
extern template class TRealFFT<double>;

/** Gives back the memory FFTW's planners keep between plans (their tables and what they have
    learnt), when no plan is alive; false, and nothing released, while one is. For a module that
    is about to be unloaded. [any thread] */
bool ReleasePlannerMemory();
} // namespace Velmor::Platform::FFT
