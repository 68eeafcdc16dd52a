#pragma once

#include "Velmor/Core/Storage/Array.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    /** One path's coefficients: a row of the built-in tables (or of zeros), read where it is
        kept; every filter of the same design reads the same row. */
    class CCoefficients
    {
    public:
        CCoefficients(const double* data, int count) noexcept : mData(data), mCount(count) {}
        int GetCount() const noexcept { return mCount; }
        const double* GetData() const noexcept { return mData; }
        double operator[](int index) const noexcept { return mData[index]; }

    private:
        const double* mData;
        int mCount;
    };

    /** Section-count zero coefficients per path (at most six; not designed), output gain 0.5,
        gentle. */
    CPolyphaseHalfbandFilter(int channelsCount, int sectionsCount);

    /** The table row of the family and order; an order above 6 (and 0 in the gentle family) gives
        order 4, 0 in the steep family no coefficients. States are kept. */
    void Design(int order, bool steep) noexcept;
    /** Design with the stored family. */
    void SetOrder(int order) noexcept;

    /** [audio thread] One sample of one channel, in place. */
    void Process(ChannelState& state, double& sample) const noexcept;
    /** [audio thread] What Process gives for x and then a stuffed zero, at half the work:
        each path runs once, on the phase that is not zero. */
    void Interpolate(ChannelState& state, double x, double& first, double& second) const noexcept;
    /** [audio thread] What Process gives for first, then second, keeping only the output of
        first, at half the work: each path runs once, on the phase whose output is kept. */
    double Decimate(ChannelState& state, double first, double second) const noexcept;

    /** The sections per path Interpolate and Decimate run on state: the design's order when the
        state holds that many on both paths, otherwise -1. */
    int PairOrder(const ChannelState& state) const noexcept
    {
        const int n = mCoefficientsA.GetCount();
        const bool held =
            n == mCoefficientsB.GetCount() && n <= state.sectionsA.GetCount() && n <= state.sectionsB.GetCount();
        return held ? n : -1;
    }
    /** [audio thread] Interpolate where PairOrder(state) is N, with the order fixed at compile time;
        UnityGain for a caller that knows the output gain is 1. */
    template <int N, bool UnityGain = false>
    [[gnu::always_inline]] void InterpolateFixed(ChannelState& state, double x, double& first,
                                                 double& second) const noexcept
    {
        double a = x;
        double b = x;
        RunPathsFixed<N>(state, a, b);
        // The stuffed zero's phase only ever sees zeros: path A adds exactly +0 to the second
        // sample, and path B's delayed output, 0 after every pair, to the first. Adding +0 only
        // turns -0 into +0, which the flush does anyway; a gain of 1 leaves the sections'
        // outputs, flushed already, as they are.
        const double gain = mOutputGain;
        if (UnityGain || gain == 1.0)
        {
            first = a;
            second = b;
        }
        else
        {
            first = FlushTiny((a + state.delayedB) * gain);
            second = FlushTiny(b * gain);
        }
        state.delayedB = 0.0;
    }
    /** [audio thread] Decimate where PairOrder(state) is N, with the order fixed at compile time. */
    template <int N>
    [[gnu::always_inline]] double DecimateFixed(ChannelState& state, double first, double second) const noexcept
    {
        const double previousB = state.delayedB;
        double a = first;
        double b = second;
        RunPathsFixed<N>(state, a, b);
        state.delayedB = b;
        return FlushTiny((a + previousB) * mOutputGain);
    }
    /** Biased exponent 0 or 1 (below 2^-1021, denormals included) becomes +0; NaN stays. */
    static double FlushToZero(double value) noexcept { return std::fabs(value) < 0x1p-1021 ? 0.0 : value; }
    static void ResetChannel(ChannelState& state) noexcept;

    const CCoefficients& GetCoefficientsA() const noexcept { return mCoefficientsA; }
    const CCoefficients& GetCoefficientsB() const noexcept { return mCoefficientsB; }
    double GetOutputGain() const noexcept { return mOutputGain; }
    void SetOutputGain(double gain) noexcept { mOutputGain = gain; }
    bool IsSteep() const noexcept { return mSteep; }
    Velmor::Core::Array<ChannelState>& GetChannelStates() noexcept { return mChannelStates; }
    ChannelState& GetChannelState(int channel) noexcept { return mChannelStates[channel]; }

