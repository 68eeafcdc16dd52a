#include "Velmor/AppEngine/SkinUI/Detail/CSkinBuildState.h"

#include "../SkinUITestSupport.h"
#include "Velmor/AppEngine/FindAppObject.h"
#include "Velmor/AppEngine/IAppObjectsDictionary.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

// A widget lays its children out as its "layout_type" says (vertical unless "row" or
// "layer_stack", compared exactly), inside its margins ("h_margin" and "v_margin" default to
// "margin") and with its spacing.
TEST(SkinWidgetCells, AWidgetLaysOutItsChildrenAsItsCellSays)
{
    struct SCase
    {
        const char* attributes;
        Core::C2DPoint first, second;
    } const cases[] = {
        {"", {0, 0}, {0, 10}},
        {"layout_type='column'", {0, 0}, {0, 10}},
        {"layout_type='ROW'", {0, 0}, {0, 10}},
        {"layout_type='row'", {0, 0}, {10, 0}},
        {"layout_type='layer_stack'", {0, 0}, {0, 0}},
        {"layout_type='row' spacing='3'", {0, 0}, {13, 0}},
        {"margin='4' h_margin='2'", {2, 4}, {2, 14}},
        {"margin='4' v_margin='1' layout_type='row'", {4, 1}, {14, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CSkinHost host(EHost::NativeAndLight);
        const std::string skin = std::string("<SKIN><WIDGET ") + c.attributes +
                                 "><WIDGET width='10' height='10'/><WIDGET width='10' height='10'/></WIDGET></SKIN>";
        ASSERT_TRUE(host.mFactory.LoadFromString(skin.c_str(), nullptr)) << host.Log();
        ASSERT_EQ(host.mSkinUI.mLightWidgets.size(), 3u);
        EXPECT_EQ(host.mSkinUI.mLightWidgets[1]->GetPosition(), c.first);
        EXPECT_EQ(host.mSkinUI.mLightWidgets[2]->GetPosition(), c.second);
    }
}

// "<id>.visible" hides and shows the widget and keeps its place; a skin that never refers to it
// gets no such object.
TEST(SkinWidgetCells, TheVisibleObjectHidesTheWidgetInItsPlace)
{
    CSkinHost host(EHost::NativeAndLight);
    ASSERT_TRUE(host.mFactory.LoadFromString(
        "<SKIN><REQUIRED_OBJECTS object_ids='a.visible'/><ROW><WIDGET id='a' width='10' height='10'/>"
        "<WIDGET id='b' width='10' height='10'/></ROW></SKIN>",
        nullptr))
        << host.Log();
    const auto& objects = host.mSkinUI.mModel.GetObjects();
    EXPECT_EQ(objects.GetObject("b.visible"), nullptr);
    auto* visible = FindAppObject<DataModel::ICaptureParam>(objects, "a.visible", false);
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->GetValue(), 1.0);
    EXPECT_EQ(visible->GetInfo().GetMaxValue(), 1.0);
    GUI::CLightWidget& a = *host.mSkinUI.mLightWidgets[0];
    GUI::CLightWidget& b = *host.mSkinUI.mLightWidgets[1];
    visible->SetValue(0.0);
    EXPECT_FALSE(a.IsShown());
    EXPECT_EQ(visible->GetValue(), 0.0);
    EXPECT_EQ(b.GetPosition(), Core::C2DPoint(10, 0));
    visible->SetValue(1.0);
    EXPECT_TRUE(a.IsShown());
}

} // namespace
} // namespace Velmor::AppEngine::Testing
