/*
 * Checks a hand-over between two sides: an audio side that gives samples, gaps, parameter values
 * and reset requests, and a job that takes them and works on them. PushInput, MarkGap,
 * UpdateParamsValues and RequestReset fill the accumulating side, and SwapResults moves that to
 * the working side the job reads. Setup or SetupOnDemand comes before samples, and CopyParams
 * before values. Most tests play both sides on one thread so that the answers are exact, while one
 * runs a real job thread. The rest cover the queue of deferred calls and the posted task.
 */
#include "Velmor/Audio/DSP/CBackgroundProcessingState.h"

#include "Support/AllocationCounter.h"
#include "Support/LockCounter.h"
#include "TestFilter.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/System/Threads/CWorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Velmor::Audio::DSP;

namespace
{

/** One channel block of n samples of value. */
struct SInput
{
    // The members initialize in declaration order, so samples must stay ahead of the stream that
    // views its buffer, and that stream ahead of streams. The context keeps a pointer to this
    // object's own streams, so a copy of an SInput would still refer to the original.
    SInput(int n, float value) : samples(n, value), stream{CAudioStream(samples.data(), n)}, streams(1, stream)
    {
        context.inputs = &streams;
        context.samplesCount = n;
    }
    std::vector<float> samples;
    CAudioStream stream[1];
    CAudioStreams streams;
    CProcessContext context;
};

} // namespace

TEST(CBackgroundProcessingState, PushesAccumulateUpToTheLimit)
{
    CBackgroundProcessingState state;
    // Room is 512 times 4, or 2048 samples, which the fourth push fills exactly.
    state.Setup(2, 512, 4);
    SInput block(512, 0.5f);
    for (int i = 1; i <= 4; ++i)
    {
        ASSERT_TRUE(state.PushInput(block.context));
        EXPECT_EQ(state.GetAccumulatedSamplesCount(), 512 * i);
    }
    // Counting starts with the room full, so it covers the push that has nowhere to go: it starts
    // over at 512 instead of growing the streams, and still answers true.
    Velmor::Testing::CAllocationCounter allocations;
    ASSERT_TRUE(state.PushInput(block.context));
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_EQ(state.GetAccumulatedSamplesCount(), 512);

    state.SwapResults();
    ASSERT_EQ(state.GetWorkingSamplesCount(), 512);
    // The one input channel feeds both accumulation channels.
    EXPECT_EQ(state.GetWorkingStreams()[1].GetData()[511], 0.5f);
    EXPECT_EQ(state.GetAccumulatedSamplesCount(), 0);

    CProcessContext empty;
    EXPECT_FALSE(state.PushInput(empty));
}

TEST(CBackgroundProcessingState, GapSamplesAreTakenAsZerosWithinTheRoomHeld)
{
    CBackgroundProcessingState state;
    state.Setup(1, 64, 2);
    SInput block(64, 1.0f);
    ASSERT_TRUE(state.PushInput(block.context));
    // The answer tells whether the gap changed anything. After 64 pushed samples a gap of 32 gives
    // 96, with zeros at 64 to 95, and a gap of 0 is answered false.
    EXPECT_TRUE(state.MarkGap(32));
    EXPECT_FALSE(state.MarkGap(0));
    state.SwapResults();
    EXPECT_TRUE(state.WasGapTaken());
    ASSERT_EQ(state.GetWorkingSamplesCount(), 96);
    const float* taken = state.GetWorkingStreams()[0].GetData();
    EXPECT_EQ(taken[63], 1.0f);
    EXPECT_EQ(taken[64], 0.0f);
    EXPECT_EQ(taken[95], 0.0f);

    // A long gap never counts past the 128 samples the streams hold; then another changes nothing.
    EXPECT_FALSE(state.IsGapFull());
    ASSERT_TRUE(state.MarkGap(100000));
    EXPECT_TRUE(state.IsGapFull());
    state.SwapResults();
    EXPECT_FALSE(state.IsGapFull());
    EXPECT_EQ(state.GetWorkingSamplesCount(), 128);
    EXPECT_EQ(state.GetWorkingStreams()[0].GetData()[127], 0.0f);

    // A push after a gap starts over.
    ASSERT_TRUE(state.MarkGap(16));
    ASSERT_TRUE(state.PushInput(block.context));
    EXPECT_EQ(state.GetAccumulatedSamplesCount(), 64);
}

