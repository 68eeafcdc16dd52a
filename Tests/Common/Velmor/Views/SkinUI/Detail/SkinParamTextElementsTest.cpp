/*
 * Loads short skins and checks the text, colour scale and ruler widgets that come out of them.
 * Each test finds its widget by type, then looks at its viewer, its graphics or the pixels it
 * draws. The widgets refer to a parameter by id, or to its range through "p.info", so the PARAM
 * element in the same skin supplies what they show. The font test loads through a widget host
 * instead, because it needs to choose the skin's scale.
 */
#include "../SkinPictureTestSupport.h"
#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/Views/GUIWidgets/Graphs/CColorMapGraphics.h"
#include "Velmor/Views/GUIWidgets/CGUIParamTextWidgets.h"
#include "Velmor/Views/GUIWidgets/Graphs/CGUIRulerGraphics.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Fonts/IFont.h"
#include "Velmor/Graphics/Fonts/IFontDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

// Returns the first widget in the skin's list that is a Widget or derives from it, or null when
// there is none. The list keeps ownership, so the pointer is good only while the skin holds the
// widget.
template <class Widget>
Widget* FindParamWidget(CTestSkinUI& skinUI)
{
    for (const auto& widget : skinUI.mLightWidgets)
        if (auto* found = dynamic_cast<Widget*>(widget.get()))
            return found;
    return nullptr;
}

// A parameter's value reaches its text widget once the model is linked.
TEST(SkinParamTextElements, ParamTextShowsTheParameterAndAMissingIdFailsTheLoad)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString("<SKIN><PARAM id='p'/><PARAM_TEXT param_id='p'/></SKIN>", nullptr))
        << host.Log();
    auto* text = FindParamWidget<DataModel::GUIWidgets::CGUIParamTextWidget>(host.mSkinUI);
    ASSERT_NE(text, nullptr) << host.Log();
    // Checked separately because EXPECT_STRNE treats a null pointer as different from any real
    // string and would let it pass.
    ASSERT_NE(text->GetViewer().GetValue(), nullptr);
    EXPECT_STRNE(text->GetViewer().GetValue(), "");
    EXPECT_FALSE(text->IsMouseSensitive());

    // A second host gives the failing load its own log, so the search for the id can't match
    // output of the first load.
    CSkinHost unbound(EHost::LightOnly);
    EXPECT_FALSE(unbound.mFactory.LoadFromString("<SKIN><PARAM_TEXT param_id='missing'/></SKIN>", nullptr));
    EXPECT_NE(unbound.Log().find("missing"), std::string::npos) << unbound.Log();
}

// The legend runs from the low colour at the parameter's minimum to the high colour at its
// maximum: left to right when horizontal, bottom to top when vertical. The ends of the strip are
// the two colours themselves.
TEST(SkinParamTextElements, ColorScaleDrawsItsGradientAlongItsOrientation)
{
    struct SCase
    {
        const char* attributes;
        Core::C2DSize size;
        // Pixels at the two ends of the strip, taken from an inner row or column. A 20-pixel side
        // runs from 0 to 19, and since y grows downwards the vertical strip has its low end at y
        // 19 and its high end at y 0.
        Core::C2DPoint low, high;
        const char* range = "min='0' max='10'";
    };
    const SCase cases[] = {
        {"width='20' height='4'", {20, 4}, {0, 2}, {19, 2}},
        {"width='4' height='20' orientation='vertical'", {4, 20}, {2, 19}, {2, 0}},
        // A parameter without a range still has a legend from one colour to the other.
        {"width='20' height='4'", {20, 4}, {0, 2}, {19, 2}, ""},
        {"width='4' height='20' orientation='vertical'", {4, 20}, {2, 19}, {2, 0}, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.range);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><PARAM id='p' ") + c.range +
                                 "/><COLOR_SCALE param_info_id='p.info' low_color='#0000FF' high_color='#FF0000' " +
                                 c.attributes + "/></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        auto* scale = FindParamWidget<DataModel::GUIWidgets::CGUIColorScaleViewer>(host.mSkinUI);
        ASSERT_NE(scale, nullptr) << host.Log();
        // Fatal on a mismatch, because the bitmap and the sampled points below are laid out for
        // c.size.
        ASSERT_EQ(scale->GetGraphics().GetSize(), c.size);
        Graphics::CDIBBitmap target(c.size, 32);
        {
            // The surface is flushed and then released by this scope before the bitmap is read, so
            // that the drawing has reached the pixels.
            std::unique_ptr<Graphics::IDrawSurface> surface(target.CreateDrawSurface());
            scale->GetGraphics().Draw(*surface);
            surface->FlushToNative();
        }
        if (const char* folder = std::getenv("VELMOR_GRAPHICS_SNAPSHOTS"))
            Graphics::WriteBitmapToPNGFile(target, (std::string(folder) + "/skin-color-scale.png").c_str());
        // No tolerance is allowed at the ends. Sampling a 20-pixel gradient at pixel centres would
        // start 1/40 of the way along, about 6 of 255 towards red, and fail here.
        EXPECT_EQ(Graphics::GetPixelColor(target, c.low), (Graphics::SRGBColor{0, 0, 255}));
        EXPECT_EQ(Graphics::GetPixelColor(target, c.high), (Graphics::SRGBColor{255, 0, 0}));
    }
}

