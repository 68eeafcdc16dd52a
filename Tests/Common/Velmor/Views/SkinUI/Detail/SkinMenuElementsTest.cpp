/*
 * Skins written as markup are loaded, shown on a headless window backend and driven by synthetic
 * mouse and key events, to check what their action buttons, popup menus and file menus run, draw,
 * write or refuse. A press travels from the backend through the skin's window to a button, which
 * runs an action; where that action opens a menu, the installed menu tracker receives it, records
 * it and picks an entry. Effects are read from a run counter shared by the whole process, from the
 * model's parameters and strings, or from the load's log. Order matters: the counting action type
 * is registered before a skin host is made, pictures are written before the skin that names them
 * is loaded, and a tracker is installed before the menu opens.
 */
#include "../SkinUITestSupport.h"
#include "../SkinWidgetTestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/AppEngine/Connect/IAppObjectsDictionary.h"
#include "Velmor/AppEngine/CustomActions/ICustomAction.h"
#include "Velmor/AppEngine/CustomActions/ICustomActionFactory.h"
#include "Velmor/AppEngine/ISkinModelExposure.h"
#include "Velmor/AppEngine/CustomActions/ModelActionRegistry.h"
#include "Velmor/Views/SkinUI/Detail/SkinElements.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionInfo.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Velmor::AppEngine::Testing
{
namespace
{

/** Runs of the counting actions, by the id of their ACTION element. */
std::map<std::string, int>& Runs()
{
    // Built on the first call and kept until the process ends, so counts pass from one test to the
    // next unless cleared. Reading an id that has not run yet inserts it with 0, which lets a test
    // compare Runs()["a"] with 0 without looking for the key first.
    static std::map<std::string, int> runs;
    return runs;
}

// Stands in for a real action by adding one to the count of its id. It accepts whatever model it
// is connected to and keeps nothing of it, so disconnecting has nothing to undo.
class CCountAction final : public ICustomAction
{
public:
    explicit CCountAction(std::string id) : mId(std::move(id)) {}
    void Execute() override { ++Runs()[mId]; }
    // Hands back the log that was set before, so that a caller can put it back afterwards. The
    // pointer is only stored here, neither used nor deleted.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mLog, log); }
    bool ConnectToModel(IAppModelConnect&) override { return true; }
    void DisconnectFromModel() override {}

private:
    std::string mId;
    Core::IMessageLog* mLog = nullptr;
};

// Makes one counting action per request. The log set here stays with the factory and is not passed
// on to the actions it creates.
class CCountActionFactory final : public ICustomActionFactory
{
public:
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return std::exchange(mLog, log); }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override
    {
        // The attribute may be absent, and a std::string must not be built from a null pointer.
        // Such an action counts under the empty id.
        const char* id = attributes.GetValue("id");
        return new CCountAction(id != nullptr ? id : "");
    }

private:
    Core::IMessageLog* mLog = nullptr;
};

/** Every skin model factory made from now on knows the type "Count". */
class SkinMenuElements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterModelActionType("Count", [] { return static_cast<ICustomActionFactory*>(new CCountActionFactory()); });
        // The registration above and this clearing run before each test of the fixture, but not
        // between the cases inside one test. Tests that loop over cases and count runs therefore
        // clear the map again themselves.
        Runs().clear();
    }
};

/** Answers every menu shown with a path of item indices (a submenu's index descends into it),
    and records what the menu showed. */
class CIndexTracker final : public GUI::IMenuTracker
{
public:
    // Installs itself for the whole process, and the destructor leaves no tracker installed
    // instead of restoring an earlier one. If two are alive, the later one gets the menus, and
    // once it is gone neither does. An empty path means that the menu is shown and dismissed
    // without a choice.
    explicit CIndexTracker(std::vector<int> path = {}) : mPath(std::move(path)) { GUI::CMenuBase::SetTracker(this); }
    ~CIndexTracker() override { GUI::CMenuBase::SetTracker(nullptr); }
    void Track(GUI::CMenuBase& menu, GUI::Private::BackendWindow owner, std::int32_t x, std::int32_t y) override
    {
        ++shown;
        shownOver = owner;
        at = Core::C2DPoint(x, y);
        // Described before the choice is made, because choosing can run actions and change the
        // parameters behind the check marks. The text is thus the menu as it was presented.
        view = Describe(menu);
        // This local hides the member of the same name from here on: the member is the position,
        // the local the menu reached so far.
        GUI::CMenuBase* at = &menu;
        for (std::size_t i = 0; at != nullptr && i < mPath.size(); ++i)
        {
            // The last index chooses, the ones before it descend. With the path {3, 2, 0} the walk
            // enters the submenu of item 3, then the submenu of its item 2, and chooses item 0
            // there. An index past the end on the way down, or an item without a submenu, ends the
            // walk with nothing chosen.
            if (i + 1 == mPath.size())
                at->ChooseItem(mPath[i]);
            else
                at = mPath[i] < at->GetItemsCount() ? at->GetItem(mPath[i]).submenu : nullptr;
        }
    }
    /** "title" per item, "-" a separator, "[title: ...]" a submenu, "*" after a checked one. */
    static std::string Describe(GUI::CMenuBase& menu)
    {
        // Submenus are described by recursion, and the star comes after the closing bracket, so
        // "[More: Beta]*" means that More itself is checked, not Beta. An empty menu gives an
        // empty text, and a submenu item without a menu behind it is written as its bare title.
        std::string text;
        for (int i = 0; i < menu.GetItemsCount(); ++i)
        {
            const GUI::CMenuBase::SItemView item = menu.GetItem(i);
            text += i == 0 ? "" : ", ";
            if (item.kind == GUI::CMenuBase::EItemKind::kSeparator)
                text += "-";
            else if (item.kind == GUI::CMenuBase::EItemKind::kSubMenu && item.submenu != nullptr)
                text += "[" + item.title + ": " + Describe(*item.submenu) + "]";
            else
                text += item.title;
            text += item.checked ? "*" : "";
        }
        return text;
    }
    // Counts the calls to Track. The fields below keep just the latest menu, so a test that opens
    // several has to compare after each one.
    int shown = 0;
    GUI::Private::BackendWindow shownOver = 0;
    Core::C2DPoint at;
    std::string view;

private:
    std::vector<int> mPath;
};

