#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"

#include "Support/AllocationCounter.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"

#include <gtest/gtest.h>

#include "Velmor/System/Sync/CCriticalSection.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>

using Velmor::DataModel::Objects::CCaptureParamTimerProxy;
using Velmor::DataModel::Objects::CConstCaptureParamTimerProxy;
using Velmor::DataModel::Objects::CMTCaptureParam;
using Velmor::Testing::CAllocationCounter;
using Velmor::Testing::CFunctionCommand;
using Velmor::Testing::CManualTimerProvider;

namespace
{

/** A source parameter of range 0..10 guarded by its owner's lock, its proxy and a log of the
    proxy's events ("b", "v", "e"), with the timer ticked by hand. */
class CProxyBench
{
public:
    explicit CProxyBench(double start = 1)
    {
        source.GetInfoObject().SetMaxValue(10);
        source.SetValue(start);
        proxy = std::make_unique<CCaptureParamTimerProxy>(source, timer);
        proxy->GetBeginCaptureEventProvider()->AddListener(begun);
        proxy->GetValueChangedEventProvider()->AddListener(changed);
        proxy->GetEndCaptureEventProvider()->AddListener(ended);
    }
    void Tick() { timer.Tick(timer.Only()); }
    std::string TakeLog() { return std::exchange(log, std::string()); }

    Velmor::System::CCriticalSection lock;
    CMTCaptureParam source{&lock};
    CManualTimerProvider timer;
    std::unique_ptr<CCaptureParamTimerProxy> proxy;
    std::string log;
    CFunctionCommand begun{[this] { log += 'b'; }};
    CFunctionCommand changed{[this] { log += 'v'; }};
    CFunctionCommand ended{[this] { log += 'e'; }};
};

void SilenceValueEvents(CMTCaptureParam& source)
{
    dynamic_cast<Velmor::Core::CEventProvider&>(*source.GetValueChangedEventProvider()).SetNotificationsEnabled(false);
}

} // namespace

TEST(CCaptureParamTimerProxy, SourceChangesReachTheProxyAtTheNextTickOnceEachInOrder)
{
    CProxyBench bench;
    EXPECT_EQ(bench.proxy->GetValue(), 1);
    EXPECT_EQ(&bench.proxy->GetInfo(), &bench.source.GetInfo());

    bench.source.BeginCapture();
    bench.source.SetValue(2);
    bench.source.SetValue(3);
    EXPECT_EQ(bench.proxy->GetValue(), 1); // nothing before the tick
    EXPECT_EQ(bench.TakeLog(), "");
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "bv");
    EXPECT_EQ(bench.proxy->GetValue(), 3);
    EXPECT_TRUE(bench.proxy->IsCapturing());

    bench.source.SetValue(4);
    bench.source.EndCapture();
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "ve");
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "");

    // A round trip still counts once; a whole gesture between two ticks is not seen.
    bench.source.SetValue(2);
    bench.source.SetValue(4);
    bench.source.BeginCapture();
    bench.source.EndCapture();
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "v");
    EXPECT_FALSE(bench.proxy->IsCapturing());
}

TEST(CCaptureParamTimerProxy, PollingReadsASilentSourceAndReportsOnlyRealChanges)
{
    CProxyBench bench;
    SilenceValueEvents(bench.source);
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), ""); // without polling nothing tells the proxy
    bench.source.SetValue(5);
    bench.Tick();
    EXPECT_EQ(bench.proxy->GetValue(), 1);

    bench.proxy->SetPollSource(true);
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "v");
    EXPECT_EQ(bench.proxy->GetValue(), 5);
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "");
}

TEST(CCaptureParamTimerProxy, PausedOrDisabledProxiesKeepWhatTheyShowUntilResumed)
{
    CProxyBench bench;
    bench.proxy->SetPaused(true);
    EXPECT_TRUE(bench.proxy->IsPaused());
    bench.source.SetValue(6);
    bench.Tick();
    EXPECT_EQ(bench.proxy->GetValue(), 1);
    bench.proxy->SetPaused(false);
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "v");
    EXPECT_EQ(bench.proxy->GetValue(), 6);

    bench.proxy->SetUpdateEnabled(false);
    bench.source.SetValue(7);
    bench.proxy->Refresh();
    EXPECT_EQ(bench.proxy->GetValue(), 6);
    bench.proxy->SetUpdateEnabled(true);
    bench.proxy->Refresh();
    EXPECT_EQ(bench.TakeLog(), "v");
    EXPECT_EQ(bench.proxy->GetValue(), 7);
}

