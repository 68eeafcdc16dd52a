/*
 * Loads small skins and checks the parameter controls they build: what they paint, how mouse input
 * changes their parameter, which edit gestures they open and what size they get. Tests that paint
 * or use the mouse go through a widget host: write the skin and its picture, load it, create the
 * view, send backend input, then read the parameter or the back buffer. The two tests of sizes go
 * through the skin factory and read its light widgets and log. The order matters, because
 * parameters come from the loaded skin and the window from the created view.
 */
#include "../SkinPictureTestSupport.h"
#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

// A knob over the strip at the left, the meter over the same parameter beside it, an invisible
// knob on the right; a row of one height so that each stands where the test expects it.
const char* const kControlsSkin =
    "<SKIN width='64' height='16' background_color='#102030'>"
    "<PARAM id='gain' max='10'/>"
    "<ROW><IMAGE_PARAM_KNOB param_id='gain' image='knob.png' images_count='5'/>"
    "<IMAGE_PARAM_METER param_id='gain' image='knob.png' images_count='5'/>"
    "<INVISIBLE_PARAM_KNOB param_id='gain' width='32' height='16'/></ROW></SKIN>";

// Searches the objects of the loaded skin afresh on each call, so a successful LoadSkin has to
// come first. Several callers dereference the result at once, which relies on the skin declaring a
// PARAM with the id "gain".
DataModel::ICaptureParam* KnobGain(CGUISkinWidget& widget)
{
    return FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), "gain", false);
}

// Redraws the widget and returns the back buffer of its window, which callers read but do not
// destroy. It goes through the widget's adapter, so the view must have been created. The tests
// call it again after each change of value instead of keeping an earlier picture.
cairo_surface_t* PaintControls(CGUISkinWidget& widget)
{
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    // Cairo requires a flush before the pixels of a surface are read directly, so that pending
    // drawing has reached its memory.
    cairo_surface_flush(picture);
    return picture;
}

/** A left-button event at (x, y) in the widget's window, with the buttons held after it. */
GUI::Private::SBackendInput MouseInput(CGUISkinWidget& widget, GUI::Private::EBackendInput kind, int x, int y,
                                       std::uint32_t buttons)
{
    using GUI::Private::EBackendInput;
    GUI::Private::SBackendInput event;
    event.kind = kind;
    event.window = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget()).GetWindow();
    event.x = x;
    event.y = y;
    // Only a press or a release names the button that changed, 0 for the left one; a motion
    // carries -1. What is held is told apart from that by the buttons mask.
    event.button = kind == EBackendInput::kButtonDown || kind == EBackendInput::kButtonUp ? 0 : -1;
    event.buttons = buttons;
    return event;
}

// Plays a whole vertical drag with the left button: hover, press, half way, full way, release. A
// negative dy goes up. With y = 8 and dy = -30 the pointer's rows are 8, 8, -7, -22 and -22, so
// the drag leaves a window that starts at row 0 and the control has to follow it there.
void DragControl(CSkinWidgetHost& host, CGUISkinWidget& widget, int x, int y, int dy)
{
    using GUI::Private::EBackendInput;
    auto input = [&](EBackendInput kind, int atY, std::uint32_t buttons) {
        return MouseInput(widget, kind, x, atY, buttons);
    };
    host.backend.Send(input(EBackendInput::kMotion, y, 0));
    // The mask is the state after the event: the left button is in it from the press through both
    // motions, and gone again with the release.
    host.backend.Send(input(EBackendInput::kButtonDown, y, GUI::Private::kBackendButtonLeft));
    // Integer division drops the odd pixel, for example -25 / 2 is -12; the next motion is
    // measured from y again, so the drag still ends the full -25 away.
    host.backend.Send(input(EBackendInput::kMotion, y + dy / 2, GUI::Private::kBackendButtonLeft));
    host.backend.Send(input(EBackendInput::kMotion, y + dy, GUI::Private::kBackendButtonLeft));
    host.backend.Send(input(EBackendInput::kButtonUp, y + dy, 0));
}

