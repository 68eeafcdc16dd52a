/*
 * Exercises the containers that carry parameter changes and events for one audio block. Their room
 * is set beforehand, by Prepare or by the constructor; after that they are filled, read and
 * cleared, and refuse what does not fit. Clearing keeps the memory for the next block, which the
 * tests confirm by counting allocations while a block is in use.
 */
#include "Platform/VST3Hosting/BlockObjects.h"

#include <gtest/gtest.h>

#include <vector>

#include "Support/AllocationCounter.h"

namespace Velmor::Platform::VST3Hosting
{
namespace
{

using namespace Platform::VST3;

// As many parameters as the product's controller has.
constexpr int32 kProductParameterCount = 2190;

// The ids go 100, 107, 114 and so on, so an id can never be mistaken for its position in the list.
std::vector<ParamID> Ids(int32 count, ParamID first = 100)
{
    std::vector<ParamID> ids;
    for (int32 i = 0; i < count; ++i)
        ids.push_back(first + static_cast<ParamID>(i) * 7);
    return ids;
}

TEST(CParamValueQueueTest, KeepsPointsSortedReplacesSameOffsetAndRefusesWhenFull)
{
    CParameterChanges changes;
    changes.Prepare({5}, 3);
    int32 index = -1;
    IParamValueQueue* queue = changes.addParameterData(5, index);
    ASSERT_NE(queue, nullptr);

    // The index reports where the point landed in offset order. 40 comes first at 0, 10 goes in
    // before it at 0, the second 40 replaces the one now at 1, and 20 goes between them at 1. That
    // makes three points, the limit given to Prepare.
    ASSERT_EQ(queue->addPoint(40, 0.4, index), kResultOk);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(queue->addPoint(10, 0.1, index), kResultOk);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(queue->addPoint(40, 0.5, index), kResultOk); // replaces
    EXPECT_EQ(index, 1);
    ASSERT_EQ(queue->addPoint(20, 0.2, index), kResultOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(queue->addPoint(30, 0.3, index), kResultFalse); // full
    ASSERT_EQ(queue->addPoint(20, 0.25, index), kResultOk);   // full, but an offset already there

    const std::vector<std::pair<int32, ParamValue>> expected = {{10, 0.1}, {20, 0.25}, {40, 0.5}};
    ASSERT_EQ(queue->getPointCount(), 3);
    for (int32 i = 0; i < 3; ++i)
    {
        int32 offset = -1;
        ParamValue value = -1.0;
        ASSERT_EQ(queue->getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(value, expected[static_cast<std::size_t>(i)].second);
    }
    int32 offset = 0;
    ParamValue value = 0.0;
    EXPECT_EQ(queue->getPoint(3, offset, value), kResultFalse);
    EXPECT_EQ(queue->getPoint(-1, offset, value), kResultFalse);
}

TEST(CParameterChangesTest, ListsQueuesInTheOrderAskedAndOnlyForPreparedIds)
{
    CParameterChanges changes;
    // The id 2 is given twice to show that a repeated id does no harm to the others.
    changes.Prepare({1, 2, 3, 2}, 4);
    int32 index = -1;
    // An id that was not prepared gets no queue and leaves no entry in the list.
    EXPECT_EQ(changes.addParameterData(99, index), nullptr);
    EXPECT_EQ(changes.getParameterCount(), 0);

    IParamValueQueue* three = changes.addParameterData(3, index);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(index, 0);
    IParamValueQueue* one = changes.addParameterData(1, index);
    EXPECT_EQ(index, 1);
    // Asking again returns the queue already listed, at its old index, and the count stays at 2.
    EXPECT_EQ(changes.addParameterData(3, index), three);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes.getParameterCount(), 2);
    EXPECT_EQ(changes.getParameterData(0), three);
    EXPECT_EQ(changes.getParameterData(1), one);
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    EXPECT_EQ(changes.getParameterData(-1), nullptr);
    EXPECT_EQ(three->getParameterId(), 3u);
    ASSERT_EQ(three->addPoint(0, 1.0, index), kResultOk);

    changes.Clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_EQ(changes.addParameterData(1, index), one); // the same queue, in a new place
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes.addParameterData(3, index), three);
    // The point added before Clear is gone, although the queue object is the same.
    EXPECT_EQ(three->getPointCount(), 0);
}

TEST(CParameterChangesTest, ABlockWithAPointOnEveryParameterAllocatesNothing)
{
    CParameterChanges changes;
    const std::vector<ParamID> ids = Ids(kProductParameterCount);
    // Done before the counter exists, because Prepare is the step that may allocate.
    changes.Prepare(ids, 4);

    // The second round shows that a cleared object can be filled again without new memory.
    for (int block = 0; block < 2; ++block)
    {
        Testing::CAllocationCounter allocations;
        for (const ParamID id : ids)
        {
            int32 index = -1;
            IParamValueQueue* queue = changes.addParameterData(id, index);
            ASSERT_NE(queue, nullptr);
            // The offset is 0 or 1 and the next point lies at 300, so the later point is at index
            // 1 in both rounds.
            ASSERT_EQ(queue->addPoint(block, 0.5, index), kResultOk);
            ASSERT_EQ(queue->addPoint(300, 0.75, index), kResultOk);
        }
        ASSERT_EQ(changes.getParameterCount(), kProductParameterCount);
        for (int32 i = 0; i < changes.getParameterCount(); ++i)
        {
            IParamValueQueue* queue = changes.getParameterData(i);
            int32 offset = -1;
            ParamValue value = 0.0;
            // Queues are listed in the order they were asked for, which here is the order of ids.
            ASSERT_EQ(queue->getParameterId(), ids[static_cast<std::size_t>(i)]);
            ASSERT_EQ(queue->getPoint(1, offset, value), kResultOk);
            ASSERT_EQ(offset, 300);
        }
        changes.Clear();
        EXPECT_EQ(allocations.GetCount(), 0) << "block " << block;
    }
}

TEST(CEventListTest, HoldsUpToItsCapacityAndCopiesEvents)
{
    CEventList events(2);
    Event event{};
    event.sampleOffset = 7;
    EXPECT_EQ(events.addEvent(event), kResultOk);
    // The same variable is changed after it was added; reading 7 from the first entry below proves
    // that the list stored a copy.
    event.sampleOffset = 9;
    EXPECT_EQ(events.addEvent(event), kResultOk);
    EXPECT_EQ(events.addEvent(event), kResultFalse);
    ASSERT_EQ(events.getEventCount(), 2);
    Event read{};
    ASSERT_EQ(events.getEvent(0, read), kResultOk);
    EXPECT_EQ(read.sampleOffset, 7);
    EXPECT_EQ(events.getEvent(2, read), kResultFalse);

    // Counting starts once the list is full, so it covers only clearing and refilling.
    Testing::CAllocationCounter allocations;
    events.Clear();
    EXPECT_EQ(events.addEvent(event), kResultOk);
    EXPECT_EQ(allocations.GetCount(), 0);
}

} // namespace
} // namespace Velmor::Platform::VST3Hosting