TEST(CBackgroundProcessingState, PushesWakeTheJobOnceTheSamplesItWantsAreInOrHalfTheRoomIsUsed)
{
    CBackgroundProcessingState state;
    state.Setup(1, 64, 8); // room for 512
    SInput block(64, 0.5f);
    const auto pushes = [&](int count) {
        std::vector<bool> due;
        for (int i = 0; i < count; ++i)
            due.push_back(state.PushInput(block.context));
        return due;
    };
    // The count runs 64, 128, 192, so the third push is the first to reach 150.
    state.SetSamplesDue(150);
    EXPECT_EQ(pushes(3), (std::vector<bool>{false, false, true}));
    // A take asks for every push until the job tells again.
    state.SwapResults();
    EXPECT_EQ(pushes(1), (std::vector<bool>{true}));
    state.SwapResults();
    // No push could reach 100000 within a room of 512, so half the room decides: 4 times 64 is
    // 256. Without that bound the samples would start over before the job was woken.
    state.SetSamplesDue(100000);
    EXPECT_EQ(pushes(4), (std::vector<bool>{false, false, false, true}));
    state.SwapResults();
    state.SetSamplesDue(100000);
    // A waiting reset outranks the count: the first push is due with 64 samples, far below the 256
    // of half the room.
    state.RequestReset();
    EXPECT_EQ(pushes(1), (std::vector<bool>{true}));
}

