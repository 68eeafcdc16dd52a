#include "Velmor/Views/SkinUI/Detail/SkinElements.h"

#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/Views/SkinUI/CWindowController.h"
#include "Velmor/Views/SkinUI/Detail/SkinCellAttributes.h"
#include "Velmor/Views/SkinUI/TOpenWidgetCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

using Detail::SStackDepths;
using HeadlessWindow = Platform::HeadlessGUI::CHeadlessBackend::CWindow;

/** The backend window with that title, or null. */
const HeadlessWindow* FindTitled(const Platform::HeadlessGUI::CHeadlessBackend& backend, const char* title)
{
    for (GUI::Private::BackendWindow id = 1; id <= 64; ++id)
        if (const HeadlessWindow* window = backend.FindWindow(id); window != nullptr && window->title == title)
            return window;
    return nullptr;
}

/** A skin widget on the headless display with a run loop for the windows its skin opens. */
struct CWindowSkinHost
{
    ~CWindowSkinHost() { host.widget.reset(); }

    bool Load(const std::string& skin)
    {
        return host.widget->LoadSkin(host.Write(skin, "skin.xml").c_str(), 1.0);
    }
    DataModel::ICaptureParam* Param(const char* id)
    {
        return FindAppObject<DataModel::ICaptureParam>(host.widget->GetSkinData().GetSkinModel().GetObjects(), id,
                                                       false);
    }
    DataModel::IConstCaptureParam* ConstParam(const char* id)
    {
        return FindAppObject<DataModel::IConstCaptureParam>(host.widget->GetSkinData().GetSkinModel().GetObjects(),
                                                            id, false);
    }
    const HeadlessWindow* Window(const char* title) { return FindTitled(host.backend, title); }

    CSkinWidgetHost host;
    GUI::Private::CGUIRunLoop loop{&host.backend.GetClock()};
};

/** The skin builder over the test host, whose skin data makes windows on the headless display;
    the skin's open list is run by hand. */
struct CWindowBuildHost
{
    CWindowBuildHost() { host.mSkinUI.mContext = &context; }
    // What the skin opened goes while the run loop is there.
    ~CWindowBuildHost() { host.mSkinUI.Unload(); }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    const GUI::CGUIContext context{backend};
    CSkinHost host{EHost::NativeAndLight};
};

const char* const kWindowSkin =
    "<SKIN width='100' height='60'>"
    "<REQUIRED_OBJECTS object_ids='w.visible;w.opacity;w.h_position;w.v_position;w.title;window.loaded'/>"
    "<WINDOW id='w' title='Tools' width='200' height='120' opacity='50%' h_position='30' "
    "background_color='#c04020'>"
    "<ROW h_align='center' v_align='center' width='200' height='120'>"
    "<WIDGET width='60' height='40' background_color='#2060c0'/>"
    "<WIDGET width='40' height='80' background_color='#f0f0f0'/></ROW>"
    "</WINDOW></SKIN>";

