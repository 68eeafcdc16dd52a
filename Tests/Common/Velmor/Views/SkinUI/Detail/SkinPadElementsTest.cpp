#include "../SkinUITestSupport.h"
#include "../SkinViewTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamJoystick.h"
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using namespace DataModel::GUIWidgets;
using GUI::Private::EBackendInput;

template <class Widget>
Widget* FindPadWidget(CTestSkinUI& skinUI)
{
    for (const auto& widget : skinUI.mLightWidgets)
        if (auto* found = dynamic_cast<Widget*>(widget.get()))
            return found;
    return nullptr;
}

/** The pad's parameters, each from 0 to 1 so that a value is its normalized position. */
constexpr const char* kPadParams =
    "<PARAM id='px' max='1' default='0.5'/><PARAM id='py' max='1' default='0.5'/>"
    "<PARAM id='pz' max='1' default='0.5'/><PARAM id='zoom' min='1' max='100' default='1'/>"
    "<PARAM id='yzoom' min='1' max='100' default='1'/>";

double PadParam(CSkinView& view, const char* id)
{
    auto* param =
        FindAppObject<DataModel::ICaptureParam>(view.host.widget->GetSkinData().GetSkinModel().GetObjects(), id, false);
    return param != nullptr ? param->GetValue() : -1.0;
}

/** A left-button drag through the points, the button held in between. */
void DragThrough(CSkinView& view, const std::vector<Core::C2DPoint>& points)
{
    auto input = [&](EBackendInput kind, Core::C2DPoint at, std::uint32_t buttons) {
        GUI::Private::SBackendInput event;
        event.kind = kind;
        event.x = at.x;
        event.y = at.y;
        event.button = kind == EBackendInput::kButtonDown || kind == EBackendInput::kButtonUp ? 0 : -1;
        event.buttons = buttons;
        return event;
    };
    view.Send(input(EBackendInput::kMotion, points.front(), 0));
    view.Send(input(EBackendInput::kButtonDown, points.front(), GUI::Private::kBackendButtonLeft));
    for (std::size_t i = 1; i < points.size(); ++i)
        view.Send(input(EBackendInput::kMotion, points[i], GUI::Private::kBackendButtonLeft));
    view.Send(input(EBackendInput::kButtonUp, points.back(), 0));
}

// Each pad moves its axis parameters by what its mouse mapping gives for the drag: the scratch
// pad by the distance over its pixel range (up raises y), the joystick by the distance over its
// travel area, the click pad first to the click point
// (x from the left, y from the bottom, over its size) and then by the distance over its size, the
// x/y pad to the point the mouse passes, held or not; the zoom selector zooms each axis by its
// length over the selected span (both ends included), its x and y following the mouse. However
// many values it moves, a drag is one edit gesture of the skin.
TEST(SkinPadElements, DragsMoveEachAxisByThePadsMapping)
{
    constexpr double kSide = 100.0;
    struct SCase
    {
        const char* pad;
        std::vector<Core::C2DPoint> drag;
        double x, y; // the expected values of the two parameters
        const char* xId = "px";
        const char* yId = "py";
    };
    const SCase cases[] = {
        {"<XYZ_PARAM_SCRATCH_PAD x_param_id='px' y_param_id='py' x_pixel_range='50' y_pixel_range='25'",
         {{50, 50}, {55, 45}, {60, 40}},
         0.5 + 10 / 50.0,
         0.5 + 10 / 25.0},
        {"<XYZ_PARAM_CLICK_PAD x_param_id='px' y_param_id='py'",
         {{20, 70}, {25, 60}, {30, 50}},
         20 / kSide + 10 / kSide,
         (1.0 - 70 / kSide) + 20 / kSide},
        // The joystick's handle, pressed in its middle, travels the area inside its margins.
        {"<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='px' y_param_id='py' margin='10' thumb_width='20' thumb_height='20'",
         {{50, 50}, {55, 45}, {60, 40}},
         0.5 + 10 / (kSide - 20),
         0.5 + 10 / (kSide - 20)},
        {"<XY_PARAM_PAD x_param_id='px' y_param_id='py'", {{25, 75}}, 25 / (kSide - 1), (kSide - 1 - 75) / (kSide - 1)},
        {"<XY_ZOOM_SELECT_PAD x_zoom_param_id='zoom' y_zoom_param_id='yzoom'",
         {{10, 10}, {30, 20}, {59, 34}},
         kSide / (59 - 10 + 1),
         kSide / (34 - 10 + 1),
         "zoom",
         "yzoom"},
        {"<XY_PARAM_PAD x_param_id='px' y_param_id='py'",
         {{10, 90}, {40, 60}, {70, 20}},
         70 / (kSide - 1),
         (kSide - 1 - 20) / (kSide - 1)},
        {"<XY_ZOOM_SELECT_PAD x_param_id='px' y_param_id='py'",
         {{10, 90}, {40, 60}, {70, 20}},
         70 / (kSide - 1),
         (kSide - 1 - 20) / (kSide - 1)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pad);
        CSkinView view(std::string("<SKIN width='100' height='100'>") + kPadParams + c.pad +
                       " width='100' height='100'/></SKIN>");
        ASSERT_TRUE(view.opened) << view.Log();
        CGUISkinData& data = view.host.widget->GetSkinData();
        CCounter begins;
        CCounter ends;
        data.GetBeginCaptureEventProvider()->AddListener(&begins);
        data.GetEndCaptureEventProvider()->AddListener(&ends);
        DragThrough(view, c.drag);
        EXPECT_NEAR(PadParam(view, c.xId), c.x, 1e-9);
        EXPECT_NEAR(PadParam(view, c.yId), c.y, 1e-9);
        EXPECT_EQ(begins.count, 1);
        EXPECT_EQ(ends.count, 1);
        EXPECT_FALSE(data.IsCapturing());
        Core::ICommand* listener = &begins;
        data.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
        listener = &ends;
        data.GetEndCaptureEventProvider()->RemoveListener(listener, false);
    }
}

