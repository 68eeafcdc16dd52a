#include "Platform/FFT/TRealFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace Velmor::Platform::FFT
{
namespace
{
// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

// The plans alive, both precisions; changed under the planner lock.
int gLivePlans = 0;

/** One size's pair of plans and the objects using it: objects of one size share their plans,
    which every thread may execute at once (each on its own buffers). Under the planner lock. */
template <class TPlan>
struct SSharedPlans
{
    TPlan forward = nullptr;
    TPlan inverse = nullptr;
    int users = 0;
};

template <class TPlan>
std::map<int, SSharedPlans<TPlan>>& SharedPlans()
{
    // Never destroyed: an object released during the process's exit still finds it.
    static auto* plans = new std::map<int, SSharedPlans<TPlan>>();
    return *plans;
}

template <class T>
struct SFFTW;

template <>
struct SFFTW<double>
{
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static Plan Forward(int n, double* in, Complex* out) { return fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE); }
    static Plan Inverse(int n, Complex* in, double* out)
    {
        return fftw_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    static void Run(Plan plan, double* in, Complex* out) { fftw_execute_dft_r2c(plan, in, out); }
    static void Run(Plan plan, Complex* in, double* out) { fftw_execute_dft_c2r(plan, in, out); }
    static void Destroy(Plan plan) { fftw_destroy_plan(plan); }
    static void* Allocate(size_t bytes) { return fftw_malloc(bytes); }
    static void Free(void* memory) { fftw_free(memory); }
};

template <>
struct SFFTW<float>
{
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static Plan Forward(int n, float* in, Complex* out) { return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE); }
    static Plan Inverse(int n, Complex* in, float* out)
    {
        return fftwf_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    static void Run(Plan plan, float* in, Complex* out) { fftwf_execute_dft_r2c(plan, in, out); }
    static void Run(Plan plan, Complex* in, float* out) { fftwf_execute_dft_c2r(plan, in, out); }
    static void Destroy(Plan plan) { fftwf_destroy_plan(plan); }
    static void* Allocate(size_t bytes) { return fftwf_malloc(bytes); }
    static void Free(void* memory) { fftwf_free(memory); }
};

// Plans are made on SIMD-aligned buffers; a caller's buffer of another alignment goes through
// the plan's own buffers instead.
bool IsAligned(const void* pointer) noexcept
{
    return fftw_alignment_of(reinterpret_cast<double*>(const_cast<void*>(pointer))) == 0;
}
} // namespace

template <class T>
struct TRealFFT<T>::SPlans
{
    using F = SFFTW<T>;
    typename F::Plan forward = nullptr;
    typename F::Plan inverse = nullptr;
    // Aligned, so that the plans may use SIMD; the c2r transform destroys its input, so inverse
    // transforms always start from a copy here.
    T* real = nullptr;
    Complex* bins = nullptr;

    // The size whose shared plans these are; 0 before they are taken.
    int size = 0;

    ~SPlans()
    {
        F::Free(real);
        F::Free(bins);
        if (size == 0)
            return;
        std::lock_guard<std::mutex> guard(PlannerLock());
        auto& shared = SharedPlans<typename F::Plan>();
        const auto found = shared.find(size);
        if (found == shared.end() || --found->second.users > 0)
            return;
        if (found->second.forward != nullptr)
            F::Destroy(found->second.forward);
        if (found->second.inverse != nullptr)
            F::Destroy(found->second.inverse);
        gLivePlans -= (found->second.forward != nullptr ? 1 : 0) + (found->second.inverse != nullptr ? 1 : 0);
        shared.erase(found);
    }
};

template <class T>
TRealFFT<T>::TRealFFT() noexcept = default;

template <class T>
TRealFFT<T>::~TRealFFT() = default;

template <class T>
bool TRealFFT<T>::Init(int size)
{
    if (size == mSize && mPlans)
        return true;
    mPlans.reset();
    mSize = 0;
    if (size < 2 || size % 2 != 0)
        return false;

    auto plans = std::make_unique<SPlans>();
    const size_t binCount = static_cast<size_t>(size / 2 + 1);
    plans->real = static_cast<T*>(SFFTW<T>::Allocate(sizeof(T) * static_cast<size_t>(size)));
    plans->bins = static_cast<Complex*>(SFFTW<T>::Allocate(sizeof(Complex) * binCount));
    if (plans->real == nullptr || plans->bins == nullptr || !IsAligned(plans->real) || !IsAligned(plans->bins))
        return false;
    std::fill_n(plans->real, size, T(0));
    std::fill_n(plans->bins, binCount, Complex());
    auto* bins = reinterpret_cast<typename SFFTW<T>::Complex*>(plans->bins);
    {
        // Planned on aligned buffers of their own, out of place: every object's aligned buffers
        // suit them.
        std::lock_guard<std::mutex> guard(PlannerLock());
        auto& shared = SharedPlans<typename SFFTW<T>::Plan>()[size];
        if (shared.users == 0)
        {
            shared.forward = SFFTW<T>::Forward(size, plans->real, bins);
            shared.inverse = SFFTW<T>::Inverse(size, bins, plans->real);
            gLivePlans += (shared.forward != nullptr ? 1 : 0) + (shared.inverse != nullptr ? 1 : 0);
        }
        ++shared.users;
        plans->size = size;
        plans->forward = shared.forward;
        plans->inverse = shared.inverse;
    }
    if (plans->forward == nullptr || plans->inverse == nullptr)
        return false;
    mPlans = std::move(plans);
    mSize = size;
    return true;
}

template <class T>
void TRealFFT<T>::Forward(const T* input, Complex* bins) noexcept
{
    if (!mPlans)
        return;
    using FC = typename SFFTW<T>::Complex;
    if (IsAligned(input) && IsAligned(bins))
    {
        // An out-of-place real-to-complex transform leaves its input as it was.
        SFFTW<T>::Run(mPlans->forward, const_cast<T*>(input), reinterpret_cast<FC*>(bins));
        return;
    }
    std::copy_n(input, mSize, mPlans->real);
    SFFTW<T>::Run(mPlans->forward, mPlans->real, reinterpret_cast<FC*>(mPlans->bins));
    std::copy_n(mPlans->bins, mSize / 2 + 1, bins);
}

template <class T>
void TRealFFT<T>::Inverse(const Complex* bins, T* output) noexcept
{
    if (!mPlans)
        return;
    using FC = typename SFFTW<T>::Complex;
    std::copy_n(bins, mSize / 2 + 1, mPlans->bins);
    if (IsAligned(output))
    {
        SFFTW<T>::Run(mPlans->inverse, reinterpret_cast<FC*>(mPlans->bins), output);
        return;
    }
    SFFTW<T>::Run(mPlans->inverse, reinterpret_cast<FC*>(mPlans->bins), mPlans->real);
    std::copy_n(mPlans->real, mSize, output);
}

template <class T>
void TRealFFT<T>::ForwardPacked(T* values) noexcept
{
    if (!mPlans)
        return;
    std::copy_n(values, mSize, mPlans->real);
    auto* bins = reinterpret_cast<typename SFFTW<T>::Complex*>(mPlans->bins);
    SFFTW<T>::Run(mPlans->forward, mPlans->real, bins);
    const int half = mSize / 2;
    values[0] = mPlans->bins[0].real();
    values[1] = mPlans->bins[static_cast<size_t>(half)].real();
    for (int k = 1; k < half; ++k)
    {
        values[2 * k] = mPlans->bins[static_cast<size_t>(k)].real();
        values[2 * k + 1] = -mPlans->bins[static_cast<size_t>(k)].imag();
    }
}

template class TRealFFT<float>;
template class TRealFFT<double>;

bool ReleasePlannerMemory()
{
    std::lock_guard<std::mutex> guard(PlannerLock());
    if (gLivePlans != 0)
        return false;
    fftw_cleanup();
    fftwf_cleanup();
    return true;
}
} // namespace Velmor::Platform::FFT
