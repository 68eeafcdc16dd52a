/*
 * Checks the unique names of native kinds, the registry that holds the kinds and the casts that
 * follow their base pointers. The registry is one shared instance, so the kinds registered here
 * stay in it for later users.
 */
#include "Velmor/GUI/Private/NativeKinds.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <regex>

namespace Velmor::GUI::Private
{
namespace
{

TEST(NativeKindsTest, NamesCarryTheModulesLoadAddress)
{
    const std::string& suffix = GetModuleSuffix();
    EXPECT_TRUE(std::regex_match(suffix, std::regex("_0x[0-9a-f]+"))) << suffix;
    Dl_info info{};
    // The address of a function of the tested code makes dladdr answer the module that holds this
    // code, whose base the suffix must show.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&MakeUniqueName), &info), 0);
    char expected[50];
    std::snprintf(expected, sizeof expected, "_%p", info.dli_fbase);
    EXPECT_EQ(suffix, expected);
    EXPECT_EQ(&GetModuleSuffix(), &suffix);
    EXPECT_EQ(MakeUniqueName("CWidget"), "CWidget" + suffix);
    EXPECT_EQ(MakeUniqueName("CWindow", "Panel"), "CWindow" + suffix + "_Panel");
    EXPECT_EQ(MakeUniqueName(nullptr), "");
}

TEST(NativeKindsTest, ADuplicateKeepsTheFirstAndCastsCheckTheKind)
{
    CNativeKindRegistry& registry = CNativeKindRegistry::GetInstance();
    // Other code may have registered kinds already, so only the increase is compared: view, knob
    // and window add three, the duplicate none.
    const int before = registry.GetCount();
    const std::string viewName = MakeUniqueName("TestView");
    const SNativeKind* view = registry.Register(std::make_unique<SNativeKind>(SNativeKind{viewName, nullptr}));
    // Both calls give their object away. The second answers the entry already there, so a caller
    // must go on with the returned pointer.
    const SNativeKind* again = registry.Register(std::make_unique<SNativeKind>(SNativeKind{viewName, nullptr}));
    EXPECT_EQ(again, view);
    EXPECT_EQ(registry.Find(viewName.c_str()), view);
    EXPECT_EQ(registry.Find("nothing"), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    const SNativeKind* knob = registry.Register(std::make_unique<SNativeKind>(SNativeKind{MakeUniqueName("TestKnob", "TestView"), view}));
    const SNativeKind* window = registry.Register(std::make_unique<SNativeKind>(SNativeKind{MakeUniqueName("TestWindow"), nullptr}));
    EXPECT_EQ(registry.GetCount(), before + 3);

    SNativeObject knobObject{knob};
    SNativeObject windowObject{window};
    EXPECT_EQ(CastNative(&knobObject, *view), &knobObject) << "a derived kind is a view";
    EXPECT_EQ(CastNative(&knobObject, *knob), &knobObject);
    EXPECT_EQ(CastNative(&windowObject, *view), nullptr) << "the wrong kind acts as null";
    EXPECT_EQ(CastNative(nullptr, *view), nullptr);
}

} // namespace
} // namespace Velmor::GUI::Private
