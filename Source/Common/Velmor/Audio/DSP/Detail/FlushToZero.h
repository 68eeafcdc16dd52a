#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace Velmor::Audio::DSP::Detail
{

/** A float whose exponent bits are all zero (a zero or a denormal) becomes +0, so nothing
    downstream runs on denormals. */
inline float FlushToZero(float value) noexcept
{
    return (std::bit_cast<std::uint32_t>(value) & 0x7F800000u) == 0 ? 0.0f : value;
}

/** An infinite or not-a-number float (all exponent bits set) becomes +0, so that one bad input
    sample cannot stay in a recursive state for good. */
inline float FiniteOrZero(float value) noexcept
{
    return (std::bit_cast<std::uint32_t>(value) & 0x7F800000u) == 0x7F800000u ? 0.0f : value;
}

/** A double narrowed to float, then flushed. */
inline float NarrowAndFlush(double value) noexcept
{
    return FlushToZero(static_cast<float>(value));
}

/** FlushToZero(FiniteOrZero(value)) as one test of the exponent bits, so that a vectorised loop
    compiles to the same few operations wherever it is inlined. */
inline float CleanSample(float value) noexcept
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t exponent = bits & 0x7F800000u;
    const std::uint32_t drop = (exponent == 0u ? ~0u : 0u) | (exponent == 0x7F800000u ? ~0u : 0u);
    return std::bit_cast<float>(bits & ~drop);
}

/** n samples from in to out (which may be in), each not finite or denormal written as +0. Unit
    strides get a loop of their own, which the compiler vectorises. */
inline void CopyCleanSamples(const float* in, std::ptrdiff_t inStride, float* out, std::ptrdiff_t outStride,
                             int n) noexcept
{
    if (inStride == 1 && outStride == 1)
    {
        for (int i = 0; i < n; ++i)
            out[i] = CleanSample(in[i]);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i * outStride] = CleanSample(in[i * inStride]);
}

/** CopyCleanSamples of a stream onto itself: one pointer, so no overlap to rule out first. */
inline void CleanSamplesInPlace(float* data, std::ptrdiff_t stride, int n) noexcept
{
    if (stride == 1)
    {
        for (int i = 0; i < n; ++i)
            data[i] = CleanSample(data[i]);
        return;
    }
    for (int i = 0; i < n; ++i)
        data[i * stride] = CleanSample(data[i * stride]);
}

} // namespace Velmor::Audio::DSP::Detail
