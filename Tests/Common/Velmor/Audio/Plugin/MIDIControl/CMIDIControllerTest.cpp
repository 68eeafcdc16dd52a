/*
 * Tests how incoming controller messages travel through a plug-in: a message object raises a
 * received and a changed event, a learner copies channel and number from it into a setting, and a
 * timer proxy passes the events on later. The tests feed messages with Set() and, for the proxy,
 * call the ticks by hand.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"
#include "Velmor/Audio/Plugin/MIDIControl/CConstMIDICCMessageTimerProxy.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDILearner.h"
#include "Velmor/Core/Commands/ICommand.h"

#include "Common/Velmor/Audio/Plugin/PluginTestSupport.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor;
using namespace Velmor::Audio::Plugin;
using Velmor::Audio::Plugin::Testing::CEventCounter;
using Velmor::Testing::CManualTimerProvider;

TEST(CMIDIController, BuildsSettingsOfBothKinds)
{
    const struct
    {
        int inputs;
        int outputs;
    } cases[] = {{0, 0}, {3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.inputs);
        CMIDIController controller(c.inputs, c.outputs);
        ASSERT_EQ(controller.GetInputCCSettings().GetCount(), c.inputs);
        ASSERT_EQ(controller.GetOutputCCSettings().GetCount(), c.outputs);
        for (int i = 0; i < c.inputs; ++i)
            EXPECT_TRUE(controller.GetInputCCSettings().GetItem(i).IsAutomationEnabled());
        for (int i = 0; i < c.outputs; ++i)
            EXPECT_FALSE(controller.GetOutputCCSettings().GetItem(i).IsAutomationEnabled());
        EXPECT_EQ(controller.GetLastCCMessage().GetChannel(), 0);
        EXPECT_EQ(controller.GetLastCCMessage().GetValue(), 0);
    }
}

// Received is raised for each set, changed only when a field differs or the flag asks for it. The
// second forced set of the same values therefore brings changed to 2, the unforced one leaves it
// there, and received reaches 4.
TEST(CMIDICCMessage, ChangedOnRealOrForcedChangeReceivedAlways)
{
    CMIDICCMessage message;
    CEventCounter changed(message.GetChangedEvent());
    CEventCounter received(message.GetReceivedEvent());
    message.SetValue(0);
    EXPECT_EQ(changed.Get(), 0);
    EXPECT_EQ(received.Get(), 1);
    message.Set({1, 7, 64}, true);
    message.Set({1, 7, 64}, true);
    EXPECT_EQ(changed.Get(), 2);
    message.Set({1, 7, 64}, false);
    EXPECT_EQ(changed.Get(), 2);
    EXPECT_EQ(received.Get(), 4);
    CMIDICCMessage copy;
    copy.CopyFrom(message, false);
    EXPECT_EQ(copy.GetNumber(), 7);
    EXPECT_EQ(copy.GetValue(), 64);
}

// Learning starts with the next message after enabling: the message 20 that arrived while disabled
// is not taken up later. Enabling twice raises one event.
TEST(CMIDILearner, FollowsControllersWhileEnabled)
{
    CMIDIController controller(1, 0);
    IMIDICCSetting& setting = controller.GetInputCCSettings().GetItem(0);
    CMIDICCMessage& last = controller.GetLastMessage();
    CMIDILearner learner(controller.GetLastCCMessage(), setting, false);
    CEventCounter enabledChanges(learner.GetEnabledChangedEventProvider());

    last.Set({3, 20, 1}, true);
    EXPECT_EQ(setting.GetNumber(), 0); // disabled
    learner.SetEnabled(true);
    learner.SetEnabled(true);
    EXPECT_EQ(enabledChanges.Get(), 1);
    EXPECT_EQ(setting.GetNumber(), 0); // waits for the next change
    last.Set({1, 7, 64}, true);
    EXPECT_EQ(setting.GetNumber(), 7);
    EXPECT_EQ(setting.GetChannel(), 1);
    last.Set({1, 7, 64}, true); // the same controller again still counts
    last.Set({16, 11, 0}, true);
    EXPECT_EQ(setting.GetNumber(), 11);
    EXPECT_EQ(setting.GetChannel(), 16);
    learner.SetEnabled(false);
    last.Set({2, 30, 0}, true);
    EXPECT_EQ(setting.GetNumber(), 11);
}

// Messages between two ticks are merged: five sets give one "r" and one "c" at the next tick, in
// that order, and the proxy then shows the last value, 5. Nothing reaches the listeners before the
// tick.
TEST(CConstMIDICCMessageTimerProxy, HandsEventsToItsTimer)
{
    CMIDICCMessage source;
    CManualTimerProvider timers;
    std::string order;
    {
        CConstMIDICCMessageTimerProxy proxy(source, timers);
        Core::ICommand* tick = timers.Only();
        ASSERT_NE(tick, nullptr);
        EXPECT_EQ(timers.PeriodOf(tick), 50);
        Velmor::Testing::CFunctionCommand onReceived([&] { order += "r"; });
        Velmor::Testing::CFunctionCommand onChanged([&] { order += "c"; });
        proxy.GetReceivedEvent().AddListener(&onReceived);
        proxy.GetChangedEvent().AddListener(&onChanged);

        for (int value = 1; value <= 5; ++value)
            source.Set({1, 7, value}, true);
        EXPECT_EQ(order, "");
        timers.Tick(tick);
        EXPECT_EQ(order, "rc");
        EXPECT_EQ(proxy.GetValue(), 5);
        timers.Tick(tick);
        EXPECT_EQ(order, "rc");
        // The value is already 5, so this counts as received but not as changed and adds a single
        // "r".
        source.SetValue(5);
        timers.Tick(tick);
        EXPECT_EQ(order, "rcr");

        proxy.SetRefreshTime(200);
        EXPECT_EQ(proxy.GetRefreshTime(), 200);
        // The timer is looked up again, since the command registered before the new refresh time
        // need not be the one in use now.
        ASSERT_NE(timers.Only(), nullptr);
        EXPECT_EQ(timers.PeriodOf(timers.Only()), 200);
        proxy.SetRefreshTime(0); // would keep the timer's thread busy
        EXPECT_EQ(proxy.GetRefreshTime(), 1);
        EXPECT_EQ(timers.PeriodOf(timers.Only()), 1);
        // The listeners are declared after the proxy and so are destroyed before it; they must be
        // taken out while they still exist.
        proxy.GetReceivedEvent().PurgeListener(&onReceived);
        proxy.GetChangedEvent().PurgeListener(&onChanged);
    }
    // The inner scope has ended, so the proxy must have removed its timer as well as its listeners
    // on the source.
    EXPECT_EQ(timers.Only(), nullptr);
    source.Set({1, 1, 1}, true); // no listener left behind
}
