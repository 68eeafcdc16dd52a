/*
 * Tests a table of samples spread evenly between a minimum and a maximum and read through an
 * interpolation policy. An input is turned into a position with the scale, (count - 1) / (max -
 * min), and the policy then computes a value from the samples around that position. Values are
 * written directly into the storage, so UpdateGuards has to run before a linear or spline table is
 * read. The tests concentrate on the edges: empty tables, equal or reversed bounds, NaN, infinity
 * and positions too large for a float.
 */
#include "Velmor/Core/Storage/TLookupTable.h"

#include "Velmor/Core/Interpolation/TConstrainedSplineInterpolator.h"
#include "Velmor/Core/Interpolation/TLinearInterpolator.h"
#include "Velmor/Core/Interpolation/TNearestInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Velmor::Core;

namespace
{
// The three aliases differ only in the interpolation policy, so the same checks can run on each.
template <class T>
using TNearest = TLookupTable<T, TNearestInterpolator<T, T>>;
template <class T>
using TLinear = TLookupTable<T, TLinearInterpolator<T, T>>;
template <class T>
using TSpline = TLookupTable<T, TConstrainedSplineInterpolator<T, T>>;

template <class Table>
Table MakeTable(const std::vector<typename Table::ValueType>& values, typename Table::ValueType min,
                typename Table::ValueType max)
{
    Table table(static_cast<int>(values.size()), min, max);
    for (std::size_t i = 0; i < values.size(); ++i)
        table.GetValues()[i] = values[i];
    // The guards depend on the samples, so they are refreshed after the last write.
    table.UpdateGuards();
    return table;
}

// Every policy gives the samples themselves at the sample positions and the end values outside.
template <class Table>
void ExpectSamplesAndClamping()
{
    using T = typename Table::ValueType;
    const std::vector<T> values{T(3), T(-1), T(4), T(1), T(5)};
    // Five samples from 10 to 18 are 2 apart, so sample i lies at 10 + 2 * i; for example, 14 is
    // position 2 and reads 4.
    const Table table = MakeTable<Table>(values, T(10), T(18));
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.GetValue(T(10 + 2 * i)), values[i]);
    }
    EXPECT_EQ(table.GetValue(T(-100)), T(3));
    EXPECT_EQ(table.GetValue(T(100)), T(5));
    // Infinity must be limited to the range before it becomes an index, since converting it to an
    // integer is undefined.
    EXPECT_EQ(table.GetValue(std::numeric_limits<T>::infinity()), T(5));
}
} // namespace

TEST(TLookupTable, DefaultTablesAreEmptyAndReadZero)
{
    EXPECT_EQ(TNearest<float>().GetCount(), 0);
    EXPECT_EQ(TLinear<float>().GetCount(), 0);
    EXPECT_EQ(TSpline<double>().GetCount(), 0);
    // The guards of the default linear and spline tables are 0 and nothing reads past them.
    EXPECT_EQ(TNearest<float>().GetValue(1.0f), 0.0f);
    EXPECT_EQ(TLinear<float>().GetValue(1.0f), 0.0f);
    EXPECT_EQ(TSpline<double>().GetValue(-1.0), 0.0);
}

TEST(TLookupTable, ReadsTheSamplesAndClampsOutsideTheRange)
{
    {
        SCOPED_TRACE("nearest float");
        ExpectSamplesAndClamping<TNearest<float>>();
    }
    {
        SCOPED_TRACE("linear float");
        ExpectSamplesAndClamping<TLinear<float>>();
    }
    {
        SCOPED_TRACE("spline float");
        ExpectSamplesAndClamping<TSpline<float>>();
    }
    {
        SCOPED_TRACE("nearest double");
        ExpectSamplesAndClamping<TNearest<double>>();
    }
    {
        SCOPED_TRACE("linear double");
        ExpectSamplesAndClamping<TLinear<double>>();
    }
    {
        SCOPED_TRACE("spline double");
        ExpectSamplesAndClamping<TSpline<double>>();
    }
}

TEST(TLookupTable, NearestTakesTheUpperSampleHalfwayAndLinearInterpolates)
{
    const auto nearest = MakeTable<TNearest<double>>({0.0, 10.0, 20.0}, 0.0, 2.0);
    EXPECT_EQ(nearest.GetValue(0.5), 10.0);
    // Rounding happens at the midpoint: 0.5 already belongs to sample 1, while 0.49 still reads
    // sample 0.
    EXPECT_EQ(nearest.GetValue(0.49), 0.0);
    EXPECT_EQ(nearest.GetValue(1.5), 20.0);

    const auto linear = MakeTable<TLinear<double>>({0.0, 10.0, 20.0}, 0.0, 2.0);
    EXPECT_DOUBLE_EQ(linear.GetValue(0.25), 2.5);
    // Position 1.75 lies three quarters of the way from 10 to 20: 10 + 0.75 * 10 = 17.5.
    EXPECT_DOUBLE_EQ(linear.GetValue(1.75), 17.5);
}

