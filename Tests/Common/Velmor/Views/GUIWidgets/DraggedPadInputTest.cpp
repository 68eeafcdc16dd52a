/*
 * Plays one script of input on a scratch pad, a joystick and a click pad to show that they respond
 * alike. Wrap hides the type of each pad behind a common struct, and each pad runs twice, directly
 * on its parameters and through timer proxies. A headless backend hosts the widget, and its manual
 * clock lets the test decide when a wheel gesture has gone quiet. The steps share the parameters
 * and one log, so they have to run in this order: each starts from what the one before left, with
 * the log emptied in between.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Support/SchedulingFakes.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamJoystick.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/Views/GUIWidgets/CWheelGesture.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::kModifierAlt;
using GUI::kModifierShift;
using Objects::EParamType;
using Testing::CTestEvent;

/** One pad of the table, 40 × 40 so that its drag range is 40 px on both axes. */
struct SPadUnderTest
{
    std::unique_ptr<GUI::CLightWidget> widget;
    CPushableWidgetState* state;
    // A callback and not a pointer, because the panel is opened long after the pad has been
    // wrapped.
    std::function<CGUISysParamFineEditDialog*()> mouseDialog;
    std::function<CGUISysParamFineEditDialog*()> keyDialog;
    Controls::CParamControl* controls[3];
};

// Works for any pad type that offers these getters. All that needs the concrete type is collected
// here, before the pad is stored as a plain light widget.
template <class TPad>
SPadUnderTest Wrap(std::unique_ptr<TPad> pad)
{
    SPadUnderTest p;
    // Stays valid after the move below, which passes on ownership without moving the pad. The two
    // lambdas hold this pointer, so they must not be called once the widget is destroyed.
    TPad* raw = pad.get();
    p.state = &raw->GetWidgetState();
    p.mouseDialog = [raw] { return raw->GetMouseControl().GetFineEdit().GetDialog(); };
    p.keyDialog = [raw] { return raw->GetKeyboardControl().GetFineEdit().GetDialog(); };
    p.controls[0] = &raw->GetXControl();
    p.controls[1] = &raw->GetYControl();
    p.controls[2] = &raw->GetZControl();
    p.widget = std::move(pad);
    return p;
}

struct SPadCase
{
    const char* name;
    std::function<SPadUnderTest(Controls::IParamObject*, Controls::IParamObject*, Controls::IParamObject*)> make;
};

