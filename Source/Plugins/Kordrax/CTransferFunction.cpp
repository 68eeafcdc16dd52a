#include "Plugins/Kordrax/CTransferFunction.h"

#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace PluginsFilters
{

namespace
{

/** The nearest multiple of 1 / scale, halves away from zero. Beyond the 32-bit range the count
    of steps saturates; a value that is not a number stays one. */
double Quantize(double y, double scale) noexcept
{
    const double steps = (y < 0.0 ? -0.5 : 0.5) + scale * y;
    std::int32_t n = 0;
    if (steps >= 2147483647.0)
        n = INT32_MAX;
    else if (steps <= -2147483648.0)
        n = INT32_MIN;
    else if (steps == steps)
        n = static_cast<std::int32_t>(steps);
    else
        return y;
    return static_cast<double>(n) / scale;
}

/** x blended with its shaped value y by the shape mix a: |x|^(1 − a) · |y|^a (powers gives that
    product from |x|, |y| and a), its sign moving from x's to y's. */
template <class Powers>
double Blend(double x, double y, double a, Powers powers) noexcept
{
    // The two ends of the blend need no pow: |x|^0 and |y|^0 are 1 whatever x and y are.
    if (a == 1.0)
        return y;
    if (a == 0.0)
        return x;
    const double sx = x >= 0.0 ? 1.0 : -1.0;
    const double sy = y >= 0.0 ? 1.0 : -1.0;
    return powers(std::fabs(x), std::fabs(y), a) * ((sy - sx) * a + sx);
}

} // namespace

double CTransferFunction::Shaped(double x) const noexcept
{
    double y = mCurve.Evaluate(x);
    if (!(y >= 0.0))
        y *= mRectify;
    if (mQuantizerScale != kNoQuantization)
        y = Quantize(y, mQuantizerScale);
    return y;
}

double CTransferFunction::Evaluate(double x) const noexcept
{
    return Blend(x, Shaped(x), mShapeMix,
                 [](double ax, double ay, double a) { return std::pow(ax, 1.0 - a) * std::pow(ay, a); });
}

double CTransferFunction::EvaluateSample(double x) const noexcept
{
    return Blend(x, Shaped(x), mShapeMix, [](double ax, double ay, double a) {
        // |x|^(1 − a) · |y|^a = |x| · (|y| / |x|)^a, one power instead of two; a quotient out of
        // the normal range (and a zero or infinite side) takes the two powers.
        const double ratio = ay / ax;
        if (ratio >= std::numeric_limits<double>::min() && ratio <= std::numeric_limits<double>::max())
            return ax * std::exp2(a * std::log2(ratio));
        return std::pow(ax, 1.0 - a) * std::pow(ay, a);
    });
}

bool CTransferFunction::SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const
{
    const bool curve = stream.WriteObject("responseCurve", mCurve);
    const bool rectify = stream.WriteDouble("rectify", mRectify);
    const bool maxValue = stream.WriteDouble("maxValue", mQuantizerScale);
    return curve && rectify && maxValue;
}

bool CTransferFunction::DeSerializeFrom(const Velmor::Serialization::IReadDataStream& stream)
{
    (void)stream.ReadObject("responseCurve", mCurve);
    // A number that is not finite could not have been stored by a transfer function: keep ours.
    double rectify = mRectify;
    if (stream.ReadDouble("rectify", rectify) && std::isfinite(rectify))
        mRectify = rectify;
    double scale = mQuantizerScale;
    const bool read = stream.ReadDouble("maxValue", scale);
    if (read && std::isfinite(scale))
        mQuantizerScale = scale;
    return read;
}

namespace
{
[[maybe_unused]] const bool kRegistered = Velmor::Runtime::RegisterClass<CTransferFunction, CTransferFunction>();
[[maybe_unused]] const bool kFunctionRegistered =
    Velmor::Runtime::RegisterClass<CTransferFunction, Velmor::Math::IFunction>();
} // namespace

} // namespace PluginsFilters
