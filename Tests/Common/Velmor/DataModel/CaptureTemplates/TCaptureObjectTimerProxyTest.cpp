/*
 * Checks the timer proxies that stand between a source object and its listeners: source events are
 * noted as they come and published when the timer ticks, while writes through the writable proxy
 * go straight to the source. CManualTimer makes each tick an explicit Fire call, so a test decides
 * what falls between two ticks. SProxyEvents counts what the proxy publishes, and Take returns the
 * counts since the previous call. The last test moves the source's events to another thread while
 * the main thread ticks and reads.
 */
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectTimerProxy.h"
#include "Velmor/Core/Events/INotify.h"
#include "Velmor/DataModel/Objects/Strings/CMTCaptureString.h"
#include "Velmor/Math/CConstantFunction.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace Velmor;
using namespace Velmor::DataModel;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CManualTimer;

namespace
{

using CStringProxy = TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
using CConstStringProxy = TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
using CCurveProxy = TCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;

// Counts the three events of a proxy.
struct SProxyEvents
{
    // Takes the two interfaces separately, though the tests pass the same proxy for both.
    explicit SProxyEvents(Core::IConstCapture& capture, Core::IValueChangedEventProvider& value)
        : capture(capture), value(value)
    {
        value.GetValueChangedEventProvider()->AddListener(changed);
        capture.GetBeginCaptureEventProvider()->AddListener(begins);
        capture.GetEndCaptureEventProvider()->AddListener(ends);
    }
    // Unsubscribes from the proxy, which must therefore still exist. Declaring the events after
    // the proxy ensures this, since locals are destroyed in reverse order.
    ~SProxyEvents()
    {
        value.GetValueChangedEventProvider()->PurgeListener(&changed);
        capture.GetBeginCaptureEventProvider()->PurgeListener(&begins);
        capture.GetEndCaptureEventProvider()->PurgeListener(&ends);
    }
    // Reads and clears the counters in one step. Each is written as a plain number, so the result
    // has one digit per event as long as the counts stay below ten: "110" is one begin, one value
    // change and no end.
    std::string Take()
    {
        const std::string result =
            std::to_string(begins.count) + std::to_string(changed.count) + std::to_string(ends.count);
        begins.count = changed.count = ends.count = 0;
        return result; // begins, value changes, ends
    }

    Core::IConstCapture& capture;
    Core::IValueChangedEventProvider& value;
    CCallback changed;
    CCallback begins;
    CCallback ends;
};

} // namespace

TEST(TConstCaptureObjectTimerProxy, PublishesTheNetChangeOfEachTick)
{
    Velmor::DataModel::Testing::CTestString source;
    CManualTimer timer;
    CConstStringProxy proxy(source, timer);
    SProxyEvents events(proxy, proxy);
    EXPECT_EQ(timer.period, 50);

    source.SetValue("a");
    source.SetValue("b");
    source.SetValue("c");
    // The three writes have reached the source, but nothing goes out before a tick. The tick then
    // publishes them as one change to "c".
    EXPECT_EQ(events.Take(), "000");
    timer.Fire();
    EXPECT_EQ(events.Take(), "010");
    EXPECT_STREQ(proxy.GetValue(), "c");
    EXPECT_NE(proxy.GetValue(), source.GetValue()); // its own copy

    source.SetValue("x");
    source.SetValue("c"); // back where it was: still one notification
    timer.Fire();
    // The second tick finds nothing new, so the total stays at one change.
    timer.Fire();
    EXPECT_EQ(events.Take(), "010");

    // A gesture that begins and ends between two ticks leaves no net change of state, so neither
    // event is published.
    source.BeginCapture();
    source.EndCapture();
    timer.Fire();
    EXPECT_EQ(events.Take(), "000");
    source.BeginCapture();
    source.SetValue("d");
    timer.Fire();
    EXPECT_EQ(events.Take(), "110");
    EXPECT_TRUE(proxy.IsCapturing());
    source.EndCapture();
    timer.Fire();
    EXPECT_EQ(events.Take(), "001");
}

TEST(TConstCaptureObjectTimerProxy, PausedOrHeldProxiesCatchUpLater)
{
    Velmor::DataModel::Testing::CTestString source;
    CManualTimer timer;
    CConstStringProxy proxy(source, timer);
    SProxyEvents events(proxy, proxy);

    // A paused proxy publishes nothing on a tick but loses nothing either: the begin and the
    // change both go out on the first tick after the pause.
    proxy.SetPaused(true);
    source.BeginCapture();
    source.SetValue("a");
    timer.Fire();
    EXPECT_EQ(events.Take(), "000");
    proxy.SetPaused(false);
    timer.Fire();
    EXPECT_EQ(events.Take(), "110");

    // Holds back only the value, unlike a pause.
    proxy.SetUpdateEnabled(false);
    source.SetValue("b");
    source.EndCapture();
    timer.Fire();
    EXPECT_EQ(events.Take(), "001"); // gestures still go out, the value waits
    proxy.SetUpdateEnabled(true);
    // Publishes the waiting value at once, without a tick.
    proxy.Refresh();
    EXPECT_EQ(events.Take(), "010");
    EXPECT_STREQ(proxy.GetValue(), "b");
}

