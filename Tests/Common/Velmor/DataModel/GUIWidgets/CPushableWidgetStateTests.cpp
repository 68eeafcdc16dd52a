/*
 * Checks how a widget's state follows from three inputs: whether it is enabled, whether it is
 * pushed and whether the mouse is over it. The fixture feeds mouse events to a real widget and
 * records the state and pushed events in one log, so their order can be checked too.
 */
#include "Common/Velmor/DataModel/Controls/ControlTestObjects.h"
#include "Common/Velmor/DataModel/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <gtest/gtest.h>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using namespace PushableWidget;

class CBareWidget : public GUI::CLightWidget
{
public:
    // Connected once mDrawer exists and disconnected in the destructor body, which runs before
    // mDrawer is destroyed.
    CBareWidget() { ConnectGraphics(); }
    ~CBareWidget() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }

private:
    Graphics::C2DEmptyGraphics mDrawer;
};

struct SStateFixture
{
    SStateFixture()
    {
        log.Listen(state.GetValueChangedEventProvider(), "state");
        log.Listen(&state.GetPushedChangedEvent(), "pushed");
    }
    void Enter()
    {
        Testing::CTestEvent event(Core::C2DPoint(1, 1));
        widget.GetMouseTarget().OnMouseEnter(event);
    }
    void Leave()
    {
        struct SEvent : GUI::IEvent
        {
            GUI::INativeEvent& GetNativeEvent() override { return native; }
            Testing::CNoNativeEvent native;
        } event;
        widget.GetMouseTarget().OnMouseLeave(event);
    }

    CEventLog log;
    CBareWidget widget;
    // Declared after the widget it refers to, so it is destroyed first.
    CPushableWidgetState state{widget};
};

TEST(CPushableWidgetStateTests, AnIdleWidgetStartsNormalWithoutAnEvent)
{
    SStateFixture f;
    EXPECT_EQ(f.state.GetValue(), kNormal);
    f.state.Update();
    EXPECT_TRUE(f.log.Take().empty());
}

TEST(CPushableWidgetStateTests, DisabledWinsOverPushedWhichWinsOverHover)
{
    SStateFixture f;
    f.Enter();
    EXPECT_EQ(f.state.GetValue(), kHover);
    f.state.SetPushed(true);
    EXPECT_EQ(f.state.GetValue(), kPushed);
    f.widget.SetEnabled(false);
    EXPECT_EQ(f.state.GetValue(), kDisabled);
    f.widget.SetEnabled(true);
    EXPECT_EQ(f.state.GetValue(), kPushed);
    f.state.SetPushed(false);
    EXPECT_EQ(f.state.GetValue(), kHover) << "released with the mouse still over it";
    f.Leave();
    EXPECT_EQ(f.state.GetValue(), kNormal);
    // Each of the six steps changes the state once. The two calls of SetPushed add a pushed event
    // right after their state event, which makes eight entries.
    EXPECT_EQ(f.log.Take(),
              (std::vector<std::string>{"state", "state", "pushed", "state", "state", "state", "pushed", "state"}));
}

TEST(CPushableWidgetStateTests, PushingTwiceRaisesNothingTheSecondTime)
{
    SStateFixture f;
    f.state.SetPushed(true);
    // Empties the log of the first push, so that the check below sees only the second.
    f.log.Take();
    f.state.SetPushed(true);
    EXPECT_TRUE(f.log.Take().empty());
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
