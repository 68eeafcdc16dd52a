/*
 * Wraps the platform's real FFT so that a size change either succeeds whole or leaves the previous
 * tables and size in force.
 */
#include "Velmor/Audio/DSP/Algorithm/TFFT.h"

#include "Platform/FFT/TRealFFT.h"

#include <bit>

namespace Velmor::Audio::DSP::Algorithm
{

template <class T>
TFFT<T>::TFFT() = default;

template <class T>
TFFT<T>::TFFT(int size)
{
    (void)SetCount(size);
}

template <class T>
TFFT<T>::TFFT(const TFFT& other) : TFFT(other.mSize)
{
}

template <class T>
TFFT<T>& TFFT<T>::operator=(const TFFT& other)
{
    if (this != &other)
        (void)SetCount(other.mSize);
    return *this;
}

template <class T>
TFFT<T>::~TFFT() = default;

template <class T>
bool TFFT<T>::SetCount(int count)
{
    if (count == mSize)
        return true;
    if (count == 0)
    {
        mFFT.reset();
        mSize = 0;
        return true;
    }
    // The lower bound comes first, so a negative count never reaches the unsigned cast; 12 has two
    // bits set and is refused.
    if (count < 2 || !std::has_single_bit(static_cast<unsigned>(count)))
        return false;
    auto fft = std::make_unique<Platform::FFT::TRealFFT<T>>();
    if (!fft->Init(count))
        return false;
    mFFT = std::move(fft);
    mSize = count;
    return true;
}

template <class T>
void TFFT<T>::Transform(T* values) noexcept
{
    // Without tables, as after SetCount(0), the values stay as they were.
    if (mFFT != nullptr)
        mFFT->ForwardPacked(values);
}

template class TFFT<float>;
template class TFFT<double>;

} // namespace Velmor::Audio::DSP::Algorithm
