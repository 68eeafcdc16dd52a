/*
 * Drives an image joystick with synthetic mouse events and checks parameter values, drawn pixels
 * and hit tests. SJoystick ties the widget to three real parameters from 0 to 1; a test sets
 * values or sends a press, move and release, then reads back a parameter or a pixel of a fresh
 * rendering. One test goes through a headless backend and host instead, so that the window's back
 * buffer is checked across redraws. Two tests also write a PNG when VELMOR_SCREENSHOTS names a
 * folder.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamJoystick.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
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
using Objects::EParamType;
using Testing::CTestEvent;
using Testing::Flat;

// Indexes the pixels row by row, taking rows as packed without padding: in a 120 px wide bitmap
// (60, 10) is word 10 × 120 + 60 = 1260. Alpha is the top byte, so callers shift by 24 to ask
// whether anything was drawn.
std::uint32_t JoystickPixelAt(const Graphics::CDIBBitmap& bitmap, C2DPoint at)
{
    return static_cast<const std::uint32_t*>(bitmap.GetPixels())[at.y * bitmap.GetSize().width + at.x];
}

/** A 120 × 120 joystick with margins 10 and a 20 × 20 handle. */
struct SJoystick
{
    SJoystick()
    {
        stick.GetJoystickGraphics().SetImage(PushableWidget::kNormal, handle.get(), nullptr);
        stick.GetJoystickGraphics().SetImage(PushableWidget::kPushed, pushed.get(), nullptr);
        // A margin of 10 on either side of 120 leaves 100 px of travel, so one pixel is a
        // hundredth of the range.
        stick.GetJoystickGraphics().SetHorizontalMargin(10);
        stick.GetJoystickGraphics().SetVerticalMargin(10);
        stick.SetSize(C2DSize(120, 120));
    }
    /** The centre of the handle: its top-left corner plus half its size. */
    C2DPoint Centre()
    {
        const C2DPoint at = stick.GetJoystickGraphics().ComputeHandlePosition();
        return C2DPoint(at.x + 10, at.y + 10);
    }
    std::unique_ptr<Graphics::CDIBBitmap> Drawn()
    {
        // The new bitmap is the blank background: the tests count on untouched pixels having alpha
        // 0.
        auto target = std::make_unique<Graphics::CDIBBitmap>(stick.GetSize(), 32);
        std::unique_ptr<Graphics::IDrawSurface> surface(target->CreateDrawSurface());
        stick.DrawRecursive(*surface);
        return target;
    }

    std::unique_ptr<Objects::CCaptureParam> x = MakeParam(EParamType::Real, 0, 1, 0.5);
    std::unique_ptr<Objects::CCaptureParam> y = MakeParam(EParamType::Real, 0, 1, 0.5);
    std::unique_ptr<Objects::CCaptureParam> z = MakeParam(EParamType::Real, 0, 1, 0.5);
    std::unique_ptr<Graphics::CDIBBitmap> handle = Flat(C2DSize(20, 20), 0xFF20C040u);
    std::unique_ptr<Graphics::CDIBBitmap> pushed = Flat(C2DSize(20, 20), 0xFFE04020u);
    // Declared last because it takes raw pointers to the parameters: members are destroyed in
    // reverse order, so the parameters outlast the stick.
    CGUIImageParamJoystick stick{x.get(), y.get(), z.get()};
};

struct SJoystickPlaceCase
{
    double x, y;
    C2DPoint centre;
};

TEST(CGUIImageParamJoystickTests, TheHandleCentreFollowsXRightAndYUpInsideTheMargins)
{
    // The centre is (10 + 100x, 110 − 100y), with y flipped because pixel rows count downwards.
    // For {0.25, 0.75} that is 10 + 25 = 35 and 110 − 75 = 35.
    const SJoystickPlaceCase cases[] = {
        {0.5, 1.0, {60, 10}}, {0.0, 0.0, {10, 110}}, {1.0, 0.5, {110, 60}}, {0.25, 0.75, {35, 35}},
    };
    SJoystick j;
    for (const SJoystickPlaceCase& c : cases)
    {
        j.x->SetValue(c.x);
        j.y->SetValue(c.y);
        EXPECT_EQ(j.Centre(), c.centre) << c.x << ", " << c.y;
        const auto drawn = j.Drawn();
        EXPECT_EQ(JoystickPixelAt(*drawn, c.centre), 0xFF20C040u) << "the handle is drawn there";
        EXPECT_EQ(JoystickPixelAt(*drawn, C2DPoint(c.centre.x - 11, c.centre.y)) >> 24, 0u) << "and nothing beside it";
    }
    // Margins beyond any size (a skin's numbers) place the handle off the widget, without overflow.
    j.stick.GetJoystickGraphics().SetHorizontalMargin(std::numeric_limits<int>::max());
    j.stick.GetJoystickGraphics().SetVerticalMargin(std::numeric_limits<int>::min());
    EXPECT_EQ(JoystickPixelAt(*j.Drawn(), C2DPoint(60, 60)) >> 24, 0u);
    // A whole drag is played with these margins too, because the travel they leave also turns
    // mouse pixels into values.
    CTestEvent press(C2DPoint(60, 60));
    j.stick.GetUserMouseTarget().OnLeftButtonDown(press);
    CTestEvent move(C2DPoint(70, 50));
    j.stick.GetUserMouseTarget().OnMouseMove(move);
    j.stick.GetUserMouseTarget().OnLeftButtonUp(move);
    EXPECT_TRUE(std::isfinite(j.x->GetValue()));
}

