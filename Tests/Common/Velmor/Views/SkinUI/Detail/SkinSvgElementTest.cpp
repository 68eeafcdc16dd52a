#include "../SkinUITestSupport.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/Graphics/Images/SVGRendering.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

Graphics::CSVGSourceGraphics* FindSvgDrawer(CTestSkinUI& skinUI)
{
    for (const auto& widget : skinUI.mLightWidgets)
        if (auto* drawer = dynamic_cast<Graphics::CSVGSourceGraphics*>(&widget->GetGraphics()))
            return drawer;
    return nullptr;
}

// The content is written back as SVG after the preprocessor (a variable is expanded); "width" and
// "height" size the widget and stay out of the document, the other attributes go into it.
TEST(SkinSvgElement, TheContentBecomesTheDrawersDocumentWithoutTheSides)
{
    CSkinHost host(EHost::LightOnly);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN><svg width='30' height='20' viewBox='0 0 10 10'><VARIABLE id='c' value='red'/>"
        "<rect x='1' y='1' width='8' height='8' fill='$c$'/></svg></SKIN>",
        nullptr))
        << host.Log();
    Graphics::CSVGSourceGraphics* drawer = FindSvgDrawer(host.mSkinUI);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->GetSize(), Core::C2DSize(30, 20));
    const std::string document = drawer->BuildDocument(false);
    EXPECT_NE(document.find("viewBox=\"0 0 10 10\""), std::string::npos) << document;
    EXPECT_NE(document.find("fill=\"red\""), std::string::npos) << document;
    EXPECT_EQ(document.find("width=\"30\""), std::string::npos) << document;
    EXPECT_EQ(document.find("height=\"20\""), std::string::npos) << document;
    EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), Detail::SStackDepths{});
}

// Sizes: both sides given set the drawer's size at the element scale; one side alone is the
// cell's, which the layout gives the widget, the other side staying the picture's.
TEST(SkinSvgElement, GivenSidesSizeTheDrawerOnlyWhenBothAreGiven)
{
    struct SCase
    {
        const char* attributes;
        Core::C2DSize size;
    };
    const SCase cases[] = {
        {"width='30' height='20'", {30, 20}},
        {"width='30' height='20' scaling='2'", {60, 40}},
        {"width='30'", {30, 10}},
        {"", {10, 10}},
        // Margins, at the element scale, come around the picture's own size.
        {"h_margin='2' v_margin='1'", {14, 12}},
        {"margin='1' scaling='2'", {24, 24}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CSkinHost host(EHost::LightOnly);
        const std::string skin = std::string("<SKIN><svg viewBox='0 0 10 10' ") + c.attributes +
                                 "><rect width='10' height='10' fill='blue'/></svg></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        Graphics::CSVGSourceGraphics* drawer = FindSvgDrawer(host.mSkinUI);
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->GetSize(), c.size);
    }
}

// An svg without content builds nothing and fails the load.
TEST(SkinSvgElement, AnEmptySvgFailsTheLoad)
{
    CSkinHost host(EHost::LightOnly);
    EXPECT_FALSE(host.mFactory.LoadFromString("<SKIN><svg width='10' height='10'/></SKIN>", nullptr));
    EXPECT_NE(host.Log().find("E:svg: the element has no content"), std::string::npos) << host.Log();
    EXPECT_EQ(FindSvgDrawer(host.mSkinUI), nullptr);
}

} // namespace
} // namespace Velmor::AppEngine::Testing