// One parameter drives all three controls, so setting it once has to bring the knob and the meter
// to the same frame. The exact colour comparison relies on the pictures being drawn unscaled,
// hence the load at 1.0, and on the row placing the knob at columns 0 to 15 and the meter at 16 to
// 31.
TEST(SkinControlElements, AKnobAndAMeterDrawTheFrameOfTheValueCutFromTheStrip)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    const std::string path = host.Write(kControlsSkin, "skin.xml");
    // The skin names knob.png, so the strip has to be written before the skin is loaded.
    WriteStrip(path);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    ASSERT_NE(KnobGain(widget), nullptr);

    // Both ends of the range and values whose frame has to be rounded either way.
    for (const double value : {0.0, 2.0, 3.7, 7.0, 10.0})
    {
        SCOPED_TRACE(value);
        KnobGain(widget)->SetValue(value);
        cairo_surface_t* picture = PaintControls(widget);
        // The size is asserted before any pixel is read, since the loops below would run past the
        // edge of a smaller picture.
        ASSERT_EQ(cairo_image_surface_get_width(picture), 64);
        ASSERT_EQ(cairo_image_surface_get_height(picture), 16);
        // The value's share of the range is spread over the steps between frames and rounded to
        // the nearest. With five frames 2.0 gives 0.8 and so frame 1, 3.7 gives 1.48 and frame 1,
        // 7.0 gives 2.8 and frame 3, while 0 and 10 give the first and last frames, 0 and 4.
        const int frame = static_cast<int>(std::lround(value / 10.0 * (kFrames - 1)));
        // The knob at the left, the meter beside it: both the strip's frame, pixel for pixel.
        for (const int left : {0, kFrame})
            for (int y = 0; y < kFrame; ++y)
                for (int x = 0; x < kFrame; ++x)
                    ASSERT_EQ(SurfacePixel(picture, left + x, y), StripPixel(x, frame * kFrame + y))
                        << "at " << left + x << ", " << y;
        // The invisible knob draws nothing: the background shows.
        EXPECT_EQ(SurfacePixel(picture, 48, 8), 0xFF102030u);
    }

    // Leaves a picture to look at by eye. The folder is taken from the environment or else is
    // /tmp, and it has to exist, because a failed write fails the test.
    KnobGain(widget)->SetValue(7.0);
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/skin-controls.png";
    EXPECT_EQ(cairo_surface_write_to_png(PaintControls(widget), file.c_str()), CAIRO_STATUS_SUCCESS);
}

// The columns pick the control: 8 is the middle of the image knob (0 to 15), 24 the middle of the
// meter (16 to 31) and 48 the middle of the invisible knob (32 to 63).
TEST(SkinControlElements, ADragUpOverAKnobRaisesItsParameterAndOverTheMeterChangesNothing)
{
    struct SCase
    {
        const char* what;
        int x;
        bool moves;
    };
    for (const SCase& c : {SCase{"image knob", 8, true}, SCase{"meter", 24, false}, SCase{"invisible knob", 48, true}})
    {
        SCOPED_TRACE(c.what);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        const std::string path = host.Write(kControlsSkin, "skin.xml");
        WriteStrip(path);
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        // A start of 2 out of 10 leaves room to rise, and gives the meter's case a value other
        // than 0 that has to survive unchanged.
        KnobGain(widget)->SetValue(2.0);
        DragControl(host, widget, c.x, 8, -30);
        if (c.moves)
            EXPECT_GT(KnobGain(widget)->GetValue(), 2.0);
        else
            EXPECT_EQ(KnobGain(widget)->GetValue(), 2.0);
        // The mouse still over it (hover, a state the skin gave no picture): the normal strip shows.
        const int frame = static_cast<int>(std::lround(KnobGain(widget)->GetValue() / 10.0 * (kFrames - 1)));
        // The knob and the meter show the same parameter, so both samples come from the same frame
        // whichever control was dragged. The sampled pixel is the bottom left one of each picture.
        cairo_surface_t* picture = PaintControls(widget);
        EXPECT_EQ(SurfacePixel(picture, 0, kFrame - 1), StripPixel(0, frame * kFrame + kFrame - 1));
        EXPECT_EQ(SurfacePixel(picture, kFrame, kFrame - 1), StripPixel(0, frame * kFrame + kFrame - 1));
    }
}