// Joins the entries of the widget's log, progress notes included, with the numeric type in front
// of each. It serves as the failure message of a load.
std::string MenuSkinLog(CGUISkinWidget& widget)
{
    std::string text;
    for (const auto& entry : widget.GetMessageLog().GetEntries())
        text += std::to_string(entry.type) + ":" + entry.text.GetString() + " | ";
    return text;
}

// The cast is unchecked: the skin's widget has to exist and be a light widget adapter. The tests
// call this after CreateView.
GUI::CLightWidgetAdapter& MenuSkinAdapter(CGUISkinWidget& widget)
{
    return static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget());
}

/** A mouse event at the point of the skin's window. */
GUI::Private::SBackendInput MenuSkinMouse(CGUISkinWidget& widget, GUI::Private::EBackendInput kind, int x, int y,
                                          int button, std::uint32_t buttons)
{
    // The field button names the one button that changed, or -1 for a plain move, while buttons is
    // the mask of those held after the event.
    GUI::Private::SBackendInput event;
    event.kind = kind;
    event.window = MenuSkinAdapter(widget).GetWindow();
    event.x = x;
    event.y = y;
    event.button = button;
    event.buttons = buttons;
    return event;
}

/** Moves there, presses the button (0 left, 1 right) and calls back while it is held, releases. */
template <class WhileHeld>
void ClickMenuSkin(CSkinWidgetHost& host, int x, int y, int button, WhileHeld whileHeld)
{
    using GUI::Private::EBackendInput;
    CGUISkinWidget& widget = *host.widget;
    // Button 0 selects the left mask and any other value the right one. The mask goes with the
    // press only: the move and the release send 0, as no button is down at those moments.
    const std::uint32_t held = button == 0 ? GUI::Private::kBackendButtonLeft : GUI::Private::kBackendButtonRight;
    host.backend.Send(MenuSkinMouse(widget, EBackendInput::kMotion, x, y, -1, 0));
    host.backend.Send(MenuSkinMouse(widget, EBackendInput::kButtonDown, x, y, button, held));
    whileHeld();
    host.backend.Send(MenuSkinMouse(widget, EBackendInput::kButtonUp, x, y, button, 0));
}

// A left click with nothing to check between press and release.
void ClickMenuSkin(CSkinWidgetHost& host, int x, int y)
{
    ClickMenuSkin(host, x, y, 0, [] {});
}

template <class T>
T* FindMenuSkinObject(CGUISkinWidget& widget, const char* id)
{
    // The result is null when the model holds no such object of the type asked for. Callers that
    // use it unchecked rely on their skin declaring the id.
    return FindAppObject<T>(widget.GetSkinData().GetSkinModel().GetObjects(), id, false);
}

/** A picture file of one colour with a lighter frame, beside the skin. */
void WriteButtonPicture(const std::string& skinPath, const char* name, double red, double green, double blue,
                        bool pushed)
{
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 16);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_paint(cr);
    // Raised: light above and left; pushed: the shade swaps sides.
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, pushed ? 0.1 : 0.9, pushed ? 0.1 : 0.9, pushed ? 0.1 : 0.9);
    cairo_move_to(cr, 1, 15);
    cairo_line_to(cr, 1, 1);
    cairo_line_to(cr, 31, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, pushed ? 0.9 : 0.1, pushed ? 0.9 : 0.1, pushed ? 0.9 : 0.1);
    cairo_move_to(cr, 31, 1);
    cairo_line_to(cr, 31, 15);
    cairo_line_to(cr, 1, 15);
    cairo_stroke(cr);
    cairo_destroy(cr);
    const std::string file = (std::filesystem::path(skinPath).parent_path() / name).string();
    // A failed ASSERT leaves this helper only, not the test that called it, and it requires a
    // function returning void.
    ASSERT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(picture);
}

// The two pictures differ in fill and in the shade of the top left corner, so a test can tell from
// either pixel which one is drawn. They must lie beside the skin before it is loaded, since the
// skins name them without a folder.
void WriteButtonPictures(const std::string& skinPath)
{
    WriteButtonPicture(skinPath, "up.png", 0.2, 0.4, 0.8, false);
    WriteButtonPicture(skinPath, "down.png", 0.1, 0.2, 0.5, true);
}