// A ruler given both sides takes them (scaled to pixels); a vertical one is vertical; without a
// height a horizontal ruler is as tall as its labels.
TEST(SkinParamTextElements, RulerTakesItsSidesAndOrientation)
{
    struct SCase
    {
        const char* attributes;
        // 0 stands for horizontal and 1 for vertical.
        int orientation;
        Core::C2DSize size; // -1: not checked (follows the font)
    };
    const SCase cases[] = {
        {"width='100' height='12'", 0, {100, 12}},
        {"width='30' height='80' orientation='vertical'", 1, {30, 80}},
        {"width='100'", 0, {100, -1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CSkinHost host(EHost::LightOnly);
        const std::string skin =
            std::string("<SKIN><PARAM id='p' min='0' max='10'/><RULER param_info_id='p.info' ") + c.attributes +
            "/></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        auto* ruler = FindParamWidget<DataModel::GUIWidgets::CGUIRuler>(host.mSkinUI);
        ASSERT_NE(ruler, nullptr) << host.Log();
        EXPECT_EQ(ruler->GetRulerGraphics().GetOrientation(), c.orientation);
        const Core::C2DSize size = ruler->GetGraphics().GetSize();
        EXPECT_EQ(size.width, c.size.width);
        // A height of -1 still demands something: a ruler collapsed to 0 would fail.
        if (c.size.height >= 0)
            EXPECT_EQ(size.height, c.size.height);
        else
            EXPECT_GT(size.height, 0);
    }
}

// A parameter's text and a ruler's labels are drawn in the element's font, at the skin's scale;
// the text lies on the skin without a box.
TEST(SkinParamTextElements, ParamTextAndRulerLabelsTakeTheElementFontAtTheSkinScale)
{
    const Graphics::IFontDescription& system = Graphics::CFontManager::GetInstance().GetDefaultFontDescription();
    for (const double scale : {1.0, 2.0})
    {
        SCOPED_TRACE(scale);
        CSkinWidgetHost host;
        const char* const skin = "<SKIN><PARAM id='p' max='10'/><PARAM_TEXT param_id='p'/>"
                                 "<RULER param_info_id='p.info' width='100'/>"
                                 "<PARAM_TEXT param_id='p' font_size='30' font_size_mode='character'/></SKIN>";
        ASSERT_TRUE(host.widget->LoadSkin(host.Write(skin, "skin.xml").c_str(), scale));
        GUI::CLightWidget& root = *host.widget->GetLightWidget();
        auto* text = FindLightWidget<DataModel::GUIWidgets::CGUIParamTextWidget>(root);
        auto* ruler = FindLightWidget<DataModel::GUIWidgets::CGUIRuler>(root);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(ruler, nullptr);
        // Rounded to the nearest whole size, as for the explicit font below, where 30 at scale 2
        // gives 60.
        const int expected = static_cast<int>(std::lround(system.GetSize() * scale));
        EXPECT_EQ(text->GetTextDrawer().GetFont().GetDescription().GetSize(), expected);
        EXPECT_TRUE(text->GetTextDrawer().IsTransparent());
        EXPECT_EQ(ruler->GetRulerGraphics().GetTextDrawer().GetFont().GetDescription().GetSize(), expected);
        // A search by type can't tell the two PARAM_TEXT elements apart, so the one with its own
        // font size is reached by position: it is written last in the skin and expected as the
        // root's last child. The cast gives null if another kind of widget is there.
        auto* large =
            dynamic_cast<DataModel::GUIWidgets::CGUIParamTextWidget*>(root.GetChild(root.GetChildCount() - 1));
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(large->GetTextDrawer().GetFont().GetDescription().GetSize(),
                  static_cast<int>(std::lround(30 * scale)));
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
