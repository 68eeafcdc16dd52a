/*
 * Converts between parameter values and view positions, taking in the response curve, direction,
 * discrete positions, zoom and offset. SetParamInfo attaches a parameter info, and UpdateRange
 * caches its range and derived factors, again each time the info raises its event. ValueToPosition
 * and PositionToValue run the same steps in opposite order, so a change to one needs its mirror in
 * the other. Setters refresh the derived terms before they notify, because listeners may convert
 * at once.
 */
#include "Velmor/Views/Controls/CParamViewerConfig.h"

#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/Math/IFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmor::DataModel::Controls
{

namespace
{

constexpr double kLargestCount = static_cast<double>(std::numeric_limits<int>::max());

/** A count computed in doubles, truncated and saturated at the largest int (a NaN is -1). */
int SaturatedCount(double count) noexcept
{
    if (std::isnan(count))
        return -1;
    // Casting a double outside the range of int is undefined, so both limits are tested before the
    // cast.
    if (count >= kLargestCount)
        return std::numeric_limits<int>::max();
    if (count <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(count);
}

} // namespace

CParamViewerConfig::CParamViewerConfig(const Objects::IConstParamInfo* info)
    : mInfoListener(this, &CParamViewerConfig::UpdateRange)
{
    // Gives the configuration a linear response before any info is attached.
    Objects::GetParamValueCurveFunctions(Objects::EParamValueCurve::Linear, mCurve, mInverse);
    if (info != nullptr)
        SetParamInfo(info);
}

CParamViewerConfig::~CParamViewerConfig()
{
    // The listener is a member and dies with this object, so the info must let it go; the info
    // must therefore still be alive or have been disconnected.
    if (mInfo != nullptr)
        mInfo->GetEventProvider()->PurgeListener(&mInfoListener);
}

void CParamViewerConfig::SetReverse(bool reverse)
{
    if (reverse == mReverse)
        return;
    mReverse = reverse;
    mReverseChanged.Notify();
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetResponseCurve(Objects::EParamValueCurve curve)
{
    Objects::GetParamValueCurveFunctions(curve, mCurve, mInverse);
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetResponseFunctions(const Math::IFunction* curve, const Math::IFunction* inverse)
{
    // Only the pointers are kept, so the functions must outlive their use here. Null means no
    // shaping in that direction, and the two must be inverses for positions to convert back to
    // their values.
    mCurve = curve;
    mInverse = inverse;
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetLogScale(bool logScale)
{
    if (logScale == mLogScale)
        return;
    mLogScale = logScale;
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetUseParameterCurve(bool use)
{
    if (use == mUseParameterCurve)
        return;
    mUseParameterCurve = use;
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetZoom(double zoom)
{
    // Zoom comes from skins and published parameters; an infinite zoom makes every position NaN.
    if (!std::isfinite(zoom) || zoom == mZoom)
        return;
    // Zooming out past the full range is not possible: 0.5 becomes 1.
    mZoom = zoom >= 1.0 ? zoom : 1.0;
    // Both terms depend on the zoom and are used by the conversions, so they must be current
    // before the events go out.
    mZoomOffsetTerm = (mZoom - 1.0) * mOffset;
    mInverseZoom = 1.0 / mZoom;
    mZoomChanged.Notify();
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetOffset(double offset)
{
    // Any finite offset is taken, including one outside 0 to 1.
    if (!std::isfinite(offset) || offset == mOffset)
        return;
    mOffset = offset;
    mZoomOffsetTerm = (mZoom - 1.0) * mOffset;
    mOffsetChanged.Notify();
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetPositionsZoomEnabled(bool enabled)
{
    if (enabled == mPositionsZoomEnabled)
        return;
    mPositionsZoomEnabled = enabled;
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetPositionsZoomBaseFactor(int factor)
{
    if (static_cast<double>(factor) == mPositionsZoomBaseFactor)
        return;
    mPositionsZoomBaseFactor = factor;
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetMaxPositionsZoom(int maximum)
{
    if (static_cast<double>(maximum) == mMaxPositionsZoom)
        return;
    mMaxPositionsZoom = maximum;
    mConfigChanged.Notify();
}

void CParamViewerConfig::SetPositionsCount(int count)
{
    const int before = mPositionsCount;
    ApplyPositionsCount(count);
    if (mPositionsCount != before)
        mConfigChanged.Notify();
}

int CParamViewerConfig::NaturalPositionsCount(const Objects::IConstParamInfo& info) noexcept
{
    switch (info.GetType())
    {
    // Both ends count: a range from -3 to 3 gives 3 + 1 + 3 = 7 positions.
    case Objects::EParamType::Integer:
        // Computed in doubles: a wide range must not overflow an int.
        return SaturatedCount(std::trunc(info.GetMaxValue() + 1.0 - info.GetMinValue()));
    case Objects::EParamType::Boolean:
    case Objects::EParamType::Trigger:
        return 2;
    default:
        return -1;
    }
}

void CParamViewerConfig::ApplyPositionsCount(int count)
{
    if (mInfo != nullptr && mInfo->GetType() != Objects::EParamType::Real)
    {
        const int natural = NaturalPositionsCount(*mInfo);
        // A negative count asks for the natural one, and a larger one is cut to it: for a range of
        // 0 to 4, 9 becomes 5 while 3 stays 3.
        count = count < 0 ? natural : std::min(count, natural);
    }
    if (count == mPositionsCount)
        return;
    // Keeps the stored count at -1, meaning continuous, or at least 1; the conversions rely on
    // this.
    if (count == 0)
        count = 1;
    else if (count < -1)
        count = -1;
    mPositionsCount = count;
}

void CParamViewerConfig::ResetPositionsCount()
{
    SetPositionsCount(mInfo != nullptr ? NaturalPositionsCount(*mInfo) : -1);
}

double CParamViewerConfig::PositionsZoomFactor() const noexcept
{
    if (!mPositionsZoomEnabled)
        return 1.0;
    double factor;
    // The largest whole power of the base within the zoom: base 2 at zoom 5 gives 2^2 = 4. A base
    // of 1 or less follows the whole part of the zoom instead.
    if (mPositionsZoomBaseFactor > 1.0)
        factor = std::pow(mPositionsZoomBaseFactor, std::floor(std::log(mZoom) / std::log(mPositionsZoomBaseFactor)));
    else
        factor = std::floor(mZoom);
    // A maximum of -1 means no limit.
    if (mMaxPositionsZoom != -1.0)
        factor = std::min(factor, mMaxPositionsZoom);
    return std::max(factor, 1.0);
}

int CParamViewerConfig::GetZoomedPositionsCount() const
{
    const int count = mPositionsCount;
    if (count <= 0)
        return count;
    // Multiplies the steps, not the positions: 5 positions at factor 4 give 4 * 4 + 1 = 17.
    return SaturatedCount((static_cast<double>(count) - 1.0) * std::trunc(PositionsZoomFactor()) + 1.0);
}

double CParamViewerConfig::GetVisiblePositionsCount() const
{
    const int count = mPositionsCount;
    if (count <= 0)
        return count;
    // How many positions fit in the view, fractions included: 5 positions at factor 4 and zoom 5
    // give 4 * 4 / 5 + 1 = 4.2.
    return (static_cast<double>(count) - 1.0) * PositionsZoomFactor() / mZoom + 1.0;
}

double CParamViewerConfig::GetDefaultPosition(bool clamp) const
{
    return mInfo != nullptr ? ValueToPosition(clamp, mInfo->GetDefaultValue()) : 0.0;
}

double CParamViewerConfig::GetMinPosition(bool clamp) const
{
    if (mInfo == nullptr)
        return 0.0;
    // In reverse the maximum value lies at the low end, so the ends are swapped here.
    return ValueToPosition(clamp, mReverse ? mInfo->GetMaxValue() : mInfo->GetMinValue());
}

double CParamViewerConfig::GetMaxPosition(bool clamp) const
{
    if (mInfo == nullptr)
        return 0.0;
    return ValueToPosition(clamp, mReverse ? mInfo->GetMinValue() : mInfo->GetMaxValue());
}

double CParamViewerConfig::ValueToPosition(bool clamp, double value) const
{
    double u;
    // Equal ratios take equal distances: in a range of 20 to 20000, the value 200 gives log(10) /
    // log(1000) = 1/3. A minimum of 0 has no ratio and gives 0.
    if (mLogScale)
        u = mMin != 0.0 ? std::log(value / mMin) * mInverseLogRatio : 0.0;
    else if (mInfo != nullptr && mUseParameterCurve)
        u = mInfo->GetPositionMapper()->ValueToPosition(value);
    else
        u = (value - mMin) * mInverseRange;
    double p = mInverse != nullptr ? mInverse->Evaluate(u) : u;
    if (mReverse)
        p = 1.0 - p;
    if (mPositionsCount != -1)
    {
        const int zoomed = GetZoomedPositionsCount();
        const double steps = static_cast<double>(zoomed) - 1.0;
        // Rounds to the nearest step: with 5 positions, 0.6 * 4 + 0.5 = 2.9 is cut to 2, which is
        // position 0.5. A single position has no steps, so the division is skipped.
        const double snapped = std::trunc(p * steps + 0.5);
        p = zoomed >= 2 ? snapped / steps : snapped;
    }
    // Snapping comes before the zoom, so the grid belongs to the parameter and not to the view. At
    // zoom 4 and offset 0.5 the term is 1.5, and the view spans 0.375 to 0.625 of the full range.
    p = p * mZoom - mZoomOffsetTerm;
    if (clamp)
    {
        p = std::min(p, 1.0);
        // Written as a comparison so that a NaN also ends as 0.
        p = p > 0.0 ? p : 0.0;
    }
    return p;
}

double CParamViewerConfig::PositionToValue(double position) const
{
    if (mInfo == nullptr)
        return 0.0;
    // Undoes the zoom first: at zoom 4 and offset 0.5, position 0 gives (0 + 1.5) / 4 = 0.375.
    double u = (position + mZoomOffsetTerm) * mInverseZoom;
    const int zoomed = GetZoomedPositionsCount();
    if (zoomed >= 2)
    {
        const double steps = static_cast<double>(zoomed) - 1.0;
        u = std::trunc(u * steps + 0.5) / steps;
    }
    else if (zoomed == 1)
    {
        u = 0.0;
    }
    if (mReverse)
        u = 1.0 - u;
    const double n = mCurve != nullptr ? mCurve->Evaluate(u) : u;
    double value;
    if (mLogScale)
        value = mMin * std::pow(mRatio, n);
    else if (mUseParameterCurve)
        value = mInfo->GetPositionMapper()->PositionToValue(n);
    else
        value = mMin + (mMax - mMin) * n;
    const double minimum = mInfo->GetMinValue();
    const double maximum = mInfo->GetMaxValue();
    switch (mInfo->GetType())
    {
    case Objects::EParamType::Boolean:
    case Objects::EParamType::Trigger:
        // Snaps at the midpoint of the range, which is also right for ranges not starting at 0.
        return value > (minimum + maximum) / 2.0 ? maximum : minimum;
    case Objects::EParamType::Real:
        return value;
    default:
        // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    }
}

void CParamViewerConfig::Disconnect()
{
    if (mInfo != nullptr)
        mInfo->GetEventProvider()->PurgeListener(&mInfoListener);
    mInfo = nullptr;
}

void CParamViewerConfig::SetParamInfo(const Objects::IConstParamInfo* info)
{
    const bool changed = info != mInfo;
    // Also done when the same info is set again, so the listener is not registered twice.
    if (mInfo != nullptr)
        mInfo->GetEventProvider()->PurgeListener(&mInfoListener);
    mInfo = info;
    if (mInfo == nullptr)
    {
        // Who follows the parameter (a value panel) lets it go too: it may be deleted next.
        if (changed)
            mParamInfoChanged.Notify();
        return;
    }
    mInfo->GetEventProvider()->AddListener(mInfoListener);
    // The range must be current before the listeners hear of the new info.
    UpdateRange();
    mParamInfoChanged.Notify();
}

void CParamViewerConfig::UpdateRange()
{
    const bool natural = mInfo != nullptr && (mInfo->GetType() == Objects::EParamType::Boolean ||
                                              mInfo->GetType() == Objects::EParamType::Trigger ||
                                              (mInfo->GetType() == Objects::EParamType::Integer &&
                                               NaturalPositionsCount(*mInfo) != -1));
    // Types with a natural count return to it on each range update, replacing a smaller count set
    // earlier; others keep their count.
    ApplyPositionsCount(natural ? NaturalPositionsCount(*mInfo) : mPositionsCount);
    if (mInfo != nullptr)
    {
        mMin = mInfo->GetMinValue();
        mMax = mInfo->GetMaxValue();
    }
    // An empty range gives a factor of 0, so its values map to 0 without a division by zero.
    mInverseRange = mMax != mMin ? 1.0 / (mMax - mMin) : 0.0;
    mInverseLogRatio = 0.0;
    if (mMin != 0.0)
    {
        mRatio = mMax / mMin;
        if (mRatio != 1.0)
            mInverseLogRatio = 1.0 / std::log(mRatio);
    }
    mConfigChanged.Notify();
}

} // namespace Velmor::DataModel::Controls