// The window opens with the skin's view, as the element asked (title, opacity, wanted x, centred
// y), hides and shows through its "visible" object, goes with the view and comes back with the
// next one; "window.loaded" follows the skin.
TEST(SkinWindowElements, AWindowOpensWithTheSkinAndClosesWithIt)
{
    CWindowSkinHost h;
    ASSERT_TRUE(h.Load(kWindowSkin));
    EXPECT_EQ(h.host.widget->GetSkinData().GetModel().GetObjects().GetObject("w.focus"), nullptr);
    DataModel::ICaptureParam* visible = h.Param("w.visible");
    DataModel::ICaptureParam* opacity = h.Param("w.opacity");
    DataModel::ICaptureParam* x = h.Param("w.h_position");
    DataModel::IConstCaptureParam* loaded = h.ConstParam("window.loaded");
    auto* title = FindAppObject<DataModel::ICaptureString>(h.host.widget->GetSkinData().GetSkinModel().GetObjects(),
                                                           "w.title", false);
    ASSERT_TRUE(visible != nullptr && opacity != nullptr && x != nullptr && loaded != nullptr && title != nullptr);
    // Built, not open: no native window yet, though the window counts as shown.
    EXPECT_EQ(h.Window("Tools"), nullptr);
    EXPECT_EQ(visible->GetValue(), 1.0);
    EXPECT_EQ(loaded->GetValue(), 0.0);
    EXPECT_EQ(opacity->GetValue(), 0.5);
    EXPECT_STREQ(title->GetValue(), "Tools");

    ASSERT_TRUE(h.host.widget->CreateView({0, 0}));
    EXPECT_EQ(loaded->GetValue(), 1.0);
    const HeadlessWindow* window = h.Window("Tools");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(window->frame.width, 200);
    EXPECT_EQ(window->frame.height, 120);
    EXPECT_EQ(window->frame.x, 30);
    EXPECT_EQ(window->frame.y, (1080 - 120) / 2);
    EXPECT_EQ(x->GetValue(), 30.0);
    for (DataModel::ICaptureParam* param : {visible, opacity, x, h.Param("w.v_position")})
    {
        EXPECT_GE(param->GetValue(), param->GetInfo().GetMinValue());
        EXPECT_LE(param->GetValue(), param->GetInfo().GetMaxValue());
    }

    visible->SetValue(0.0);
    EXPECT_FALSE(window->shown);
    visible->SetValue(1.0);
    EXPECT_TRUE(window->shown);
    opacity->SetValue(1.7);
    EXPECT_EQ(opacity->GetValue(), 1.0);
    // A position written moves the window to its nearest integer and reads back as written.
    x->SetValue(-10.5);
    EXPECT_EQ(window->frame.x, -11);
    EXPECT_EQ(x->GetValue(), -10.5);
    DataModel::ICaptureParam* y = h.Param("w.v_position");
    y->SetValue(2500.0);
    EXPECT_EQ(window->frame.y, 2500);
    EXPECT_EQ(y->GetValue(), 2500.0);
    for (DataModel::ICaptureParam* param : {opacity, x, y})
    {
        EXPECT_GE(param->GetValue(), param->GetInfo().GetMinValue());
        EXPECT_LE(param->GetValue(), param->GetInfo().GetMaxValue());
    }

    h.host.widget->DestroyView();
    EXPECT_EQ(h.Window("Tools"), nullptr);
    EXPECT_EQ(loaded->GetValue(), 0.0);
    ASSERT_TRUE(h.host.widget->CreateView({0, 0}));
    ASSERT_NE(h.Window("Tools"), nullptr);
    EXPECT_TRUE(h.Window("Tools")->shown);

    h.host.widget->UnloadSkin();
    EXPECT_EQ(h.Window("Tools"), nullptr);
    EXPECT_EQ(h.host.widget->GetSkinData().GetRegisteredCount(), 0u);
}

// The window's content is drawn in the window: its background and the two widgets of its row.
// A skin refreshing with a high priority displays at once what was invalidated.
TEST(SkinWindowElements, TheWindowShowsItsContent)
{
    CWindowBuildHost h;
    h.host.mSkinUI.mPriority = 2;
    ASSERT_TRUE(h.host.mFactory.LoadFromString(kWindowSkin, nullptr)) << h.host.Log();
    EXPECT_TRUE(h.host.mSkinUI.mOpenList.Run());
    EXPECT_GT(h.loop.RunPending(), 0);
    const HeadlessWindow* window = FindTitled(h.backend, "Tools");
    ASSERT_NE(window, nullptr);
    cairo_surface_t* picture = window->backBuffer;
    ASSERT_NE(picture, nullptr);
    cairo_surface_flush(picture);
    ASSERT_EQ(cairo_image_surface_get_width(picture), 200);
    ASSERT_EQ(cairo_image_surface_get_height(picture), 120);
    auto pixel = [picture](int px, int py) {
        const unsigned char* row = cairo_image_surface_get_data(picture) + py * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const std::uint32_t*>(row)[px];
    };
    EXPECT_EQ(pixel(5, 5), 0xFFC04020u);
    // The row's 100 x 80 content is centred: the first widget from x 50, the second from x 110.
    EXPECT_EQ(pixel(70, 60), 0xFF2060C0u);
    EXPECT_EQ(pixel(120, 60), 0xFFF0F0F0u);

    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/skin-window.png";
    EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS);
}

