/*
 * Checks the read-only parameter text and the draggable one: state colours, gestures, keys,
 * automatic size and drawn pixels. A small harness joins a parameter of 0 to 10 "dB", starting at
 * 4, to a text control and logs the begin and end of its gestures. Events go in through the
 * control's targets, and the outcome is read from the parameter, from the text drawer's current
 * colour or from a bitmap the widget was drawn into. Colours have to be applied before the state
 * that uses them is entered or drawn.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets::ParamTextTests
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using Graphics::SRGBColor;
using Objects::EParamType;
using Testing::CTestEvent;
using namespace PushableWidget;

// Any two differ by far more than the tolerance of PixelsOf in at least one channel, so a pixel of
// one is never counted as another.
constexpr SRGBColor kRed{200, 0, 0}, kGreen{0, 150, 0}, kBlue{0, 0, 220}, kGrey{120, 120, 120};

// Draws the widget alone into a new 32-bit bitmap of exactly its size, with nothing painted
// beneath, so white pixels found later come from the widget's own background.
std::unique_ptr<Graphics::CDIBBitmap> DrawnText(GUI::CLightWidget& widget)
{
    auto target = std::make_unique<Graphics::CDIBBitmap>(widget.GetSize(), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(target->CreateDrawSurface());
    widget.DrawRecursive(*surface);
    return target;
}

/** Counts the pixels whose colour is mostly the given one (the glyphs' cores). */
int PixelsOf(const Graphics::CDIBBitmap& bitmap, SRGBColor color)
{
    const auto* words = static_cast<const uint32_t*>(bitmap.GetPixels());
    const C2DSize size = bitmap.GetSize();
    int count = 0;
    // Reads the pixels as one run of width * height words, which relies on 32-bit rows without
    // padding.
    for (int i = 0; i < size.width * size.height; ++i)
    {
        const int r = (words[i] >> 16) & 0xFF, g = (words[i] >> 8) & 0xFF, b = words[i] & 0xFF;
        // Only opaque pixels within 7 of the colour in each channel count, which leaves out the
        // softened edges of the glyphs. For {200, 0, 0} the word 0xFFC80000 counts, while the
        // half-transparent 0x80640000 does not.
        if (words[i] >> 24 == 0xFF && std::abs(r - color.r) < 8 && std::abs(g - color.g) < 8 &&
            std::abs(b - color.b) < 8)
            ++count;
    }
    return count;
}

// Puts the pictures side by side in one PNG for looking at. It does nothing unless
// VELMOR_SCREENSHOTS names a folder, and no check depends on it.
void SaveRow(const std::vector<std::unique_ptr<Graphics::CDIBBitmap>>& shots, const char* name)
{
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    if (folder == nullptr)
        return;
    int width = 0, height = 0;
    for (const auto& shot : shots)
    {
        // Each picture is followed by a gap of 4 px, the last one too: three pictures 70 wide make
        // a row of 222.
        width += shot->GetSize().width + 4;
        height = std::max(height, shot->GetSize().height);
    }
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.8);
    cairo_paint(cr);
    int x = 0;
    for (const auto& shot : shots)
    {
        const C2DSize s = shot->GetSize();
        // cairo uses the bitmap's pixels in place without copying them, so the shot must live
        // until it has been painted. The stride of width * 4 again assumes rows without padding.
        cairo_surface_t* picture = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(shot->GetPixels()), CAIRO_FORMAT_ARGB32, s.width, s.height, s.width * 4);
        cairo_set_source_surface(cr, picture, x, 0);
        cairo_paint(cr);
        cairo_surface_destroy(picture);
        x += s.width + 4;
    }
    cairo_destroy(cr);
    // The context is released first, but the surface holds its own reference and is destroyed only
    // after it has been written.
    cairo_surface_write_to_png(out, (std::string(folder) + "/" + name).c_str());
    cairo_surface_destroy(out);
}

