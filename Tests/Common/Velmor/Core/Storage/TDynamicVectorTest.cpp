/*
 * Covers two growable vectors whose capacity is chosen by a growth strategy. SetSize takes the new
 * count and whether the storage may shrink; the strategy turns count and capacity into a target,
 * and a different target leads to a new block. TDynamicVector carries its elements over through a
 * copier policy, whereas TNCDynamicVector starts the new block with default values. The strategies
 * are first checked alone with tables of numbers, then through the vectors.
 */
#include "Velmor/Core/Storage/TDynamicVector.h"
#include "Velmor/Core/Storage/CExpGrowthStrategy.h"
#include "Velmor/Core/Storage/CStepGrowthStrategy.h"
#include "Velmor/Core/Storage/TMemoryCopier.h"
#include "Velmor/Core/Storage/TNCDynamicVector.h"

#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmor::Core;

namespace
{
template <class Vector>
std::vector<int> Contents(const Vector& vector)
{
    return std::vector<int>(vector.GetData(), vector.GetData() + vector.GetCount());
}

// The assertion returns only from this helper, so after a failed resize the calling test goes on,
// with the failure recorded.
template <class Vector>
void Fill(Vector& vector, std::initializer_list<int> values)
{
    ASSERT_TRUE(vector.SetSize(static_cast<int>(values.size()), true));
    int i = 0;
    for (int value : values)
        vector[i++] = value;
}
} // namespace

TEST(CExpGrowthStrategy, FollowsTheThreeHalvesRuleInMultiplesOfFour)
{
    // From 12, a count of 13 gives 12 * 1.5 = 18, rounded up to 20, while 100 from 8 is beyond 12
    // and is taken directly. Shrinking has some slack: at 12, a count of 8 keeps 12, and 7 drops
    // to 8. A negative count gives -1.
    const struct
    {
        int count, capacity, target;
    } cases[] = {
        {1, 0, 4},    {5, 4, 8},  {0, 0, 0},     {5, 8, 8},  {4, 8, 4},   {0, 8, 0},
        {13, 12, 20}, {9, 8, 12}, {100, 8, 100}, {7, 12, 8}, {8, 12, 12}, {-1, 8, -1},
    };
    CExpGrowthStrategy growth;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.capacity);
        EXPECT_EQ(growth.GetTargetCapacity(c.count, c.capacity), c.target);
    }
}

TEST(CExpGrowthStrategy, StaysWithinIntNearTheLimit)
{
    CExpGrowthStrategy growth;
    // One and a half times this capacity does not fit an int, and neither does the count rounded
    // up to a multiple of four, so the result is capped at the largest int.
    EXPECT_EQ(growth.GetTargetCapacity(INT32_MAX, INT32_MAX - 10), INT32_MAX);
    // Here 1.5 times the capacity fits an int, but three times the capacity would not, so an int
    // calculation that multiplies before halving would overflow.
    EXPECT_GE(growth.GetTargetCapacity(INT32_MAX / 2 + 10, INT32_MAX / 2), INT32_MAX / 2 + 10);
}

TEST(CStepGrowthStrategy, GrowsByTheStepAndShrinksToTheExactCount)
{
    // With step 4 at capacity 10, a count of 11 gives 10 + 4 = 14, and 20 is beyond that, so it is
    // used as is. Going down, 6 is within one step of 10 and keeps it, while 5 shrinks to exactly
    // 5.
    const struct
    {
        int step, count, capacity, target;
    } cases[] = {
        {1, 9, 10, 10},  {1, 8, 10, 8},  {1, 0, 10, 0}, {1, 11, 10, 11}, {4, 11, 10, 14},
        {4, 20, 10, 20}, {4, 6, 10, 10}, {4, 5, 10, 5}, {1, -3, 10, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", " << c.count << " at " << c.capacity);
        EXPECT_EQ(CStepGrowthStrategy(c.step).GetTargetCapacity(c.count, c.capacity), c.target);
    }
}