std::uint32_t MenuSkinPixel(cairo_surface_t* picture, int x, int y)
{
    // Cairo asks for a flush before the pixels are read directly. The stride is in bytes, so the
    // row is found on the byte pointer and only then read as 32-bit pixels. The point is not
    // checked against the picture's size.
    cairo_surface_flush(picture);
    const unsigned char* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// Redraws first, so that the back buffer shows the present state. The surface belongs to the
// backend and callers do not destroy it. Pixel values to be compared across two paints are copied
// out before the second.
cairo_surface_t* PaintMenuSkin(CGUISkinWidget& widget)
{
    MenuSkinAdapter(widget).Redraw();
    return MenuSkinAdapter(widget).GetBackend().GetBackBuffer(MenuSkinAdapter(widget).GetWindow());
}

// Two picture buttons side by side, then an invisible one, each 32 by 16; the first one's pushed
// state as text below them.
const char* const kButtonsSkin =
    "<SKIN width='96' height='32' background_color='#202020'>"
    "<ACTION type='Count' id='a' name='Alpha'/><ACTION type='Count' id='b' name='Beta'/>"
    "<COLUMN><ROW><IMAGE_ACTION_BUTTON id='one' action_id='a' right_click_action_id='b' image='up.png'"
    " image_pushed='down.png'/>"
    "<IMAGE_ACTION_BUTTON action_id='a' action='b' image='up.png' image_pushed='down.png'/>"
    "<INVISIBLE_ACTION_BUTTON action_id='b' width='32' height='16' execute_on_mouse_down='1'/></ROW>"
    "<PARAM_TEXT param_id='one.pushed' width='96' height='16' font_size='12'/>"
    "</COLUMN></SKIN>";

TEST_F(SkinMenuElements, AClickOnAnActionButtonRunsItsActionOnce)
{
    struct SCase
    {
        const char* what;
        int x;
        int button;
        int aWhileHeld, bWhileHeld; // runs while the button is held
        int a, b;                   // and after the release
    };
    // The row puts the three buttons at columns 0 to 31, 32 to 63 and 64 to 95, so x = 8, 40 and
    // 72 hit the first, second and third, and y = 8 is the middle of their 16 rows.
    const SCase cases[] = {
        {"left click on the first", 8, 0, 0, 0, 1, 0},
        {"right click on the first", 8, 1, 0, 0, 0, 1},
        {"\"action\" wins over \"action_id\"", 40, 0, 0, 0, 0, 1},
        {"on mouse down", 72, 0, 0, 1, 0, 1},
        {"right click without a right action", 40, 1, 0, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Runs().clear();
        CSkinWidgetHost host;
        const std::string path = host.Write(kButtonsSkin, "skin.xml");
        WriteButtonPictures(path);
        ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0)) << MenuSkinLog(*host.widget);
        ASSERT_TRUE(host.widget->CreateView({0, 0}));
        // The callback sits between press and release, which separates the two ways of running. An
        // ordinary button still counts 0 there and 1 afterwards, while the one that executes on
        // mouse down counts 1 already and must not count again on release.
        ClickMenuSkin(host, c.x, 8, c.button, [&] {
            EXPECT_EQ(Runs()["a"], c.aWhileHeld);
            EXPECT_EQ(Runs()["b"], c.bWhileHeld);
        });
        EXPECT_EQ(Runs()["a"], c.a);
        EXPECT_EQ(Runs()["b"], c.b);
    }
}

TEST_F(SkinMenuElements, AClickOnAnActionButtonIsOneEditGestureOfTheSkin)
{
    // Both buttons are tried because the left and the right click run different actions, and each
    // has to be bracketed by exactly one begin and one end.
    for (const int button : {0, 1})
    {
        SCOPED_TRACE(button);
        CSkinWidgetHost host;
        const std::string path = host.Write(kButtonsSkin, "skin.xml");
        WriteButtonPictures(path);
        ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0)) << MenuSkinLog(*host.widget);
        ASSERT_TRUE(host.widget->CreateView({0, 0}));
        CGUISkinData& data = host.widget->GetSkinData();
        CCounter begins;
        CCounter ends;
        data.GetBeginCaptureEventProvider()->AddListener(&begins);
        data.GetEndCaptureEventProvider()->AddListener(&ends);
        ClickMenuSkin(host, 8, 8, button, [&] { EXPECT_TRUE(data.IsCapturing()); });
        EXPECT_FALSE(data.IsCapturing());
        EXPECT_EQ(begins.count, 1);
        EXPECT_EQ(ends.count, 1);
        // The counters are declared after the host and so are destroyed before it. They are taken
        // off the skin's event providers while both sides still exist.
        Core::ICommand* listener = &begins;
        data.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
        listener = &ends;
        data.GetEndCaptureEventProvider()->RemoveListener(listener, false);
    }
}

// The menu captures while it is up, so that a choice made in it is one edit gesture of the skin.
TEST_F(SkinMenuElements, APopupMenuIsOneEditGestureOfTheSkinWhileItIsUp)
{
    CSkinWidgetHost host;
    const std::string skin = "<SKIN width='32' height='16'><ACTION type='Count' id='a'/>"
                             "<POPUP_MENU id='menu'><MENU_ITEM action_id='a'/></POPUP_MENU>"
                             "<INVISIBLE_ACTION_BUTTON action_id='menu.Popup' width='32' height='16'/></SKIN>";
    ASSERT_TRUE(host.widget->LoadSkin(host.Write(skin, "skin.xml").c_str(), 1.0)) << MenuSkinLog(*host.widget);
    ASSERT_TRUE(host.widget->CreateView({0, 0}));
    CGUISkinData& data = host.widget->GetSkinData();
    CCounter begins;
    CCounter ends;
    data.GetBeginCaptureEventProvider()->AddListener(&begins);
    data.GetEndCaptureEventProvider()->AddListener(&ends);
    // The tracker chooses item 0 inside Track, so the menu has opened, run its action and closed
    // by the time Execute returns. The counts can be compared right away.
    CIndexTracker tracker({0});
    // Executed directly and not by a click, because a click on the button is an edit gesture of
    // its own and would blur what the menu contributes.
    FindMenuSkinObject<DataModel::Objects::IConstAction>(*host.widget, "menu.Popup")->Execute();
    EXPECT_EQ(tracker.shown, 1);
    EXPECT_FALSE(data.IsCapturing());
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    Core::ICommand* listener = &begins;
    data.GetBeginCaptureEventProvider()->RemoveListener(listener, false);
    listener = &ends;
    data.GetEndCaptureEventProvider()->RemoveListener(listener, false);
}

