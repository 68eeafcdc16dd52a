#include "SkinUITestSupport.h"

#include "Velmor/Views/SkinUI/CSkinUIElementsHandler.h"
#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::AppEngine::Testing
{
namespace
{
// Templates of ten, nested: 10^depth widgets from a skin of a few hundred bytes.
std::string NestedTemplates(int depth)
{
    std::string text = "<TEMPLATE id='T0'><WIDGET/></TEMPLATE>";
    for (int level = 1; level <= depth; ++level)
    {
        text += "<TEMPLATE id='T" + std::to_string(level) + "'>";
        for (int i = 0; i < 10; ++i)
            text += "<T" + std::to_string(level - 1) + "/>";
        text += "</TEMPLATE>";
    }
    return text + "<T" + std::to_string(depth) + "/>";
}

std::string Widgets(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<WIDGET/>";
    return text;
}
} // namespace

// A skin builds at most its budget of widgets: one past it stops the parse with an error naming
// the template that made it and the template the skin used; at the budget it loads.
TEST(SkinWidgetBudget, StopsTheBuildPastItNamingTheTemplate)
{
    constexpr int kBudget = 50;
    const struct
    {
        const char* name;
        std::string content;
        bool loads;
        std::string error; // "" when none
    } cases[] = {
        // The skin's own widget counts.
        {"widgets at the budget", Widgets(kBudget - 1), true, ""},
        {"nested templates at the budget",
         "<TEMPLATE id='Seven'>" + Widgets(7) + "</TEMPLATE><TEMPLATE id='Fortynine'>" +
             "<Seven/><Seven/><Seven/><Seven/><Seven/><Seven/><Seven/></TEMPLATE><Fortynine/>",
         true, ""},
        {"one widget past it", Widgets(kBudget), false,
         "more than 50 widgets: the one past them is outside every template"},
        {"nested templates past it", NestedTemplates(2), false,
         "more than 50 widgets: the one past them is in the template 'T0' (used by 'T2')"},
        {"a deep nest past it", NestedTemplates(4), false, "in the template 'T0' (used by 'T4')"},
    };
    for (const auto& skinCase : cases)
    {
        SCOPED_TRACE(skinCase.name);
        CSkinHost host(EHost::LightOnly);
        host.mFactory.GetElementsHandler().GetBuildState().mMaxWidgets = kBudget;
        const bool loaded = host.mFactory.LoadFromString(("<SKIN>" + skinCase.content + "</SKIN>").c_str(), nullptr);
        EXPECT_EQ(loaded, skinCase.loads) << host.Log();
        if (skinCase.error.empty())
            EXPECT_EQ(host.Log().find("E:"), std::string::npos) << host.Log();
        else
            EXPECT_NE(host.Log().find(skinCase.error), std::string::npos) << host.Log();
        // The parse stopped at the widget past the budget: the rest was never built.
        EXPECT_LE(host.mSkinUI.mLightWidgets.size(), static_cast<std::size_t>(kBudget + 1));
    }
}

} // namespace Velmor::AppEngine::Testing