private:
    /** Path A's chain of N sections on a and path B's on b, each section y = a·(x − y') + x' on
        the phase's previous input x1 and output y1, where the sample-by-sample form keeps them
        after every pair; every output flushed. */
    template <int N>
    [[gnu::always_inline]] void RunPathsFixed(ChannelState& state, double& a, double& b) const noexcept
    {
        const double* ca = mCoefficientsA.GetData();
        const double* cb = mCoefficientsB.GetData();
        SectionState* sa = state.sectionsA.GetData();
        SectionState* sb = state.sectionsB.GetData();
        if (!TryRunPaths<N>(ca, cb, sa, sb, a, b)) [[unlikely]]
        {
            // By value: a and b whose address is taken would be kept in memory on the fast path too.
            const SPathOutputs outputs = RunPathsFlushing(N, N, ca, cb, sa, sb, a, b);
            a = outputs.a;
            b = outputs.b;
        }
    }
    /** Both chains without a flush per section, and a check that no output needed one: on the
        sections' previous inputs where it can, otherwise on the outputs. Only when an output
        really would change nothing is stored, and false sends the caller to the flushing loop,
        which starts again from the same state. */
    template <int N>
    [[gnu::always_inline]] static bool TryRunPaths(const double* ca, const double* cb, SectionState* sa,
                                                   SectionState* sb, double& a, double& b) noexcept
    {
        // Each section adds its previous input x1 last. With |x1| >= 2^-968 the product it is
        // added to is either at least 2^-969 too, both then multiples of 2^-1021, or smaller, the
        // sum then above 2^-969: the output is +0 or no smaller than 2^-1021, which the flush
        // leaves as it is. Those inputs are the state as it stands, checked off the chains' latency.
        SLeastMagnitude inputs;
        for (int k = 0; k < N; ++k)
            inputs.Add(sa[k].x1, sb[k].x1);
        double ya[N];
        double yb[N];
        double va = a;
        double vb = b;
        for (int k = 0; k < N; ++k)
        {
            ya[k] = (va - sa[k].y1) * ca[k] + sa[k].x1;
            yb[k] = (vb - sb[k].y1) * cb[k] + sb[k].x1;
            va = ya[k];
            vb = yb[k];
        }
#if defined(__FP_FAST_FMA)
        // A multiply-add the compiler fuses rounds once, and then the sum can cancel below 2^-1021
        // whatever x1 is: only the outputs tell.
        constexpr bool inputsTell = false;
#else
        constexpr bool inputsTell = true;
#endif
        if (!inputsTell || inputs.IsBelow(0x1p-968)) [[unlikely]]
        {
            SFlushProbe outputs;
            for (int k = 0; k < N; ++k)
                outputs.Add(ya[k], yb[k]);
            if (outputs.AnyChanged())
                return false;
        }
        double xa = a;
        double xb = b;
        for (int k = 0; k < N; ++k)
        {
            sa[k].x1 = xa;
            sa[k].y1 = ya[k];
            sb[k].x1 = xb;
            sb[k].y1 = yb[k];
            xa = ya[k];
            xb = yb[k];
        }
        a = va;
        b = vb;
        return true;
    }
    struct SPathOutputs
    {
        double a;
        double b;
    };
    /** Any count of sections per path, each output flushed as it is made. */
    static SPathOutputs RunPathsFlushing(int n, int m, const double* ca, const double* cb, SectionState* sa,
                                         SectionState* sb, double a, double b) noexcept;
    /** Whether FlushToZero gives other bits for any value added: -0, or a magnitude below
        2^-1021 other than +0, whose bits are all zero. One pass over pairs in SSE2, so that
        silence, all +0, is not slow. */
    struct SFlushProbe
    {
#if defined(__SSE2__)
        __m128i changed = _mm_setzero_si128();
        void Add(double x, double y) noexcept
        {
            const __m128d pair = _mm_unpacklo_pd(_mm_set_sd(x), _mm_set_sd(y));
            const __m128d magnitude = _mm_and_pd(pair, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
            const __m128d tiny = _mm_cmplt_pd(magnitude, _mm_set1_pd(0x1p-1021));
            changed = _mm_or_si128(changed, _mm_castpd_si128(_mm_and_pd(pair, tiny)));
        }
        bool AnyChanged() const noexcept
        {
            return _mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) != 0xffff;
        }
#else
        bool changed = false;
        void Add(double x, double y) noexcept
        {
            for (const double v : {x, y})
                changed |= std::fabs(v) < 0x1p-1021 && (v != 0.0 || std::signbit(v));
        }
        bool AnyChanged() const noexcept
        {
            return changed;
        }
#endif
    };
    /** The smallest magnitude of the values added; NaN never lowers it. Both paths' values of a
        section share one SSE2 register, so a pair costs a shuffle, an and and a min. */
    struct SLeastMagnitude
    {
#if defined(__SSE2__)
        __m128d least = _mm_set1_pd(1.0);
        void Add(double x, double y) noexcept
        {
            const __m128d magnitude = _mm_and_pd(_mm_unpacklo_pd(_mm_set_sd(x), _mm_set_sd(y)),
                                                 _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff)));
            // minpd keeps its second operand where the first is NaN.
            least = _mm_min_pd(magnitude, least);
        }
        bool IsBelow(double limit) const noexcept
        {
            return _mm_movemask_pd(_mm_cmplt_pd(least, _mm_set1_pd(limit))) != 0;
        }
#else
        double least = 1.0;
        void Add(double x, double y) noexcept
        {
            for (const double v : {std::fabs(x), std::fabs(y)})
                least = v < least ? v : least;
        }
        bool IsBelow(double limit) const noexcept
        {
            return least < limit;
        }
#endif
    };
    /** FlushToZero as a branch that is almost never taken: predicted, it adds nothing to the
        chains' latency, where the mask a compiler makes of a select would. The zero comes from
        out of line so that the branch cannot be turned back into a select. */
    static double FlushTiny(double value) noexcept
    {
        if (std::fabs(value) < 0x1p-1021) [[unlikely]]
            return Zero();
        return value;
    }
    [[gnu::noinline, gnu::cold]] static double Zero() noexcept
    {
        return 0.0;
    }

    CCoefficients mCoefficientsA;
    CCoefficients mCoefficientsB;
    double mOutputGain = 0.5;
    bool mSteep = false;
    Velmor::Core::Array<ChannelState> mChannelStates;
};

} // namespace PluginsFilters