TEST_F(SkinMenuElements, AnActionButtonPublishesItsPushedStateAndDrawsItsPushedPicture)
{
    CSkinWidgetHost host;
    const std::string path = host.Write(kButtonsSkin, "skin.xml");
    WriteButtonPictures(path);
    ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(host.widget->CreateView({0, 0}));
    auto* pushed = FindMenuSkinObject<DataModel::IConstCaptureParam>(*host.widget, "one.pushed");
    ASSERT_NE(pushed, nullptr);
    EXPECT_STREQ(pushed->GetInfo().GetName(), "Pushed");
    EXPECT_EQ(pushed->GetInfo().GetMaxValue(), 1.0);
    EXPECT_EQ(pushed->GetValue(), 0.0);

    // The normal picture's light frame at the top left, its blue inside.
    cairo_surface_t* picture = PaintMenuSkin(*host.widget);
    // A width of 96 confirms that the picture is at scale 1, where skin coordinates are pixel
    // coordinates. The samples below depend on that.
    ASSERT_EQ(cairo_image_surface_get_width(picture), 96);
    const std::uint32_t raisedCorner = MenuSkinPixel(picture, 1, 1);
    const std::uint32_t normalInside = MenuSkinPixel(picture, 16, 8);
    // The checks run while the button is held, since the pushed value and the pushed picture last
    // only until the release. After the click the parameter is back at 0.
    ClickMenuSkin(host, 8, 8, 0, [&] {
        EXPECT_EQ(pushed->GetValue(), 1.0);
        cairo_surface_t* down = PaintMenuSkin(*host.widget);
        EXPECT_NE(MenuSkinPixel(down, 16, 8), normalInside);
        EXPECT_NE(MenuSkinPixel(down, 1, 1), raisedCorner);
        // The first pushed, the second as it was.
        EXPECT_EQ(MenuSkinPixel(down, 32 + 16, 8), normalInside);
        const char* folder = std::getenv("VELMOR_SCREENSHOTS");
        const std::string file = std::string(folder != nullptr ? folder : "/tmp") + "/skin-action-buttons.png";
        EXPECT_EQ(cairo_surface_write_to_png(down, file.c_str()), CAIRO_STATUS_SUCCESS);
    });
    EXPECT_EQ(pushed->GetValue(), 0.0);
}

TEST_F(SkinMenuElements, ActionButtonsTakeTheirPictureOrTheirGivenSize)
{
    struct SCase
    {
        const char* element;
        int width, height;
    };
    const SCase cases[] = {
        {"<IMAGE_ACTION_BUTTON action_id='a' image='up.png'/>", 32, 16},
        {"<IMAGE_ACTION_BUTTON action_id='a' image='up.png' scaling='2'/>", 64, 32},
        {"<INVISIBLE_ACTION_BUTTON action_id='a' width='20' height='10'/>", 20, 10},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        CSkinHost host(EHost::NativeAndLight);
        // The skin goes through a file because its picture names are relative to it. With no size
        // given, a button takes the 32 by 16 of its picture, and scaling='2' makes that 64 by 32.
        const std::string path = CSkinWidgetHost::Write(
            std::string("<SKIN><ACTION type='Count' id='a'/>") + c.element + "</SKIN>", "skin.xml");
        WriteButtonPictures(path);
        ASSERT_TRUE(host.mFactory.LoadFromFile(path.c_str(), nullptr)) << host.Log();
        // A successful load alone is not enough here: the log must be free of errors too.
        EXPECT_EQ(host.Log().find("E:"), std::string::npos) << host.Log();
        ASSERT_EQ(host.mSkinUI.mLightWidgets.size(), 1u);
        GUI::CLightWidget& button = *host.mSkinUI.mLightWidgets[0];
        EXPECT_EQ(button.GetGraphics().GetSize().width, c.width);
        EXPECT_EQ(button.GetGraphics().GetSize().height, c.height);
        // Its action is connected: it is enabled.
        EXPECT_TRUE(button.IsEnabled());
    }
}

// A context menu opened by a button: items in document order, the action item titled by its
// action, a submenu made of an item with children (whose own action is not used, whose check mark
// is), check marks that follow parameters.
const char* const kMenuSkin =
    "<SKIN width='64' height='16'>"
    "<ACTION type='Count' id='a' name='Alpha'/><ACTION type='Count' id='b' name='Beta'/>"
    "<PARAM id='flag' max='1'/><PARAM id='level' max='3'/>"
    "<POPUP_MENU id='menu' name='Context'>"
    "<MENU_ITEM name='not shown' action_id='a'/><MENU_SEPARATOR/><MENU_ITEM name='Plain'/>"
    "<MENU_ITEM name='More' action_id='a' checked_param_id='flag'><MENU_ITEM action_id='b'/><MENU_SEPARATOR/>"
    "<MENU_ITEM name='Deeper'><MENU_ITEM action_id='a' checked_param_id='level'/></MENU_ITEM></MENU_ITEM>"
    "<MENU_ITEM name='Checked' checked_param_id='flag'/></POPUP_MENU>"
    "<ROW><INVISIBLE_ACTION_BUTTON action_id='b' width='32' height='16'/>"
    "<INVISIBLE_ACTION_BUTTON action_id='menu.Popup' width='32' height='16'/></ROW>"
    "<ACTION type='Count' id='selected'/><ACTION_TRIGGER action_id='selected' event_id='menu.item_selected'/>"
    "</SKIN>";

