#pragma once

#include "Velmor/Core/Array.h"

#include <algorithm>
#include <cmath>

namespace PluginsFilters
{

/** A halfband lowpass made of two chains of allpass sections in polyphase form,
    gain · (A(z²) + z⁻¹·B(z²)), with one state per channel. A state is run either sample by
    sample (Process) or in pairs (Interpolate, Decimate), never both. Designs come from two built-in
    families (steep and gentle) of orders 1 to 6. Sized off the audio thread; Design and Process
    allocate nothing once the states hold six sections, and run on the audio thread. */
class CPolyphaseHalfbandFilter
{
public:
    static constexpr int kMaxOrder = 6;

    /** The six memories of one allpass section, newest first. */
    struct SectionState
    {
        double x0 = 0.0, x1 = 0.0, x2 = 0.0;
        double y0 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    struct ChannelState
    {
        Velmor::Core::Array<SectionState> sectionsA;
        Velmor::Core::Array<SectionState> sectionsB;
        /** Path B's output of the previous sample. */
        double delayedB = 0.0;
    };

    /** Section-count zero coefficients per path (not designed), output gain 0.5, gentle. */
    CPolyphaseHalfbandFilter(int channelsCount, int sectionsCount);

    /** The table row of the family and order; an order above 6 (and 0 in the gentle family) gives
        order 4, 0 in the steep family no coefficients. States are kept. */
    void Design(int order, bool steep) noexcept;
    /** Both paths get order entries, then Design with the stored family. */
    void SetOrder(int order);

    /** [audio thread] One sample of one channel, in place. */
    void Process(ChannelState& state, double& sample) const noexcept;
    /** [audio thread] What Process gives for x and then a stuffed zero, at half the work:
        each path runs once, on the phase that is not zero. */
    void Interpolate(ChannelState& state, double x, double& first, double& second) const noexcept
    {
        double a = x;
        double b = x;
        RunPaths(state, a, b);
        b = FlushTiny(b);
        // The stuffed zero's phase only ever sees zeros: path A adds exactly +0 to the second
        // sample, and path B's delayed output, 0 after every pair, to the first. Adding +0 only
        // turns -0 into +0, which the flush does anyway; a gain of 1 leaves every value as it is.
        const double gain = mOutputGain;
        first = FlushTiny(gain == 1.0 ? a : (a + state.delayedB) * gain);
        second = FlushTiny(gain == 1.0 ? b : b * gain);
        state.delayedB = 0.0;
    }
    /** [audio thread] What Process gives for first, then second, keeping only the output of
        first, at half the work: each path runs once, on the phase whose output is kept. */
    double Decimate(ChannelState& state, double first, double second) const noexcept
    {
        const double previousB = state.delayedB;
        double a = first;
        double b = second;
        RunPaths(state, a, b);
        state.delayedB = FlushTiny(b);
        return FlushTiny((a + previousB) * mOutputGain);
    }
    /** Biased exponent 0 or 1 (below 2^-1021, denormals included) becomes +0; NaN stays. */
    static double FlushToZero(double value) noexcept { return std::fabs(value) < 0x1p-1021 ? 0.0 : value; }
    static void ResetChannel(ChannelState& state) noexcept;

    const Velmor::Core::Array<double>& GetCoefficientsA() const noexcept { return mCoefficientsA; }
    const Velmor::Core::Array<double>& GetCoefficientsB() const noexcept { return mCoefficientsB; }
    double GetOutputGain() const noexcept { return mOutputGain; }
    void SetOutputGain(double gain) noexcept { mOutputGain = gain; }
    bool IsSteep() const noexcept { return mSteep; }
    Velmor::Core::Array<ChannelState>& GetChannelStates() noexcept { return mChannelStates; }
    ChannelState& GetChannelState(int channel) noexcept { return mChannelStates[channel]; }

private:
    /** Path A's chain on a and path B's on b, each section y = a·(x − y') + x' on the phase's
        previous input x1 and output y1, where the sample-by-sample form keeps them after every
        pair. The two chains run in one loop: side by side, neither waits on the other's latency. */
    void RunPaths(ChannelState& state, double& a, double& b) const noexcept
    {
        const int n = std::min(mCoefficientsA.GetCount(), state.sectionsA.GetCount());
        const int m = std::min(mCoefficientsB.GetCount(), state.sectionsB.GetCount());
        const double* ca = mCoefficientsA.GetData();
        const double* cb = mCoefficientsB.GetData();
        SectionState* sa = state.sectionsA.GetData();
        SectionState* sb = state.sectionsB.GetData();
        double va = a;
        double vb = b;
        const int both = std::min(n, m);
        for (int k = 0; k < both; ++k)
        {
            const double ya = FlushTiny((va - sa[k].y1) * ca[k] + sa[k].x1);
            const double yb = FlushTiny((vb - sb[k].y1) * cb[k] + sb[k].x1);
            sa[k].x1 = va;
            sa[k].y1 = ya;
            sb[k].x1 = vb;
            sb[k].y1 = yb;
            va = ya;
            vb = yb;
        }
        for (int k = both; k < n; ++k)
        {
            const double ya = FlushTiny((va - sa[k].y1) * ca[k] + sa[k].x1);
            sa[k].x1 = va;
            sa[k].y1 = ya;
            va = ya;
        }
        for (int k = both; k < m; ++k)
        {
            const double yb = FlushTiny((vb - sb[k].y1) * cb[k] + sb[k].x1);
            sb[k].x1 = vb;
            sb[k].y1 = yb;
            vb = yb;
        }
        a = va;
        b = vb;
    }
    /** FlushToZero as a branch that is almost never taken: predicted, it adds nothing to the
        chains' latency, where the mask a compiler makes of a select would. The zero comes from
        out of line so that the branch cannot be turned back into a select. */
    static double FlushTiny(double value) noexcept
    {
        if (std::fabs(value) < 0x1p-1021) [[unlikely]]
            return Zero();
        return value;
    }
    [[gnu::noinline, gnu::cold]] static double Zero() noexcept { return 0.0; }

    Velmor::Core::Array<double> mCoefficientsA;
    Velmor::Core::Array<double> mCoefficientsB;
    double mOutputGain = 0.5;
    bool mSteep = false;
    Velmor::Core::Array<ChannelState> mChannelStates;
};

} // namespace PluginsFilters