// A gesture is one begin event and one end event of the skin's data, however many motions lie
// between them. The two motions of the drag would show up here as extra counts if each opened an
// edit of its own.
TEST(SkinControlElements, AWholeDragOverAKnobIsOneEditGestureOfTheSkin)
{
    struct SCase
    {
        const char* what;
        int x;
        int gestures;
    };
    for (const SCase& c : {SCase{"image knob", 8, 1}, SCase{"meter", 24, 0}, SCase{"invisible knob", 48, 1}})
    {
        SCOPED_TRACE(c.what);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        const std::string path = host.Write(kControlsSkin, "skin.xml");
        WriteStrip(path);
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        CGUISkinData& data = widget.GetSkinData();
        // The counters are attached only after loading and opening the skin, so events from those
        // steps cannot be counted.
        CCounter begins;
        CCounter ends;
        data.GetBeginCaptureEventProvider()->AddListener(&begins);
        data.GetEndCaptureEventProvider()->AddListener(&ends);
        DragControl(host, widget, c.x, 8, -30);
        EXPECT_EQ(begins.count, c.gestures);
        EXPECT_EQ(ends.count, c.gestures);
        EXPECT_FALSE(data.IsCapturing());
        // The counters are declared after the host and so are destroyed before it. They are taken
        // off the providers first, or the skin would keep pointers to dead listeners while it is
        // torn down.
        Core::ICommand* listener = &begins;
        data.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
        listener = &ends;
        data.GetEndCaptureEventProvider()->RemoveListener(listener, false);
    }
}

// A control with an id publishes "<id>.editing" when the skin names it: on from the press that
// opens its gesture to the release that ends it, wherever the pointer went meanwhile.
TEST(SkinControlElements, AControlsEditingStateRunsFromItsGesturesBeginToItsEnd)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    const std::string path = host.Write("<SKIN width='64' height='16'><PARAM id='gain' max='10'/><ROW>"
                                        "<INVISIBLE_PARAM_KNOB id='k' param_id='gain' width='32' height='16'/>"
                                        "<PARAM_TEXT param_id='k.editing' width='32' height='16'/></ROW></SKIN>",
                                        "skin.xml");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    // The state is looked up like any other object of the skin, but through the read-only
    // interface: the test reads it and never sets it. The casts further down serve only to reach
    // the event provider.
    const auto* editing =
        FindAppObject<DataModel::IConstCaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), "k.editing", false);
    ASSERT_NE(editing, nullptr);
    std::vector<double> seen;
    CCounter changes;
    const_cast<DataModel::IConstCaptureParam*>(editing)->GetValueChangedEventProvider()->AddListener(&changes);
    using GUI::Private::EBackendInput;
    // Records the state after every event, so the list compared below has one entry per step of
    // the drag.
    auto send = [&](EBackendInput kind, int x, int y, std::uint32_t buttons) {
        host.backend.Send(MouseInput(widget, kind, x, y, buttons));
        seen.push_back(editing->GetValue());
    };
    // The knob covers columns 0 to 31, so (50, 2) lies over the text beside it. The third entry
    // has to stay 1 there, because the gesture belongs to the press and not to what is under the
    // pointer.
    send(EBackendInput::kMotion, 8, 8, 0);
    send(EBackendInput::kButtonDown, 8, 8, GUI::Private::kBackendButtonLeft);
    send(EBackendInput::kMotion, 50, 2, GUI::Private::kBackendButtonLeft); // off the knob
    send(EBackendInput::kButtonUp, 50, 2, 0);
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 1, 0}));
    // One change to 1 and one back to 0; the motion in between must not announce the same value
    // again.
    EXPECT_EQ(changes.count, 2);
    Core::ICommand* listener = &changes;
    const_cast<DataModel::IConstCaptureParam*>(editing)->GetValueChangedEventProvider()->RemoveListener(listener, false);
}

