/*
 * Compares a real-input Fourier transform with a directly summed one, in float and double, for
 * separate and packed output and for the way back. Further tests cover refused sizes, changing the
 * size of a live object, and several objects of one size used together, also from two threads. The
 * last one checks that planner memory is given back only when no transform object is alive.
 * Comparisons with the direct sum use a tolerance, while those between two runs of the transform
 * itself are mostly exact.
 */
#include "Platform/FFT/TRealFFT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace Velmor::Platform::FFT
{
namespace
{
// Real input makes the bins above n / 2 the conjugates of those below, so n / 2 + 1 bins hold
// everything.
std::vector<std::complex<double>> DirectDFT(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> bins(n / 2 + 1);
    // Taking j * k modulo n keeps the angle within one turn, where it loses no precision. For n =
    // 1000, j = 999 and k = 500 the product 499500 becomes 500, half a turn, so the factor is -1.
    for (size_t k = 0; k < bins.size(); ++k)
        for (size_t j = 0; j < n; ++j)
            bins[k] += x[j] * std::polar(1.0, -2.0 * std::numbers::pi * double(j * k % n) / double(n));
    return bins;
}

std::vector<double> RandomSignal(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = value(random);
    return x;
}

template <class T>
void CheckAgainstDirect(int n, double tolerance)
{
    SCOPED_TRACE(n);
    // Drawn in double for either T, so both precisions are measured against the same signal and
    // the same reference.
    const auto signal = RandomSignal(n, static_cast<unsigned>(n));
    const auto expected = DirectDFT(signal);
    TRealFFT<T> fft;
    ASSERT_TRUE(fft.Init(n));

    std::vector<T> input(signal.begin(), signal.end());
    std::vector<std::complex<T>> bins(static_cast<size_t>(n / 2 + 1));
    fft.Forward(input.data(), bins.data());
    for (size_t k = 0; k < bins.size(); ++k)
    {
        EXPECT_NEAR(bins[k].real(), expected[k].real(), tolerance) << "bin " << k;
        EXPECT_NEAR(bins[k].imag(), expected[k].imag(), tolerance) << "bin " << k;
    }
    // Exact equality is right here: the transform must not write to its input at all, so no
    // rounding is involved.
    for (size_t j = 0; j < input.size(); ++j)
        ASSERT_EQ(input[j], T(signal[j])) << "the forward transform changed its input";

    // The inverse does not scale: forward and back multiplies the signal by n, hence the division
    // below.
    std::vector<T> back(static_cast<size_t>(n));
    fft.Inverse(bins.data(), back.data());
    for (size_t j = 0; j < back.size(); ++j)
        EXPECT_NEAR(back[j] / T(n), signal[j], tolerance) << "sample " << j;

    // Bins 0 and n / 2 of a real signal have no imaginary part, so their real parts share the
    // first two slots and the whole spectrum fits into the n input values.
    std::vector<T> packed(signal.begin(), signal.end());
    fft.ForwardPacked(packed.data());
    EXPECT_NEAR(packed[0], expected[0].real(), tolerance);
    EXPECT_NEAR(packed[1], expected[static_cast<size_t>(n / 2)].real(), tolerance);
    // The packed imaginary parts have the opposite sign to those of Forward. For n = 6, bins 1 and
    // 2 fill slots 2 to 5; for n = 2 the loop has nothing to do.
    for (int k = 1; k < n / 2; ++k)
    {
        EXPECT_NEAR(packed[2 * k], expected[k].real(), tolerance) << "bin " << k;
        EXPECT_NEAR(packed[2 * k + 1], -expected[k].imag(), tolerance) << "bin " << k;
    }
}
} // namespace

TEST(TRealFFT, MatchesDirectTransformInBothPrecisionsAndLayouts)
{
    for (int n : {2, 4, 6, 16, 30, 64, 1000, 1024})
    {
        // The tolerance grows with n because each bin sums n terms: for n = 1000 it is 1e-6 in
        // double and 0.02 in float.
        CheckAgainstDirect<double>(n, 1e-9 * n);
        CheckAgainstDirect<float>(n, 2e-5 * n);
    }
}

TEST(TRealFFT, RefusesSizesItCannotPack)
{
    for (int n : {-2, 0, 1, 3, 1001})
    {
        SCOPED_TRACE(n);
        TRealFFT<float> fft;
        EXPECT_FALSE(fft.Init(n));
        EXPECT_EQ(fft.GetSize(), 0);
    }
    TRealFFT<double> fft;
    ASSERT_TRUE(fft.Init(8));
    EXPECT_FALSE(fft.Init(7));
    EXPECT_EQ(fft.GetSize(), 0) << "a failed resize leaves no stale plan of the old size";
}

TEST(TRealFFT, ResizingKeepsTransformsRight)
{
    TRealFFT<double> fft;
    // Covers shrinking, setting the same size again, and growing, all on one object.
    for (int n : {16, 8, 8, 32})
    {
        SCOPED_TRACE(n);
        ASSERT_TRUE(fft.Init(n));
        std::vector<double> impulse(static_cast<size_t>(n), 0.0);
        impulse[1] = 1.0;
        fft.ForwardPacked(impulse.data());
        // A unit impulse at 1: bin k = e^(-2 pi i k / n), packed imaginary part +sin.
        EXPECT_NEAR(impulse[2], std::cos(2.0 * std::numbers::pi / n), 1e-12);
        EXPECT_NEAR(impulse[3], std::sin(2.0 * std::numbers::pi / n), 1e-12);
        // Slot 1 holds bin n / 2, which for an impulse at sample 1 is e^(-pi i) = -1 at every
        // size.
        EXPECT_NEAR(impulse[1], -1.0, 1e-12);
    }
}

// Objects of one size share their plans: one made while others of its size live, or after they
// are gone, transforms exactly as one made alone, also while another runs on a second thread.
TEST(TRealFFT, ObjectsOfOneSizeTransformAlikeTogetherAndAlone)
{
    constexpr int n = 512;
    const std::vector<double> signal = RandomSignal(n, 11);
    const std::vector<float> x(signal.begin(), signal.end());
    std::vector<std::complex<float>> alone(n / 2 + 1);
    {
        // The inner scope destroys this object before the next ones are made, so they cannot lean
        // on plans it keeps alive.
        TRealFFT<float> fft;
        ASSERT_TRUE(fft.Init(n));
        fft.Forward(x.data(), alone.data());
    }
    auto first = std::make_unique<TRealFFT<float>>();
    ASSERT_TRUE(first->Init(n));
    TRealFFT<float> second;
    ASSERT_TRUE(second.Init(n));
    std::vector<std::complex<float>> together(n / 2 + 1);
    // Written by the second thread alone and read here after the join, so the separate load and
    // store in the loop lose no update.
    std::atomic<bool> same{true};
    std::thread other([&] {
        std::vector<std::complex<float>> bins(n / 2 + 1);
        for (int i = 0; i < 200; ++i)
        {
            // Each thread has its own object and its own output; they share the input, which is
            // only read.
            first->Forward(x.data(), bins.data());
            same = same && bins == alone;
        }
    });
    for (int i = 0; i < 200; ++i)
    {
        second.Forward(x.data(), together.data());
        // Compared bit for bit: equal plans on equal input must round alike.
        EXPECT_EQ(together, alone);
    }
    // Has to come before the reset below, since the thread still uses `first`.
    other.join();
    EXPECT_TRUE(same);
    // One of them gone, the other's plans stay.
    first.reset();
    std::vector<float> back(n);
    second.Inverse(alone.data(), back.data());
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR(back[static_cast<size_t>(k)] / n, x[static_cast<size_t>(k)], 1e-5f) << k;
}

// A module about to be unloaded gives the planners' memory back, only once no plan is alive; the
// planners work as before after it.
TEST(TRealFFT, PlannerMemoryIsReleasedOnlyWithoutLivePlans)
{
    const std::vector<double> x = RandomSignal(64, 7);
    std::vector<std::complex<double>> before(33), after(33);
    {
        TRealFFT<double> fft;
        ASSERT_TRUE(fft.Init(64));
        TRealFFT<float> single;
        ASSERT_TRUE(single.Init(32));
        // Refused while objects of either precision are alive, and the Forward that follows shows
        // that the refusal left the plan usable.
        EXPECT_FALSE(ReleasePlannerMemory());
        fft.Forward(x.data(), before.data());
    }
    // Both objects went out of scope with the block above, so no plan stands in the way now.
    EXPECT_TRUE(ReleasePlannerMemory());
    TRealFFT<double> fft;
    ASSERT_TRUE(fft.Init(64));
    fft.Forward(x.data(), after.data());
    EXPECT_EQ(before, after);
}
} // namespace Velmor::Platform::FFT
