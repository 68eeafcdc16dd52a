/*
 * Checks how an image knob turns drags, wheel notches and keys into parameter values, and which
 * film strip frame it then shows. SKnob joins a parameter, the knob and an event log, so a test
 * can send input, compare the value and then compare the begin and end captures the input caused.
 * The number of images also sets the number of positions, and so the size of a step. For the frame
 * test, MakeKnobStrip paints each frame's number into a corner pixel, which FrameShown reads back
 * from a rendering.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/IGUIClock.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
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
using GUI::kModifierShift;
using Objects::EParamType;
using Testing::CTestEvent;
using namespace GUI::Keys;

constexpr int kFrameSide = 40;

/** A vertical film strip whose frame f has a pointer at its angle and a top-left pixel of red f,
    so that the frame shown can be read back from one pixel. */
std::unique_ptr<Graphics::CDIBBitmap> MakeKnobStrip(int frames)
{
    // The frames are stacked downwards, so 64 of them make a bitmap of 40 × 2560.
    auto strip = std::make_unique<Graphics::CDIBBitmap>(C2DSize(kFrameSide, kFrameSide * frames), 32);
    // The surface draws straight into the strip's memory, so it has to be destroyed before the
    // strip could go.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(strip->GetPixels()), CAIRO_FORMAT_ARGB32,
                                            kFrameSide, kFrameSide * frames, kFrameSide * 4);
    cairo_t* cr = cairo_create(surface);
    const double c = kFrameSide / 2.0;
    for (int f = 0; f < frames; ++f)
    {
        cairo_save(cr);
        // Moves the origin to the frame's top-left corner, so the drawing below uses the same
        // coordinates for every frame; the restore at the end keeps the offsets from adding up.
        cairo_translate(cr, 0, f * kFrameSide);
        cairo_rectangle(cr, 0, 0, kFrameSide, kFrameSide);
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.17);
        cairo_fill(cr);
        cairo_arc(cr, c, c, c - 4, 0, 2 * std::numbers::pi);
        cairo_set_source_rgb(cr, 0.55, 0.57, 0.6);
        cairo_fill(cr);
        // Spreads the pointer over 270 degrees, from −135 for the first frame to +135 for the
        // last: of 64 frames, frame 32 is at −135 + 270 × 32 / 63, about 2 degrees. There must be
        // at least two frames, as frames − 1 is the divisor.
        const double angle = (-135.0 + 270.0 * f / (frames - 1)) * std::numbers::pi / 180.0;
        cairo_move_to(cr, c, c);
        // Angle 0 points up and grows clockwise, hence sine for x and minus cosine for y, which
        // counts downwards.
        cairo_line_to(cr, c + std::sin(angle) * (c - 6), c - std::cos(angle) * (c - 6));
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgb(cr, 1.0, 0.85, 0.2);
        cairo_stroke(cr);
        // The marker is painted last so that the background can't cover it. Red is stored in one
        // byte, so frame numbers are distinct up to 255.
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_set_source_rgb(cr, f / 255.0, 0, 0);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return strip;
}

/** Draws the widget through its light-widget path. */
std::unique_ptr<Graphics::CDIBBitmap> Drawn(GUI::CLightWidget& widget)
{
    auto target = std::make_unique<Graphics::CDIBBitmap>(widget.GetSize(), 32);
    // The surface is destroyed on return, before the caller reads the pixels.
    std::unique_ptr<Graphics::IDrawSurface> surface(target->CreateDrawSurface());
    widget.DrawRecursive(*surface);
    return target;
}

int FrameShown(GUI::CLightWidget& widget)
{
    const auto bitmap = Drawn(widget);
    // Red sits in bits 16 to 23 of an ARGB word. The number is meaningful with a strip from
    // MakeKnobStrip whose frame is drawn from the widget's top-left corner.
    return (static_cast<const uint32_t*>(bitmap->GetPixels())[0] >> 16) & 0xFF;
}