// A window whose content is a sub-skin opens with the skin's view and shows its sub-skin; its id names the window's objects and, after ".content", the sub-skin's. Its sides are
// bounded like a WINDOW's.
TEST(SkinWindowElements, ASubSkinWindowOpensWithTheSkinAndLoadsItsSubSkin)
{
    CWindowSkinHost h;
    // What the sub-skin draws is displayed at once.
    h.host.widget->SetRefreshPriority(2);
    const char* const inner = "&lt;SKIN&gt;&lt;WIDGET width='80' height='50' background_color='#2060c0'/&gt;&lt;/SKIN&gt;";
    ASSERT_TRUE(h.Load(std::string("<SKIN><REQUIRED_OBJECTS object_ids='s.visible;s.content.loaded'/>"
                                   "<VLML_WINDOW id='s' title='Panel' width='80' height='50' innerVLML=\"") +
                       inner + "\"/></SKIN>"));
    DataModel::ICaptureParam* visible = h.Param("s.visible");
    DataModel::IConstCaptureParam* loaded = h.ConstParam("s.content.loaded");
    ASSERT_TRUE(visible != nullptr && loaded != nullptr);
    EXPECT_EQ(h.Window("Panel"), nullptr);

    ASSERT_TRUE(h.host.widget->CreateView({0, 0}));
    const HeadlessWindow* window = h.Window("Panel");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(window->frame.width, 80);
    EXPECT_EQ(window->frame.height, 50);
    EXPECT_EQ(loaded->GetValue(), 1.0);
    h.loop.RunPending();
    cairo_surface_t* picture = window->backBuffer;
    ASSERT_NE(picture, nullptr);
    cairo_surface_flush(picture);
    const unsigned char* row = cairo_image_surface_get_data(picture) + 25 * cairo_image_surface_get_stride(picture);
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(row)[40], 0xFF2060C0u);
    const char* folder = std::getenv("VELMOR_SCREENSHOTS");
    const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/skin-subskin-window.png";
    EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS);

    visible->SetValue(0.0);
    EXPECT_FALSE(window->shown);
    h.host.widget->UnloadSkin();
    EXPECT_EQ(h.Window("Panel"), nullptr);
    EXPECT_EQ(h.host.widget->GetSkinData().GetRegisteredCount(), 0u);

    CWindowBuildHost big;
    big.host.mSkinUI.mScale = 2.0;
    ASSERT_TRUE(big.host.mFactory.LoadFromString(
        "<SKIN><VLML_WINDOW title='Big' width='10000' height='50'/></SKIN>", nullptr))
        << big.host.Log();
    EXPECT_NE(big.host.Log().find("W:VLML_WINDOW: \"width\": 20000 pixels is out of range, 16384 is used"),
              std::string::npos)
        << big.host.Log();
}

// The window's own attributes: shown unless "visible" is false or "modal" is true (then it has no
// native window until first shown), its opacity clamped (an empty one keeps the window's own),
// its title (empty without one) and its wanted position (an unset axis is centred).
TEST(SkinWindowElements, TheWindowsOwnAttributes)
{
    struct SCase
    {
        const char* attributes;
        bool opened;
        float opacity;
        const char* title;
        int x; // -1: centred
    } const cases[] = {
        {"", true, 1.0f, "", -1},
        {"visible='false'", false, 1.0f, "", -1},
        {"visible='0' title='T'", false, 1.0f, "T", -1},
        {"modal='true' visible='true'", false, 1.0f, "", -1},
        {"modal='false'", true, 1.0f, "", -1},
        {"opacity=''", true, 1.0f, "", -1},
        {"opacity='50%'", true, 0.5f, "", -1},
        {"opacity='150%'", true, 1.0f, "", -1},
        {"opacity='-2'", true, 0.0f, "", -1},
        {"opacity='0.25'", true, 0.25f, "", -1},
        {"h_position='100'", true, 1.0f, "", 100},
        {"h_position='-10.5'", true, 1.0f, "", -11},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CWindowBuildHost h;
        const std::string skin = std::string("<SKIN><REQUIRED_OBJECTS object_ids='w.visible;w.opacity;w.title'/>") +
                                 "<WINDOW id='w' width='50' height='20' " + c.attributes + "/></SKIN>";
        ASSERT_TRUE(h.host.mFactory.LoadFromString(skin.c_str(), nullptr)) << h.host.Log();
        EXPECT_EQ(h.host.mSkinUI.mOpenList.Run(), c.opened);
        const auto& objects = h.host.mSkinUI.mModel.GetObjects();
        auto* visible = FindAppObject<DataModel::ICaptureParam>(objects, "w.visible", false);
        auto* opacity = FindAppObject<DataModel::ICaptureParam>(objects, "w.opacity", false);
        auto* title = FindAppObject<DataModel::ICaptureString>(objects, "w.title", false);
        ASSERT_TRUE(visible != nullptr && opacity != nullptr && title != nullptr);
        EXPECT_EQ(h.backend.GetWindowCount(), c.opened ? 1 : 0);
        EXPECT_EQ(visible->GetValue(), c.opened ? 1.0 : 0.0);
        EXPECT_EQ(opacity->GetValue(), c.opacity);
        EXPECT_STREQ(title->GetValue(), c.title);
        if (!c.opened)
        {
            // Shown through its object, it gets its native window, its content and its place.
            visible->SetValue(1.0);
            EXPECT_EQ(h.backend.GetWindowCount(), 1);
        }
        const HeadlessWindow* window = FindTitled(h.backend, c.title);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->shown);
        EXPECT_EQ(window->frame.width, 50);
        EXPECT_EQ(window->frame.x, c.x != -1 ? c.x : (1920 - 50) / 2);
        EXPECT_EQ(window->frame.y, (1080 - 20) / 2);
    }
}