TEST_F(SkinMenuElements, APopupMenuShowsItsEntriesInDocumentOrderAndTheChosenItemRunsItsAction)
{
    struct SCase
    {
        std::vector<int> path;
        int a, b;
        int selected; // item-selected events
    };
    // Separators take an index of their own. The top level is 0 Alpha, 1 separator, 2 Plain, 3
    // More, 4 Checked, and inside More it is 0 Beta, 1 separator, 2 Deeper. The plain item still
    // raises the selected event although it has no action, whereas a separator or a dismissal
    // raises none.
    const SCase cases[] = {
        {{0}, 1, 0, 1},       // the item bound to "a"
        {{2}, 0, 0, 1},       // a plain item runs nothing
        {{1}, 0, 0, 0},       // a separator is no choice
        {{3, 0}, 0, 1, 1},    // into the submenu: "b"
        {{3, 2, 0}, 1, 0, 1}, // two levels down
        {{}, 0, 0, 0},        // dismissed
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.path));
        Runs().clear();
        CSkinWidgetHost host;
        const std::string path = host.Write(kMenuSkin, "skin.xml");
        ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0)) << MenuSkinLog(*host.widget);
        ASSERT_TRUE(host.widget->CreateView({100, 50}));
        auto* popup = FindMenuSkinObject<DataModel::Objects::IConstAction>(*host.widget, "menu.Popup");
        ASSERT_NE(popup, nullptr);
        EXPECT_STREQ(popup->GetInfo().GetName(), "Context");
        FindMenuSkinObject<DataModel::ICaptureParam>(*host.widget, "flag")->SetValue(1.0);

        CIndexTracker tracker(c.path);
        // Column 40 falls on the second button, which runs menu.Popup. The first one runs "b" and
        // would spoil the counts.
        ClickMenuSkin(host, 40, 8);
        EXPECT_EQ(tracker.shown, 1);
        // Over the skin's window, below the button that opened it (the window's own coordinates).
        EXPECT_EQ(tracker.shownOver, MenuSkinAdapter(*host.widget).GetWindow());
        // The menu is placed by the button and not by the pointer: the click was at (40, 8), the
        // button's left edge is 32 and its bottom 16. The view's own place at (100, 50) does not
        // enter.
        EXPECT_EQ(tracker.at, Core::C2DPoint(32, 16));
        EXPECT_EQ(tracker.view, "Alpha, -, Plain, [More: Beta, -, [Deeper: Alpha]]*, Checked*");
        EXPECT_EQ(Runs()["a"], c.a);
        EXPECT_EQ(Runs()["b"], c.b);
        EXPECT_EQ(Runs()["selected"], c.selected);
    }
}

TEST_F(SkinMenuElements, AMenuItemsCheckMarkFollowsItsParameter)
{
    CSkinWidgetHost host;
    const std::string path = host.Write(kMenuSkin, "skin.xml");
    ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(host.widget->CreateView({0, 0}));
    CIndexTracker tracker;
    auto* popup = FindMenuSkinObject<DataModel::Objects::IConstAction>(*host.widget, "menu.Popup");
    // The level goes back to 0 between 2 and 3, and the flag drops to 0 at each new level, so
    // marks have to vanish as well as appear. Any value other than 0 checks the item, not just 1.
    for (const double level : {0.0, 2.0, 0.0, 3.0})
        for (const double flag : {0.0, 1.0})
        {
            FindMenuSkinObject<DataModel::ICaptureParam>(*host.widget, "flag")->SetValue(flag);
            FindMenuSkinObject<DataModel::ICaptureParam>(*host.widget, "level")->SetValue(level);
            popup->Execute();
            const std::string deeper = level != 0.0 ? "Alpha*" : "Alpha";
            // The submenu entry "More" checks with "flag" as the plain "Checked" does.
            const std::string mark = flag != 0.0 ? "*" : "";
            EXPECT_EQ(tracker.view,
                      "Alpha, -, Plain, [More: Beta, -, [Deeper: " + deeper + "]]" + mark + ", Checked" + mark);
        }
}

TEST_F(SkinMenuElements, AParamMenuButtonSetsTheChosenValue)
{
    const char* const skin = "<SKIN width='32' height='16'><PARAM id='mode' max='3' type='integer'/>"
                             "<INVISIBLE_PARAM_MENU_BUTTON param_id='mode' width='32' height='16'/></SKIN>";
    for (const int chosen : {2, 0, 3})
    {
        SCOPED_TRACE(chosen);
        CSkinWidgetHost host;
        const std::string path = host.Write(skin, "skin.xml");
        ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0));
        ASSERT_TRUE(host.widget->CreateView({0, 0}));
        auto* mode = FindMenuSkinObject<DataModel::ICaptureParam>(*host.widget, "mode");
        // Starting from 1, each value chosen in the loop is a real change, and the star in the
        // expected view must stand at 1.0. The range begins at 0 in whole steps, so an entry's
        // index equals the value it sets.
        mode->SetValue(1.0);
        CIndexTracker tracker({chosen});
        ClickMenuSkin(host, 8, 8);
        EXPECT_EQ(tracker.shown, 1);
        EXPECT_EQ(tracker.view, "0.0 , 1.0 *, 2.0 , 3.0 ");
        EXPECT_EQ(mode->GetValue(), chosen);
    }
}

