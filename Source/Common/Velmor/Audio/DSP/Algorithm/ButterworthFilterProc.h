#pragma once

#include "Velmor/Audio/DSP/Algorithm/BiquadFiltersCascadeProc.h"
#include "Velmor/Audio/DSP/Algorithm/CBiquadCascadeState.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace Velmor::Audio::DSP::Algorithm
{

/** A Butterworth cascade with one memory set per channel. The module designs the coefficients
    (and calls SetOrder on every channel when the order changes); Process runs one sample. */
template <class T>
class ButterworthFilterProc : public BiquadFiltersCascadeProc<T>
{
public:
    ButterworthFilterProc(int channels, int maxOrder) : BiquadFiltersCascadeProc<T>(maxOrder)
    {
        mStates.SetCount(std::max(channels, 0));
        for (int c = 0; c < mStates.GetCount(); ++c)
            mStates[c].SetOrderAndClear(maxOrder);
    }

    Core::Array<CBiquadCascadeState>& GetStates() noexcept { return mStates; }
    CBiquadCascadeState& GetState(int channel) noexcept { return mStates[channel]; }

    /** [audio thread] The cascade of a fractional order (at least 0, within what the arrays
        hold): ceil(order) poles in at most maxSections biquads, the fraction fading the last
        biquad (even ceiling) or the first-order section (odd) in, every channel's memory
        following the order. The caller then fills the sections, damped by SectionDamping. */
    void SetFractionalOrder(double order, int maxSections) noexcept
    {
        const double orderCeiling = std::ceil(order);
        const int poles = static_cast<int>(orderCeiling);
        const int sections = std::min(poles / 2, maxSections);
        auto& coefficients = this->GetSections();
        if (coefficients.GetCount() != sections)
            (void)coefficients.SetCount(sections);
        this->mOdd = poles & 1;
        const double fraction = orderCeiling - order;
        if (this->mOdd != 0)
        {
            this->mLastWeight = 0.0;
            this->mFirstOrderWeight = 1.0 - fraction;
        }
        else
        {
            this->mLastWeight = 1.0 - fraction;
            this->mFirstOrderWeight = fraction;
        }
        for (int c = 0; c < mStates.GetCount(); ++c)
            mStates[c].SetOrder(2 * sections + this->mOdd);
        if (order > 0.0)
            this->mAngleStep = std::numbers::pi / order;
    }

    /** The damping of section k at a frequency whose sine is sinOmega. */
    T SectionDamping(int k, T sinOmega) const noexcept
    {
        return std::sin((k + 0.5) * this->mAngleStep) * sinOmega;
    }

    /** [audio thread] One sample through the sections in order; the last biquad and the
        first-order section mix in by their weights when those are not 0. Every section output
        below 2^-1021 in magnitude becomes 0, in its memory too. Always inlined: it runs per
        sample, from loops that call it in several places. */
    [[gnu::always_inline]] T Process(CBiquadCascadeState& state, T x) const noexcept
    {
        const int sections = std::min(this->mSections.GetCount(), state.GetSectionsCount());
        const bool weighted = sections > 0 && this->mLastWeight != T(0);
        const int plain = weighted ? sections - 1 : sections;
        T y = x;
        for (int s = 0; s < plain; ++s)
            y = RunSection(this->mSections[s], state.GetSection(s), y);
        if (weighted)
        {
            const T w = this->mLastWeight;
            y = (T(1) - w) * y + RunSection(this->mSections[sections - 1], state.GetSection(sections - 1), w * y);
        }
        if (this->mFirstOrderWeight != T(0))
        {
            const T v = this->mFirstOrderWeight;
            SFirstOrderState& memory = state.GetFirstOrder();
            const T in = v * y;
            const T out =
                Flush(this->mFirstOrder[0] * in + this->mFirstOrder[1] * memory.x1 + this->mFirstOrder[2] * memory.y1);
            memory.x1 = in;
            memory.y1 = out;
            y = (T(1) - v) * y + out;
        }
        return y;
    }

    /** A section output below 2^-1021 in magnitude as 0, as Process flushes it. */
    static T Flush(T value) noexcept
    {
        // Biased exponent 0 or 1: zero, denormal or the smallest normals.
        const auto exponent = (std::bit_cast<std::uint64_t>(static_cast<double>(value)) >> 52) & 0x7FF;
        return exponent <= 1 ? T(0) : value;
    }

private:
    static T RunSection(const TBiquadCoefficients<T>& c, SBiquadState& m, T x) noexcept
    {
        const T y = Flush(c.b0 * x + c.b1 * m.x1 + c.b2 * m.x2 + c.a1 * m.y1 + c.a2 * m.y2);
        m.x2 = m.x1;
        m.x1 = x;
        m.y2 = m.y1;
        m.y1 = y;
        return y;
    }

    Core::Array<CBiquadCascadeState> mStates;
};

} // namespace Velmor::Audio::DSP::Algorithm