// Each case presses and releases at one point without a drag and checks the value both while held
// and afterwards, which tells controls that act on the press from those that act on the release.
TEST(SkinControlElements, ButtonsSwitchesAndTheInvisibleSliderTakeTheirParameterFromTheMouse)
{
    // One parameter per control, each control as tall as the strip so that all stand at the top.
    const char* const skin =
        "<SKIN width='80' height='80' background_color='#102030'>"
        "<PARAM id='p0' max='4'/><PARAM id='p1' max='1'/><PARAM id='p2' max='1'/><PARAM id='p3' max='1'/>"
        "<PARAM id='p4' max='4'/>"
        "<ROW><IMAGE_PARAM_BUTTON param_id='p0' image='knob.png' images_count='1' positions_count='5'/>"
        "<IMAGE_PARAM_TOGGLE_SWITCH param_id='p1' image='knob.png'/>"
        "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='p2' width='16' height='80'/>"
        "<INVISIBLE_PARAM_SLIDER param_id='p3' width='16' height='80'/>"
        "<INVISIBLE_PARAM_BUTTON param_id='p4' positions_count='5' width='16' height='80'/></ROW></SKIN>";
    struct SCase
    {
        // The two expected values are shares of the parameter's range, not plain values: one step
        // of p0, which runs to 4 over five positions, is 1 / 4 = 0.25.
        const char* param;
        int x;
        double whilePressed;
        double afterRelease;
    };
    const SCase cases[] = {
        {"p0", 8, 0.0, 0.25}, // a click steps to the next of five positions
        {"p1", 24, 1.0, 0.0}, // the switch holds the maximum while pressed
        {"p2", 40, 1.0, 0.0},
        {"p3", 56, 0.75, 0.75}, // a press jumps to the point: 20 of 80 pixels from the top
        {"p4", 72, 0.0, 0.25},  // the invisible button steps like the drawn one
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.param);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        const std::string path = host.Write(skin, "skin.xml");
        WriteStrip(path);
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        auto* param =
            FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), c.param, false);
        ASSERT_NE(param, nullptr);
        // Dividing by the range gives the position within it only while the minimum is 0; the skin
        // sets a maximum and no minimum for these parameters.
        const double range = param->GetInfo().GetMaxValue() - param->GetInfo().GetMinValue();
        using GUI::Private::EBackendInput;
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        // Every event is at row 20, which matters for the slider alone: its top is the maximum, so
        // 20 of 80 rows down gives 1 - 20 / 80 = 0.75.
        auto input = [&](EBackendInput kind, std::uint32_t buttons) {
            GUI::Private::SBackendInput event;
            event.kind = kind;
            event.window = adapter.GetWindow();
            event.x = c.x;
            event.y = 20;
            event.button = kind == EBackendInput::kButtonDown || kind == EBackendInput::kButtonUp ? 0 : -1;
            event.buttons = buttons;
            return event;
        };
        host.backend.Send(input(EBackendInput::kMotion, 0));
        host.backend.Send(input(EBackendInput::kButtonDown, GUI::Private::kBackendButtonLeft));
        // The tolerance of 0.02 is far below the 0.25 step, so it allows for rounding to a pixel
        // without letting a wrong position pass.
        EXPECT_NEAR(param->GetValue() / range, c.whilePressed, 0.02);
        host.backend.Send(input(EBackendInput::kButtonUp, 0));
        EXPECT_NEAR(param->GetValue() / range, c.afterRelease, 0.02);
    }
    // A fresh host is opened for the picture, so it shows all five controls untouched by the
    // clicks above.
    CSkinWidgetHost host;
    const std::string path = host.Write(skin, "skin.xml");
    WriteStrip(path);
    ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(host.widget->CreateView({0, 0}));
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/skin-controls-buttons.png";
    EXPECT_EQ(cairo_surface_write_to_png(PaintControls(*host.widget), file.c_str()), CAIRO_STATUS_SUCCESS);
}