TEST(CGUIImageParamJoystickTests, DraggingAcrossTheTravelAreaMovesTheHandleWithTheMouse)
{
    SJoystick j;
    CEventLog log;
    // The begin comes from x and the end from y, so the expected pair shows one gesture spanning
    // both axes.
    log.Listen(j.x->GetBeginCaptureEventProvider(), "x begin");
    log.Listen(j.y->GetEndCaptureEventProvider(), "y end");
    j.x->SetValue(0.0);
    j.y->SetValue(0.0);
    CTestEvent press(C2DPoint(10, 110));
    j.stick.GetUserMouseTarget().OnLeftButtonDown(press);
    EXPECT_EQ(j.stick.GetWidgetState().GetValue(), PushableWidget::kPushed);
    EXPECT_EQ(JoystickPixelAt(*j.Drawn(), C2DPoint(10, 110)), 0xFFE04020u) << "the pushed handle";
    // From the handle's centre at (10, 110) this is 50 px right and 75 px up, out of 100 each way.
    CTestEvent move(C2DPoint(60, 35));
    j.stick.GetUserMouseTarget().OnMouseMove(move);
    EXPECT_DOUBLE_EQ(j.x->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(j.y->GetValue(), 0.75);
    EXPECT_EQ(j.Centre(), C2DPoint(60, 35)) << "under the mouse";
    j.stick.GetUserMouseTarget().OnLeftButtonUp(move);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"x begin", "y end"}));

    // Margins of 20 leave 80 px across, so the 40 px from 20 to 60 are half the range. The press
    // at y = 50 lies below the handle, whose centre is still at y = 35, and the drag works all the
    // same.
    j.stick.GetJoystickGraphics().SetHorizontalMargin(20);
    j.x->SetValue(0.0);
    CTestEvent press2(C2DPoint(20, 50));
    j.stick.GetUserMouseTarget().OnLeftButtonDown(press2);
    CTestEvent move2(C2DPoint(60, 50));
    j.stick.GetUserMouseTarget().OnMouseMove(move2);
    EXPECT_DOUBLE_EQ(j.x->GetValue(), 0.5) << "the travel shrank to 80 px with the margins";
    j.stick.GetUserMouseTarget().OnLeftButtonUp(move2);
}

TEST(CGUIImageParamJoystickTests, AHandleBoxHitTestsItsTransparentPixelsTooAPictureOnlyItsOwn)
{
    SJoystick j;
    // A picture transparent but for its middle: without a handle size its mask decides.
    auto ring = Flat(C2DSize(20, 20), 0u);
    auto* words = static_cast<std::uint32_t*>(ring->GetPixels());
    // Pixels 5 to 14 each way become opaque. The picture's centre is then inside its mask, while
    // (2, 2), 8 px up and left of the centre, is outside.
    for (int yy = 5; yy < 15; ++yy)
        for (int xx = 5; xx < 15; ++xx)
            words[yy * 20 + xx] = 0xFFFFFFFFu;
    j.stick.GetJoystickGraphics().SetImage(PushableWidget::kNormal, ring.get(), ring.get()); // its own mouse mask
    const C2DPoint centre = j.Centre(); // (60, 60)
    Graphics::I2DGraphics& g = j.stick.GetGraphics();
    EXPECT_TRUE(g.HitTest(centre));
    EXPECT_FALSE(g.HitTest(C2DPoint(centre.x - 8, centre.y - 8))) << "a transparent corner";
    // With a size set the handle counts as a full box: the same corner now hits, and 11 px left of
    // the centre is just outside.
    j.stick.GetJoystickGraphics().SetHandleSize(C2DSize(20, 20));
    EXPECT_TRUE(g.HitTest(C2DPoint(centre.x - 8, centre.y - 8)));
    EXPECT_FALSE(g.HitTest(C2DPoint(centre.x - 11, centre.y)));
    EXPECT_TRUE(g.IsTransparent());
    j.stick.GetJoystickGraphics().SetHandleSize(C2DSize(std::numeric_limits<int>::max(), -7));
    EXPECT_EQ(j.stick.GetJoystickGraphics().GetHandleSize(), C2DSize(1 << 20, 20)) << "bounded; -7 reads as -1";
    // The results are not looked at; hit testing and drawing merely have to get through with so
    // wide a handle.
    g.HitTest(centre);
    j.Drawn();
    j.stick.GetJoystickGraphics().SetHandleSize(C2DSize(20, 20));

    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
    {
        j.stick.GetJoystickGraphics().SetImage(PushableWidget::kNormal, j.handle.get(), nullptr);
        j.x->SetValue(0.25);
        j.y->SetValue(0.75);
        auto shot = j.Drawn();
        // Cairo works on the bitmap's own memory without a copy, so shot has to live until out is
        // destroyed.
        cairo_surface_t* out =
            cairo_image_surface_create_for_data(static_cast<unsigned char*>(shot->GetPixels()), CAIRO_FORMAT_ARGB32,
                                                120, 120, 120 * 4);
        cairo_surface_write_to_png(out, (std::string(folder) + "/joystick.png").c_str());
        cairo_surface_destroy(out);
    }
}