TEST(CBackgroundProcessingState, RoomOnDemandIsMadeByTheJobOnceAPushAsksAndKeptOnANewSetup)
{
    CBackgroundProcessingState state;
    state.SetupOnDemand(2, 64, 2);
    SInput block(64, 0.25f);
    const auto room = [&] { return state.GetWorkingStreams()[0].GetCapacity(); };
    EXPECT_EQ(room(), 0);
    // A gap before any room counts nothing and is full at once: an idle module parks.
    ASSERT_TRUE(state.MarkGap(64));
    EXPECT_TRUE(state.IsGapFull());
    {
        // The audio side may ask for room but not allocate it, so this push answers true to get
        // the job woken and its 64 samples are lost.
        Velmor::Testing::CAllocationCounter allocations;
        EXPECT_TRUE(state.PushInput(block.context)) << "the push wakes the job to make the room";
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    EXPECT_EQ(state.GetAccumulatedSamplesCount(), 0) << "dropped";
    state.MakeRoomIfWanted();
    EXPECT_GE(room(), 128);
    EXPECT_FALSE(state.IsGapFull());
    {
        Velmor::Testing::CAllocationCounter allocations;
        ASSERT_TRUE(state.PushInput(block.context));
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    state.SwapResults();
    EXPECT_FALSE(state.WasGapTaken());
    ASSERT_EQ(state.GetWorkingSamplesCount(), 64);
    EXPECT_EQ(state.GetWorkingStreams()[1].GetData()[63], 0.25f);

    // Once made, a new setup sizes the room at once, as Setup does.
    state.SetupOnDemand(2, 256, 2);
    EXPECT_GE(room(), 512);
    state.MakeRoomIfWanted(); // nothing asked: changes nothing
    SInput large(256, 0.5f);
    (void)state.PushInput(large.context);
    EXPECT_EQ(state.GetAccumulatedSamplesCount(), 256) << "kept, not dropped";
}

TEST(CBackgroundProcessingState, PendingValuesAndResetReachTheJob)
{
    const Testing::CTestFilter filter;
    CBackgroundProcessingState state;
    state.Setup(1, 16, 1);
    state.CopyParams(filter);
    CFilterProperties values;
    values.Resize(filter);
    // Setting a value does not flag it. The state goes by the dirty flags, so this unflagged 0.5
    // is answered false and leaves nothing pending.
    values.GetParams().SetValue(0, 0.5);
    EXPECT_FALSE(state.UpdateParamsValues(values));
    EXPECT_FALSE(state.HasPendingChanges());

    values.GetDirtyFlags(0).GetItem(0).SetDirty();
    EXPECT_TRUE(state.UpdateParamsValues(values));
    EXPECT_TRUE(state.HasPendingChanges());
    state.RequestReset();
    // One swap carries the flagged value and the reset together. The second swap below shows that
    // a reset is reported for one take and then forgotten.
    state.SwapResults();
    EXPECT_TRUE(state.WasResetTaken());
    EXPECT_EQ(state.GetWorkingValues().GetParamsValues().GetValue(0), 0.5);
    EXPECT_TRUE(HasChanges(state.GetWorkingValues()));
    EXPECT_FALSE(state.HasPendingChanges());
    state.SwapResults();
    EXPECT_FALSE(state.WasResetTaken());
}

// A live audio side takes no lock: while the job takes its input and values over and over,
// what finds the lock held waits on the audio side, and the job still gets every sample once,
// in order, without a gap, and the newest values.
TEST(CBackgroundProcessingState, LiveInputAndValuesReachABusyJobWholeWithoutALock)
{
    const Testing::CTestFilter filter;
    CBackgroundProcessingState state;
    state.Setup(1, 64, 1024); // room for a job that falls behind a while
    state.CopyParams(filter);
    std::atomic<bool> stop{false};
    std::vector<float> taken;
    taken.reserve(1 << 18);
    bool gap = false;
    double lastValue = -1.0;
    // One turn of the job. The values are read before they are released, and gap stays true once
    // set, so a single gap anywhere fails the test. These plain locals are written on the job
    // thread while it runs and on this thread only after the join, so they need no lock.
    const auto take = [&] {
        state.SwapResults();
        gap = gap || state.WasGapTaken();
        const float* samples = state.GetWorkingStreams()[0].GetData();
        taken.insert(taken.end(), samples, samples + state.GetWorkingSamplesCount());
        if (HasChanges(state.GetWorkingValues()))
            lastValue = state.GetWorkingValues().GetParamsValues().GetValue(0);
        state.ReleaseWorkingValues();
    };
    // A job woken often, taking a moment each time.
    std::thread job([&] {
        while (!stop.load())
        {
            take();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    constexpr int kBlocks = 3000;
    SInput block(64, 0.0f);
    CFilterProperties values;
    values.Resize(filter);
    std::int64_t locks = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        // Each sample holds its own position in the stream, so a lost, repeated or swapped one
        // shows at once. The largest, 192000, is below 2 to the 24th, where a float still holds
        // whole numbers exactly.
        for (int k = 0; k < 64; ++k)
            block.samples[static_cast<std::size_t>(k)] = static_cast<float>(64 * b + k);
        values.GetParams().SetValue(0, 0.001 * b);
        values.GetDirtyFlags(0).GetItem(0).SetDirty();
        // A fresh counter per block is read before the sleep, so it covers just the audio calls.
        // Values staged by an earlier block are flushed before newer ones are handed in, and false
        // asks a call not to wait for the lock.
        const Velmor::Testing::CLockCounter counter;
        (void)state.FlushStagedValues();
        (void)state.UpdateParamsValues(values, false);
        (void)state.PushInput(block.context, false);
        locks += counter.GetCount();
        // At about a host's pace, which the job keeps up with.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The job must have ended before the last hand-over, so that the take below is the one that
    // collects it and nothing else touches the locals.
    stop.store(true);
    job.join();
    // What still waits goes with a push that waits for the lock.
    SInput last(1, static_cast<float>(64 * kBlocks));
    (void)state.UpdateParamsValues(values, true);
    (void)state.PushInput(last.context, true);
    take();
    EXPECT_EQ(locks, 0);
    EXPECT_FALSE(gap);
    EXPECT_FALSE(state.HasStagedValues());
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(64 * kBlocks + 1));
    for (std::size_t i = 0; i < taken.size(); ++i)
        ASSERT_EQ(taken[i], static_cast<float>(i)) << "sample " << i;
    EXPECT_DOUBLE_EQ(lastValue, 0.001 * (kBlocks - 1));
}

TEST(CBackgroundProcessingState, DeferredCallsRunOnceInOrderAndNeverAllocateWhenQueued)
{
    CBackgroundProcessingState state;
    state.SetTasksCount(2);
    std::vector<int> ran;
    ran.reserve(8);
    auto record = [](void* argument) { static_cast<std::vector<int>*>(argument)->push_back(1); };
    auto recordTwo = [](void* argument) { static_cast<std::vector<int>*>(argument)->push_back(2); };
    {
        Velmor::Testing::CAllocationCounter allocations;
        // Calls are queued while the results lock is held; the scope ends before ClearTasks runs
        // them.
        Velmor::Core::CAutoLock lock(state.GetResultsLock());
        EXPECT_TRUE(state.AddTask(&ran, record));
        EXPECT_TRUE(state.AddTask(&ran, recordTwo));
        EXPECT_FALSE(state.AddTask(&ran, record)); // full: the caller retries later
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    state.ClearTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    state.ClearTasks();
    EXPECT_EQ(ran.size(), 2u);
    {
        Velmor::Core::CAutoLock lock(state.GetResultsLock());
        EXPECT_TRUE(state.AddTask(&ran, recordTwo));
    }
    // The teardown runs what is left.
    {
        // Locals are destroyed in reverse order, so the lock declared after the owner is released
        // first, and the owner then tears down and runs its queued call without this scope holding
        // its lock.
        CBackgroundProcessingState owner;
        owner.SetTasksCount(1);
        Velmor::Core::CAutoLock lock(owner.GetResultsLock());
        EXPECT_TRUE(owner.AddTask(&ran, record));
    }
    // The owner's destructor appended this 1, while the 2 queued on state still waits for the
    // ClearTasks below.
    EXPECT_EQ(ran.back(), 1);
    state.ClearTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 1, 2}));
}

TEST(CBackgroundProcessingState, PostTaskKeepsTheFirstTask)
{
    Velmor::System::CWorkerThreadsPool pool(0, -1.0f);
    CBackgroundProcessingState state;
    struct SJob
    {
        void Run() {}
    } job;
    Velmor::Core::TCommand<SJob> first(&job, &SJob::Run), second(&job, &SJob::Run);
    state.PostTask(first, pool);
    // The second post must leave this pointer in place; a replaced task would show as another
    // address.
    Velmor::System::IPoolWorkerTask* task = state.GetTask();
    ASSERT_NE(task, nullptr);
    state.PostTask(second, pool);
    EXPECT_EQ(state.GetTask(), task);
    state.ReleaseProcessor();
    EXPECT_EQ(state.GetTask(), nullptr);
}

// A block's current and next sets taken under one lock: the job sees the values and the answer
// two calls in turn give, whichever set is flagged, the next winning where both are.
TEST(CBackgroundProcessingState, TwoSetsAtOnceGiveWhatTwoCallsGive)
{
    const Testing::CTestFilter filter;
    const struct
    {
        bool firstFlagged, secondFlagged;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases)
        for (const bool wait : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.firstFlagged << c.secondFlagged << wait);
            CFilterProperties first, second;
            first.Resize(filter);
            second.Resize(filter);
            // Different values make the winner visible: with both flagged, the job should see
            // 0.75.
            first.GetParams().SetValue(0, 0.25);
            second.GetParams().SetValue(0, 0.75);
            if (c.firstFlagged)
                first.GetDirtyFlags(0).GetItem(0).SetDirty();
            if (c.secondFlagged)
                second.GetDirtyFlags(0).GetItem(0).SetDirty();
            CBackgroundProcessingState together, inTurn;
            for (CBackgroundProcessingState* state : {&together, &inTurn})
            {
                state->Setup(1, 16, 1);
                state->CopyParams(filter);
            }
            const bool answer = together.UpdateParamsValues(first, second, wait);
            const bool firstAnswer = inTurn.UpdateParamsValues(first, wait);
            const bool secondAnswer = inTurn.UpdateParamsValues(second, wait);
            // Two calls give two answers, so the combined one must be true when either is. With
            // neither flagged both sides stay false.
            EXPECT_EQ(answer, firstAnswer || secondAnswer);
            EXPECT_EQ(together.HasPendingChanges(), inTurn.HasPendingChanges());
            together.SwapResults();
            inTurn.SwapResults();
            EXPECT_EQ(together.GetWorkingValues().GetParamsValues().GetValue(0),
                      inTurn.GetWorkingValues().GetParamsValues().GetValue(0));
            EXPECT_EQ(HasChanges(together.GetWorkingValues()), HasChanges(inTurn.GetWorkingValues()));
            first.ReleaseValues();
            second.ReleaseValues();
        }
}