TEST(CCaptureParamTimerProxy, WritesGoStraightToTheSourceAndShowItsRealValue)
{
    CProxyBench bench;
    CFunctionCommand sourceSets;
    bench.source.GetValueSetEvent().AddListener(sourceSets);

    bench.proxy->SetValue(1); // what it shows already: no event, but the source is written
    EXPECT_EQ(sourceSets.runs, 1);
    EXPECT_EQ(bench.TakeLog(), "");

    bench.proxy->SetValue(15); // clamped by the source
    EXPECT_EQ(bench.source.GetValue(), 10);
    EXPECT_EQ(bench.proxy->GetValue(), 10);
    EXPECT_EQ(bench.TakeLog(), "v");
    bench.Tick(); // the source's own notification of the write gives no second event
    EXPECT_EQ(bench.TakeLog(), "");

    bench.proxy->SetValue(11); // clamped to what is shown already
    EXPECT_EQ(bench.proxy->GetValue(), 10);
    EXPECT_EQ(bench.TakeLog(), "");

    bench.source.SetValue(3); // a pending source change is reported with the next write
    bench.proxy->SetValue(3);
    EXPECT_EQ(bench.TakeLog(), "v");

    bench.proxy->BeginCapture();
    bench.proxy->BeginCapture();
    EXPECT_TRUE(bench.source.IsCapturing());
    EXPECT_EQ(bench.TakeLog(), "b");
    bench.Tick();
    bench.proxy->EndCapture();
    EXPECT_FALSE(bench.source.IsCapturing());
    bench.Tick();
    EXPECT_EQ(bench.TakeLog(), "e");
}

TEST(CCaptureParamTimerProxy, RefreshTimeRestartsTheTimerAndTeardownStopsIt)
{
    CProxyBench bench;
    EXPECT_EQ(bench.proxy->GetRefreshTime(), 50);
    EXPECT_EQ(bench.timer.PeriodOf(bench.timer.Only()), 50);
    bench.proxy->SetRefreshTime(100);
    EXPECT_EQ(bench.proxy->GetRefreshTime(), 100);
    EXPECT_EQ(bench.timer.PeriodOf(bench.timer.Only()), 100);
    bench.proxy->SetRefreshTime(100);
    EXPECT_EQ(bench.timer.starts, 3);
    // Shorter periods than 1 ms would keep the timer's thread busy.
    for (const int period : {0, -5})
    {
        bench.proxy->SetRefreshTime(period);
        EXPECT_EQ(bench.proxy->GetRefreshTime(), 1) << period;
        EXPECT_EQ(bench.timer.PeriodOf(bench.timer.Only()), 1) << period;
    }
    bench.proxy.reset();
    EXPECT_TRUE(bench.timer.timers.empty());
    bench.source.SetValue(2); // the released proxy no longer listens
    bench.source.BeginCapture();
}

TEST(CCaptureParamTimerProxy, TheSourceSideOfAProxyAllocatesNothing)
{
    CProxyBench bench;
    CAllocationCounter allocations;
    bench.source.BeginCapture();
    bench.source.SetValue(8);
    bench.source.EndCapture();
    EXPECT_EQ(allocations.GetCount(), 0);
}

// The audio thread writes and gestures on the source while the GUI thread ticks and writes
// through the proxy; once both are done, one tick shows the source's final state.
TEST(CCaptureParamTimerProxy, AnAudioWriterAndATickingReaderMeetOnlyInFlags)
{
    CProxyBench bench(0);
    const CConstCaptureParamTimerProxy& shown = *bench.proxy;
    constexpr int writes = 2000;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int i = 1; i <= writes; ++i)
        {
            bench.source.BeginCapture();
            bench.source.SetValue(i % 10);
            bench.source.EndCapture();
        }
        done = true;
    });
    int rounds = 0;
    while (!done)
    {
        bench.Tick();
        if (++rounds % 16 == 0)
            bench.proxy->SetValue(shown.GetValue());
    }
    audio.join();
    bench.Tick();
    EXPECT_EQ(shown.GetValue(), bench.source.GetValue());
    EXPECT_FALSE(shown.IsCapturing());
    const std::string log = bench.TakeLog();
    // Every begin is followed by its end before the next begin.
    std::string gestures;
    for (char c : log)
        if (c != 'v')
            gestures += c;
    for (size_t i = 0; i < gestures.size(); ++i)
        EXPECT_EQ(gestures[i], i % 2 == 0 ? 'b' : 'e') << gestures;
}