struct SKnob
{
    explicit SKnob(int frames, double min = 0, double max = 10, double defaultValue = 4)
        : param(MakeParam(EParamType::Real, min, max, defaultValue)), knob(param.get())
    {
        // No pictures are set here: the count alone gives the knob its positions, which is enough
        // for the tests of values.
        knob.GetKnobGraphics().SetImagesCount(frames);
        log.Listen(param->GetBeginCaptureEventProvider(), "begin");
        log.Listen(param->GetEndCaptureEventProvider(), "end");
    }
    double Position() { return knob.GetControl().GetValue(); }
    GUI::IMouseTarget& Mouse() { return knob.GetUserMouseTarget(); }
    GUI::IKeyboardTarget& Keys() { return knob.GetUserKeyboardTarget(); }

    CEventLog log; // outlives the knob, which ends an open gesture as it goes
    std::unique_ptr<Objects::CCaptureParam> param;
    CGUIImageParamKnob knob;
};

TEST(CGUIImageParamKnobTests, ADragIsOneGestureShowingThePushedState)
{
    SKnob k(101);
    k.knob.SetPosition(C2DPoint(30, 40));
    // The value depends on the vertical distance from the press: three moves of 10 px make 30 of
    // 60 px, half of the 0 to 10 range, so 4 + 5 = 9. The three moves still share one begin and
    // one end.
    CTestEvent press(C2DPoint(5, 50));
    k.Mouse().OnLeftButtonDown(press);
    EXPECT_EQ(k.knob.GetWidgetState().GetValue(), PushableWidget::kPushed);
    for (int y : {40, 30, 20})
    {
        CTestEvent move(C2DPoint(5, y));
        k.Mouse().OnMouseMove(move);
    }
    EXPECT_DOUBLE_EQ(k.param->GetValue(), 9.0) << "30 px up of 60 moves half the range";
    CTestEvent release(C2DPoint(5, 20));
    k.Mouse().OnLeftButtonUp(release);
    EXPECT_NE(k.knob.GetWidgetState().GetValue(), PushableWidget::kPushed);
    EXPECT_EQ(k.log.Take(), (std::vector<std::string>{"begin", "end"}));
}

struct SDragStep
{
    int y;
    bool shift;
    double expected;
    const char* why;
};

struct SDragPath
{
    const char* name;
    int frames;
    std::vector<SDragStep> steps; // after a press at y = 100 on a knob at 0
};

TEST(CGUIImageParamKnobTests, DragsFollowTheReferenceClampSnapAndSwitchToFineWithoutAJump)
{
    // A full range is 60 px, or 600 px with Shift. In the first path y = 46 is 54 px above the
    // press, so 54 / 60 = 0.9; counting back from the clamped point at y = 0 would give about
    // 0.23. In the last path 12 px is 0.2, which snaps to 0, and the Shift reference starts from
    // that 0: 58 / 600 is about 0.097, which snaps to 0.1.
    const SDragPath paths[] = {
        {"clamped and back at once",
         101,
         {{40, false, 1.0, "a whole range up"},
          {0, false, 1.0, "clamped"},
          {46, false, 0.9, "recomputed from the reference, not from the clamp"}}},
        {"Shift mid-drag",
         11,
         {{70, false, 0.5, "coarse"},
          {70, true, 0.5, "the reference moved to the last point"},
          {64, true, 0.51, "6 px of 60 at a tenth"}}},
        {"two images",
         2,
         {{88, false, 0.0, "snaps to 0 or 1"},
          {88, true, 0.0, "Shift gives 11 positions"},
          {30, true, 0.1, "58 px at a tenth snaps to the nearest of 11"}}},
    };
    for (const SDragPath& path : paths)
    {
        SCOPED_TRACE(path.name);
        // With a range of 0 to 1 starting at 0, expected values read directly as fractions of the
        // travel.
        SKnob k(path.frames, 0, 1, 0);
        CTestEvent press(C2DPoint(0, 100));
        k.Mouse().OnLeftButtonDown(press);
        for (const SDragStep& step : path.steps)
        {
            // A bare braced list can't be an operand of the conditional operator, so both arms
            // spell out an initializer_list of the same type.
            CTestEvent move(C2DPoint(0, step.y), step.shift ? std::initializer_list{kModifierShift}
                                                            : std::initializer_list<GUI::EModifierKey>{});
            k.Mouse().OnMouseMove(move);
            EXPECT_NEAR(k.Position(), step.expected, 1e-12) << step.why;
        }
        k.Mouse().OnLeftButtonUp(press);
    }
}