// "double_click='reset'" makes a double click on a joystick's handle write every axis' default.
TEST(SkinPadElements, ADoubleClickOnAJoystickResetsItsAxesWhenTheSkinSaysSo)
{
    CSkinView view(std::string("<SKIN width='100' height='100'>") + kPadParams +
                   "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='px' y_param_id='py' z_param_id='pz' margin='10' "
                   "thumb_width='20' thumb_height='20' width='100' height='100' double_click='reset'/></SKIN>");
    ASSERT_TRUE(view.opened) << view.Log();
    DragThrough(view, {{50, 50}, {60, 40}});
    ASSERT_NEAR(PadParam(view, "px"), 0.625, 1e-9);
    // Two presses at the handle's new place, with no time between them.
    for (int click = 0; click < 2; ++click)
        for (const EBackendInput kind : {EBackendInput::kButtonDown, EBackendInput::kButtonUp})
        {
            GUI::Private::SBackendInput input;
            input.window = view.Adapter().GetWindow();
            input.kind = kind;
            input.x = 60;
            input.y = 40;
            input.button = 0;
            input.buttons = kind == EBackendInput::kButtonDown ? GUI::Private::kBackendButtonLeft : 0u;
            view.host.backend.Send(input);
        }
    EXPECT_NEAR(PadParam(view, "px"), 0.5, 1e-9);
    EXPECT_NEAR(PadParam(view, "py"), 0.5, 1e-9);
}