TEST(TDynamicVector, ExpGrowthShrinksOnlyWhenAllowed)
{
    TDynamicVector<int, CExpGrowthStrategy, TMemoryCopier> vector;
    ASSERT_TRUE(vector.SetSize(1, true));
    EXPECT_EQ(vector.GetCapacity(), 4);
    ASSERT_TRUE(vector.SetSize(5, true));
    EXPECT_EQ(vector.GetCapacity(), 8);

    // The strategy would answer 4 for this count, but false forbids shrinking, so the capacity
    // stays at 8.
    ASSERT_TRUE(vector.SetSize(4, false));
    EXPECT_EQ(vector.GetCapacity(), 8);
    ASSERT_TRUE(vector.SetSize(8, false));
    // Shrinking is allowed here, yet 5 rounds up to 8, which is the capacity already in place.
    ASSERT_TRUE(vector.SetSize(5, true));
    EXPECT_EQ(vector.GetCapacity(), 8);
    ASSERT_TRUE(vector.SetSize(4, true));
    EXPECT_EQ(vector.GetCapacity(), 4);
    EXPECT_EQ(vector.GetCount(), 4);

    ASSERT_TRUE(vector.SetSize(0, true));
    EXPECT_EQ(vector.GetCapacity(), 0);
    EXPECT_EQ(vector.GetData(), nullptr);
}

TEST(TDynamicVector, KeepsElementsInUseAcrossReallocation)
{
    TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier> vector;
    Fill(vector, {1, 2, 3, 4});
    ASSERT_EQ(vector.GetCapacity(), 4);

    // Shrinking gives the tail up: growing back shows default values.
    ASSERT_TRUE(vector.SetSize(2, true));
    EXPECT_EQ(vector.GetCapacity(), 2);
    ASSERT_TRUE(vector.SetSize(4, false));
    EXPECT_EQ(Contents(vector), (std::vector<int>{1, 2, 0, 0}));

    // Within the capacity nothing is reset.
    Fill(vector, {1, 2, 3, 4});
    ASSERT_TRUE(vector.SetSize(2, false));
    EXPECT_EQ(vector.GetCapacity(), 4);
    ASSERT_TRUE(vector.SetSize(4, false));
    EXPECT_EQ(Contents(vector), (std::vector<int>{1, 2, 3, 4}));

    // Growing beyond the capacity moves the four elements to a new block and gives the three new
    // ones the default value.
    ASSERT_TRUE(vector.SetSize(7, false));
    EXPECT_EQ(Contents(vector), (std::vector<int>{1, 2, 3, 4, 0, 0, 0}));
}

TEST(TDynamicVector, CopiesClassElementsByAssignment)
{
    // Strings manage their own memory, so they need a copier that assigns them; copying their raw
    // bytes would leave two strings owning one buffer.
    TDynamicVector<std::string, CStepGrowthStrategy, TEqualOperatorCopier> vector;
    ASSERT_TRUE(vector.SetSize(2, true));
    vector[0] = "first";
    vector[1] = std::string(100, 'x');
    ASSERT_TRUE(vector.SetSize(50, false));
    EXPECT_EQ(vector[0], "first");
    EXPECT_EQ(vector[1], std::string(100, 'x'));
    EXPECT_EQ(vector[49], "");

    TDynamicVector<std::string, CStepGrowthStrategy, TEqualOperatorCopier> copy(vector);
    EXPECT_EQ(copy.GetCount(), 50);
    EXPECT_EQ(copy.GetCapacity(), 50);
    // Changing the source after the copy shows that the two vectors do not share elements.
    vector[0] = "changed";
    EXPECT_EQ(copy[0], "first");

    copy = vector;
    EXPECT_EQ(copy[0], "changed");
}