// The skin gives no size of its own and holds a single control, so the size measured is what the
// control's picture or its attributes ask for.
TEST(SkinControlElements, EachControlLoadsAloneAsOneWidgetWithItsSize)
{
    struct SCase
    {
        const char* element;
        const char* attributes;
        int width, height; // the drawer's pixels
    };
    const SCase cases[] = {
        {"IMAGE_PARAM_KNOB", "image='knob.png' images_count='5'", 16, 16},
        {"IMAGE_PARAM_METER", "image='knob.png' images_count='5'", 16, 16},
        {"IMAGE_PARAM_BUTTON", "image='knob.png' images_count='5'", 16, 16},
        {"IMAGE_PARAM_TOGGLE_SWITCH", "image='knob.png'", 16, 80},
        {"IMAGE_PARAM_MENU_BUTTON", "image='knob.png'", 16, 80},
        // Track and thumb the same 16 by 80 picture: the thumb's centre (row 40) travels rows 0 to 79
        // of the track, so it overhangs 40 above and 80 - 40 - 1 below; a given width stretches.
        {"IMAGE_PARAM_LINEAR_METER", "image='knob.png' thumb_image='knob.png'", 16, 40 + 80 + 39},
        {"IMAGE_PARAM_LINEAR_METER", "image='knob.png' thumb_image='knob.png' width='30'", 30, 40 + 80 + 39},
        {"IMAGE_PARAM_SLIDER", "image='knob.png' thumb_image='knob.png' height='100'", 16, 100},
        // Frames side by side: the 16-pixel strip cut in four.
        {"IMAGE_PARAM_KNOB", "image='knob.png' images_count='4' image_orientation='horizontal'", 4, 80},
        // At scale 2 the picture is loaded at twice its pixels and its layout size is those pixels
        // halved: the cell, scaled by the element, gives the widget the picture's pixels.
        {"IMAGE_PARAM_KNOB", "image='knob.png' images_count='5' scaling='2'", 32, 32},
        // Sides given in skin units end the layout in pixels.
        {"INVISIBLE_PARAM_KNOB", "width='20' height='10' scaling='2'", 40, 20},
        // The invisible ones take their "width" and "height".
        {"INVISIBLE_PARAM_KNOB", "width='20' height='10'", 20, 10},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", "width='20' height='10'", 20, 10},
        {"INVISIBLE_PARAM_MENU_BUTTON", "width='20' height='10'", 20, 10},
        {"INVISIBLE_PARAM_SLIDER", "width='20' height='10'", 20, 10},
        {"INVISIBLE_PARAM_BUTTON", "width='20' height='10'", 20, 10},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " " + c.attributes);
        CSkinHost host(EHost::NativeAndLight);
        const std::string skin = std::string("<SKIN><PARAM id='gain' max='1'/><") + c.element +
                                 " param_id='gain' " + c.attributes + "/></SKIN>";
        const std::string path = CSkinWidgetHost::Write(skin, "skin.xml");
        WriteStrip(path);
        ASSERT_TRUE(host.mFactory.LoadFromFile(path.c_str(), nullptr)) << host.Log();
        // A load can succeed and still log, so the log is searched for errors and for warnings as
        // well.
        EXPECT_EQ(host.Log().find("E:"), std::string::npos) << host.Log();
        EXPECT_EQ(host.Log().find("W:"), std::string::npos) << host.Log();
        // Exactly one light widget: a control that built helper widgets, or none at all, would
        // fail here before its size is read.
        ASSERT_EQ(host.mSkinUI.mLightWidgets.size(), 1u);
        const Core::C2DSize size = host.mSkinUI.mLightWidgets[0]->GetGraphics().GetSize();
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

// The height of the widget shows which count was really used, because the 80-pixel strip is
// divided by it: 5 gives 16, 80 gives 1, and 500 is cut to 80 and gives 1 too. Counts of 0 and -3
// become 1 and leave the whole strip, 80.
TEST(SkinControlElements, AFramesCountOutsideOneToTheStripLengthIsBoundedWithAWarning)
{
    struct SCase
    {
        const char* count;
        int width, height;
        const char* warning; // null: none
    };
    const SCase cases[] = {
        {"5", 16, 16, nullptr},
        {"1", 16, 80, nullptr},
        {"0", 16, 80, "images_count: 0 is below 1; 1 is used"},
        {"-3", 16, 80, "images_count: -3 is below 1; 1 is used"},
        {"80", 16, 1, nullptr},
        {"500", 16, 1, "images_count: 500 is more than the strip's 80 pixels; 80 is used"},
    };
    for (const SCase& c : cases)
        for (const char* element : {"IMAGE_PARAM_KNOB", "IMAGE_PARAM_METER"})
        {
            // The knob and the meter run through the same table, as the bounds have to hold for
            // both.
            SCOPED_TRACE(std::string(element) + " images_count " + c.count);
            CSkinHost host(EHost::NativeAndLight);
            const std::string skin = std::string("<SKIN><PARAM id='gain'/><") + element +
                                     " param_id='gain' image='knob.png' images_count='" + c.count + "'/></SKIN>";
            const std::string path = CSkinWidgetHost::Write(skin, std::string(element) + c.count + ".xml");
            WriteStrip(path);
            ASSERT_TRUE(host.mFactory.LoadFromFile(path.c_str(), nullptr)) << host.Log();
            ASSERT_EQ(host.mSkinUI.mLightWidgets.size(), 1u);
            const Core::C2DSize size = host.mSkinUI.mLightWidgets[0]->GetGraphics().GetSize();
            EXPECT_EQ(size.width, c.width);
            EXPECT_EQ(size.height, c.height);
            // Where no warning is expected, the attribute's name must not occur in the log at all,
            // which also rules out a differently worded message.
            if (c.warning != nullptr)
                EXPECT_NE(host.Log().find(std::string("W:") + c.warning), std::string::npos) << host.Log();
            else
                EXPECT_EQ(host.Log().find("images_count"), std::string::npos) << host.Log();
        }
}

// A parameter's text edited like a knob: a drag up raises the value; each state's colour falls
// back along disabled to normal, hover to normal, focus to hover and pushed to focus.
TEST(SkinControlElements, AParamTextControlIsDraggedLikeAKnobAndColoursItsStates)
{
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    const char* const skin = "<SKIN width='60' height='20' text_color='#102030'><PARAM id='gain' max='10'/>"
                             "<PARAM_TEXT_CONTROL param_id='gain' width='60' height='20' pixel_range='50' "
                             "text_color_hover='#FF0000'/></SKIN>";
    ASSERT_TRUE(widget.LoadSkin(host.Write(skin, "skin.xml").c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    DataModel::ICaptureParam* gain = KnobGain(widget);
    ASSERT_NE(gain, nullptr);
    // The drag is relative, so the start is pinned to 0 to make the end value computable.
    gain->SetValue(0);
    // The pointer goes from row 15 to row -10, 25 pixels up. With a pixel_range of 50 that is 25 /
    // 50 of the range of 10, so 5.
    DragControl(host, widget, 30, 15, -25);
    EXPECT_NEAR(gain->GetValue(), 5.0, 0.5) << "half the pixel range is half the range";

    GUI::CLightWidget& root = *widget.GetLightWidget();
    ASSERT_EQ(root.GetChildCount(), 1);
    // The control is the skin's only child, and the cast proves its type before its state colours
    // are read.
    auto* control = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextControl*>(root.GetChild(0));
    ASSERT_NE(control, nullptr);
    using namespace DataModel::GUIWidgets::PushableWidget;
    const Graphics::SRGBColor normal{0x10, 0x20, 0x30}, red{255, 0, 0};
    struct SState
    {
        int state;
        Graphics::SRGBColor color;
    };
    // The skin gives the normal and the hover colour only. Disabled therefore ends at normal,
    // focus takes one step to the red of hover, and pushed takes two, by way of focus.
    for (const SState& c : {SState{kNormal, normal}, SState{kDisabled, normal}, SState{kHover, red},
                            SState{kFocus, red}, SState{kPushed, red}})
        EXPECT_EQ(control->GetTextGraphics().GetStateTextColor(c.state), c.color) << "state " << c.state;
}

} // namespace
} // namespace Velmor::AppEngine::Testing
