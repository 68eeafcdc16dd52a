#include "ControlTestObjects.h"
#include "Velmor/Views/Controls/CActionControl.h"
#include "Velmor/Views/Controls/CStringViewer.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"

#include <gtest/gtest.h>

namespace Velmor::DataModel::Controls
{
namespace
{

using Testing::CEventLog;

TEST(StringViewer, ReconnectingRaisesAnEventOnlyForAnotherText)
{
    Objects::CCaptureString first;
    first.SetValue("same");
    Objects::CCaptureString second;
    second.SetValue("same");
    Objects::CCaptureString third;
    third.SetValue("other");
    CStringViewer viewer;
    EXPECT_EQ(viewer.GetValue(), nullptr);
    EXPECT_STREQ(viewer.GetInfo().GetName(), "");
    CEventLog log;
    log.Listen(viewer.GetValueChangedEventProvider(), "text");
    viewer.Connect(&first);
    // The second object is another one with an equal text, so the comparison has to be by content
    // and not by address.
    viewer.Connect(&second);
    EXPECT_EQ(log.Take().size(), 1u) << "only the first connection changed the text";
    viewer.Connect(&third);
    EXPECT_EQ(log.Take().size(), 1u);
    third.SetValue("changed");
    EXPECT_EQ(log.Take().size(), 1u);
    viewer.Disconnect();
    third.SetValue("again");
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(viewer.GetValue(), nullptr);
    EXPECT_FALSE(viewer.IsCapturing());
}

TEST(StringControl, WritesAndGesturesGoToTheObjectAndADisconnectEndsTheGesture)
{
    Objects::CCaptureString text;
    Objects::CCaptureString other;
    CStringControl control(&text);
    IConstStringObject& held = control; // what a widget keeps for its whole life
    CEventLog log;
    log.Listen(text.GetBeginCaptureEventProvider(), "object begin");
    log.Listen(text.GetEndCaptureEventProvider(), "object end");
    log.Listen(held.GetBeginCaptureEventProvider(), "own begin");
    control.BeginCapture();
    control.BeginCapture();
    control.SetValue("typed");
    EXPECT_STREQ(held.GetValue(), "typed");
    // The open gesture is closed on the text object here, without an EndCapture from the caller.
    control.Disconnect();
    EXPECT_FALSE(text.IsCapturing());
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"own begin", "object begin", "object end"}));
    control.SetValue("lost");
    EXPECT_STREQ(text.GetValue(), "typed");

    control.Connect(&other);
    // The reference taken at the start still leads to the control, which now reads from the other
    // string.
    EXPECT_EQ(&held, &control) << "reconnecting keeps the widget's object";
    control.SetValue("new");
    EXPECT_STREQ(held.GetValue(), "new");
}

TEST(ActionControl, FollowsTheEnabledStateAndInfoOfItsAction)
{
    Objects::CAction first;
    Objects::CAction second;
    CActionControl control;
    EXPECT_FALSE(control.IsEnabled());
    CEventLog log;
    log.Listen(control.GetActionConnectedEventProvider(), "connected");
    log.Listen(control.GetEnabledChangedEventProvider(), "enabled");
    log.Listen(control.GetInfoChangedEventProvider(), "info");

    control.Connect(&first);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"connected", "enabled", "info"}));
    // Both actions are enabled, so moving from one to the other changes nothing there and
    // "enabled" is missing from the list.
    control.Connect(&second);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"connected", "info"}));
    second.SetEnabled(false);
    EXPECT_FALSE(control.IsEnabled());
    second.GetInfo().SetName("Renamed");
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"enabled", "info"}));
    first.SetEnabled(false);
    EXPECT_TRUE(log.Take().empty()) << "the first action is no longer followed";

    second.SetEnabled(true);
    // Drops the event of the line above, so that the check after the disconnection sees only what
    // the disconnection raises. The action is enabled first so that IsEnabled really goes from
    // true to false.
    log.Take();
    control.Disconnect();
    EXPECT_FALSE(control.IsEnabled());
    EXPECT_TRUE(log.Take().empty()) << "a disconnection raises nothing";
    EXPECT_EQ(control.GetAction(), nullptr);

    control.BeginCapture();
    EXPECT_TRUE(control.IsCapturing()) << "the press gesture is the button's own";
}

} // namespace
} // namespace Velmor::DataModel::Controls
