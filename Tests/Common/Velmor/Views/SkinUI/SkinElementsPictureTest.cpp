// A skin of every element drawn by the skin widget on the headless display, written as a picture
// for people to look at and checked where a picture can be: its size, its background and a knob;
// and a second skin of the elements that show model data, each checked for content in its place.
#include "SkinPictureTestSupport.h"
#include "SkinScriptingTestSupport.h"
#include "SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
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

// The picture skins name every element of the table, so that a new element shows up in one.
TEST(SkinElementsPicture, TheSkinHoldsAnElementOfEveryKindTheTableRegisters)
{
    const std::string skin = std::string(EveryElementSkin()) + DataElementsSkin();
    for (const Detail::SSkinElement& element : Detail::SkinElements())
    {
        const std::string name = element.name;
        // A skin window is a window of its own, never part of the skin's view.
        static const std::set<std::string> drawnElsewhere = {"VLML_WINDOW"};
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

// The graphs over their curves and surfaces, the pads (over graphs, the joystick with its thumb,
// the zoom selector with a selection), the 3-D view with its objects, the script canvas and the
// sub-skin: each shows something in its own place and nothing beyond it. Without an OpenGL
// driver the view draws nothing, and only it is let off.
TEST(SkinElementsPicture, EachElementOfModelDataDrawsItsContentInItsPlace)
{
    SScripting scripting;
    CSkinWidgetHost host;
    CGUISkinWidget& widget = *host.widget;
    const std::string path = host.Write(DataElementsSkin(), "skin.xml");
    WriteThumb(path);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << LoadingReport(host);
    ASSERT_TRUE(widget.CreateView({0, 0}));
    host.invoker.RunAll();
    AnimateDataElements(widget);
    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    adapter.Redraw();
    cairo_surface_t* picture = adapter.GetBackend().GetBackBuffer(adapter.GetWindow());
    ASSERT_NE(picture, nullptr);
    cairo_surface_flush(picture);
    EXPECT_EQ(cairo_surface_write_to_png(picture, ArtifactPath(std::string("skin-data-elements.png")).c_str()),
              CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(picture), kDataElementsWidth);
    ASSERT_EQ(cairo_image_surface_get_height(picture), kDataElementsHeight);
    EXPECT_EQ(SurfacePixel(picture, kDataElementsWidth - 2, kDataElementsHeight - 2), kDataElementsBackground);

    bool driver = false;
    for (GUI::CWidget* child : adapter.GetChildren())
        if (auto* viewer = dynamic_cast<GUI::OpenGL::CGUI3DObjectViewer*>(child))
            driver = *viewer->GetRenderer() != '\0';
    const PixelReader pixel = [picture](int x, int y) { return SurfacePixel(picture, x, y); };
    for (const SElementArea& element : DataElementAreas(widget))
    {
        SCOPED_TRACE(element.element);
        if (!driver && element.element.ends_with("3D"))
            continue;
        EXPECT_TRUE(ShowsContentOverBackground(pixel, element.area, kDataElementsBackground));
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