// Zero or fewer times gives an empty text.
std::string RepeatMenuText(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST_F(SkinMenuElements, MisplacedMenuElementsAndUnknownIdsFailTheLoadWithTheirMessage)
{
    // Each body goes one past its limit, by the constants, while the expected messages spell out
    // 16 and 1024. Opening and closing tags are repeated equally often to keep the markup well
    // formed.
    const std::string deep = RepeatMenuText("<MENU_ITEM name='x'>", Detail::kMaxSkinMenuDepth + 1) +
                             RepeatMenuText("</MENU_ITEM>", Detail::kMaxSkinMenuDepth + 1);
    const std::string many = RepeatMenuText("<MENU_SEPARATOR/>", Detail::kMaxSkinMenuItems + 1);
    struct SCase
    {
        std::string body;
        std::string errors; // every error of the load, in order
    };
    // Each skin also declares a parameter "p", which gives an id that exists but is no action. The
    // last case declares its string after the menu that refers to it, so it fails on the type and
    // not on a missing id.
    const SCase cases[] = {
        {"<POPUP_MENU><POPUP_MENU/><MENU_ITEM name='after'/></POPUP_MENU>",
         "E:Cannot instantiate a popup menu within another"},
        {"<MENU_ITEM name='x'/>", "E:Cannot instantiate a menu item outside of a menu"},
        {"<MENU_SEPARATOR/>", "E:Cannot instantiate a menu item outside of a menu"},
        {"<POPUP_MENU/><MENU_ITEM name='x'/>", "E:Cannot instantiate a menu item outside of a menu"},
        {"<POPUP_MENU><MENU_ITEM action_id='nope'/></POPUP_MENU>",
         "E:nope: Unknown identifier (object does not exist)."},
        {"<POPUP_MENU><MENU_ITEM action_id='p'/></POPUP_MENU>", "E:p: Unknown action identifier (wrong object type)."},
        {"<POPUP_MENU><MENU_ITEM name='x' checked_param_id='nope'/></POPUP_MENU>",
         "E:nope: Unknown identifier (object does not exist)."},
        {"<IMAGE_ACTION_BUTTON action_id='nope'/>", "E:nope: Unknown identifier (object does not exist)."},
        {"<INVISIBLE_ACTION_BUTTON right_click_action_id='p'/>", "E:p: Unknown action identifier (wrong object type)."},
        {"<POPUP_MENU>" + deep + "</POPUP_MENU>", "E:Menu items nest at most 16 deep"},
        {"<POPUP_MENU>" + many + "</POPUP_MENU>", "E:A menu holds at most 1024 entries"},
        {"<POPUP_MENU><MENU_ITEM name='m'>" + many + "</MENU_ITEM></POPUP_MENU>",
         "E:A menu holds at most 1024 entries"},
        {"<FILE_SELECT_MENU><MENU_ITEM name='x'/></FILE_SELECT_MENU>",
         "E:Cannot instantiate a menu item outside of a menu"},
        {"<FILE_SELECT_MENU file_path_string_id='nope'/>", "E:nope: Unknown identifier (object does not exist)."},
        {"<POPUP_MENU><FILE_SELECT_MENU root_path_index_param_id='s'/></POPUP_MENU><STRING id='s'/>",
         "E:s: Unknown parameter identifier (wrong object type)."},
    };
    for (const SCase& c : cases)
    {
        // The bodies with too many entries run to thousands of characters, so only their start
        // goes into the trace.
        SCOPED_TRACE(c.body.substr(0, 120));
        CSkinHost host(EHost::NativeAndLight);
        const std::string path = CSkinWidgetHost::Write("<SKIN><PARAM id='p'/>" + c.body + "</SKIN>", "skin.xml");
        EXPECT_FALSE(host.mFactory.LoadFromFile(path.c_str(), nullptr));
        std::string errors;
        for (const auto& entry : host.mLog.GetEntries())
        {
            const std::string text = entry.text.GetString();
            // Entries starting with "Fatal error" are left out. What remains must equal the
            // expected text exactly, so a second error caused by the first would fail the case.
            if (entry.type == 0 && text.rfind("Fatal error", 0) != 0)
                errors += (errors.empty() ? "E:" : " | E:") + text;
        }
        EXPECT_EQ(errors, c.errors) << host.Log();
        // Every open item was closed again.
        EXPECT_EQ(host.mFactory.GetElementsHandler().GetStackDepths().menuItems, 0u);
    }
}

/** A folder of two sounds and a text beside the skin; answers its path. */
std::string WriteSounds(const std::string& skinPath)
{
    // An existing folder is no error, so this can run once per case. The files hold nothing but
    // their own names, as the menus are tested on names alone, and notes.txt shows whether the
    // type filter works.
    const std::filesystem::path folder = std::filesystem::path(skinPath).parent_path() / "sounds";
    std::filesystem::create_directories(folder);
    for (const char* name : {"kick.wav", "snare.wav", "notes.txt"})
        std::ofstream(folder / name) << name;
    return folder.string();
}

TEST_F(SkinMenuElements, AFolderMenuListsItsFilesAloneOrAsASubmenuAndWritesTheChosenOne)
{
    struct SCase
    {
        const char* what;
        const char* menu; // %s: the folder
        const char* popup;
        std::vector<int> path;
        const char* view;
        const char* chosen; // the file name written, "" none
        double index;       // and its index among the files
    };
    const SCase cases[] = {
        {"standalone",
         "<FILE_SELECT_MENU id='files' name='Sounds' directories='%s' file_types='*.wav'"
         " file_path_string_id='path' file_name_string_id='name'/>",
         "files.Popup",
         {1},
         "kick, snare",
         "snare",
         1},
        {"in a context menu",
         "<POPUP_MENU id='menu'><MENU_ITEM name='First'/><FILE_SELECT_MENU id='files' name='Sounds' directories='%s'"
         " file_types='*.wav' file_path_string_id='path' file_name_string_id='name'/><MENU_SEPARATOR/></POPUP_MENU>",
         "menu.Popup",
         {1, 0},
         "First, [Sounds: kick, snare], -",
         "kick",
         0},
        {"every file",
         "<FILE_SELECT_MENU id='files' directories='%s' file_types='*.*'"
         " file_name_string_id='name'/>",
         "files.Popup",
         {0},
         "kick, notes, snare",
         "kick",
         0},
        {"scanned only when refreshed",
         "<FILE_SELECT_MENU id='files' directories='%s' scan_on_load='false'"
         " file_name_string_id='name'/>",
         "files.Popup",
         {0},
         "",
         "",
         -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSkinWidgetHost host;
        // The empty skin is written just to learn the path, because the real one must contain the
        // name of the folder beside it. It is overwritten below before anything is loaded.
        const std::string folder = WriteSounds(host.Write("", "skin.xml"));
        std::string menu = c.menu;
        // Replaces the first "%s" only. Each menu text has to contain one, since replace throws
        // when find comes back with npos.
        menu.replace(menu.find("%s"), 2, folder);
        // The column's content fills the skin exactly (button 16, button 1, text 20), so the first
        // button lies at the top, where the click goes.
        const std::string skin = "<SKIN width='32' height='37'><STRING id='path'/><STRING id='name'/>" + menu +
                                 "<INVISIBLE_ACTION_BUTTON action_id='" + c.popup +
                                 "' width='32' height='16'/>"
                                 "<INVISIBLE_ACTION_BUTTON action_id='files.Refresh' width='1' height='1'/>"
                                 "<PARAM_TEXT param_id='files.selected_file_index'/></SKIN>";
        const std::string path = host.Write(skin, "skin.xml");
        ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0)) << MenuSkinLog(*host.widget);
        ASSERT_TRUE(host.widget->CreateView({0, 0}));
        auto* index = FindMenuSkinObject<DataModel::IConstCaptureParam>(*host.widget, "files.selected_file_index");
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->GetValue(), -1.0);
        CIndexTracker tracker(c.path);
        ClickMenuSkin(host, 8, 8);
        EXPECT_EQ(tracker.view, c.view);
        EXPECT_STREQ(FindMenuSkinObject<DataModel::ICaptureString>(*host.widget, "name")->GetValue(), c.chosen);
        // The index counts files, not menu entries: the path {1, 0} goes through the context
        // menu's second entry and still gives 0. In the case that was not scanned the menu is
        // empty, the choice finds nothing, and the index stays at -1.
        EXPECT_EQ(index->GetValue(), c.index);
        // The selection stays inside the range the files give it.
        EXPECT_EQ(index->GetInfo().GetMinValue(), -1.0);
        EXPECT_GE(index->GetInfo().GetMaxValue(), index->GetValue());
        // A refresh scans again and keeps the choice.
        FindMenuSkinObject<DataModel::Objects::IConstAction>(*host.widget, "files.Refresh")->Execute();
        // Takes over from the first tracker and chooses nothing, so the string read below is the
        // earlier choice. After the refresh the menu that had not been scanned has files as well,
        // hence a view that is not empty in each case.
        CIndexTracker after;
        FindMenuSkinObject<DataModel::Objects::IConstAction>(*host.widget, c.popup)->Execute();
        EXPECT_NE(after.view, "");
        EXPECT_STREQ(FindMenuSkinObject<DataModel::ICaptureString>(*host.widget, "name")->GetValue(), c.chosen);
    }
}

