#pragma once

#include "Velmor/Containers/ICount.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunctionsOperation.h"
#include "Velmor/Math/TLUTFunction.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace Velmor::Math
{

/** A sliding-window histogram: the bins are the values of a lookup table over [min, max], shown
    through a product with a display scale, and a ring of the window's length remembers which
    bin each value went to, so the oldest value can leave its bin when a new one enters. A ring
    entry is the bin's index + 1 (0: none), in the narrowest type that holds the bins: at a high
    sample rate the ring is far larger than the bins. Sized off the audio thread; Add allocates
    nothing. One writer, no lock: readers on another thread copy the table and accept a torn
    snapshot. */
template <class Table, class Entry = std::uint16_t>
class THistogram : public virtual Containers::ICount
{
    static_assert(std::is_unsigned_v<Entry>, "0 marks an empty entry");
    static_assert(sizeof(Entry) < sizeof(int), "every bin index + 1 is an int");
    using T = typename Table::ValueType;

public:
    /** The most bins a ring entry can name. */
    static constexpr int kMaxBins = std::numeric_limits<Entry>::max();

    THistogram() { BindDisplay(); }
    THistogram(const THistogram& other)
        : mBins(other.mBins), mScale(other.mScale), mRing(other.mRing), mPosition(other.mPosition)
    {
        BindDisplay();
    }
    THistogram& operator=(const THistogram&) = delete;

    /** The number of bins. */
    int GetCount() const override { return mBins.GetTable().GetCount(); }
    /** count bins, all 0, over the current range; false for more than kMaxBins. */
    bool SetCount(int count) override
    {
        Table& table = mBins.GetTable();
        if (count > kMaxBins || !table.SetCount(count))
            return false;
        ClearBins();
        return true;
    }
    void SetRange(T min, T max) noexcept
    {
        mBins.GetTable().SetMin(min);
        mBins.GetTable().SetMax(max);
    }

    /** [not audio] A window of length values, its ring as long (reallocated only when that
        changes) with every entry empty. Bins keep their counts. */
    void SetWindow(int length)
    {
        const std::size_t size = static_cast<std::size_t>(std::max(length, 0));
        if (size != mRing.size())
            std::vector<Entry>(size).swap(mRing);
        ClearRing();
    }
    int GetWindow() const noexcept { return static_cast<int>(mRing.size()); }
    /** Takes ring (made elsewhere) as the window's ring, every entry emptied, and leaves the
        former ring in ring: nothing is allocated or freed. Bins keep their counts. */
    void SwapRing(std::vector<Entry>& ring) noexcept
    {
        mRing.swap(ring);
        ClearRing();
    }

    void ClearBins() noexcept
    {
        Table& table = mBins.GetTable();
        std::fill_n(table.GetValues(), table.GetCount(), T(0));
        table.UpdateGuards();
    }
    void ClearRing() noexcept
    {
        std::fill(mRing.begin(), mRing.end(), Entry(0));
        mPosition = 0;
    }

    /** [audio thread] Counts v (limited to the range) into its bin; the value that leaves
        the window leaves its bin. A value that is not a number is not counted. */
    void Add(T v) noexcept
    {
        Table& table = mBins.GetTable();
        const int count = table.GetCount();
        if (mRing.empty() || count <= 0 || v != v)
            return;
        if (v > table.GetMax())
            v = table.GetMax();
        else if (v < table.GetMin())
            v = table.GetMin();
        const int bin = std::clamp(static_cast<int>((v - table.GetMin()) * table.GetScale() + T(0.5)), 0, count - 1);
        T* bins = table.GetValues();
        // The entry written a window ago leaves the window now. The entry is written last: a
        // byte may alias anything, and the fields read before it need not be read again.
        Entry* ring = mRing.data();
        const std::size_t position = mPosition;
        const int old = ring[position];
        if (old != 0 && old <= count)
            bins[old - 1] -= T(1);
        bins[bin] += T(1);
        mPosition = position + 1 == mRing.size() ? 0 : position + 1;
        ring[position] = static_cast<Entry>(bin + 1);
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
    std::vector<Entry> mRing;
    std::size_t mPosition = 0;
};

} // namespace Velmor::Math
