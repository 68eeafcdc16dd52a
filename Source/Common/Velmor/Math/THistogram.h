#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/Core/Storage/TCircularBuffer.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunctionsOperation.h"
#include "Velmor/Math/TLUTFunction.h"

#include <algorithm>

namespace Velmor::Math
{

/** A sliding-window histogram: the bins are the values of a lookup table over [min, max], shown
    through a product with a display scale, and a ring of bin indexes remembers which bin each
    value of the window went to (−1: none), so the oldest value can leave its bin when a new one
    enters. Sized off the audio thread; Add allocates nothing. One writer, no lock: readers on
    another thread copy the table and accept a torn snapshot. */
template <class Table>
class THistogram : public virtual Containers::ICount
{
    using T = typename Table::ValueType;

public:
    THistogram()
    {
        (void)mRing.SetSize(0);
        ClearRing();
        BindDisplay();
    }
    THistogram(const THistogram& other)
        : mBins(other.mBins), mScale(other.mScale), mRing(other.mRing), mWindow(other.mWindow)
    {
        BindDisplay();
    }
    THistogram& operator=(const THistogram&) = delete;

    /** The number of bins. */
    int GetCount() const override { return mBins.GetTable().GetCount(); }
    /** count bins, all 0, over the current range. */
    bool SetCount(int count) override
    {
        Table& table = mBins.GetTable();
        if (!table.SetCount(count))
            return false;
        ClearBins();
        return true;
    }
    void SetRange(T min, T max) noexcept
    {
        mBins.GetTable().SetMin(min);
        mBins.GetTable().SetMax(max);
    }

    /** [not audio] A window of length values, its ring of the next power of two (reallocated
        only when that changes) with every entry empty. Bins keep their counts. */
    void SetWindow(int length)
    {
        length = std::max(length, 0);
        if (Core::TCircularBuffer<int>::RoundedSize(length) != mRing.GetCount())
            (void)mRing.SetSize(length);
        ClearRing();
        mWindow = length;
    }
    int GetWindow() const noexcept { return mWindow; }

    void ClearBins() noexcept
    {
        Table& table = mBins.GetTable();
        std::fill_n(table.GetValues(), table.GetCount(), T(0));
        table.UpdateGuards();
    }
    void ClearRing() noexcept
    {
        std::fill_n(mRing.GetData(), mRing.GetCount(), -1);
        mRing.SetPosition(0);
    }

    /** [audio thread] Counts v (limited to the range) into its bin; the value that leaves
        the window leaves its bin. A value that is not a number is not counted. */
    void Add(T v) noexcept
    {
        Table& table = mBins.GetTable();
        const int count = table.GetCount();
        if (mWindow <= 0 || count <= 0 || v != v)
            return;
        if (v > table.GetMax())
            v = table.GetMax();
        else if (v < table.GetMin())
            v = table.GetMin();
        const int bin = std::clamp(static_cast<int>((v - table.GetMin()) * table.GetScale() + T(0.5)), 0, count - 1);
        T* bins = table.GetValues();
        // The entry written mWindow values ago leaves the window now.
        const int old = mRing[1 - mWindow];
        if (old >= 0 && old < count)
            bins[old] -= T(1);
        mRing.SetPosition(mRing.GetPosition() + 1);
        mRing[0] = bin;
        bins[bin] += T(1);
    }

    /** The largest bin, 0 without bins. */
    T GetLargestBin() const noexcept
    {
        const Table& table = mBins.GetTable();
        const T* bins = table.GetValues();
        return table.GetCount() > 0 ? *std::max_element(bins, bins + table.GetCount()) : T(0);
    }

    TLUTFunction<Table>& GetBins() noexcept { return mBins; }
    const TLUTFunction<Table>& GetBins() const noexcept { return mBins; }
    CConstantFunction& GetDisplayScale() noexcept { return mScale; }
    /** Bins × display scale: the histogram as a curve. */
    const IFunction& GetDisplay() const noexcept { return mDisplay; }
    Core::TCircularBuffer<int>& GetRing() noexcept { return mRing; }

private:
    void BindDisplay()
    {
        mDisplay.SetCount(2);
        mDisplay.SetFunction(0, &mBins);
        mDisplay.SetFunction(1, &mScale);
    }

    TLUTFunction<Table> mBins;
    CConstantFunction mScale{0.0};
    TFunctionsOperation<&FunctionsLibrary::Product> mDisplay;
    Core::TCircularBuffer<int> mRing;
    int mWindow = 0;
};

} // namespace Velmor::Math
