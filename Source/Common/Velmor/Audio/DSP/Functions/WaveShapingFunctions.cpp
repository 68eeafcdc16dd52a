/*
 * Evaluates, shapes and stores the piecewise transfer curves. SetShape turns two points and an end
 * value into slopes and knee half-widths, from which UpdateCoefficients derives the factors
 * Evaluate uses inside the knees. Those factors are not stored, so any change to the slopes has to
 * be followed by UpdateCoefficients.
 */
#include "Velmor/Audio/DSP/Functions/CAsymWaveShapingFunction.h"
#include "Velmor/Audio/DSP/Functions/CWaveShapingFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <utility>

namespace Velmor::Audio::DSP::Functions
{

namespace
{
// The stored members in their stored order.
constexpr const char* kKeys[] = {"upKnee",   "downKnee", "xUp",   "yUp",      "upRatio",
                                 "midRatio", "xDown",    "yDown", "downRatio"};
} // namespace

double CWaveShapingFunction::Evaluate(double x) const noexcept
{
    // Segments are tested from the top down, each relative to its own joint. A knee of width 0
    // never reaches its division, because the two comparisons around it then leave no input
    // between them.
    const double d = x - mXUp;
    if (d >= mUpKnee)
        return d * mUpRatio + mYUp;
    // The parabola meets both lines in value and slope: at d = knee it gives knee·mUpRatio + mYUp,
    // at d = -knee it gives -knee·mMidRatio + mYUp.
    if (d >= -mUpKnee)
        return (d * d / mUpKnee + mUpKnee) * mUpKneeCoeffs[0] + d * mUpKneeCoeffs[1] + mYUp;
    const double e = x - mXDown;
    if (e >= mDownKnee)
        return e * mMidRatio + mYDown;
    if (e >= -mDownKnee)
        return (e * e / mDownKnee + mDownKnee) * mDownKneeCoeffs[0] + e * mDownKneeCoeffs[1] + mYDown;
    return x * mDownRatio;
}

void CWaveShapingFunction::SetShape(double lowerX, double lowerY, double upperX, double upperY, double smoothing,
                                    double xScale, double outputAtOne) noexcept
{
    if (lowerX != lowerY)
        lowerX *= xScale;
    if (upperX != upperY)
        upperX *= xScale;
    // Scaling can reverse the order: points (0.4, 0.3) and (0.5, 0.5) with xScale 2 become x 0.8
    // and 0.5. Each y moves with its x.
    if (lowerX > upperX)
    {
        std::swap(lowerX, upperX);
        std::swap(lowerY, upperY);
    }
    mXDown = lowerX;
    mYDown = lowerY;
    mXUp = upperX;
    mYUp = upperY;
    // The fallbacks avoid dividing by zero when a segment has no width; an upper point at input 1
    // continues the middle slope.
    mDownRatio = lowerX != 0.0 ? lowerY / lowerX : 1.0;
    mMidRatio = upperX != lowerX ? (upperY - lowerY) / (upperX - lowerX) : 1.0;
    mUpRatio = upperX != 1.0 ? (outputAtOne - upperY) / (1.0 - upperX) : mMidRatio;
    // Half the distance between the joints keeps the knees from overlapping. Joints at 0.2 and 0.6
    // with smoothing 0.5 give a limit of 0.2, an upper knee of 0.2 and a lower knee of 0.1.
    const double kneeLimit = (upperX - lowerX) * 0.5;
    mUpKnee = std::min((1.0 - upperX) * smoothing, kneeLimit);
    mDownKnee = std::min(lowerX * smoothing, kneeLimit);
    UpdateCoefficients();
}

void CWaveShapingFunction::UpdateCoefficients() noexcept
{
    mUpKneeCoeffs[0] = (mUpRatio - mMidRatio) * 0.25;
    mUpKneeCoeffs[1] = (mUpRatio + mMidRatio) * 0.5;
    mDownKneeCoeffs[0] = (mMidRatio - mDownRatio) * 0.25;
    mDownKneeCoeffs[1] = (mMidRatio + mDownRatio) * 0.5;
}

bool CWaveShapingFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    // The order must match kKeys, here and in the pointer list of DeSerializeFrom.
    const double values[] = {mUpKnee, mDownKnee, mXUp, mYUp, mUpRatio, mMidRatio, mXDown, mYDown, mDownRatio};
    bool result = true;
    for (size_t i = 0; i < std::size(kKeys); ++i)
        result = stream.WriteDouble(kKeys[i], values[i]) && result;
    return result;
}

bool CWaveShapingFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    double* members[] = {&mUpKnee, &mDownKnee, &mXUp, &mYUp, &mUpRatio, &mMidRatio, &mXDown, &mYDown, &mDownRatio};
    bool result = true;
    for (size_t i = 0; i < std::size(kKeys); ++i)
        result = stream.ReadDouble(kKeys[i], *members[i]) && result;
    // Runs after a partly failed read too, since some slopes may already have been replaced.
    UpdateCoefficients();
    return result;
}

bool CAsymWaveShapingFunction::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    const bool positive = stream.WriteObject("positiveFunction", mPositive);
    const bool negative = stream.WriteObject("negativeFunction", mNegative);
    return positive && negative;
}

bool CAsymWaveShapingFunction::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    const bool positive = stream.ReadObject("positiveFunction", mPositive);
    const bool negative = stream.ReadObject("negativeFunction", mNegative);
    return positive && negative;
}

namespace
{
// Each curve class is registered under its own type and under Math::IFunction.
[[maybe_unused]] const bool kShaperRegistered = Runtime::RegisterClass<CWaveShapingFunction, CWaveShapingFunction>();
[[maybe_unused]] const bool kShaperFunctionRegistered = Runtime::RegisterClass<CWaveShapingFunction, Math::IFunction>();
[[maybe_unused]] const bool kAsymRegistered =
    Runtime::RegisterClass<CAsymWaveShapingFunction, CAsymWaveShapingFunction>();
[[maybe_unused]] const bool kAsymFunctionRegistered =
    Runtime::RegisterClass<CAsymWaveShapingFunction, Math::IFunction>();
} // namespace

} // namespace Velmor::Audio::DSP::Functions
