/*
 * Exercises Array's separate count and capacity: what survives a resize, which elements are
 * constructed at a given moment, and how memory passes through an allocator. CTracked keeps a
 * running number of live objects, and CCountingAllocator keeps a balance of bytes handed out, so
 * the tests can compare both with exact figures and see them return to zero at the end.
 */
#include "Velmor/Core/Storage/Array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Velmor::Core;

namespace
{
// Counts constructions and destructions so that leaks and double destruction show.
struct CTracked
{
    // Shared by all instances, so a test sets it to zero before it counts.
    static inline int live = 0;
    int value = 0;
    CTracked() { ++live; }
    CTracked(const CTracked& other) : value(other.value) { ++live; }
    CTracked(CTracked&& other) noexcept : value(other.value) { ++live; }
    CTracked& operator=(const CTracked&) = default;
    ~CTracked() { --live; }
};

class CCountingAllocator : public IArrayAllocator
{
public:
    int allocations = 0;
    int frees = 0;
    int afterFrees = 0;
    std::size_t bytesOut = 0;
    // While set, Allocate returns null, which lets a test simulate running out of memory.
    bool refuse = false;

    void* Allocate(std::size_t bytes) override
    {
        if (refuse)
            return nullptr;
        ++allocations;
        bytesOut += bytes;
        return std::malloc(bytes);
    }
    void Free(void* data, std::size_t bytes) override
    {
        ++frees;
        // Free receives the block's size, so the balance reaches zero only if the array reports
        // the same size it asked for.
        bytesOut -= bytes;
        std::free(data);
    }
    void AfterFree() override { ++afterFrees; }
};
} // namespace

TEST(Array, SetCountZeroFillsPlainNumbersAndKeepsThem)
{
    Array<int> array;
    ASSERT_TRUE(array.SetCount(3));
    EXPECT_EQ(array.GetCapacity(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array[i], 0);
    array[0] = 5;
    array[2] = 7;
    ASSERT_TRUE(array.SetCount(6));
    EXPECT_EQ(array[0], 5);
    EXPECT_EQ(array[2], 7);
    EXPECT_EQ(array[5], 0);
    ASSERT_TRUE(array.SetCount(1));
    // Lowering the count keeps the storage: the capacity remains 6 with one element in use.
    EXPECT_EQ(array.GetCapacity(), 6);
    EXPECT_EQ(*array.GetCountRef(), 1);
    EXPECT_EQ(*array.GetDataRef(), array.GetData());
}

TEST(Array, ConstructsExactlyTheLiveElements)
{
    for (bool liveUpToCount : {true, false})
    {
        SCOPED_TRACE(liveUpToCount);
        CTracked::live = 0;
        {
            Array<CTracked> array(liveUpToCount);
            ASSERT_TRUE(array.SetCount(4));
            EXPECT_EQ(CTracked::live, 4);
            array[1].value = 11;
            ASSERT_TRUE(array.SetCount(2));
            // With liveUpToCount the two dropped elements are destroyed at once. Without it,
            // elements are live up to the capacity, so all 4 remain.
            EXPECT_EQ(CTracked::live, liveUpToCount ? 2 : 4);
            array.SetCapacity(8);
            // The spare room is constructed only in the second mode, which makes 8 live elements
            // there and still 2 in the first.
            EXPECT_EQ(CTracked::live, liveUpToCount ? 2 : 8);
            EXPECT_EQ(array[1].value, 11);
            array.SetCapacity(1);
            // A capacity below the count cuts the count down to fit, and both modes then have a
            // single live element.
            EXPECT_EQ(array.GetCount(), 1);
            EXPECT_EQ(CTracked::live, 1);
            Array<CTracked> copy(array);
            EXPECT_EQ(CTracked::live, 2);
        }
        EXPECT_EQ(CTracked::live, 0);
    }
}

TEST(Array, SetCapacityReturnsTheLiveCountBefore)
{
    Array<std::string> array;
    ASSERT_TRUE(array.SetCount(3));
    array[2] = "kept";
    EXPECT_EQ(array.SetCapacity(10), 3);
    EXPECT_EQ(array[2], "kept");
    EXPECT_EQ(array.SetCapacity(10), 3);
    // The result is the count before the call, so 3 is returned although this call empties the
    // array and frees its storage.
    EXPECT_EQ(array.SetCapacity(0), 3);
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.GetCount(), 0);
}

TEST(Array, NegativeRequestsChangeNothing)
{
    Array<int> array;
    ASSERT_TRUE(array.SetCount(2));
    array[1] = 9;
    EXPECT_FALSE(array.SetCount(-1));
    EXPECT_EQ(array.SetCapacity(-4), 2);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.GetCapacity(), 2);
    EXPECT_EQ(array[1], 9);
}

TEST(Array, AllocatorGivesAndTakesBackEveryByte)
{
    CCountingAllocator allocator;
    {
        Array<double> array(true, &allocator);
        ASSERT_TRUE(array.SetCount(4));
        array[3] = 1.5;
        ASSERT_TRUE(array.SetCount(9));
        EXPECT_EQ(array[3], 1.5);
        // The block for 4 doubles was given back after the move, leaving exactly 9 elements' worth
        // outstanding.
        EXPECT_EQ(allocator.bytesOut, 9 * sizeof(double));

        allocator.refuse = true;
        // A refused allocation must leave the old block, its count and its contents in place.
        EXPECT_FALSE(array.SetCount(20));
        EXPECT_EQ(array.GetCount(), 9);
        EXPECT_EQ(array[3], 1.5);
        allocator.refuse = false;

        array.Release();
        EXPECT_EQ(array.GetData(), nullptr);
        EXPECT_EQ(allocator.bytesOut, 0u);
        // A released array can be filled again; the new block is returned by the destructor at the
        // end of the scope.
        ASSERT_TRUE(array.SetCount(2));
    }
    EXPECT_EQ(allocator.allocations, allocator.frees);
    EXPECT_EQ(allocator.afterFrees, allocator.frees);
    EXPECT_EQ(allocator.bytesOut, 0u);
}