TEST(TCaptureObjectTimerProxy, WritesAndGesturesReachTheSourceAtOnce)
{
    Velmor::DataModel::Testing::CTestString source;
    source.SetValue("same");
    CManualTimer timer;
    CStringProxy proxy(source, timer);
    SProxyEvents events(proxy, proxy);

    // The proxy notifies its listeners immediately, even though the source already holds this
    // text.
    proxy.SetValue("same");
    EXPECT_EQ(events.Take(), "010");
    proxy.SetValue("new");
    EXPECT_STREQ(source.GetValue(), "new");
    EXPECT_STREQ(proxy.GetValue(), "new");
    EXPECT_EQ(events.Take(), "010");
    timer.Fire();
    EXPECT_EQ(events.Take(), "000"); // the source's own change event was consumed

    proxy.BeginCapture();
    // The second begin adds no nesting: the single EndCapture below is enough, and one begin and
    // one end are counted in total.
    proxy.BeginCapture();
    EXPECT_TRUE(source.IsCapturing());
    timer.Fire();
    proxy.EndCapture();
    timer.Fire();
    EXPECT_EQ(events.Take(), "101");

    proxy.SetRefreshTime(100);
    EXPECT_EQ(timer.period, 100);
    EXPECT_EQ(proxy.GetRefreshTime(), 100);
    // One start for the proxy's construction and one for the new refresh time.
    EXPECT_EQ(timer.starts, 2);
}

TEST(TCaptureObjectTimerProxy, ReadsACloneOfTheSourcesObject)
{
    Velmor::DataModel::Testing::CTestCurve source;
    Math::CConstantFunction first(1.0);
    source.SetValue(first);
    CManualTimer timer;
    CCurveProxy proxy(source, timer);
    const Math::IFunction& copy = proxy.GetValue();
    // The proxy hands out its own object, so replacing the source's function does not disturb a
    // reader between ticks.
    EXPECT_NE(&copy, &source.GetValue());
    EXPECT_EQ(copy.Evaluate(0.0), 1.0);
    EXPECT_EQ(&proxy.GetValue(), &copy); // cached until the next published change

    Math::CConstantFunction second(2.0);
    source.SetValue(second);
    // The source already holds the second function, but until the tick the proxy still answers
    // from its clone of the first.
    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 1.0);
    timer.Fire();
    // Asks the proxy again instead of using the earlier reference, which belonged to the previous
    // clone.
    EXPECT_EQ(proxy.GetValue().Evaluate(0.0), 2.0);
}

TEST(TConstCaptureObjectTimerProxy, LeavesNothingOnTheSourceWhenDestroyed)
{
    Velmor::DataModel::Testing::CTestString source;
    CManualTimer timer;
    {
        CConstStringProxy proxy(source, timer);
    }
    // The proxy has to release the timer as well as the source, or a later tick would call into a
    // destroyed object.
    EXPECT_EQ(timer.running, nullptr);
    source.SetValue("after");
    source.BeginCapture(); // reaches no listener of the destroyed proxy (ASan would see it)
}

// The source notifies on a writer thread while the timer thread ticks and reads.
TEST(TConstCaptureObjectTimerProxy, SourceEventsFromAnotherThreadOnlySetFlags)
{
    Objects::CMTCaptureString source;
    // The text is set once, before the writer starts, and stays the same, so the reader can expect
    // it on each tick.
    source.SetValue("steady");
    CManualTimer timer;
    CConstStringProxy proxy(source, timer);
    SProxyEvents events(proxy, proxy);
    // Reaches the notifying side of the provider, so that change events can be raised without
    // writing a value. The check for null comes before the thread is created, because leaving the
    // test with an unjoined thread would end the program.
    auto* notify = dynamic_cast<Core::INotify*>(source.GetValueChangedEventProvider());
    ASSERT_NE(notify, nullptr);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
        {
            notify->Notify();
            // Adds a full gesture on each hundredth pass, 20 in total, beside the 2000 change
            // events.
            if (i % 100 == 0)
            {
                source.BeginCapture();
                source.EndCapture();
            }
        }
        done.store(true);
    });
    while (!done.load())
    {
        timer.Fire();
        EXPECT_STREQ(proxy.GetValue(), "steady");
    }
    writer.join();
    // The writer may be done before the loop above has ticked even once. This last event and tick
    // guarantee at least one published change, and they also bring the proxy up to date with the
    // final EndCapture.
    notify->Notify();
    timer.Fire();
    EXPECT_FALSE(proxy.IsCapturing());
    EXPECT_GE(events.changed.count, 1);
}