TEST(DraggedPadInputTests, EveryPadSharesTheInputConvention)
{
    const SPadCase cases[] = {
        {"scratch pad",
         [](auto* x, auto* y, auto* z) {
             auto pad = std::make_unique<CParamScratchPad>(x, y, z);
             pad->SetSize(C2DSize(40, 40));
             return Wrap(std::move(pad));
         }},
        {"joystick",
         [](auto* x, auto* y, auto* z) {
             auto stick = std::make_unique<CGUIImageParamJoystick>(x, y, z);
             stick->SetSize(C2DSize(40, 40)); // no margins: the travel is the whole widget
             return Wrap(std::move(stick));
         }},
        {"click pad",
         [](auto* x, auto* y, auto* z) {
             auto pad = std::make_unique<CGUIInvisibleParamPad>(x, y, z);
             pad->SetSize(C2DSize(40, 40));
             return Wrap(std::move(pad));
         }},
    };
    for (const SPadCase& c : cases)
        for (const bool proxied : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (proxied ? " through the timer proxies" : ""));
            CEventLog log;
            std::unique_ptr<Objects::CCaptureParam> params[3];
            for (int i = 0; i < 3; ++i)
            {
                params[i] = MakeParam(EParamType::Real, 0, 10, 4);
                // Turns the index into the axis letter: 0 gives x, 1 gives y and 2 gives z.
                const std::string axis(1, static_cast<char>('x' + i));
                log.Listen(params[i]->GetBeginCaptureEventProvider(), (axis + " begin").c_str());
                log.Listen(params[i]->GetEndCaptureEventProvider(), (axis + " end").c_str());
            }
            // The editor's route to a host parameter: proxies refreshed by the GUI timer.
            Velmor::Testing::CManualTimerProvider timer;
            std::unique_ptr<Objects::CCaptureParamTimerProxy> proxies[3];
            Controls::IParamObject* objects[3];
            for (int i = 0; i < 3; ++i)
            {
                // The proxies are made in both runs, and only the pointer handed to the pad
                // differs.
                proxies[i] = std::make_unique<Objects::CCaptureParamTimerProxy>(*params[i], timer);
                objects[i] = proxied ? static_cast<Controls::IParamObject*>(proxies[i].get()) : params[i].get();
            }
            // There is one timer per proxy, so all of them are run to refresh the three axes
            // together.
            auto tick = [&timer] {
                for (const auto& [command, period] : timer.timers)
                    command->Execute();
            };
            SPadUnderTest p = c.make(objects[0], objects[1], objects[2]);
            Platform::HeadlessGUI::CHeadlessBackend backend;
            // Runs on the backend's clock, so moving that clock forward is what makes delayed work
            // due.
            GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
            auto host = std::make_unique<GUI::CLightWidgetAdapter>(backend, p.widget.get(), false);
            ASSERT_TRUE(host->Create({0, 0}));
            GUI::IMouseTarget& mouse = p.widget->GetMouseTarget();

            // A left drag is one gesture per axis and shows the pushed state (the click pad jumps
            // to the press first).
            CTestEvent press(C2DPoint(20, 30));
            mouse.OnLeftButtonDown(press);
            tick();
            // Read after press and tick, because the click pad has already jumped to the press by
            // then.
            const double x0 = params[0]->GetValue(), y0 = params[1]->GetValue();
            EXPECT_EQ(p.state->GetValue(), PushableWidget::kPushed);
            // The pointer stays in column 20, so only y may change: 20 px of 40 on a range of 10
            // adds 5.
            for (int y : {25, 15, 10})
            {
                CTestEvent move(C2DPoint(20, y));
                mouse.OnMouseMove(move);
                tick();
            }
            EXPECT_NEAR(params[1]->GetValue(), y0 + 5.0, 1e-9) << "20 px up of 40";
            EXPECT_NEAR(params[0]->GetValue(), x0, 1e-9);
            CTestEvent release(C2DPoint(20, 10));
            mouse.OnLeftButtonUp(release);
            tick();
            EXPECT_NE(p.state->GetValue(), PushableWidget::kPushed);
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"x begin", "y begin", "x end", "y end"}));

            // Shift: a tenth of the movement.
            CTestEvent finePress(C2DPoint(20, 10), {kModifierShift});
            mouse.OnLeftButtonDown(finePress);
            tick();
            const double pressed = params[1]->GetValue();
            CTestEvent fineMove(C2DPoint(20, 30), {kModifierShift});
            mouse.OnMouseMove(fineMove);
            tick();
            // 20 px down would take 5 off, and a tenth of that is 0.5.
            EXPECT_NEAR(params[1]->GetValue(), pressed - 0.5, 1e-9);
            mouse.OnLeftButtonUp(fineMove);
            tick();
            // Empties the log so that the comparison after the reset sees only the reset's own
            // events.
            log.Take();

            // The reset modifier writes the defaults without pushing; so does a right press.
            params[2]->SetValue(9.0);
            tick();
            CTestEvent reset(C2DPoint(2, 2), {kModifierAlt});
            mouse.OnLeftButtonDown(reset);
            tick();
            EXPECT_NE(p.state->GetValue(), PushableWidget::kPushed);
            mouse.OnLeftButtonUp(reset);
            for (auto& param : params)
                EXPECT_DOUBLE_EQ(param->GetValue(), 4.0);
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"x begin", "y begin", "z begin", "x end", "y end", "z end"}));
            params[0]->SetValue(1.0);
            tick();
            CTestEvent right(C2DPoint(2, 2));
            mouse.OnRightButtonDown(right);
            mouse.OnRightButtonUp(right);
            tick();
            EXPECT_DOUBLE_EQ(params[0]->GetValue(), 4.0);
            log.Take();

            // The wheel steps z, 1 / 40 of its range a notch; the turn is one gesture, which ends
            // once the wheel rested.
            CTestEvent notch = CTestEvent::Wheel(1);
            mouse.OnMouseWheel(notch);
            tick();
            EXPECT_NEAR(params[2]->GetValue(), 4.25, 1e-9);
            // Only the begin is there yet: the gesture stays open in case further notches follow.
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"z begin"}));
            // The clock has to pass the quiet time before the loop runs, since the loop can only
            // carry out what is due by then.
            backend.GetManualClock().Advance(CWheelGesture::kQuietMs);
            loop.RunPending();
            tick();
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"z end"}));

            // A double click or "e" opens z's fine-edit panel, one gesture while it is open.
            CTestEvent twice(C2DPoint(3, 4));
            mouse.OnLeftDoubleClick(twice);
            ASSERT_NE(p.mouseDialog(), nullptr);
            EXPECT_TRUE(p.mouseDialog()->IsCreated());
            // The key opens a panel of the keyboard control's own while the mouse control's panel
            // is still open, which is why the two are looked up separately.
            CTestEvent e = CTestEvent::Key(GUI::Keys::kVirtualKeyCharacter, 'e');
            p.widget->GetKeyboardTarget().OnKeyDown(e);
            p.widget->GetKeyboardTarget().OnKeyUp(e);
            ASSERT_NE(p.keyDialog(), nullptr);
            // Opened by key there is no pointer position to use, so the panel goes to the middle
            // of the 40 px pad.
            EXPECT_EQ(p.keyDialog()->GetPosition(), C2DPoint(20, 20)) << "at the centre";
            // The host was given a raw pointer to the widget, so it goes first. The widget follows
            // before the log is read, because closing its panels is what ends the z gesture.
            host.reset();
            p.widget.reset(); // closes both panels
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"z begin", "z end"}))
                << "the panels share the z gesture: one begin, one end";
        }
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