// Ties a parameter, the text control on it and a log of its gestures together, fresh for each use
// so no state carries over between cases.
struct STextControl
{
    explicit STextControl(double min = 0, double max = 10, double defaultValue = 4)
        : param(MakeParam(EParamType::Real, min, max, defaultValue, "dB")), text(param.get())
    {
        log.Listen(param->GetBeginCaptureEventProvider(), "begin");
        log.Listen(param->GetEndCaptureEventProvider(), "end");
    }
    GUI::IMouseTarget& Mouse() { return text.GetUserMouseTarget(); }
    // Entering is sent to the widget's own mouse target, whereas presses and moves go through the
    // user target that Mouse() returns.
    void Enter()
    {
        CTestEvent event(C2DPoint(1, 1));
        text.GetMouseTarget().OnMouseEnter(event);
    }
    // The colour the drawer uses right now, as opposed to the table of colours kept for each
    // state.
    SRGBColor Shown() { return text.GetTextGraphics().GetTextDrawer().GetTextColor(); }

    // The order of these members matters: the log listens to the parameter and the text is built
    // on it. The parameter is therefore created before the text and destroyed after it, and the
    // log outlives both.
    CEventLog log;
    std::unique_ptr<Objects::CCaptureParam> param;
    CGUIParamTextControl text;
};

