// A skin of every element drawn by the skin widget on the headless display, written as a picture
// for people to look at and checked where a picture can be: its size, its background and a knob.
#include "SkinPictureTestSupport.h"
#include "SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/SkinUI/Detail/SkinElements.h"
#include "Velmor/DataModel/Objects/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

/** The loading report shown last, "" when none was. */
std::string LoadingReport(const CSkinWidgetHost& host)
{
    const auto& boxes = host.backend.GetShownMessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
}

// The picture skin names every element of the table, so that a new element shows up in it.
TEST(SkinElementsPicture, TheSkinHoldsAnElementOfEveryKindTheTableRegisters)
{
    const std::string skin = EveryElementSkin();
    for (const Detail::SSkinElement& element : Detail::SkinElements())
    {
        const std::string name = element.name;
        // Script-drawn elements need a script engine, 3-D ones a viewer, graphs and pads curves and
        // surfaces, sub-skins files of their own: their own tests draw them.
        static const std::set<std::string> drawnElsewhere = {
            "CANVAS", "GL_OBJECT_3D", "VIEW_3D", "XY_CURVES_3D", "COLOR_SURFACE_3D", "GRID_3D", "GRID",
            "CURVE_GRAPH", "XY_CURVES_GRAPH", "CURVE_GRID", "CURVE_XSCALE", "CURVE_YSCALE",
            "CURVE_OVER_TIME_COLOR_MAP", "SURFACE_COLORMAP_2DPLOT", "XYZ_PARAM_SCRATCH_PAD",
            "XYZ_IMAGE_PARAM_JOYSTICK", "XYZ_PARAM_CLICK_PAD", "XY_PARAM_PAD", "XY_ZOOM_SELECT_PAD", "VLML_WIDGET",
            "VLML_WINDOW"};
        if (drawnElsewhere.count(name) != 0)
            continue;
        EXPECT_TRUE(skin.find("<" + name + " ") != std::string::npos ||
                    skin.find("<" + name + ">") != std::string::npos ||
                    skin.find("<" + name + "/>") != std::string::npos)
            << name;
    }
}

struct SScaleCase
{
    double scale;
    const char* file;
};

TEST(SkinElementsPicture, EveryElementDrawsAtTheSkinSizeTimesTheScaleOverItsBackground)
{
    const SScaleCase cases[] = {{1.0, "skin-every-element.png"}, {2.0, "skin-every-element-x2.png"}};
    for (const SScaleCase& c : cases)
    {
        SCOPED_TRACE(c.scale);
        CSkinWidgetHost host;
        CGUISkinWidget& widget = *host.widget;
        const std::string path = host.Write(EveryElementSkin(), "skin.xml");
        WriteStrip(path);
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), c.scale)) << LoadingReport(host);
        ASSERT_TRUE(widget.CreateView({0, 0}));
        auto* gain =
            FindAppObject<DataModel::ICaptureParam>(widget.GetSkinData().GetSkinModel().GetObjects(), "gain", false);
        ASSERT_NE(gain, nullptr);
        gain->SetValue(7.0);
        host.invoker.RunAll();
        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        adapter.Redraw();
        cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
        ASSERT_NE(picture, nullptr);
        cairo_surface_flush(picture);
        EXPECT_EQ(cairo_surface_write_to_png(picture, ArtifactPath(c.file).c_str()), CAIRO_STATUS_SUCCESS);

        const int width = static_cast<int>(std::lround(kEveryElementWidth * c.scale));
        const int height = static_cast<int>(std::lround(kEveryElementHeight * c.scale));
        ASSERT_EQ(cairo_image_surface_get_width(picture), width);
        ASSERT_EQ(cairo_image_surface_get_height(picture), height);
        EXPECT_EQ(SurfacePixel(picture, width - 2, height - 2), kEveryElementBackground);
        if (c.scale != 1.0)
            continue;
        // Unscaled, the knob shows the strip's frame of its value as the strip holds it.
        auto* knob = FindLightWidget<DataModel::GUIWidgets::CGUIImageParamKnob>(*widget.GetLightWidget());
        ASSERT_NE(knob, nullptr);
        const Core::C2DPoint at = knob->GetAbsolutePosition();
        EXPECT_TRUE(ShowsStripFrame([picture](int x, int y) { return SurfacePixel(picture, x, y); }, at.x, at.y,
                                    StripFrameOf(7.0, kEveryElementKnobMax)));
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