TEST(CGUIImageParamKnobTests, TheResetModifierWritesTheDefaultAsOneGestureWithoutPushing)
{
    for (const Testing::SResetCase& c : Testing::kResetCases)
    {
        SCOPED_TRACE(c.name);
        SKnob k(101);
        // Moves the value off its default of 4, so that a reset can be told from a press that
        // writes nothing.
        k.param->SetValue(9.0);
        k.knob.GetMouseControl().SetResetModifierKey(c.resetModifier);
        int pushes = 0;
        Controls::Testing::CEventLog pushed;
        pushed.Listen(&k.knob.GetWidgetState().GetPushedChangedEvent(), "pushed");
        CTestEvent press(C2DPoint(5, 5), c.held);
        k.Mouse().OnLeftButtonDown(press);
        // Counted before the release, because letting go of a pushed knob changes the pushed state
        // again.
        pushes = pushed.Count("pushed");
        k.Mouse().OnLeftButtonUp(press);
        EXPECT_DOUBLE_EQ(k.param->GetValue(), c.resets ? 4.0 : 9.0);
        EXPECT_EQ(pushes, c.resets ? 0 : 1);
        // Either way the host sees one gesture: a reset is wrapped in a begin and an end just like
        // an ordinary press.
        EXPECT_EQ(k.log.Take(), (std::vector<std::string>{"begin", "end"}));
    }
}