// A build that stopped inside a menu (its end never came) leaves it to the host to release; the
// next load must not fill it.
TEST_F(SkinMenuElements, ResetDropsTheMenuBeingFilled)
{
    CSkinHost host(EHost::NativeAndLight);
    Detail::CSkinBuildState& state = host.mFactory.GetElementsHandler().GetBuildState();
    GUI::CPopupMenu stale;
    // The state is put by hand into the shape of an interrupted build. It points at a menu on the
    // stack that it does not own, so a pointer left behind would outlive the menu.
    state.mContextMenu = &stale;
    state.mContextMenuItems = 3;
    state.mOpenPopupMenus = 1;
    host.mFactory.GetElementsHandler().Reset();
    EXPECT_EQ(state.mContextMenu, nullptr);
    EXPECT_EQ(state.mContextMenuItems, 0);
    EXPECT_EQ(state.mOpenPopupMenus, 0);

    // An item outside a menu is an error only if the state no longer remembers one. The message
    // together with the empty stale menu shows that the item was not slipped into it.
    EXPECT_FALSE(host.mFactory.LoadFromString("<SKIN><MENU_ITEM name='b'/></SKIN>", nullptr));
    EXPECT_NE(host.Log().find("E:Cannot instantiate a menu item outside of a menu"), std::string::npos) << host.Log();
    EXPECT_EQ(stale.GetItemsCount(), 0);
}