// Without a z parameter the scratch pad's wheel is off, and with x and y it gives no warning; a
// joystick without "y_param_id" has its y control disabled and publishes no enabled state for it;
// a pad without any axis parameter warns and is built.
TEST(SkinPadElements, MissingAxesAreOffAndAPadWithoutParametersWarns)
{
    CSkinHost scratch(EHost::LightOnly);
    ASSERT_TRUE(scratch.mFactory.LoadFromString(
        (std::string("<SKIN>") + kPadParams +
         "<XYZ_PARAM_SCRATCH_PAD id='pad' x_param_id='px' y_param_id='py' x_pixel_range='50' scaling='2'/>"
         "<PARAM_TEXT param_id='pad.x_pixel_range'/></SKIN>")
            .c_str(),
        nullptr))
        << scratch.Log();
    EXPECT_EQ(scratch.Log().find("W:"), std::string::npos) << scratch.Log();
    auto* pad = FindPadWidget<CParamScratchPad>(scratch.mSkinUI);
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(pad->GetZControl().IsEnabled());
    EXPECT_TRUE(pad->GetXControl().IsEnabled());
    EXPECT_EQ(pad->GetXPixelRange(), 100);
    auto* range =
        FindAppObject<DataModel::ICaptureParam>(scratch.mSkinUI.mModel.GetObjects(), "pad.x_pixel_range", false);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetValue(), 100.0);
    EXPECT_EQ(pad->GetGraphics().GetSize(), Core::C2DSize(0, 0)) << "no width or height: sized by the layout";

    CSkinHost joystick(EHost::LightOnly);
    ASSERT_TRUE(joystick.mFactory.LoadFromString(
        (std::string("<SKIN>") + kPadParams +
         "<XYZ_IMAGE_PARAM_JOYSTICK id='j' x_param_id='px' z_param_id='pz' x_enabled='false' width='40' height='40'/>"
         "<PARAM_TEXT param_id='j.x_enabled'/></SKIN>")
            .c_str(),
        nullptr))
        << joystick.Log();
    auto* stick = FindPadWidget<CGUIImageParamJoystick>(joystick.mSkinUI);
    ASSERT_NE(stick, nullptr);
    EXPECT_FALSE(stick->GetXControl().IsEnabled()) << "as its enabled attribute says";
    EXPECT_FALSE(stick->GetYControl().IsEnabled()) << "no parameter";
    EXPECT_TRUE(stick->GetZControl().IsEnabled());
    auto& objects = joystick.mSkinUI.mModel.GetObjects();
    EXPECT_NE(FindAppObject<DataModel::ICaptureParam>(objects, "j.x_enabled", false), nullptr);
    EXPECT_EQ(FindAppObject<DataModel::ICaptureParam>(objects, "j.y_enabled", false), nullptr);

    struct SBare
    {
        const char* element;
        const char* warning;
    };
    for (const SBare bare :
         {SBare{"XYZ_PARAM_SCRATCH_PAD", "W:XYZ_PARAM_SCRATCH_PAD, not connected to any parameter (x, y or z)"},
          SBare{"XYZ_PARAM_CLICK_PAD", "W:XYZ_PARAM_CLICK_PAD, not connected to any parameter (x, y or z)"},
          SBare{"XY_PARAM_PAD", "W:XY_PARAM_PAD, not connected to any parameter (x or y)"},
          SBare{"XY_ZOOM_SELECT_PAD", ""}})
    {
        SCOPED_TRACE(bare.element);
        CSkinHost host(EHost::LightOnly);
        EXPECT_TRUE(host.mFactory.LoadFromString(
            (std::string("<SKIN><") + bare.element + " width='10' height='10'/></SKIN>").c_str(), nullptr));
        const std::string log = host.Log();
        if (*bare.warning != '\0')
            EXPECT_NE(log.find(bare.warning), std::string::npos) << log;
        EXPECT_EQ(log.find("W:", log.find(bare.warning) + std::strlen(bare.warning)), std::string::npos) << log;
        EXPECT_EQ(host.mSkinUI.mLightWidgets.size(), 1u);
    }
}

// The zoom selector draws its selection in white unless "color" gives one with "#".
TEST(SkinPadElements, ZoomSelectorColour)
{
    struct SCase
    {
        const char* color;
        std::uint8_t r, g, b;
    };
    for (const SCase c :
         {SCase{"", 255, 255, 255}, SCase{"color='#FF0000'", 255, 0, 0}, SCase{"color='FF0000'", 255, 255, 255}})
    {
        SCOPED_TRACE(c.color);
        CSkinView view(std::string("<SKIN width='100' height='100' background_color='#000000'>") + kPadParams +
                       "<XY_ZOOM_SELECT_PAD x_zoom_param_id='zoom' width='100' height='100' " + c.color + "/></SKIN>");
        ASSERT_TRUE(view.opened) << view.Log();
        // Held down across the area so that the selection shows.
        auto input = [&](EBackendInput kind, int x, int y, std::uint32_t buttons) {
            GUI::Private::SBackendInput event;
            event.kind = kind;
            event.x = x;
            event.y = y;
            event.button = kind == EBackendInput::kButtonDown ? 0 : -1;
            event.buttons = buttons;
            return event;
        };
        view.Send(input(EBackendInput::kMotion, 20, 20, 0));
        view.Send(input(EBackendInput::kButtonDown, 20, 20, GUI::Private::kBackendButtonLeft));
        view.Send(input(EBackendInput::kMotion, 80, 70, GUI::Private::kBackendButtonLeft));
        GUI::CLightWidgetAdapter& adapter = view.Adapter();
        adapter.Redraw();
        cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
        ASSERT_NE(picture, nullptr);
        cairo_surface_flush(picture);
        if (c.r == 255 && c.g == 0)
        {
            const char* folder = std::getenv("VELMOR_ARTIFACT_DIR");
            const std::string file =
                (std::filesystem::path(folder != nullptr ? folder : std::filesystem::temp_directory_path().string()) /
                 "skin-zoom-select-pad.png")
                    .string();
            EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS) << file;
        }
        // Somewhere inside the selection the colour shows at full strength in its brightest channel.
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        bool seen = false;
        for (int y = 20; y <= 70 && !seen; ++y)
            for (int x = 20; x <= 80 && !seen; ++x)
            {
                const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
                const std::uint8_t r = pixel >> 16, g = pixel >> 8, b = pixel;
                seen = (c.g == 0) ? (r > 100 && g == 0 && b == 0) : (r > 100 && r == g && g == b);
            }
        EXPECT_TRUE(seen);
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