// Only a skin refreshing with a high priority displays a window's content at once; otherwise
// the display cycle draws it.
TEST(SkinWindowElements, ImmediateDisplayFollowsTheRefreshPriority)
{
    for (const int priority : {0, 1, 2})
    {
        SCOPED_TRACE(priority);
        CWindowBuildHost h;
        h.host.mSkinUI.mPriority = priority;
        ASSERT_TRUE(h.host.mFactory.LoadFromString(kWindowSkin, nullptr)) << h.host.Log();
        ASSERT_TRUE(h.host.mSkinUI.mOpenList.Run());
        h.loop.RunPending();
        const HeadlessWindow* window = FindTitled(h.backend, "Tools");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->presented.empty(), priority < 2);
    }
}

// A side beyond the bound after scaling is clamped, with a warning naming it.
TEST(SkinWindowElements, AWindowLargerThanTheBoundIsClamped)
{
    CWindowBuildHost h;
    h.host.mSkinUI.mScale = 2.0;
    ASSERT_TRUE(h.host.mFactory.LoadFromString("<SKIN><WINDOW title='Big' width='10000' height='50'/></SKIN>", nullptr))
        << h.host.Log();
    EXPECT_NE(h.host.Log().find("W:WINDOW: \"width\": 20000 pixels is out of range, 16384 is used"), std::string::npos)
        << h.host.Log();
    EXPECT_EQ(h.host.Log().find("\"height\""), std::string::npos) << h.host.Log();
    EXPECT_TRUE(h.host.mSkinUI.mOpenList.Run());
    const HeadlessWindow* window = FindTitled(h.backend, "Big");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->frame.width, Detail::kMaxSkinSide);
    EXPECT_EQ(window->frame.height, 100);
}

SStackDepths Levels(std::size_t levels, std::size_t frames, std::size_t openLists)
{
    SStackDepths depths;
    depths.cells = depths.fonts = depths.escapements = depths.textColors = levels;
    depths.widgets = depths.seconds = frames;
    depths.openLists = openLists;
    return depths;
}

