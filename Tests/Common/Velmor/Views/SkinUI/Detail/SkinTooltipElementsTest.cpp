#include "../SkinViewTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{

// Three areas 40 wide with gaps of 20, each with a tooltip: a parameter's, a string's (its "text"
// is not used) and a fixed one.
const char* const kTooltipSkin =
    "<SKIN><PARAM id='gain' min='0' max='20' default='3'/><STRING id='tip' default='Warm tape'/><ROW spacing='20'>"
    "<WIDGET width='40' height='30' background_color='#406080'><PARAM_TOOLTIP param_id='gain'/></WIDGET>"
    "<WIDGET width='40' height='30' background_color='#608040'><TOOLTIP string_id='tip' text='unused'/></WIDGET>"
    "<WIDGET width='40' height='30' background_color='#804060'><TOOLTIP text='Drive'/></WIDGET>"
    "</ROW></SKIN>";

// A tooltip shows after the mouse rests on its widget, with the text of that moment; it goes
// when the skin closes and comes back when it opens again.
TEST(SkinTooltipElements, TooltipsShowTheirTextsAfterTheMouseRests)
{
    CSkinView view(kTooltipSkin);
    ASSERT_TRUE(view.opened) << view.Log();
    auto* gain = FindAppObject<DataModel::ICaptureParam>(view.host.widget->GetSkinData().GetSkinModel().GetObjects(),
                                                         "gain", false);
    ASSERT_NE(gain, nullptr);

    // Each rest starts from a gap, where no tooltip shows.
    auto restAt = [&](int x) {
        EXPECT_EQ(view.RestAt(50, 15), "");
        return view.RestAt(x, 15);
    };
    const std::string three = restAt(20);
    EXPECT_NE(three.find('3'), std::string::npos) << three;
    gain->SetValue(7);
    EXPECT_NE(restAt(20).find('7'), std::string::npos) << "the text of the moment it shows";
    EXPECT_EQ(restAt(80), "Warm tape");
    EXPECT_EQ(restAt(140), "Drive");

    view.host.widget->DestroyView();
    ASSERT_TRUE(view.host.widget->CreateView({0, 0}));
    EXPECT_EQ(restAt(140), "Drive") << "attached again when the skin opens again";
    view.host.widget->UnloadSkin();
    EXPECT_EQ(view.host.widget->GetSkinData().GetRegisteredCount(), 0u);
}

TEST(SkinTooltipElements, AParameterTooltipShowsTheTextItsValueFormatAsks)
{
    CSkinView view("<SKIN><PARAM id='drive' name='Drive' min='0' max='11' default='5.5'/><PARAM id='freq' "
                   "name='Freq' unit='Hz' min='20' max='20000' default='440'/><ROW spacing='20'>"
                   "<WIDGET width='40' height='30'><PARAM_TOOLTIP param_id='drive' content='{name}: {text_value}'/></WIDGET>"
                   "<WIDGET width='40' height='30'><PARAM_TOOLTIP param_id='freq' content='{name}: {text_value} {unit}'/>"
                   "</WIDGET></ROW></SKIN>");
    ASSERT_TRUE(view.opened) << view.Log();
    EXPECT_EQ(view.RestAt(50, 15), "");
    EXPECT_EQ(view.RestAt(20, 15), "Drive: 5.5");
    EXPECT_EQ(view.RestAt(50, 15), "");
    EXPECT_EQ(view.RestAt(80, 15), "Freq: 440.0 Hz");
}

} // namespace
} // namespace Velmor::AppEngine::Testing
