#pragma once

#include "Velmor/Core/Storage/Array.h"

#include <algorithm>
#include <numbers>

namespace Velmor::Audio::DSP::Algorithm
{

/** The coefficients of one biquad: y = b0·x + b1·x[n-1] + b2·x[n-2] + a1·y[n-1] + a2·y[n-2]
    (the feedback coefficients carry the sign that is added). */
template <class T>
struct TBiquadCoefficients
{
    T b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

/** The coefficients of a cascade of order / 2 biquads plus, for an odd order, one first-order
    section y = c0·x + c1·x[n-1] + c2·y[n-1]. The designing module writes them; lastWeight and
    firstOrderWeight blend between two integer orders around a fractional one. */
template <class T>
class BiquadFiltersCascadeProc
{
public:
    explicit BiquadFiltersCascadeProc(int order = 0)
        : mOdd(order & 1), mAngleStep(order > 0 ? std::numbers::pi_v<T> / order : T(0))
    {
        mSections.SetCount(std::max(order, 0) / 2);
    }
    BiquadFiltersCascadeProc(const BiquadFiltersCascadeProc& other) = default;
    BiquadFiltersCascadeProc& operator=(const BiquadFiltersCascadeProc& other) = default;
    virtual ~BiquadFiltersCascadeProc() = default;

    Core::Array<TBiquadCoefficients<T>>& GetSections() noexcept { return mSections; }
    const Core::Array<TBiquadCoefficients<T>>& GetSections() const noexcept { return mSections; }

    T mFirstOrder[3] = {0, 0, 0};
    int mOdd;
    /** w: weight of the last biquad's contribution; 0 runs it plainly. */
    T mLastWeight = 0;
    /** v: weight of the first-order section; 0 skips it. */
    T mFirstOrderWeight = 0;
    /** Spacing of the pole angles, π / order. */
    T mAngleStep;

protected:
    Core::Array<TBiquadCoefficients<T>> mSections;
};

} // namespace Velmor::Audio::DSP::Algorithm