// A table published every block is assigned to one of its size: no allocation on the audio thread.
TEST(TDynamicVector, AssignmentReusesStorageThatIsLargeEnough)
{
    TDynamicVector<float, CStepGrowthStrategy, TMemoryCopier> source;
    TDynamicVector<float, CStepGrowthStrategy, TMemoryCopier> target;
    ASSERT_TRUE(source.SetSize(3, true));
    source[0] = 1.0f;
    source[1] = 2.0f;
    source[2] = 3.0f;
    target = source;
    // Changed after the first assignment, so the next one has to copy values and cannot pass by
    // doing nothing.
    source[1] = 5.0f;
    {
        Velmor::Testing::CAllocationCounter allocations;
        target = source;
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target[1], 5.0f);
    ASSERT_TRUE(source.SetSize(1, true));
    // A smaller source lowers the target's count as well; leftover elements must not remain
    // visible.
    target = source;
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_EQ(target[0], 1.0f);
    ASSERT_TRUE(source.SetSize(10, true));
    target = source; // too large for the storage it had
    EXPECT_EQ(target.GetCount(), 10);
    EXPECT_EQ(target[0], 1.0f);
}

TEST(TDynamicVector, AddAppendsEvenAnElementOfItsOwn)
{
    TDynamicVector<std::string> vector;
    ASSERT_TRUE(vector.Add("a"));
    // The argument refers to an element inside the vector. When the storage has to grow, that
    // element's block is replaced, so its value must be taken before the old block goes away.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(vector.Add(vector[0]));
    EXPECT_EQ(vector.GetCount(), 21);
    EXPECT_EQ(vector[20], "a");
}

TEST(TNCDynamicVector, ReallocationDropsContentsButGrowthWithinCapacityKeepsThem)
{
    TNCDynamicVector<int, CStepGrowthStrategy> vector(3);
    EXPECT_EQ(vector.GetCount(), 3);
    EXPECT_EQ(vector.GetCapacity(), 3);
    vector[0] = 7;
    vector[1] = 8;
    vector[2] = 9;

    ASSERT_TRUE(vector.SetSize(1, false));
    // Going down to 1 and back to 3 stays within the same block, so the old values reappear.
    ASSERT_TRUE(vector.SetSize(3, false));
    EXPECT_EQ(Contents(vector), (std::vector<int>{7, 8, 9}));

    // Ten elements do not fit in three, and the new block is not filled from the old one: even the
    // first three values read 0.
    ASSERT_TRUE(vector.SetSize(10, false));
    EXPECT_EQ(Contents(vector), std::vector<int>(10, 0));
}

TEST(TNCDynamicVector, NegativeSizeIsRefusedAndChangesNothing)
{
    TDynamicVector<int, CExpGrowthStrategy, TMemoryCopier> exp;
    Fill(exp, {1, 2, 3});
    // The strategies report a negative count as -1, and SetSize must answer false before it
    // touches the storage.
    EXPECT_FALSE(exp.SetSize(-1, true));
    EXPECT_EQ(Contents(exp), (std::vector<int>{1, 2, 3}));

    TNCDynamicVector<int, CStepGrowthStrategy> step(2);
    EXPECT_FALSE(step.SetSize(-5, true));
    EXPECT_EQ(step.GetCount(), 2);
    EXPECT_EQ(step.GetCapacity(), 2);
}

TEST(TNCDynamicVector, AdoptAndDetachHandOverTheStorage)
{
    TNCDynamicVector<char> vector;
    char* buffer = new char[8]();
    // The vector takes over the block with 3 elements in use out of 8. It has to come from new[],
    // to match the delete[] used on it below.
    vector.Adopt(buffer, 3, 8);
    EXPECT_EQ(vector.GetData(), buffer);
    EXPECT_EQ(vector.GetCount(), 3);
    EXPECT_EQ(vector.GetCapacity(), 8);

    // Ownership returns to the caller and the vector is left empty, so its destructor does not
    // free the block again.
    char* detached = vector.Detach();
    EXPECT_EQ(detached, buffer);
    EXPECT_EQ(vector.GetCount(), 0);
    EXPECT_EQ(vector.GetCapacity(), 0);
    EXPECT_EQ(vector.GetData(), nullptr);
    delete[] detached;
}
