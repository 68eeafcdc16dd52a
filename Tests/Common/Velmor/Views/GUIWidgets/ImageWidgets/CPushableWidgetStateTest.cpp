/*
 * Tests how a pushable widget's state follows the mouse, the pushed flag and the enabled flag, and
 * which events the changes raise. A fixture joins a bare light widget to a state object and logs
 * the state's two events by name, so a test drives the inputs and then compares both the value and
 * the order of the events. The last test hands the same state to an image drawer and reads back
 * one drawn pixel after each change.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableImageWidgetGraphics.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using namespace PushableWidget;

class CBareWidget : public GUI::CLightWidget
{
public:
    // Connecting belongs in this class, not a base: GetGraphics() reaches this override only from
    // here on, and mDrawer is still alive in the destructor's body.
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
        Testing::CTestPlainEvent event;
        widget.GetMouseTarget().OnMouseLeave(event);
    }

    CEventLog log;
    CBareWidget widget;
    // Declared after the widget it is built on, so it is also destroyed before it.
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
    // Entering, disabling, enabling and leaving log one "state" each. Both SetPushed() calls log
    // "state" and then "pushed", so the value has already changed when the pushed event arrives.
    EXPECT_EQ(f.log.Take(),
              (std::vector<std::string>{"state", "state", "pushed", "state", "state", "state", "pushed", "state"}));
}

TEST(CPushableWidgetStateTests, PushingTwiceRaisesNothingTheSecondTime)
{
    SStateFixture f;
    f.state.SetPushed(true);
    // Drops the events of the first push, so that the next Take() holds only what the second one
    // raised.
    f.log.Take();
    f.state.SetPushed(true);
    EXPECT_TRUE(f.log.Take().empty());
}

TEST(CPushableWidgetStateTests, TheImageDrawerShowsThePictureOfTheStateAndNothingWithoutOne)
{
    SStateFixture f;
    CPushableImageWidgetGraphics graphics(f.state);
    const auto normal = Testing::Flat(Core::C2DSize(6, 3), 0xFF0000FFu);
    const auto hover = Testing::Flat(Core::C2DSize(4, 5), 0xFF00FF00u);
    const auto pushed = Testing::Flat(Core::C2DSize(4, 5), 0xFFFF0000u);
    graphics.SetImage(kNormal, normal.get(), nullptr);
    graphics.SetImage(kHover, hover.get(), nullptr);
    graphics.SetImage(kPushed, pushed.get(), nullptr);
    graphics.FitSize();
    // The largest width and the largest height, from different pictures: 6 from normal, 5 from
    // hover and pushed.
    ASSERT_EQ(graphics.GetSize(), Core::C2DSize(6, 5));
    auto shown = [&graphics] {
        Graphics::CDIBBitmap target(graphics.GetSize(), 32);
        {
            std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
            graphics.Draw(*surface);
        }
        // Pixel (1, 1) of the 6 pixel wide target, a point that all three pictures cover.
        return static_cast<const uint32_t*>(target.GetPixels())[6 + 1];
    };
    EXPECT_EQ(shown(), 0xFF0000FFu);
    f.Enter();
    EXPECT_EQ(shown(), 0xFF00FF00u);
    f.state.SetPushed(true);
    EXPECT_EQ(shown(), 0xFFFF0000u);
    f.widget.SetEnabled(false);
    EXPECT_EQ(shown(), 0u) << "no disabled picture";
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
