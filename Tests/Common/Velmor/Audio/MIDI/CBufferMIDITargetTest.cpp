/*
 * Checks a MIDI event buffer of fixed capacity: it keeps the events that fit, answers false when
 * it had to drop one, and does not allocate while receiving. Events carry their position as
 * controller number, so the tests can tell which ones were kept.
 */
#include "Velmor/Audio/MIDI/CBufferMIDITarget.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"

#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velmor::Audio::MIDI;
using Velmor::Testing::CAllocationCounter;

namespace
{

class CEventList final : public Velmor::Containers::IConstVector<IConstMIDIEvent>
{
public:
    explicit CEventList(int count, int firstNumber = 0) : mEvents(count)
    {
        for (int i = 0; i < count; ++i)
            SetControllerNumber(mEvents[i], firstNumber + i);
    }
    int GetCount() const override { return static_cast<int>(mEvents.size()); }
    const IConstMIDIEvent& GetItem(int index) const override { return mEvents[index]; }

private:
    std::vector<CMIDIEvent> mEvents;
};

} // namespace

// 2047 of 2048 places are taken first, so of the next five events only number 100 fits, at index
// 2047. An empty list still gets true from the full buffer, as nothing was lost.
TEST(CBufferMIDITarget, KeepsWhatFitsAndSaysWhenItDropped)
{
    CBufferMIDITarget target(2048);
    const CEventList first(2047);
    EXPECT_TRUE(target.ReceiveEvents(first));
    const CEventList five(5, 100);
    // Counting starts once both lists are built, because their vectors allocate.
    CAllocationCounter allocations;
    EXPECT_FALSE(target.ReceiveEvents(five));
    EXPECT_EQ(target.GetCount(), 2048);
    EXPECT_EQ(GetControllerNumber(target.GetEvents().GetItem(2047)), 100);
    EXPECT_FALSE(target.ReceiveEvent(five.GetItem(1)));
    EXPECT_TRUE(target.ReceiveEvents(CEventList(0)));
    EXPECT_EQ(target.GetCount(), 2048);
    target.Clear();
    EXPECT_EQ(target.GetCount(), 0);
    EXPECT_TRUE(target.ReceiveEvent(five.GetItem(3)));
    EXPECT_EQ(GetControllerNumber(target.GetEvents().GetItem(0)), 103);
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(target.GetCapacity(), 2048);
}

TEST(CBufferMIDITarget, WritableViewReachesTheSameEvents)
{
    CBufferMIDITarget target(4);
    EXPECT_TRUE(target.ReceiveEvents(CEventList(3)));
    target.GetWritableEvents().GetItem(1).SetTime(7.0);
    EXPECT_EQ(target.GetWritableEvents().GetCount(), 3);
    EXPECT_EQ(target.GetEvents().GetItem(1).GetTime(), 7.0);
    CBufferMIDITarget none(0);
    // With no capacity even the first event is refused.
    EXPECT_FALSE(none.ReceiveEvent(target.GetEvents().GetItem(0)));
}
