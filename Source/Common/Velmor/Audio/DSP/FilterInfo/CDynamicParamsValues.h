#pragma once

#include "Velmor/Containers/IValueVector.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"

namespace Velmor::Audio::DSP
{

/** A resizable array of doubles whose accessors do not check the index (callers stay within
    0 .. count - 1): the parameter values and increments of filter properties. Reallocates only
    when its count moves past the step rule. */
class CDynamicParamsValues : public virtual Containers::IValueVector<double>
{
public:
    using CValues = Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier>;

    /** count values copied from source, or 0 without one. */
    explicit CDynamicParamsValues(int count = 0, const double* source = nullptr);
    CDynamicParamsValues(const CDynamicParamsValues& other);
    /** Takes the other's count and values; the capacity follows the step rule. */
    CDynamicParamsValues& operator=(const CDynamicParamsValues& other);

    int GetCount() const override { return mValues.GetCount(); }
    double GetValue(int index) const noexcept override { return mValues[index]; }
    void SetValue(int index, double value) noexcept override { mValues[index] = value; }

    /** Keeps the leading values; new values are 0 when they come with new storage. In line
        within the capacity: an aggregate's scratch takes each sub-filter's count in turn. */
    bool SetCount(int count) { return mValues.SetSizeWithinCapacity(count); }
    int GetCapacity() const noexcept { return mValues.GetCapacity(); }
    double* GetData() noexcept { return mValues.GetData(); }
    const double* GetData() const noexcept { return mValues.GetData(); }

private:
    CValues mValues;
};

} // namespace Velmor::Audio::DSP