TEST(TLookupTable, SplineKeepsLocalExtremesAndHasFlatEnds)
{
    const auto table = MakeTable<TSpline<double>>({0.0, 1.0, 0.0}, 0.0, 2.0);
    EXPECT_EQ(table.GetValue(1.0), 1.0);
    double highest = 0.0;
    // Scans the whole range in steps of 0.001, because a cubic curve can overshoot between samples
    // even when it meets them exactly.
    for (int i = 0; i <= 2000; ++i)
        highest = std::max(highest, table.GetValue(i * 0.001));
    EXPECT_LE(highest, 1.0);
    // Slope 0 at the peak: symmetric and second order around it.
    EXPECT_NEAR(table.GetValue(0.999), table.GetValue(1.001), 1e-12);
    EXPECT_NEAR(table.GetValue(0.999), 1.0, 1e-4);

    // A monotonic table stays monotonic between samples.
    const auto rising = MakeTable<TSpline<float>>({0.0f, 0.1f, 0.2f, 5.0f, 5.1f}, 0.0f, 4.0f);
    float previous = rising.GetValue(0.0f);
    for (int i = 1; i <= 400; ++i)
    {
        const float value = rising.GetValue(i * 0.01f);
        // The jump from 0.2 to 5.0 between two gentle slopes is where a less constrained spline
        // would dip or overshoot.
        EXPECT_GE(value, previous) << i;
        previous = value;
    }
}

TEST(TLookupTable, EqualBoundsKeepTheScaleAndReadTheFirstValue)
{
    auto table = MakeTable<TLinear<double>>({7.0, 8.0, 9.0}, 0.0, 2.0);
    // Moves the minimum above the maximum of 2 for a moment; the next call makes the bounds equal.
    table.SetMin(5.0);
    const double scale = table.GetScale();
    // The range is now zero, and computing the scale from it would divide by zero, so the previous
    // scale is kept.
    table.SetMax(5.0);
    EXPECT_EQ(table.GetScale(), scale);
    for (double x : {-3.0, 5.0, 40.0})
        EXPECT_EQ(table.GetValue(x), 7.0) << x;
}

TEST(TLookupTable, ReadsStayInsideTheStorageForAnyInput)
{
    // Run under the address sanitizer: none of these may read outside the table.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto table = MakeTable<TSpline<double>>({1.0, 2.0, 3.0}, 0.0, 2.0);
    // NaN fails ordinary comparisons, so a plain range check can let it through; the table must
    // read its first value instead.
    EXPECT_EQ(table.GetValue(nan), 1.0);
    table.SetMin(-inf);
    EXPECT_FALSE(std::isnan(table.GetValue(0.5)));
    table.SetMin(nan);
    EXPECT_FALSE(std::isnan(table.GetValue(0.5)));
    table.SetMin(3.0); // min above max
    EXPECT_FALSE(std::isnan(table.GetValue(2.5)));
    // ReadAtPosition takes a position rather than an input, so it does not depend on the bounds
    // spoiled above, but it still has to limit the position to the samples.
    EXPECT_EQ(table.ReadAtPosition(1e9), 3.0);
    EXPECT_EQ(table.ReadAtPosition(-1e9), 1.0);
}

TEST(TLookupTable, LargeFloatTablesReadTheirLastValueAtMax)
{
    // From 2^23 on, float positions are whole numbers and adding 0.5 rounds to the even one, so
    // the nearest read at the last odd position would go one past the end; from 2^24 + 2 on the
    // last position itself is not a float and rounds up past the end.
    const int nearestCount = (1 << 23) + 2;
    // A range of 0 to count - 1 makes the scale 1, so inputs are positions. The last one is
    // 8388609, and adding 0.5 to it rounds to 8388610, which equals the count.
    TNearest<float> nearest(nearestCount, 0.0f, static_cast<float>(nearestCount - 1));
    nearest.GetValues()[nearestCount - 2] = 1.0f;
    nearest.GetValues()[nearestCount - 1] = 2.0f;
    EXPECT_EQ(nearest.GetValue(nearest.GetMax()), 2.0f);
    EXPECT_EQ(nearest.ReadAtPosition(static_cast<float>(nearestCount)), 2.0f);

    // The last position would be 16777219, which a float cannot hold; it rounds to 16777220, again
    // equal to the count.
    const int linearCount = (1 << 24) + 4;
    TLinear<float> linear(linearCount, 0.0f, 1.0f);
    linear.GetValues()[linearCount - 1] = 3.0f;
    linear.UpdateGuards();
    EXPECT_EQ(linear.GetValue(1.0f), 3.0f);
}

TEST(TLookupTable, SetCountKeepsLeadingValuesAndRefusesNegativeCounts)
{
    auto table = MakeTable<TSpline<float>>({1.0f, 2.0f, 3.0f}, 0.0f, 2.0f);
    EXPECT_FALSE(table.SetCount(-1));
    EXPECT_EQ(table.GetCount(), 3);
    ASSERT_TRUE(table.SetCount(5));
    // The bounds stay at 0 and 2 while the count changes, so the scale becomes (5 - 1) / 2 = 2.
    EXPECT_FLOAT_EQ(table.GetScale(), 2.0f);
    EXPECT_EQ(table.GetValues()[0], 1.0f);
    EXPECT_EQ(table.GetValues()[2], 3.0f);
    ASSERT_TRUE(table.SetCount(2));
    // The last sample is now the second one, and the guards must follow it before the read beyond
    // the end.
    table.UpdateGuards();
    EXPECT_EQ(table.GetValue(100.0f), 2.0f);
}

TEST(TLookupTable, CopiesAreDeep)
{
    auto table = MakeTable<TLinear<double>>({1.0, 2.0}, 0.0, 1.0);
    TLinear<double> copy(table);
    // Written to the original only: the copy must still read its own 1.0.
    table.GetValues()[0] = 50.0;
    table.UpdateGuards();
    EXPECT_EQ(copy.GetValue(0.0), 1.0);
    EXPECT_EQ(copy.GetValue(1.0), 2.0);
    copy = table;
    EXPECT_EQ(copy.GetValue(0.0), 50.0);
}
