#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"

#include "../SkinUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/SmallWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// A native widget opens when its list runs, in the innermost parent: the light widget it is placed
// in (inside that light widget's host), else the native widget, else the window, whose content it
// becomes. Without a parent, or when no widgets are built, nothing is queued.
TEST(SkinBuildStateOpening, ANativeWidgetOpensInItsInnermostParent)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    const GUI::CGUIContext context(backend);
    GUI::Widgets::CGenericWindow window(context);
    ASSERT_TRUE(window.CreateNativeWindow(0));
    GUI::CWidget native;
    GUI::CWidgetWindow view(backend, native);
    ASSERT_TRUE(view.Create({0, 0}));
    GUI::LightWidgets::CGraphicsLightWidget light(new Graphics::C2DEmptyGraphics(true, true), true);
    GUI::CLightWidgetAdapter host(context, &light, false);
    ASSERT_TRUE(host.Create({0, 0}));

    enum class EWhere
    {
        Window,
        Native,
        LightHost,
        Nowhere,
    };
    struct SCase
    {
        const char* name;
        Detail::SWidgetEntry entry;
        bool modelOnly;
        EWhere where;
    } const cases[] = {
        {"window", {&window, nullptr, nullptr, false}, false, EWhere::Window},
        {"native widget in a window", {&window, &native, nullptr, false}, false, EWhere::Native},
        {"light widget in a native widget", {&window, &native, &light, false}, false, EWhere::LightHost},
        {"no parent", {}, false, EWhere::Nowhere},
        {"model only", {&window, nullptr, nullptr, false}, true, EWhere::Nowhere},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSkinHost skin(EHost::NativeAndLight);
        Detail::CSkinBuildState& state = skin.mFactory.GetElementsHandler().GetBuildState();
        state.mModelOnly = c.modelOnly;
        GUI::CWidget widget;
        state.PushWidgetFrame(c.entry, {});
        EXPECT_EQ(state.QueueOpenWidgetCommand(widget), c.where != EWhere::Nowhere);
        state.PopWidgetFrame();
        EXPECT_EQ(skin.mSkinUI.mOpenList.mOpeners.size(), c.where != EWhere::Nowhere ? 1u : 0u);
        EXPECT_TRUE(skin.mSkinUI.mOpenList.Run());
        EXPECT_EQ(widget.IsCreated(), c.where != EWhere::Nowhere);
        EXPECT_EQ(window.GetContent() == &widget, c.where == EWhere::Window);
        EXPECT_EQ(widget.GetParentWidget() == &native, c.where == EWhere::Native);
        EXPECT_EQ(widget.GetParentWidget() == &host, c.where == EWhere::LightHost);
        skin.mSkinUI.mOpenList.mOpeners.clear();
        widget.Destroy();
    }
}

// A native widget's set-up: its off-screen mode, immediate display only for a skin refreshing with
// a high priority, and a drag image (even for an empty "drag_source_ids") owned by the model.
TEST(SkinBuildStateOpening, NativeWidgetSetUp)
{
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        int priority;
        std::int32_t mode;
        bool immediate, dragImage;
    } const cases[] = {
        {{}, 0, 2, false, false},
        {{{"offscreen_type", "card"}}, 1, 1, false, false},
        {{{"offscreen_type", "card"}, {"buffered", "false"}}, 2, 0, true, false},
        {{{"drag_source_ids", ""}}, 0, 2, false, true},
        {{{"drag_source_ids", "a;b"}, {"anti_flicker", "true"}}, 2, 2, true, true},
    };
    for (const SCase& c : cases)
    {
        CSkinHost host(EHost::NativeAndLight);
        host.mSkinUI.mPriority = c.priority;
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name, value);
        SCOPED_TRACE(std::to_string(c.attributes.size()) + " attributes, priority " + std::to_string(c.priority));
        GUI::CWidget widget;
        Graphics::I2DGraphics* image =
            host.mFactory.GetElementsHandler().GetBuildState().SetupNativeWidget(widget, attributes);
        EXPECT_EQ(widget.GetOffscreenMode(), c.mode);
        EXPECT_EQ(widget.SetDeferredUpdate(false), c.immediate);
        ASSERT_EQ(image != nullptr, c.dragImage);
        if (image != nullptr)
        {
            EXPECT_EQ(image->GetSize(), widget.GetSize());
        }
        host.mSkinUI.Unload();
    }
}

} // namespace
} // namespace Velmor::AppEngine::Testing