TEST_F(SkinMenuElements, ThePreParseRequiresTheObjectsButtonsAndMenusRunOrWrite)
{
    struct SCase
    {
        const char* skin;
        std::vector<const char*> required;
        std::vector<const char*> notRequired;
    };
    // A button's "action" and "action_id" are both required, even though only "action" runs on a
    // click. A menu's own id and its Popup action are not required by the menu itself. The drag
    // sources count for the image button but not for the file menu.
    const SCase cases[] = {
        {"<IMAGE_ACTION_BUTTON action_id='a' action='b' right_click_action_id='c' drag_source_ids='d'/>",
         {"a", "b", "c", "d"},
         {}},
        {"<INVISIBLE_ACTION_BUTTON action='b'/>", {"b"}, {"a"}},
        {"<POPUP_MENU id='m'><MENU_ITEM action_id='a' checked_param_id='p'/><MENU_SEPARATOR/></POPUP_MENU>",
         {"a", "p"},
         {"m", "m.Popup"}},
        {"<FILE_SELECT_MENU file_path_string_id='s' file_name_string_id='n' root_path_index_param_id='r'"
         " checked_param_id='c' drag_source_ids='d'/>",
         {"s", "n", "r", "c"},
         {"d"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skin);
        CSkinHost host(EHost::NativeAndLight);
        // Only the first pass over the skin is run, so the ids named here need not exist.
        ASSERT_TRUE(host.mFactory.PreParseString((std::string("<SKIN>") + c.skin + "</SKIN>").c_str())) << host.Log();
        ISkinModelExposure& required = host.mSkinUI.mModel.GetRequiredObjectIds();
        for (const char* id : c.required)
            EXPECT_TRUE(required.IsObjectIdIncluded(id)) << id;
        for (const char* id : c.notRequired)
            EXPECT_FALSE(required.IsObjectIdIncluded(id)) << id;
    }
}

/** Runs a step inside the loop the toolkit's menu runs while it is open. */
void PostMenuSkinStep(GUI::Private::CGUIRunLoop& loop, std::function<void()> step)
{
    struct CItem final : GUI::Private::CRunLoopItem
    {
        explicit CItem(std::function<void()> step) : step(std::move(step)) {}
        void Run() override { step(); }
        std::function<void()> step;
    };
    // The loop owns the item from here on. The step runs later, so whatever it captures by
    // reference has to live until the loop has run it.
    loop.Post(std::make_unique<CItem>(std::move(step)));
}

/** The shown windows' back buffers at their places, as one picture. */
void WriteMenuWindows(Platform::HeadlessGUI::CHeadlessBackend& backend,
                      const std::vector<GUI::Private::BackendWindow>& windows, const std::string& file)
{
    // Starts with an inverted box that the first window's frame corrects. At least one window is
    // needed, as an empty list would leave a negative size.
    int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0;
    for (const GUI::Private::BackendWindow window : windows)
    {
        const GUI::Private::SBackendRect frame = backend.FindWindow(window)->frame;
        left = std::min(left, frame.x);
        top = std::min(top, frame.y);
        right = std::max(right, frame.x + frame.width);
        bottom = std::max(bottom, frame.y + frame.height);
    }
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, right - left, bottom - top);
    cairo_t* cr = cairo_create(picture);
    for (const GUI::Private::BackendWindow window : windows)
    {
        const GUI::Private::SBackendRect frame = backend.FindWindow(window)->frame;
        // Frames are in screen coordinates, so the box's corner is subtracted: a window at x = 132
        // in a box starting at 132 is drawn at 0. Later windows are painted over earlier ones.
        cairo_set_source_surface(cr, backend.GetBackBuffer(window), frame.x - left, frame.y - top);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(picture, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(picture);
}

TEST_F(SkinMenuElements, TheToolkitsMenuShowsTheSkinsMenuAndItsKeysChooseFromIt)
{
    CSkinWidgetHost host;
    GUI::Private::CGUIRunLoop loop{&host.backend.GetClock()};
    const std::string path = host.Write(kMenuSkin, "skin.xml");
    ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0)) << MenuSkinLog(*host.widget);
    ASSERT_TRUE(host.widget->CreateView({100, 50}));
    FindMenuSkinObject<DataModel::ICaptureParam>(*host.widget, "flag")->SetValue(1.0);
    GUI::Widgets::CPopupMenuTracker tracker{host.backend};
    GUI::CMenuBase::SetTracker(&tracker);
    // Keys go to the last window in the tracker's list, which is the submenu once it is open. The
    // list must not be empty here.
    auto key = [&](int code) {
        GUI::Private::SBackendInput input;
        input.kind = GUI::Private::EBackendInput::kKeyDown;
        input.window = tracker.GetWindows().back();
        input.key = code;
        host.backend.Send(input);
    };
    std::size_t shownWindows = 0;
    GUI::Private::SBackendRect menuFrame;
    // Posted before the click, yet run only when the loop is turned further down, by which time
    // the menu is up. The frame and the window count are copied out here because the windows are
    // gone when the checks are made.
    PostMenuSkinStep(loop, [&] {
        if (tracker.GetWindows().empty())
        {
            ADD_FAILURE() << "no menu";
            return;
        }
        menuFrame = host.backend.FindWindow(tracker.GetWindows().front())->frame;
        // Alpha, Plain (the separator passed over), More, which opens.
        for (int i = 0; i < 3; ++i)
            key(GUI::Keys::kVirtualKeyArrowDown);
        key(GUI::Keys::kVirtualKeyArrowRight);
        shownWindows = tracker.GetWindows().size();
        const char* folder = std::getenv("VELMOR_SCREENSHOTS");
        WriteMenuWindows(host.backend, tracker.GetWindows(),
                         std::string(folder != nullptr ? folder : "/tmp") + "/skin-popup-menu.png");
        // Beta, the first of the submenu, which opened on it.
        key(GUI::Keys::kVirtualKeyEnter);
        // Whatever went wrong, the menu closes.
        PostMenuSkinStep(loop, [&] {
            // Each pass relies on Esc closing a window. This step is posted from within the first
            // one, so that it runs after the Enter key has had its effect.
            while (!tracker.GetWindows().empty())
            {
                ADD_FAILURE() << "the menu stayed open";
                key(GUI::Keys::kVirtualKeyEsc);
            }
        });
    });
    ClickMenuSkin(host, 40, 8);
    // The menu is up when the click returns; the steps and the choice run as the loop goes on.
    for (int turn = 0; turn < 10; ++turn)
        loop.RunPending();
    // The tracker is a local, and the menus hold a plain pointer to it, so it is taken out before
    // it goes out of scope. The loop has been turned a fixed ten times, so a step that never comes
    // shows as a failed check and not as a hang.
    GUI::CMenuBase::SetTracker(nullptr);
    EXPECT_EQ(shownWindows, 2u);
    // Below the button that opened it, on the screen.
    EXPECT_EQ(menuFrame.x, 100 + 32);
    EXPECT_EQ(menuFrame.y, 50 + 16);
    EXPECT_TRUE(tracker.GetWindows().empty());
    // Beta ran once. "a" stays at 0 although the keys passed over Alpha and opened More, whose own
    // action_id is also "a": moving through entries or opening a submenu runs nothing.
    EXPECT_EQ(Runs()["b"], 1);
    EXPECT_EQ(Runs()["a"], 0);
    EXPECT_EQ(Runs()["selected"], 1);
}

} // namespace
} // namespace Velmor::AppEngine::Testing
