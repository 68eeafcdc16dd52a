/*
 * Pins down how a capture parameter treats writes, events and gestures, also across threads.
 * SetValue clamps into the info's range and raises the value-set event; UpdateValue stores what it
 * is given without raising it; the value-changed event follows real changes from both. A gesture
 * is a flag kept apart from the value. The last two tests attach a lock, first to show that writes
 * do not allocate, then to run a writer against a thread that reads and changes the listeners.
 */
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"

#include "Support/AllocationCounter.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using Velmor::DataModel::Objects::CMTCaptureParam;
using Velmor::System::CCriticalSection;
using Velmor::Testing::CAllocationCounter;
using Velmor::Testing::CFunctionCommand;

namespace
{

/** Counts the value-changed and value-set events of a parameter. */
struct SEventCounts
{
    explicit SEventCounts(CMTCaptureParam& param)
    {
        param.GetValueChangedEventProvider()->AddListener(changed);
        param.GetValueSetEvent().AddListener(set);
        param.GetBeginCaptureEventProvider()->AddListener(begun);
        param.GetEndCaptureEventProvider()->AddListener(ended);
    }
    CFunctionCommand changed;
    CFunctionCommand set;
    CFunctionCommand begun;
    CFunctionCommand ended;
};

void SetRange(CMTCaptureParam& param, double min, double max)
{
    param.GetInfoObject().SetMinValue(min);
    param.GetInfoObject().SetMaxValue(max);
}

} // namespace

TEST(CMTCaptureParam, WritesAreClampedIntoTheRangeAndNaNChangesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        double min, max, start, written, stored;
        bool changed;
    };
    // Writing 5 into 0..1 stores 1, which differs from 0.5 and so counts as a change. With 2..1
    // the writes land on 1: from 1 nothing changes, from 0 it does.
    const SCase cases[] = {
        {0, 1, 0.5, 5, 1, true},       {0, 1, 0.5, -3, 0, true},
        {0, 1, 0.5, 0.25, 0.25, true}, {0, 1, 0.5, 0.5, 0.5, false},
        {0, 1, 0.5, nan, 0.5, false},  {2, 1, 1, 0, 1, false}, // minimum above maximum: always the maximum
        {2, 1, 0, -7, 1, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " from " << c.start << " write " << c.written);
        CMTCaptureParam param;
        SetRange(param, c.min, c.max);
        // Stored without clamping, so the last case really starts from 0; SetValue would already
        // have moved it to 1.
        param.UpdateValue(c.start);
        SEventCounts counts(param);
        param.SetValue(c.written);
        EXPECT_EQ(param.GetValue(), c.stored);
        EXPECT_EQ(counts.changed.runs, c.changed ? 1 : 0);
        // A write raises the value-set event even when it is NaN or repeats the stored value.
        EXPECT_EQ(counts.set.runs, 1);
    }
}

TEST(CMTCaptureParam, UpdateValueStoresUnclampedAndAnInfoChangeKeepsTheValue)
{
    CMTCaptureParam param;
    SetRange(param, 0, 1);
    SEventCounts counts(param);
    param.UpdateValue(4);
    EXPECT_EQ(param.GetValue(), 4);
    EXPECT_EQ(counts.changed.runs, 1);
    EXPECT_EQ(counts.set.runs, 0);

    // The new maximum 2 lies below the stored 4, yet the value is not pulled down and no value
    // event is raised.
    param.GetInfoObject().SetMaxValue(2);
    param.GetInfoObject().SetName("gain");
    EXPECT_EQ(param.GetValue(), 4);
    EXPECT_EQ(counts.changed.runs, 1);
    EXPECT_EQ(counts.set.runs, 0);
}

TEST(CMTCaptureParam, AGestureIsAFlagNotACount)
{
    CMTCaptureParam param;
    SEventCounts counts(param);
    param.EndCapture();
    EXPECT_EQ(counts.ended.runs, 0);
    param.BeginCapture();
    param.BeginCapture();
    EXPECT_TRUE(param.IsCapturing());
    EXPECT_EQ(counts.begun.runs, 1);
    param.SetValue(0); // writes leave the gesture alone
    EXPECT_TRUE(param.IsCapturing());
    param.EndCapture();
    param.EndCapture();
    EXPECT_FALSE(param.IsCapturing());
    EXPECT_EQ(counts.ended.runs, 1);
}

TEST(CMTCaptureParam, AWriteWithAListenerAllocatesNothing)
{
    CCriticalSection lock;
    CMTCaptureParam param(&lock);
    SetRange(param, 0, 1);
    SEventCounts counts(param);
    // Starts after the wiring, as adding listeners may allocate.
    CAllocationCounter allocations;
    param.BeginCapture();
    param.SetValue(0.3);
    param.SetValue(std::nan(""));
    param.UpdateValue(0.7);
    param.EndCapture();
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(counts.changed.runs, 2);
}

// Two parameters share their owner's lock, as the values of one metadata object do: a listener
// of one writes the other from inside the write, on the writer's thread, while another thread
// attaches and detaches listeners and reads.
TEST(CMTCaptureParam, ConcurrentWritersListenersAndReadersOfObjectsSharingALock)
{
    CCriticalSection lock;
    CMTCaptureParam first(&lock);
    CMTCaptureParam second(&lock);
    SetRange(first, 0, 1000);
    SetRange(second, 0, 1000);
    int mirrored = 0; // only touched under the shared lock
    // Runs inside first.SetValue while the shared lock is held, so the nested write works only if
    // the holding thread may take that lock again.
    CFunctionCommand mirror([&] {
        second.SetValue(first.GetValue());
        ++mirrored;
    });
    first.GetValueChangedEventProvider()->AddListener(mirror);

    constexpr int writes = 500;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 1; i <= writes; ++i)
        {
            first.BeginCapture();
            first.SetValue(i);
            first.EndCapture();
        }
        done = true;
    });
    std::atomic<int> observed{0};
    CFunctionCommand observer([&] { ++observed; });
    double lastRead = 0;
    bool readsIncrease = true;
    // May run no turn at all if the writer finishes first; the checks below still hold then.
    while (!done)
    {
        second.GetValueChangedEventProvider()->AddListener(observer);
        const double read = first.GetValue();
        readsIncrease = readsIncrease && read >= lastRead;
        lastRead = read;
        second.GetValueChangedEventProvider()->PurgeListener(&observer);
    }
    // The join orders the writer's last actions before the checks, which read the plain int
    // mirrored without the lock.
    audio.join();

    EXPECT_TRUE(readsIncrease);
    EXPECT_EQ(first.GetValue(), writes);
    EXPECT_EQ(second.GetValue(), writes);
    // The writes 1 to 500 all differ from the value before them, so each gives one change and one
    // mirrored write.
    EXPECT_EQ(mirrored, writes);
    EXPECT_FALSE(first.IsCapturing());
    // Writes made while the observer was detached are missed, so only an upper bound is certain.
    EXPECT_LE(observed.load(), writes);
}