TEST(CGUIParamTextWidgetsTests, TheSkinsColoursFallBackAlongTheStates)
{
    struct SCase
    {
        const char* name;
        STextControlColors colors;
        SRGBColor expected[kStatesCount]; // disabled, normal, focus, hover, pushed
    };
    // The colours are given as normal, disabled, hover, focus, pushed, while the expected ones
    // follow the state numbers, an order of their own. A missing pushed falls back to focus, focus
    // to hover and hover to normal; a missing disabled goes straight to normal. So with only red
    // and a green hover, focus and pushed turn green and disabled stays red.
    const SCase cases[] = {
        {"only hover given", {kRed, {}, kGreen, {}, {}}, {kRed, kRed, kGreen, kGreen, kGreen}},
        {"focus given", {kRed, {}, kGreen, kBlue, {}}, {kRed, kRed, kBlue, kGreen, kBlue}},
        {"all given", {kRed, kGrey, kGreen, kBlue, kRed}, {kGrey, kRed, kBlue, kGreen, kRed}},
        {"none given", {kBlue, {}, {}, {}, {}}, {kBlue, kBlue, kBlue, kBlue, kBlue}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        STextControl t;
        ApplyTextControlColors(t.text, c.colors);
        for (int state = 0; state < kStatesCount; ++state)
            EXPECT_EQ(t.text.GetTextGraphics().GetStateTextColor(state), c.expected[state]) << state;
    }
}

TEST(CGUIParamTextWidgetsTests, TheTextTakesTheColourOfEachStateAsItIsEntered)
{
    STextControl t;
    ApplyTextControlColors(t.text, {kRed, kGrey, kGreen, kBlue, {}});
    EXPECT_EQ(t.Shown(), kRed);
    t.Enter();
    EXPECT_EQ(t.text.GetWidgetState().GetValue(), kHover);
    EXPECT_EQ(t.Shown(), kGreen);
    CTestEvent press(C2DPoint(3, 3));
    t.Mouse().OnLeftButtonDown(press);
    EXPECT_EQ(t.Shown(), kBlue) << "pushed falls back to focus";
    // The pointer has not left, so the release leads back to hover and its green, not to normal.
    t.Mouse().OnLeftButtonUp(press);
    EXPECT_EQ(t.Shown(), kGreen);
    // Disabling wins over the hover the control is still in, and the colour changes without
    // another event.
    t.text.SetEnabled(false);
    EXPECT_EQ(t.Shown(), kGrey);
}

/** Counts the redraws a drawer asks for. */
struct SRedrawCounter final : Core::TIArgCommand<const Core::C2DRectangle&>
{
    void Execute(const Core::C2DRectangle&) override { ++count; }
    int count = 0;
};

TEST(CGUIParamTextWidgetsTests, OnlyAChangeToTheCurrentStatesColourRedrawsAtOnce)
{
    STextControl t;
    SRedrawCounter redraws;
    t.text.GetTextGraphics().GetRedrawEvent().AddListener(redraws);

    // The control is in the normal state here, so the hover colour is only stored, and the drawer
    // keeps its initial colour.
    t.text.SetStateTextColor(kHover, kGreen);
    EXPECT_EQ(redraws.count, 0) << "another state's colour waits for that state";
    EXPECT_EQ(t.Shown(), SRGBColor{});
    t.text.SetStateTextColor(kNormal, kRed);
    EXPECT_EQ(redraws.count, 1);
    EXPECT_EQ(t.Shown(), kRed);
    t.text.SetStateTextColor(kNormal, kRed);
    EXPECT_EQ(redraws.count, 1) << "the same colour again changes nothing";
    // Entering brings in the green stored earlier, which costs one redraw, the second in all.
    t.Enter();
    EXPECT_EQ(t.Shown(), kGreen);
    EXPECT_EQ(redraws.count, 2);
    // The counter is declared after the control and so destroyed before it; it must be off the
    // event's list by then.
    t.text.GetTextGraphics().GetRedrawEvent().PurgeListener(&redraws);
}

TEST(CGUIParamTextWidgetsTests, APressAnywhereInTheRectangleStartsADragAndTheRangeIsThePixelRange)
{
    struct SCase
    {
        const char* name;
        int pixelRange;
        bool horizontal;
        C2DPoint press, to;
        double expected;
    };
    // The value starts at 4 on a range of 10, and the pixel range is the distance that covers all
    // of it: 50 of 100 px adds 5 and gives 9, 30 of 60 px gives 9 as well, and 25 of 100 px adds
    // 2.5 and gives 6.5. A range of -1 means the setter is not called, so the default applies.
    const SCase cases[] = {
        {"settings dialogs: 50 px up of 100", 100, false, {0, 60}, {0, 10}, 9.0},
        {"default 60: 30 px up", -1, false, {0, 60}, {0, 30}, 9.0},
        {"horizontal: 25 px right of 100", 100, true, {10, 5}, {35, 5}, 6.5},
        {"horizontal ignores y", 100, true, {10, 5}, {10, 90}, 4.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        STextControl t;
        if (c.pixelRange > 0)
            t.text.SetPixelRange(c.pixelRange);
        t.text.SetHorizontal(c.horizontal);
        // The transparent text leaves most of the area empty; a press there still hits the widget.
        t.text.SetSize(C2DSize(120, 30));
        EXPECT_TRUE(t.text.HitTest(C2DPoint(118, 1)));
        // The event goes directly to the target, so only the distance between press and move
        // decides the value; the press itself does not make it jump.
        CTestEvent press(c.press);
        t.Mouse().OnLeftButtonDown(press);
        EXPECT_EQ(t.text.GetWidgetState().GetValue(), kPushed);
        CTestEvent move(c.to);
        t.Mouse().OnMouseMove(move);
        t.Mouse().OnLeftButtonUp(move);
        EXPECT_NEAR(t.param->GetValue(), c.expected, 1e-9);
        // One begin and one end are due even in the last case, where the drag leaves the value at
        // 4.
        EXPECT_EQ(t.log.Take(), (std::vector<std::string>{"begin", "end"}));
    }
}

TEST(CGUIParamTextWidgetsTests, TheKeysStepByOnePixelOfTheRangeOnAContinuousParameter)
{
    STextControl t;
    t.text.SetPixelRange(100);
    // One step is the range over the pixel range, 10 / 100 = 0.1, so the value goes from 4 to 4.1.
    CTestEvent up = CTestEvent::Key(GUI::Keys::kVirtualKeyArrowUp);
    t.text.GetUserKeyboardTarget().OnKeyDown(up);
    t.text.GetUserKeyboardTarget().OnKeyUp(up);
    EXPECT_NEAR(t.param->GetValue(), 4.1, 1e-9) << "a hundredth of the range";
    // The "d" key brings back the default. It is a gesture of its own, which is why the log holds
    // two pairs of begin and end.
    CTestEvent reset = CTestEvent::Key(GUI::Keys::kVirtualKeyCharacter, 'd');
    t.text.GetUserKeyboardTarget().OnKeyDown(reset);
    t.text.GetUserKeyboardTarget().OnKeyUp(reset);
    EXPECT_DOUBLE_EQ(t.param->GetValue(), 4.0);
    EXPECT_EQ(t.log.Take(), (std::vector<std::string>{"begin", "end", "begin", "end"}));
}

TEST(CGUIParamTextWidgetsTests, WithoutAWidthTheTextGrowsAndShrinksWithItsValue)
{
    // The maximum lies above 88888, so the long value is not cut down to a shorter text.
    const auto param = MakeParam(EParamType::Real, 0, 100000, 1);
    for (const bool control : {false, true})
    {
        SCOPED_TRACE(control ? "control" : "widget");
        std::unique_ptr<GUI::CLightWidget> widget;
        if (control)
            widget = std::make_unique<CGUIParamTextControl>(param.get());
        else
            widget = std::make_unique<CGUIParamTextWidget>(param.get());
        param->SetValue(1);
        // No size has been set on the widget, so what is read here comes from the text. The return
        // to this same size at the end shows that shrinking works as well as growing.
        const C2DSize small = widget->GetSize();
        EXPECT_GT(small.width, 0);
        param->SetValue(88888);
        const C2DSize large = widget->GetSize();
        EXPECT_GT(large.width, small.width);
        EXPECT_EQ(large.height, small.height);
        param->SetValue(1);
        EXPECT_EQ(widget->GetSize(), small);
    }
}

TEST(CGUIParamTextWidgetsTests, TheReadOnlyTextLetsTheMouseThroughAndShowsTheValue)
{
    const auto param = MakeParam(EParamType::Real, 0, 10, 2.5, "dB");
    CGUIParamTextWidget widget(param.get());
    EXPECT_FALSE(widget.IsMouseSensitive());
    EXPECT_STREQ(widget.GetViewer().GetValue(), "2.50 dB");
    EXPECT_FALSE(widget.IsTransparent()) << "the control background is filled";
    const auto shot = DrawnText(widget);
    EXPECT_GT(PixelsOf(*shot, {0, 0, 0}), 0) << "black glyphs";
    EXPECT_GT(PixelsOf(*shot, {255, 255, 255}), 0) << "on the control background";

    // The skin builder makes its widgets unconnected and connects them by id afterwards.
    CGUIParamTextWidget later;
    EXPECT_STREQ(later.GetViewer().GetValue(), "");
    // Kept as a copy before connecting, since the size follows the text as soon as the viewer has
    // a value.
    const C2DSize empty = later.GetSize();
    later.GetViewer().Connect(param.get());
    EXPECT_STREQ(later.GetViewer().GetValue(), "2.50 dB");
    EXPECT_GT(later.GetSize().width, empty.width);
    CGUIParamTextControl control;
    // The control and its viewer are connected separately: the first writes the parameter on a
    // key, the second turns the new value into text. With the default pixel range of 60 the step
    // is 10 / 60, so 2.5 becomes 2.667 and is shown as 2.67.
    control.GetControl().Connect(param.get());
    control.GetViewer().Connect(param.get());
    CTestEvent up = CTestEvent::Key(GUI::Keys::kVirtualKeyArrowUp);
    control.GetUserKeyboardTarget().OnKeyDown(up);
    control.GetUserKeyboardTarget().OnKeyUp(up);
    EXPECT_STREQ(control.GetViewer().GetValue(), "2.67 dB") << "a sixtieth of the range up";
}

TEST(CGUIParamTextWidgetsTests, TheControlDrawsItsStateColourOverWhatIsBehind)
{
    std::vector<std::unique_ptr<Graphics::CDIBBitmap>> shots;
    STextControl t;
    ApplyTextControlColors(t.text, {kRed, kGrey, kGreen, kBlue, {}});
    // A fixed size gives the three pictures the same dimensions, so they line up in the saved row.
    t.text.SetSize(C2DSize(70, 22));
    shots.push_back(DrawnText(t.text));
    EXPECT_GT(PixelsOf(*shots.back(), kRed), 0);
    EXPECT_EQ(PixelsOf(*shots.back(), {255, 255, 255}), 0) << "transparent: no background";
    t.Enter();
    shots.push_back(DrawnText(t.text));
    EXPECT_GT(PixelsOf(*shots.back(), kGreen), 0);
    // No red may be left after entering: the whole text has to change colour, not just part of it.
    EXPECT_EQ(PixelsOf(*shots.back(), kRed), 0);
    // With false as the second argument the control fills its background, which gives the white
    // that was absent from the first picture.
    CGUIParamTextControl opaque(t.param.get(), false);
    opaque.SetSize(C2DSize(70, 22));
    shots.push_back(DrawnText(opaque));
    EXPECT_GT(PixelsOf(*shots.back(), {255, 255, 255}), 0);
    SaveRow(shots, "param-text-control-states.png");
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets::ParamTextTests
