// The skins of every element drawn by the skin widget in a real window: what the display shows is
// read back, written as a picture for people to look at and checked where a picture can be.
#include "X11TestDisplay.h"

#include "Common/Velmor/Views/SkinUI/SkinPictureTestSupport.h"
#include "Common/Velmor/Views/SkinUI/SkinScriptingTestSupport.h"
#include "Common/Velmor/Views/SkinUI/SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using namespace AppEngine::Testing;

struct SScreenshotCase
{
    double scale;
    const char* name;
};

TEST(SkinElementsScreenshotTest, EveryElementOnTheDisplayAtTheSkinSizeTimesTheScale)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    const SScreenshotCase cases[] = {{1.0, "skin-every-element-x11"}, {2.0, "skin-every-element-x11-x2"}};
    for (const SScreenshotCase& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // Each scale gets its own backend, loop and widget, so nothing carries over from the first
        // picture to the second. The loop is given the backend's clock and so has to be declared
        // after the backend.
        CX11Backend backend;
        GUI::Private::CGUIRunLoop loop(&backend.GetClock());
        AppEngine::CGUISkinWidget widget(backend);
        widget.SetShowLoadingReport(false);
        const std::string path = CSkinWidgetHost::Write(EveryElementSkin(), "skin.xml");
        // The strip is written before LoadSkin, so that it is in place when the skin loads.
        WriteStrip(path);
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), c.scale));
        ASSERT_TRUE(widget.CreateView({0, 0}));
        auto* gain = AppEngine::FindAppObject<DataModel::ICaptureParam>(
            widget.GetSkinData().GetSkinModel().GetObjects(), "gain", false);
        ASSERT_NE(gain, nullptr);
        // The strip frame expected further down is worked out from the same 7.0, so the two must
        // change together.
        gain->SetValue(7.0);

        auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
        const auto xWindow = static_cast<xcb_window_t>(adapter.GetWindow());
        ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), xWindow); }));
        // The size on the display is the skin's size times the scale, rounded to whole pixels; at
        // 2.0 both sides double.
        const int width = static_cast<int>(std::lround(kEveryElementWidth * c.scale));
        const int height = static_cast<int>(std::lround(kEveryElementHeight * c.scale));
        // Marks the whole window as stale and draws it at once, so the pixels read below include
        // the value just set. Sync then lets the server finish before they are read.
        adapter.Invalidate(Core::C2DRectangle(0, 0, width, height));
        adapter.Redraw();
        Sync(backend.GetConnection());

        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
            backend.GetConnection(), xcb_get_geometry(backend.GetConnection(), xWindow), nullptr);
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->width, width);
        EXPECT_EQ(geometry->height, height);
        std::free(geometry);

        const std::vector<std::uint32_t> pixels = ReadWindowPixels(backend.GetConnection(), xWindow, width, height);
        // The lookup below counts on rows of exactly width pixels, so a short read has to stop the
        // test here.
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height));
        const std::string picture = WriteScreenshot(backend.GetConnection(), xWindow, width, height, c.name);
        EXPECT_TRUE(!picture.empty() && std::filesystem::exists(picture));
        // The display shows 0xRRGGBB: the skin's opaque colours without their alpha.
        const PixelReader pixel = [&](int x, int y) {
            // Sets the alpha byte to full, so that 0x112233 from the display compares equal to an
            // opaque 0xFF112233.
            return 0xFF000000u | pixels[static_cast<std::size_t>(y * width + x)];
        };
        // A spot two pixels in from the lower right corner, where the skin shows only its
        // background.
        EXPECT_EQ(pixel(width - 2, height - 2), kEveryElementBackground);
        // The knob's position is used directly as a pixel position, which holds only at a scale of
        // 1.
        if (c.scale == 1.0)
        {
            auto* knob = FindLightWidget<DataModel::GUIWidgets::CGUIImageParamKnob>(*widget.GetLightWidget());
            ASSERT_NE(knob, nullptr);
            const Core::C2DPoint at = knob->GetAbsolutePosition();
            EXPECT_TRUE(ShowsStripFrame(pixel, at.x, at.y, StripFrameOf(7.0, kEveryElementKnobMax)));
        }
        // The view goes while the widget, the loop and the backend are all still alive.
        widget.DestroyView();
    }
}

// The graphs, pads, 3-D view, script canvas and sub-skin of the second picture skin, each showing
// something in its own place on the display (the view only when there is an OpenGL driver).
TEST(SkinElementsScreenshotTest, EachElementOfModelDataOnTheDisplayInItsPlace)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // Declared before the widget, so it outlasts the widget and the skin loaded into it.
    SScripting scripting;
    CX11Backend backend;
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    AppEngine::CGUISkinWidget widget(backend);
    widget.SetShowLoadingReport(false);
    const std::string path = CSkinWidgetHost::Write(DataElementsSkin(), "skin.xml");
    WriteThumb(path);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    AnimateDataElements(widget);

    auto& adapter = static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
    const auto xWindow = static_cast<xcb_window_t>(adapter.GetWindow());
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), xWindow); }));
    // The whole area is drawn afresh after the elements were given their data, so that the picture
    // shows it.
    adapter.Invalidate(Core::C2DRectangle(0, 0, kDataElementsWidth, kDataElementsHeight));
    adapter.Redraw();
    Sync(backend.GetConnection());

    const std::vector<std::uint32_t> pixels =
        ReadWindowPixels(backend.GetConnection(), xWindow, kDataElementsWidth, kDataElementsHeight);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kDataElementsWidth * kDataElementsHeight));
    const std::string picture = WriteScreenshot(backend.GetConnection(), xWindow, kDataElementsWidth,
                                                kDataElementsHeight, "skin-data-elements-x11");
    EXPECT_TRUE(!picture.empty() && std::filesystem::exists(picture));
    const PixelReader pixel = [&](int x, int y) {
        return 0xFF000000u | pixels[static_cast<std::size_t>(y * kDataElementsWidth + x)];
    };
    EXPECT_EQ(pixel(kDataElementsWidth - 2, kDataElementsHeight - 2), kDataElementsBackground);
    // Stays false when no child is a 3-D viewer or when the viewer names no renderer, which is
    // taken as having no OpenGL driver.
    bool driver = false;
    // The viewer is looked for among the adapter's child widgets, and the cast gives null for
    // children of other kinds.
    for (GUI::CWidget* child : adapter.GetChildren())
        if (auto* viewer = dynamic_cast<GUI::OpenGL::CGUI3DObjectViewer*>(child))
            driver = *viewer->GetRenderer() != '\0';
    for (const SElementArea& element : DataElementAreas(widget))
    {
        SCOPED_TRACE(element.element);
        // Without a driver only the areas whose names end in 3D are passed over; the others are
        // still checked.
        if (!driver && element.element.ends_with("3D"))
            continue;
        // Asks only that something other than the background shows in the element's own area, not
        // for an exact picture. An element drawn in the wrong place leaves its area empty and
        // fails under its own name in the trace.
        EXPECT_TRUE(ShowsContentOverBackground(pixel, element.area, kDataElementsBackground));
    }
    widget.DestroyView();
}

} // namespace
} // namespace Velmor::Platform::X11
