/*
 * Runs three text widgets, a read-only one, a drag control and an editable name, in a host window
 * on the headless backend and checks what mouse input does to the objects behind them. Input
 * enters at the backend, passes through the host adapter to the widget tree, and shows up as
 * changed values, begin and end events in the logs, and recorded editor requests. The single test
 * is one long sequence whose stages build on the values and mouse position left by earlier ones,
 * so its steps cannot be reordered freely.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/HeadlessTreeSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/Views/GUIWidgets/CGUIStringWidgets.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/Screenshots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets::TextTreeTests
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::Private::EBackendInput;
using GUI::Private::SBackendInput;
using Graphics::SRGBColor;
using Objects::EParamType;

// Three different colours, so that reading back the text colour tells which state the gain text is
// in.
constexpr SRGBColor kNormal{220, 220, 220}, kHover{255, 210, 60}, kPushed{255, 120, 30};

/** A read-only level text at (10, 10), a gain text control at (10, 38) and an editable preset
    name at (120, 10), in a host on the headless backend. */
struct STextTree
{
    STextTree()
    {
        // The default differs from the current value, so a reset to it is visible in the test.
        preset.GetInfoObject().SetDefaultValue("Init");
        preset.SetValue("Crunch 2");
        gainLog.Listen(gain->GetBeginCaptureEventProvider(), "begin");
        gainLog.Listen(gain->GetEndCaptureEventProvider(), "end");
        levelLog.Listen(level->GetBeginCaptureEventProvider(), "begin");
        auto* panel = new Testing::CTreePanel(C2DSize(220, 70), 34, 36, 44);
        levelText = new CGUIParamTextWidget(level.get());
        levelText->GetTextDrawer().SetTransparent(true);
        levelText->GetTextDrawer().SetTextColor({150, 200, 255});
        levelText->SetPosition(C2DPoint(10, 10));
        gainText = new CGUIParamTextControl(gain.get());
        // Two entries stay empty; the test relies on the focus state then showing kHover.
        ApplyTextControlColors(*gainText, {kNormal, {}, kHover, {}, kPushed});
        gainText->SetPosition(C2DPoint(10, 38));
        presetText = new CGUIStringEditableViewer(&preset);
        presetText->GetTextDrawer().SetTextColor({200, 255, 200});
        presetText->SetPosition(C2DPoint(120, 10));
        // The maker records the point and returns a null window, so a request for the editor can
        // be observed without one being built here.
        presetText->SetEditorMaker([this](GUI::CLightWidget&, C2DPoint at, Controls::IStringObject&) {
            opened.push_back(at);
            return std::unique_ptr<GUI::CWindow>();
        });
        panel->AddChild(*levelText, true, nullptr);
        panel->AddChild(*gainText, true, nullptr);
        panel->AddChild(*presetText, true, nullptr);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, panel, true);
        host->Create({0, 0});
        host->SetFocus(true);
    }
    void Send(EBackendInput kind, int x, int y, int button, std::uint32_t buttons)
    {
        Testing::SendInput(backend, *host, time, kind, x, y, button, buttons);
    }
    SRGBColor GainColour() { return gainText->GetTextGraphics().GetTextDrawer().GetTextColor(); }

    // Members are destroyed in reverse order, so the host goes before the backend, the preset and
    // the parameters its widgets were built on, and the logs go last. Keep the host below them.
    CEventLog gainLog;
    CEventLog levelLog;
    std::unique_ptr<Objects::CCaptureParam> level = MakeParam(EParamType::Real, -60, 0, -12, "dB");
    std::unique_ptr<Objects::CCaptureParam> gain = MakeParam(EParamType::Real, 0, 12, 6, "dB");
    Objects::CCaptureString preset;
    std::vector<C2DPoint> opened;
    Platform::HeadlessGUI::CHeadlessBackend backend;
    CGUIParamTextWidget* levelText = nullptr;
    CGUIParamTextControl* gainText = nullptr;
    CGUIStringEditableViewer* presetText = nullptr;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
    // Clock in ms shared by the inputs; it is advanced before use, so the first input is stamped
    // 2000.
    std::int64_t time = 1000;
};