TEST(CGUIImageParamJoystickTests, ADragThroughTheHostRedrawsWhereTheHandleWasAndWhereItIs)
{
    SJoystick j;
    for (auto state : {PushableWidget::kHover, PushableWidget::kFocus})
        j.stick.GetJoystickGraphics().SetImage(state, j.handle.get(), nullptr);
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::CLightWidgetAdapter host(backend, &j.stick, false);
    ASSERT_TRUE(host.Create({0, 0}));
    host.Redraw();
    auto pixel = [&](C2DPoint at) {
        cairo_surface_t* buffer = backend.GetBackBuffer(host.GetWindow());
        // Cairo may hold back drawing, so the surface is flushed before its memory is read
        // directly.
        cairo_surface_flush(buffer);
        // The stride is in bytes and may exceed the row's pixels, so the row is located in bytes
        // before the cast to words.
        const auto* row = cairo_image_surface_get_data(buffer) + at.y * cairo_image_surface_get_stride(buffer);
        return reinterpret_cast<const std::uint32_t*>(row)[at.x];
    };
    EXPECT_EQ(pixel(C2DPoint(60, 60)), 0xFF20C040u);
    std::int64_t time = 1000;
    // Sends one input, a second later than the last. Motion carries button −1, and buttons is the
    // set held once the event has happened: left on the press, 0 on the release.
    auto send = [&](GUI::Private::EBackendInput kind, C2DPoint at, std::uint32_t buttons) {
        GUI::Private::SBackendInput input;
        input.kind = kind;
        input.window = host.GetWindow();
        input.x = at.x;
        input.y = at.y;
        input.button = kind == GUI::Private::EBackendInput::kMotion ? -1 : 0;
        input.buttons = buttons;
        input.timeMs = (time += 1000);
        backend.Send(input);
    };
    const std::uint32_t left = GUI::Private::kBackendButtonLeft;
    send(GUI::Private::EBackendInput::kMotion, {60, 60}, 0);
    send(GUI::Private::EBackendInput::kButtonDown, {60, 60}, left);
    send(GUI::Private::EBackendInput::kMotion, {75, 45}, left);
    // Redrawing in mid-drag leaves a handle at (75, 45), so the last two pixel checks cover both
    // earlier places.
    host.Redraw();
    EXPECT_EQ(pixel(C2DPoint(75, 45)), 0xFFE04020u) << "pushed while dragged";
    send(GUI::Private::EBackendInput::kMotion, {90, 30}, left);
    send(GUI::Private::EBackendInput::kButtonUp, {90, 30}, 0);
    host.Redraw();
    // 30 px of 100 right and up from 0.5 gives 0.8 on both axes. The handle then covers x from 80
    // to 99, clear of both older centres.
    EXPECT_DOUBLE_EQ(j.x->GetValue(), 0.8);
    EXPECT_DOUBLE_EQ(j.y->GetValue(), 0.8);
    EXPECT_EQ(pixel(C2DPoint(90, 30)), 0xFF20C040u) << "released: the hovered handle";
    EXPECT_EQ(pixel(C2DPoint(60, 60)) >> 24, 0u) << "nothing left where it was";
    EXPECT_EQ(pixel(C2DPoint(75, 45)) >> 24, 0u);
    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
        GUI::Private::WriteBackBufferToPNGFile(backend, host.GetWindow(),
                                               (std::string(folder) + "/joystick-dragged.png").c_str());
}

TEST(CGUIImageParamJoystickTests, TheWheelMovesZAndAMissingAxisWritesNothing)
{
    SJoystick j;
    j.stick.GetJoystickGraphics().SetHorizontalMargin(0);
    j.stick.GetJoystickGraphics().SetVerticalMargin(0);
    CTestEvent notch = CTestEvent::Wheel(2);
    j.stick.GetUserMouseTarget().OnMouseWheel(notch);
    EXPECT_DOUBLE_EQ(j.z->GetValue(), 0.55) << "two notches of 1 / 40";
    // With y cut off, the drag below still runs 120 px up; had it been written, y would have left
    // 0.5.
    j.stick.GetYControl().Disconnect();
    j.stick.GetYControl().SetEnabled(false);
    j.x->SetValue(0.0);
    CTestEvent press(C2DPoint(0, 120));
    j.stick.GetUserMouseTarget().OnLeftButtonDown(press);
    CTestEvent move(C2DPoint(60, 0));
    j.stick.GetUserMouseTarget().OnMouseMove(move);
    j.stick.GetUserMouseTarget().OnLeftButtonUp(move);
    EXPECT_DOUBLE_EQ(j.x->GetValue(), 0.5) << "60 px of 120";
    EXPECT_DOUBLE_EQ(j.y->GetValue(), 0.5);
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