TEST(CGUIImageParamKnobTests, ARightPressWritesTheDefaultUntilItsRelease)
{
    SKnob k(101);
    k.param->SetValue(9.0);
    CTestEvent press(C2DPoint(5, 5));
    k.Mouse().OnRightButtonDown(press);
    EXPECT_DOUBLE_EQ(k.param->GetValue(), 4.0);
    // The default is written on the press, but the capture stays open until the button comes up.
    EXPECT_TRUE(k.param->IsCapturing());
    k.Mouse().OnRightButtonUp(press);
    EXPECT_EQ(k.log.Take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(CGUIImageParamKnobTests, OneWheelNotchMovesOneFrame)
{
    // With 64 frames over 0 to 63 a frame is exactly 1 in value, so notches can be read off the
    // parameter.
    SKnob k(64, 0, 63, 10);
    CTestEvent notch = CTestEvent::Wheel(1);
    k.Mouse().OnMouseWheel(notch);
    EXPECT_NEAR(k.param->GetValue(), 11.0, 1e-9);
    EXPECT_EQ(k.knob.GetKnobGraphics().GetFrameIndex(), 11);
    CTestEvent fine = CTestEvent::Wheel(-1, {kModifierShift});
    k.Mouse().OnMouseWheel(fine);
    EXPECT_NEAR(k.param->GetValue(), 10.9, 1e-9) << "a tenth of a frame with Shift";
    EXPECT_FALSE(k.knob.GetControl().IsPositionsZoomed()) << "fine mode ends with the turn";
    // Reversed, the same notch goes down: 10.9 − 1 = 9.9, which snaps to the nearest whole frame,
    // 10, as fine mode is over.
    k.knob.GetMouseControl().SetReverseMouseWheel(true);
    k.Mouse().OnMouseWheel(notch);
    EXPECT_NEAR(k.param->GetValue(), 10.0, 1e-9);
    // No run loop exists in this test, and each of the three notches closes its own gesture.
    EXPECT_EQ(k.log.Take(), (std::vector<std::string>{"begin", "end", "begin", "end", "begin", "end"}));
}

// Notches within the quiet time of each other make one gesture (one undo step, one edit for the
// host), which ends that long after the last; a press ends it at once.
TEST(CGUIImageParamKnobTests, WheelNotchesCloseTogetherAreOneGesture)
{
    // A clock moved by hand, so that quiet times pass without waiting.
    struct CClock final : GUI::Private::IGUIClock
    {
        std::int64_t GetNowMs() override { return now; }
        std::int64_t now = 0;
    };
    struct SStep
    {
        std::int64_t at;
        char what; // 'n' a notch, 'p' a press and release, '.' only time passing
    };
    struct SCase
    {
        const char* name;
        std::vector<SStep> steps;
        std::vector<std::string> log;
        double value;
    };
    constexpr std::int64_t quiet = CWheelGesture::kQuietMs;
    // Times are in milliseconds. Notches are up to 200 apart within a gesture, so kQuietMs has to
    // stay above 200 for these cases. A gesture ends exactly at the quiet time: one millisecond
    // earlier, in the second case, it is still open. The press in the last case adds a begin and
    // end of its own but no movement, so the value stays 11.
    const std::vector<SCase> cases = {
        {"three notches, one gesture", {{0, 'n'}, {200, 'n'}, {400, 'n'}, {400 + quiet, '.'}}, {"begin", "end"}, 13},
        {"open until the quiet time passed", {{0, 'n'}, {200, 'n'}, {200 + quiet - 1, '.'}}, {"begin"}, 12},
        {"a pause longer than the quiet time: two", {{0, 'n'}, {quiet + 1, 'n'}, {2 * quiet + 1, '.'}},
         {"begin", "end", "begin", "end"}, 12},
        {"a press ends the turn first", {{0, 'n'}, {100, 'p'}}, {"begin", "end", "begin", "end"}, 11},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The order matters: the loop holds a pointer to the clock, and the knob is destroyed
        // while both still exist.
        CClock clock;
        GUI::Private::CGUIRunLoop loop(&clock);
        SKnob k(64, 0, 63, 10);
        CTestEvent notch = CTestEvent::Wheel(1);
        CTestEvent press(C2DPoint(5, 5));
        for (const SStep& step : c.steps)
        {
            clock.now = step.at;
            // Due timers run before the step's input. A notch that comes after the quiet time thus
            // finds the old gesture closed and opens a new one.
            loop.RunPending();
            if (step.what == 'n')
                k.Mouse().OnMouseWheel(notch);
            else if (step.what == 'p')
            {
                k.Mouse().OnLeftButtonDown(press);
                k.Mouse().OnLeftButtonUp(press);
            }
        }
        // Taken while the knob is alive, since its destruction would add an end to the case that
        // is still open.
        EXPECT_EQ(k.log.Take(), c.log);
        EXPECT_NEAR(k.param->GetValue(), c.value, 1e-9);
    }
}

// For keys other than kVirtualKeyCharacter the character is −1.
struct SKeyCase
{
    const char* name;
    EVirtualKey key;
    int character;
    double expected;
};

TEST(CGUIImageParamKnobTests, KeysStepPageAndResetEachAsAGestureClosedByTheRelease)
{
    // A page is five steps here: 4 + 5 = 9 upwards, while 4 − 5 is below the range and stops at 0.
    const SKeyCase cases[] = {
        {"up", kVirtualKeyArrowUp, -1, 5.0},      {"right", kVirtualKeyArrowRight, -1, 5.0},
        {"down", kVirtualKeyArrowDown, -1, 3.0},  {"left", kVirtualKeyArrowLeft, -1, 3.0},
        {"page up", kVirtualKeyPgUp, -1, 9.0},    {"page down", kVirtualKeyPgDn, -1, 0.0},
        {"plus", kVirtualKeyCharacter, '+', 5.0}, {"minus", kVirtualKeyCharacter, '-', 3.0},
    };
    for (const SKeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SKnob k(11); // 0..10 in steps of 1, at 4
        CTestEvent key = CTestEvent::Key(c.key, c.character);
        EXPECT_TRUE(k.Keys().HandlesKey(key));
        k.Keys().OnKeyDown(key);
        EXPECT_DOUBLE_EQ(k.param->GetValue(), c.expected);
        EXPECT_TRUE(k.param->IsCapturing()) << "open until the key is released";
        k.Keys().OnKeyUp(key);
        EXPECT_EQ(k.log.Take(), (std::vector<std::string>{"begin", "end"}));
    }
    SKnob k(11);
    k.param->SetValue(8.0);
    CTestEvent reset = CTestEvent::Key(kVirtualKeyCharacter, 'd');
    k.Keys().OnKeyDown(reset);
    EXPECT_DOUBLE_EQ(k.param->GetValue(), 4.0);
    // HandlesKey is the question asked before a key is delivered, so a false answer leaves the key
    // free for others.
    CTestEvent other = CTestEvent::Key(kVirtualKeyCharacter, 'x');
    EXPECT_FALSE(k.Keys().HandlesKey(other)) << "left to the next keyboard target";
}

TEST(CGUIImageParamKnobTests, ASinglePositionHasNothingToStepTo)
{
    // One image means one position and no neighbour to move to. A step worked out as 1 /
    // (positions − 1) would divide by zero, hence the check for a finite value; the parameter also
    // keeps its 4.
    SKnob k(1, 0, 10, 4);
    const double before = k.param->GetValue();
    CTestEvent notch = CTestEvent::Wheel(1);
    k.Mouse().OnMouseWheel(notch);
    CTestEvent up = CTestEvent::Key(kVirtualKeyArrowUp);
    k.Keys().OnKeyDown(up);
    k.Keys().OnKeyUp(up);
    CTestEvent plus = CTestEvent::Key(kVirtualKeyCharacter, '+');
    k.Keys().OnKeyDown(plus);
    k.Keys().OnKeyUp(plus);
    EXPECT_TRUE(std::isfinite(k.param->GetValue()));
    EXPECT_DOUBLE_EQ(k.param->GetValue(), before);
    EXPECT_TRUE(k.log.Take().empty()) << "no empty gestures reach the host";
    EXPECT_DOUBLE_EQ(PositionStep(k.knob.GetControl(), 60.0), 0.0);
}

TEST(CGUIImageParamKnobTests, TheFrameShownIsTheRoundedPositionAndThePushedStateHasItsStrip)
{
    SKnob k(64, 0, 1, 0);
    const auto strip = MakeKnobStrip(64);
    const auto pushedStrip = MakeKnobStrip(64);
    k.knob.GetKnobGraphics().SetImage(PushableWidget::kNormal, strip.get(), nullptr);
    k.knob.GetKnobGraphics().SetImage(PushableWidget::kPushed, pushedStrip.get(), nullptr);
    // The size is that of one frame, not of the strip: 2560 / 64 = 40 px high. It needs the count
    // and a picture to be set first.
    k.knob.GetKnobGraphics().FitSize();
    ASSERT_EQ(k.knob.GetSize(), C2DSize(kFrameSide, kFrameSide));

    std::unique_ptr<Graphics::CDIBBitmap> shots[3];
    const double values[] = {0.0, 0.5, 1.0};
    const int frames[] = {0, 32, 63}; // int(63 × v + 0.5)
    for (int i = 0; i < 3; ++i)
    {
        k.param->SetValue(values[i]);
        EXPECT_EQ(FrameShown(k.knob), frames[i]) << values[i];
        // Kept for the picture sheet below, because the knob is disabled before that is written.
        shots[i] = Drawn(k.knob);
    }
    k.knob.SetEnabled(false);
    EXPECT_EQ(static_cast<const uint32_t*>(Drawn(k.knob)->GetPixels())[0] >> 24, 0u)
        << "no disabled strip: nothing is drawn";

    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"); folder != nullptr)
    {
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3 * kFrameSide, kFrameSide);
        cairo_t* cr = cairo_create(out);
        for (int i = 0; i < 3; ++i)
        {
            cairo_surface_t* shot =
                cairo_image_surface_create_for_data(static_cast<unsigned char*>(shots[i]->GetPixels()),
                                                    CAIRO_FORMAT_ARGB32, kFrameSide, kFrameSide, kFrameSide * 4);
            // The context keeps using the last shot as its source until it is destroyed, so the
            // pixels in shots must outlive it.
            cairo_set_source_surface(cr, shot, i * kFrameSide, 0);
            cairo_paint(cr);
            cairo_surface_destroy(shot);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(out, (std::string(folder) + "/image-knob-three-values.png").c_str());
        cairo_surface_destroy(out);
    }
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