TEST(HeadlessTextTreeTests, TextsAreEditedThroughTheHostLikeAnyDraggedWidget)
{
    STextTree t;
    auto inside = [](GUI::CLightWidget& widget, int dx, int dy) {
        return C2DPoint(widget.GetPosition().x + dx, widget.GetPosition().y + dy);
    };
    const std::uint32_t left = GUI::Private::kBackendButtonLeft;
    const std::uint32_t right = GUI::Private::kBackendButtonRight;
    // The gain text sits at (10, 38), so g is (14, 42) in the window.
    const C2DPoint g = inside(*t.gainText, 4, 4);

    // Hover, then a drag beyond the text that the capture keeps: 30 px up of 60 is half the range.
    t.Send(EBackendInput::kMotion, g.x, g.y, -1, 0);
    EXPECT_EQ(t.GainColour(), kHover);
    t.Send(EBackendInput::kButtonDown, g.x, g.y, 0, left);
    EXPECT_EQ(t.GainColour(), kPushed);
    // The point (114, 12) is 30 px above the press, so the value rises by 30 / 60 of the range
    // 0..12, from 6 to 12. The 100 px sideways add nothing.
    t.Send(EBackendInput::kMotion, g.x + 100, g.y - 30, -1, left);
    t.Send(EBackendInput::kButtonUp, g.x + 100, g.y - 30, 0, 0);
    EXPECT_DOUBLE_EQ(t.gain->GetValue(), 12.0);
    EXPECT_EQ(t.gainLog.Take(), (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(t.gainText->GetWidgetState().GetValue(), PushableWidget::kFocus) << "released outside, keeping the keys";
    EXPECT_EQ(t.GainColour(), kHover) << "no focus colour given: the hover one";
    EXPECT_STREQ(t.gainText->GetViewer().GetValue(), "12.00 dB");

    // The read-only text lets the press through: nothing begins on its parameter.
    const C2DPoint l = inside(*t.levelText, 3, 3);
    t.Send(EBackendInput::kButtonDown, l.x, l.y, 0, left);
    t.Send(EBackendInput::kButtonUp, l.x, l.y, 0, 0);
    EXPECT_TRUE(t.levelLog.Take().empty());

    // A click on the preset name opens its editor at the mouse; a right press resets it.
    const C2DPoint p = inside(*t.presetText, 6, 5);
    // In the window p is (126, 15), while the editor maker is handed (6, 5), the point relative to
    // the text.
    t.Send(EBackendInput::kButtonDown, p.x, p.y, 0, left);
    t.Send(EBackendInput::kButtonUp, p.x, p.y, 0, 0);
    EXPECT_EQ(t.opened, (std::vector<C2DPoint>{C2DPoint(6, 5)}));
    t.Send(EBackendInput::kButtonDown, p.x, p.y, 1, right);
    t.Send(EBackendInput::kButtonUp, p.x, p.y, 1, 0);
    EXPECT_STREQ(t.preset.GetValue(), "Init");

    // Back to the gain text for the wheel: one notch of 60 px.
    t.Send(EBackendInput::kMotion, g.x, g.y, -1, 0);
    // SendInput has no wheel argument, so this input is filled in by hand.
    SBackendInput wheel;
    wheel.kind = EBackendInput::kWheel;
    wheel.window = t.host->GetWindow();
    wheel.x = g.x;
    wheel.y = g.y;
    wheel.wheelY = -1.0;
    t.backend.Send(wheel);
    // One step is 12 / 60 = 0.2, taken off the 12.0 the drag ended on.
    EXPECT_DOUBLE_EQ(t.gain->GetValue(), 11.8);

    EXPECT_TRUE(t.host->Redraw());
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
        GUI::Private::WriteBackBufferToPNGFile(t.backend, t.host->GetWindow(),
                                               (std::string(folder) + "/text-widgets-tree.png").c_str());
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets::TextTreeTests
