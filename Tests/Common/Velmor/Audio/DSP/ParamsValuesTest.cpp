/*
 * Checks the bounds, copying and storage size of two parameter value lists, one of fixed length
 * and one that can change its count. Indices outside the list are harmless in the fixed one, and
 * assignment to the other one may release storage.
 */
#include "Velmor/Audio/DSP/FilterInfo/CDynamicParamsValues.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"

#include <gtest/gtest.h>

using namespace Velmor::Audio::DSP;

TEST(CParamsValues, OutOfRangeReadsZeroAndWritesNothing)
{
    const double source[] = {1, 2, 3, 4};
    CParamsValues four(4, source);
    CParamsValues empty(0);
    // One below the first index and one past the last; for the empty list both are outside as
    // well.
    for (int index : {-1, 4})
    {
        SCOPED_TRACE(index);
        four.SetValue(index, 9.0);
        empty.SetValue(index, 9.0);
        EXPECT_EQ(four.GetValue(index), 0.0);
        EXPECT_EQ(empty.GetValue(index), 0.0);
    }
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetValue(0), 0.0);
    EXPECT_EQ(four.GetValue(3), 4.0);
    // Values not given at construction start at zero.
    EXPECT_EQ(CParamsValues(3).GetValue(2), 0.0);

    CParamsValues copy(four);
    four.SetValue(0, 7.0);
    EXPECT_EQ(copy.GetValue(0), 1.0);
}

TEST(CDynamicParamsValues, AssignmentTakesCountValuesAndTrimsCapacity)
{
    const double three[] = {1, 2, 3};
    CDynamicParamsValues source(3, three);
    CDynamicParamsValues target(10);
    ASSERT_EQ(target.GetCapacity(), 10);
    target = source;
    EXPECT_EQ(target.GetCount(), 3);
    // Capacity 10 is far above the 3 values taken, so it is cut to fit.
    EXPECT_EQ(target.GetCapacity(), 3);
    EXPECT_EQ(target.GetValue(2), 3.0);

    // Within one step of the capacity the storage stays.
    CDynamicParamsValues four(4);
    four = source;
    EXPECT_EQ(four.GetCapacity(), 4);
    // The fourth place is still there, and growing into it keeps the values already held.
    ASSERT_TRUE(four.SetCount(4));
    EXPECT_EQ(four.GetValue(1), 2.0);
}
