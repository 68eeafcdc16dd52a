#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"

#include <climits>
#include <cstdint>

namespace Velmor::Core
{

/** A function of one variable stored as count equally spaced samples over [min, max] (both ends
    sampled) and read back by the Interpolator policy, which also fixes the guard entries kept
    next to the values. T is float or double; float tables compute in single precision.
    A plain value: copies are deep. One thread at a time; GetValue allocates nothing. */
template <class T, class Interpolator>
class TLookupTable : public virtual Containers::ICount
{
public:
    using ValueType = T;
    using InterpolatorType = Interpolator;
    static constexpr int GuardsBefore = Interpolator::GuardsBefore;
    static constexpr int GuardCount = Interpolator::GuardsBefore + Interpolator::GuardsAfter;

    /** Count 0: only the guard entries, all 0. */
    TLookupTable() : mStorage(GuardCount) {}

    /** count values (0 until written) between min and max. */
    TLookupTable(int count, T min, T max) : mStorage(GuardCount), mMin(min), mMax(max)
    {
        if (!SetCount(count))
            UpdateScale();
    }

    // Declared so that a move copies too and never leaves a table without its storage.
    TLookupTable(const TLookupTable&) = default;
    TLookupTable& operator=(const TLookupTable&) = default;

    int GetCount() const override { return mCount; }

    /** Resizes to count values plus the guards, keeping the leading entries; entries added hold
        0 until written. False (nothing changes) for a negative or unrepresentable count. */
    bool SetCount(int count) override
    {
        if (count < 0 || count > INT_MAX - GuardCount)
            return false;
        if (!mStorage.SetSize(count + GuardCount, true))
            return false;
        mCount = count;
        UpdateScale();
        return true;
    }

    T GetMin() const noexcept { return mMin; }
    T GetMax() const noexcept { return mMax; }
    T GetScale() const noexcept { return mScale; }
    void SetMin(T min) noexcept
    {
        mMin = min;
        UpdateScale();
    }
    void SetMax(T max) noexcept
    {
        mMax = max;
        UpdateScale();
    }

    /** Value 0 (after the leading guards); writers call UpdateGuards when done. */
    T* GetValues() noexcept { return mStorage.GetData() + GuardsBefore; }
    const T* GetValues() const noexcept { return mStorage.GetData() + GuardsBefore; }

    void UpdateGuards() noexcept { Interpolator::UpdateGuards(mStorage.GetData(), mCount); }

    /** The interpolated value at x, x clamped to [min, max]; 0 for an empty table. A NaN x
        reads at min. */
    T GetValue(T x) const noexcept
    {
        if (mCount <= 0)
            return T(0);
        if (x > mMax)
            x = mMax;
        else if (!(x >= mMin))
            x = mMin;
        return ReadAtPosition((x - mMin) * mScale);
    }

    /** The interpolated value at a position counted in values from value 0. The position is
        kept inside [0, count - 1] whatever the bounds and scale, so no read leaves the storage. */
    T ReadAtPosition(T position) const noexcept
    {
        if (mCount <= 0)
            return T(0);
        const T last = static_cast<T>(mCount - 1);
        if (!(position >= T(0)))
            position = T(0);
        else if (position > last)
            position = last;
        return Interpolator::ReadAt(mStorage.GetData(), position, mCount - 1);
    }

private:
    void UpdateScale() noexcept
    {
        if (mMin != mMax)
            mScale = static_cast<T>(mCount - 1) / (mMax - mMin);
    }

    std::int32_t mCount = 0;
    TDynamicVector<T, CStepGrowthStrategy, TMemoryCopier> mStorage;
    T mMin = T(0);
    T mMax = T(0);
    T mScale = T(0);
};

} // namespace Velmor::Core