// A window opens two levels and two frames (its own and its content's) and its open list; its
// end closes all of them, nested windows too, so that the root's end and a failed parse's reset
// leave every stack empty. A skin that cannot make windows says so and stays balanced.
TEST(SkinWindowElements, TheWindowStackIsEmptyAfterTheSkinAndAfterAFailedParse)
{
    struct SCase
    {
        const char* name;
        const char* skin;
        bool context;
        bool loads;
    } const cases[] = {
        {"window", "<SKIN><WINDOW><WIDGET/></WINDOW><WIDGET/></SKIN>", true, true},
        {"window in a window", "<SKIN><WINDOW><WINDOW/></WINDOW><WIDGET/></SKIN>", true, true},
        {"malformed", "<SKIN><WINDOW><ROW></SKIN>", true, false},
        {"no GUI context", "<SKIN><WINDOW><WIDGET/></WINDOW><WIDGET/></SKIN>", false, false},
    };
    Platform::HeadlessGUI::CHeadlessBackend backend;
    const GUI::CGUIContext context(backend);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSkinHost host(EHost::NativeAndLight);
        host.mSkinUI.mContext = c.context ? &context : nullptr;
        EXPECT_EQ(host.mFactory.LoadFromString(c.skin, nullptr), c.loads) << host.Log();
        if (!c.context)
        {
            EXPECT_NE(host.Log().find("E:WINDOW: this skin cannot open windows"), std::string::npos) << host.Log();
        }
        // What SKIN keeps open: its level and the frames of the host's two widgets, and its list.
        const SStackDepths inSkin = Levels(1, 2, 1);
        std::vector<std::pair<std::string, SStackDepths>> ends(host.mParser.mEnds.begin(), host.mParser.mEnds.end());
        if (c.loads || !c.context)
        {
            ASSERT_FALSE(ends.empty());
            EXPECT_EQ(ends.back(), (std::pair<std::string, SStackDepths>("SKIN", SStackDepths{})));
            for (const auto& [name, depths] : ends)
            {
                if (name == "WINDOW" && depths.widgets == inSkin.widgets)
                {
                    EXPECT_EQ(depths, inSkin) << name;
                }
            }
        }
        host.mFactory.Reset();
        EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths(), SStackDepths{});
        if (!c.loads)
        {
            EXPECT_EQ(host.mSkinUI.RegistrationCount(), 0u);
        }
    }
}

// The off-screen mode of a native widget: an explicit false of either buffering attribute wins
// over the type.
TEST(SkinWindowElements, OffscreenModeOfANativeWidget)
{
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        int mode;
    } const cases[] = {
        {{}, 2},
        {{{"offscreen_type", "card"}}, 1},
        {{{"offscreen_type", "none"}}, 0},
        {{{"offscreen_type", "CARD"}}, 2},
        {{{"offscreen_type", "card"}, {"buffered", "false"}}, 0},
        {{{"offscreen_type", "card"}, {"anti_flicker", "true"}}, 1},
        {{{"anti_flicker", "0"}}, 0},
        {{{"buffered", "1"}}, 2},
        {{{"buffered", ""}}, 0},
    };
    for (const SCase& c : cases)
    {
        Containers::CNamedAttributes attributes;
        std::string text;
        for (const auto& [name, value] : c.attributes)
        {
            attributes.SetValue(name, value);
            text += std::string(name) + "=" + value + " ";
        }
        EXPECT_EQ(Detail::ReadOffscreenMode(attributes), c.mode) << text;
    }
}

/** The order of a parent's child widgets, bottom to top. */
std::vector<GUI::IWidget*> Children(GUI::CWidget& parent)
{
    std::vector<GUI::IWidget*> children;
    std::unique_ptr<Containers::I2WaysIterator<GUI::IWidget*>> it(parent.GetChildren(false));
    for (it->First(); !it->IsDone(); it->Next())
        children.push_back(it->GetItem());
    return children;
}

// A native widget opens in its parent just above its sibling, or at the back without one, and
// answers whether it was created.
TEST(SkinWindowElements, OpenWidgetCommandCreatesAboveItsSibling)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    GUI::CWidget parent, a, b, withSibling, alone;
    GUI::CWidgetWindow view(backend, parent);
    ASSERT_TRUE(view.Create({0, 0}));
    ASSERT_TRUE(a.CreateInWidget(parent));
    ASSERT_TRUE(b.CreateInWidget(parent));
    EXPECT_TRUE(TOpenWidgetCommand<GUI::IWidget>(&withSibling, &parent, &a).Execute());
    EXPECT_EQ(Children(parent), (std::vector<GUI::IWidget*>{&a, &withSibling, &b}));
    EXPECT_TRUE(TOpenWidgetCommand<GUI::IWidget>(&alone, &parent, nullptr).Execute());
    EXPECT_EQ(Children(parent), (std::vector<GUI::IWidget*>{&alone, &a, &withSibling, &b}));
    EXPECT_FALSE(TOpenWidgetCommand<GUI::IWidget>(&alone, nullptr, nullptr).Execute());
    EXPECT_FALSE(TOpenWidgetCommand<GUI::IWidget>(nullptr, &parent, nullptr).Execute());
}

} // namespace
} // namespace Velmor::AppEngine::Testing
