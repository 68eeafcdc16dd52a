/*
 * Plays pop-up menus through the tracker on a backend without a display and checks their windows,
 * their input and their answers. The fixture installs the tracker, Open pops a menu up, and Key
 * and Mouse send input to its windows. Closing input takes the windows down at once, but the
 * answer and the chosen action wait until the loop runs its pending work, so RunPending must come
 * before a result is read. The answer is -2 until the handler is called, then an index, or -1 for
 * a dismissal or a choice made in a submenu.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Velmor::GUI::Widgets
{
namespace
{

using ControlPainter::kMenuItemHeight;
using Platform::HeadlessGUI::CHeadlessBackend;
using Private::BackendWindow;
using Private::EBackendInput;
using Private::SBackendInput;
using Private::SBackendRect;

// Stands for whatever took the input before a menu came up. Input that reaches it while a menu is
// up has gone astray, and it must be the modal sink again after the menu closes.
class CCountingSink final : public Private::IBackendInputSink
{
public:
    void OnBackendInput(const SBackendInput&) override { ++inputs; }
    int inputs = 0;
};

/** Notes, when it runs, whether the menu was already gone and the grab released. */
class CNoteCommand final : public Core::ICommand
{
public:
    CNoteCommand(CPopupMenuTracker& tracker, CHeadlessBackend& backend) : mTracker(tracker), mBackend(backend) {}
    void Execute() override
    {
        ++runs;
        // The window count covers the whole backend, so this can be true only in a test that
        // creates no other windows.
        closedFirst = mTracker.GetWindows().empty() && mBackend.GetGrab() == 0 && mBackend.GetWindowCount() == 0;
    }
    int runs = 0;
    bool closedFirst = false;

private:
    CPopupMenuTracker& mTracker;
    CHeadlessBackend& mBackend;
};

/** The menus drawn by the toolkit on the backend without a display: the same windows, keys and
    clicks as on X11, with the input handed in. The loop stands for a host's: it is driven from
    outside, so a loop of the menu's own would fail. */
class PopupMenuTrackerTest : public testing::Test
{
protected:
    PopupMenuTrackerTest()
    {
        loop.SetDrivenFromOutside(true);
        // The sink is pushed before any menu opens, so it lies below the menus and the router
        // returns to it when they are gone.
        backend.GetRouter().PushModal(window);
        CMenuBase::SetTracker(&tracker);
    }
    ~PopupMenuTrackerTest() override
    {
        // The tracker is a member of this fixture while the setting is shared by all menus, so the
        // setting is cleared before the member is destroyed.
        CMenuBase::SetTracker(nullptr);
        loop.SetDrivenFromOutside(false);
    }

    // Presses a key in the innermost window, the last in the list. A menu has to be up, because
    // the list must not be empty. No release is sent; the key is kept so that a test can send it
    // later.
    void Key(int key)
    {
        SBackendInput input;
        input.kind = EBackendInput::kKeyDown;
        input.window = tracker.GetWindows().back();
        input.key = key;
        backend.Send(input);
        lastKey = key;
    }
    // The position is relative to the given window, and window 0 stands for one that belongs to
    // another application.
    void Mouse(EBackendInput kind, BackendWindow at, std::int32_t x, std::int32_t y)
    {
        SBackendInput input;
        input.kind = kind;
        input.window = at;
        input.x = x;
        input.y = y;
        input.button = 0;
        backend.Send(input);
        lastKey = -1;
    }
    // Gives the middle of a row: 4 pixels of margin, the full rows above, then half a row. It
    // holds for rows with no separator above them, as separators have another height.
    static std::int32_t RowY(int row) { return 4 + row * kMenuItemHeight + kMenuItemHeight / 2; }
    /** Pops the menu up; it must be shown and drawn when Popup returns. */
    void Open(CPopupMenu& menu, BackendWindow owner, std::int32_t x, std::int32_t y)
    {
        // An index is 0 or more and a dismissal is -1, so -2 can only mean that the handler has
        // not been called.
        answer = -2;
        menu.Popup(owner, x, y, [this](std::int32_t index) { answer = index; });
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(tracker.GetWindows().size(), 1u);
        const CHeadlessBackend::CWindow* shown = backend.FindWindow(tracker.GetWindows().front());
        ASSERT_NE(shown, nullptr);
        // The frame is copied, because tests compare it after the window has been destroyed.
        firstFrame = shown->frame;
        EXPECT_TRUE(shown->shown);
        EXPECT_EQ(shown->params.type, 3) << "a pop-up";
        EXPECT_FALSE(shown->presented.empty()) << "drawn";
        EXPECT_EQ(backend.GetGrab(), tracker.GetWindows().front());
        EXPECT_EQ(answer, -2) << "nothing answered while up";
    }

    Private::CGUIRunLoop loop;
    CHeadlessBackend backend;
    CCountingSink window;
    // Declared after the backend it refers to, so it is destroyed before it.
    CPopupMenuTracker tracker{backend};
    SBackendRect firstFrame;
    std::int32_t answer = -2;
    int lastKey = -1; // the key of the last input, -1 after the mouse
};

// A menu is as wide as its widest item within its monitor; past that the title is elided in the
// middle, and the pointer on it shows the whole title.
TEST_F(PopupMenuTrackerTest, IsAsWideAsItsWidestItemUpToTheMonitor)
{
    backend.SetScreenBounds({0, 0, 1000, 700});
    const std::string preset = "Closed Back 4x12 My Crunch With A Long Name";
    std::string huge;
    // Forty words make a title far wider than the monitor of 1000 pixels, and the "End" after them
    // makes the kept tail easy to recognise.
    for (int i = 0; i < 40; ++i)
        huge += "Word" + std::to_string(i) + " ";
    huge += "End";
    struct CCase
    {
        const char* name;
        std::vector<std::string> items;
        int minWidth;
        int maxWidth;
        bool elided; // the longest item
    };
    // Equal bounds ask for an exact width. The middle case has to be wider than the narrowest menu
    // yet at most 999, which shows that it follows its title and was not held back by the monitor.
    const std::vector<CCase> cases = {
        {"short items: the narrowest menu", {"Load...", "Save"}, CPopupMenuTracker::kMenuWidth,
         CPopupMenuTracker::kMenuWidth, false},
        {"a long preset name widens it", {"Load...", preset}, CPopupMenuTracker::kMenuWidth + 1, 999, false},
        {"wider than the monitor: the monitor's width, elided", {"Load...", huge}, 1000, 1000, true},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPopupMenu menu;
        for (const std::string& item : c.items)
            menu.AddTextItem(item.c_str(), "");
        Open(menu, 0, 300, 200);
        const int width = firstFrame.width;
        EXPECT_GE(width, c.minWidth);
        EXPECT_LE(width, c.maxWidth);
        EXPECT_GE(firstFrame.x, 0);
        EXPECT_LE(firstFrame.x + width, 1000);
        // The cases put the longest item last, which is row 1 in the menu.
        const std::string& longest = c.items.back();
        const std::string shown = ControlPainter::GetMenuItemText(longest, width);
        EXPECT_EQ(shown != longest, c.elided);
        if (c.elided)
        {
            // Both ends stay, the middle gives way.
            EXPECT_EQ(shown.substr(0, 5), longest.substr(0, 5));
            EXPECT_EQ(shown.substr(shown.size() - 3), "End");
            EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos);
            EXPECT_EQ(ControlPainter::GetMenuItemText(shown, width), shown) << "what is shown fits";
        }
        // The pointer on the longest item: its whole title as a tooltip only where it was cut.
        const int windows = backend.GetWindowCount();
        Mouse(EBackendInput::kMotion, tracker.GetWindows().front(), 40, RowY(1));
        EXPECT_EQ(tracker.GetTooltipText(), c.elided ? longest : "");
        // The tooltip is a backend window of its own, so the count rises by one just where the
        // title was cut.
        EXPECT_EQ(backend.GetWindowCount(), windows + (c.elided ? 1 : 0));
        Mouse(EBackendInput::kMotion, tracker.GetWindows().front(), 40, RowY(0));
        EXPECT_EQ(tracker.GetTooltipText(), "");
        EXPECT_EQ(backend.GetWindowCount(), windows);
        // The pointer goes back to the long item so that a tooltip is up when Escape comes;
        // otherwise the check after it would prove nothing about the tooltip.
        Mouse(EBackendInput::kMotion, tracker.GetWindows().front(), 40, RowY(1));
        Key(Keys::kVirtualKeyEsc);
        EXPECT_EQ(backend.GetWindowCount(), 0) << "the tooltip goes with the menu";
        // Delivers the waiting answer while the menu of this case still exists.
        loop.RunPending();
    }
}

TEST_F(PopupMenuTrackerTest, ClosesOnTheInputAndRunsTheChoiceOnALaterTurn)
{
    CNoteCommand cut(tracker, backend);
    CPopupMenu menu;
    auto* cutAction = new DataModel::Objects::CAction(&cut, false);
    cutAction->GetInfo().SetName("Cut");
    menu.AddItem(cutAction, true, "");
    menu.AddTextItem("Copy", "");
    menu.AddSeparator();
    auto* recent = new CMenu("Recent");
    recent->AddTextItem("One", "");
    recent->AddTextItem("Two", "");
    struct CCount final : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } recentChoices;
    // A choice in the submenu is heard through the submenu's own event, while the handler of the
    // top menu gets -1.
    recent->GetItemSelectedEvent().AddListener(recentChoices);
    menu.AddSubMenu(recent, true);
    int mostWindows = 0;
    // Looked up at the time of the call, since each opening has a new window.
    const auto first = [&] { return tracker.GetWindows().front(); };
    struct CCase
    {
        const char* name;
        std::function<void()> act;
        // The answer is what the handler gets after the loop turn, windows is the most that were
        // open at once, and cuts is how many runs of the Cut action the case adds.
        std::int32_t answer;
        int windows;
        int cuts;
    };
    const std::vector<CCase> cases = {
        {"down, enter: the action",
         [&] {
             Key(Keys::kVirtualKeyArrowDown);
             Key(Keys::kVirtualKeyEnter);
         },
         0, 1, 1},
        {"down, down, enter",
         [&] {
             Key(Keys::kVirtualKeyArrowDown);
             Key(Keys::kVirtualKeyArrowDown);
             Key(Keys::kVirtualKeyEnter);
         },
         1, 1, 0},
        {"escape", [&] { Key(Keys::kVirtualKeyEsc); }, -1, 1, 0},
        {"a click on the second item",
         [&] {
             Mouse(EBackendInput::kButtonDown, first(), 20, RowY(1));
             Mouse(EBackendInput::kButtonUp, first(), 20, RowY(1));
         },
         1, 1, 0},
        {"a press on another application's window", [&] { Mouse(EBackendInput::kButtonDown, 0, 20, 20); }, -1, 1, 0},
        {"a press on the menu's own window, outside its items",
         [&] { Mouse(EBackendInput::kButtonDown, first(), -5, 10); }, -1, 1, 0},
        {"into the submenu, its second item: the submenu's own choice",
         [&] {
             // Up starts at the last item, Recent, and Right opens it with its first item
             // highlighted; Down then moves to "Two". The windows are counted in between, as Enter
             // closes them all.
             Key(Keys::kVirtualKeyArrowUp);
             Key(Keys::kVirtualKeyArrowRight);
             mostWindows = static_cast<int>(tracker.GetWindows().size());
             Key(Keys::kVirtualKeyArrowDown);
             Key(Keys::kVirtualKeyEnter);
         },
         -1, 2, 0},
    };
    int cuts = 0;
    for (const CCase& test : cases)
    {
        // Cases that open no submenu leave this at 1; the submenu case overwrites it.
        mostWindows = 1;
        Open(menu, 0, 300, 200);
        test.act();
        EXPECT_TRUE(tracker.GetWindows().empty()) << test.name << ": closed by the input itself";
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
        EXPECT_EQ(backend.GetGrab(), 0u) << test.name;
        EXPECT_EQ(answer, -2) << test.name << ": the choice waits for the next turn";
        // The action must not have run yet, so its count still equals the total of the earlier
        // cases.
        EXPECT_EQ(cut.runs, cuts) << test.name;
        // The release of a key that closed the menu is the menu's as well.
        if (lastKey >= 0)
        {
            // The release names no window, because those of the menu are gone by now. If it
            // reached the sink below, the input count at the end of the test would no longer be 0.
            SBackendInput release;
            release.kind = EBackendInput::kKeyUp;
            release.key = lastKey;
            backend.Send(release);
        }
        EXPECT_EQ(backend.GetRouter().GetModal(), &window) << test.name << ": the sink before the menu is back";
        loop.RunPending();
        // The command counts over all cases, so the expected number is a running total; only the
        // first case adds to it.
        cuts += test.cuts;
        EXPECT_EQ(answer, test.answer) << test.name;
        EXPECT_EQ(cut.runs, cuts) << test.name;
        EXPECT_EQ(mostWindows, test.windows) << test.name;
        EXPECT_EQ(firstFrame.x, 300) << test.name;
        EXPECT_EQ(firstFrame.y, 200) << test.name;
    }
    EXPECT_TRUE(cut.closedFirst) << "the action ran after the menu closed and let the grab go";
    EXPECT_EQ(recentChoices.count, 1);
    EXPECT_EQ(window.inputs, 0) << "the menu's input went to the menu alone";
}

TEST_F(PopupMenuTrackerTest, MovingBetweenSubmenuItemsSwitchesTheSubmenu)
{
    // Declared before the menu, so the listeners outlive the submenus they are added to.
    struct CCount final : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } choices[2];
    CPopupMenu menu;
    for (int i = 0; i < 2; ++i)
    {
        auto* sub = new CMenu(i == 0 ? "Zoom" : "Skins");
        sub->AddTextItem("First", "");
        sub->AddTextItem("More", "");
        sub->GetItemSelectedEvent().AddListener(choices[i]);
        menu.AddSubMenu(sub, true);
    }
    Open(menu, 0, 100, 100);
    // Moving onto the item is enough to open its submenu. The list then holds the parent at 0 and
    // the submenu at 1.
    Mouse(EBackendInput::kMotion, tracker.GetWindows()[0], 20, RowY(0));
    ASSERT_EQ(tracker.GetWindows().size(), 2u);
    const BackendWindow zoom = tracker.GetWindows()[1];
    Mouse(EBackendInput::kMotion, tracker.GetWindows()[0], 20, RowY(1));
    ASSERT_EQ(tracker.GetWindows().size(), 2u);
    EXPECT_NE(tracker.GetWindows()[1], zoom) << "the other submenu's own window";
    EXPECT_EQ(backend.FindWindow(zoom), nullptr);
    const CHeadlessBackend::CWindow* skins = backend.FindWindow(tracker.GetWindows()[1]);
    ASSERT_NE(skins, nullptr);
    // Row 1 starts 4 pixels of margin below this value. The submenu has the same margin, so
    // placing its window at 100 plus one row puts its first item level with the item that opened
    // it.
    EXPECT_EQ(skins->frame.y, 100 + kMenuItemHeight) << "beside its item";
    // A click in the window shown now chooses in the second submenu.
    Mouse(EBackendInput::kButtonDown, tracker.GetWindows()[1], 20, RowY(0));
    Mouse(EBackendInput::kButtonUp, tracker.GetWindows()[1], 20, RowY(0));
    loop.RunPending();
    EXPECT_EQ(choices[0].count, 0);
    EXPECT_EQ(choices[1].count, 1);
    EXPECT_EQ(answer, -1);
}

TEST_F(PopupMenuTrackerTest, AnotherMenuOrTheMenuGoingAwayClosesTheOneUp)
{
    auto first = std::make_unique<CPopupMenu>();
    first->AddTextItem("Cut", "");
    CPopupMenu second;
    second.AddTextItem("Copy", "");
    Open(*first, 0, 10, 10);
    // Holds -2 from here on, so a changed value would mean that the second Popup on a menu already
    // up had replaced its handler.
    std::int32_t firstAnswer = answer;
    first->Popup(0, 10, 10, [&](std::int32_t index) { firstAnswer = index; }); // up: ignored
    second.Popup(0, 50, 50, [&](std::int32_t index) { answer = index; });
    // One menu is up at a time: the second takes the first one's window down as it opens.
    ASSERT_EQ(tracker.GetWindows().size(), 1u);
    loop.RunPending();
    EXPECT_EQ(firstAnswer, -2) << "the handler given while up was ignored";
    EXPECT_FALSE(first->IsBeingTracked()) << "dismissed by the second";
    EXPECT_TRUE(second.IsBeingTracked());

    Key(Keys::kVirtualKeyEsc);
    loop.RunPending();
    first = std::make_unique<CPopupMenu>();
    first->AddTextItem("Paste", "");
    // Open sets the answer back to -2, so the last check sees this menu alone and not the
    // dismissals before it.
    Open(*first, 0, 0, 0);
    first.reset();
    EXPECT_TRUE(tracker.GetWindows().empty()) << "a menu deleted while up closes";
    EXPECT_EQ(backend.GetGrab(), 0u);
    EXPECT_EQ(backend.GetRouter().GetModal(), &window);
    loop.RunPending();
    EXPECT_EQ(answer, -2) << "and answers nothing";
}

// An editor closing ends the menus shown for its window: up or chosen and not yet run, they end
// as dismissed and run nothing; a menu of another window stays.
TEST_F(PopupMenuTrackerTest, TheMenusOfAWindowThatGoesEndDismissedAndRunNothing)
{
    const BackendWindow editor = backend.CreateWindow({});
    const BackendWindow other = backend.CreateWindow({});
    struct SCase
    {
        const char* name;
        bool chosen; // Enter pressed first: the choice waits for the next turn
        BackendWindow forgotten;
        bool ends;
    };
    const SCase cases[] = {
        {"up, its window goes", false, editor, true},
        {"chosen, its window goes before the choice runs", true, editor, true},
        {"up, another window goes", false, other, false},
        {"chosen, another window goes", true, other, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNoteCommand note(tracker, backend);
        CPopupMenu menu;
        menu.AddItem(new DataModel::Objects::CAction(&note, false), true, "");
        Open(menu, editor, 10, 10);
        if (c.chosen)
        {
            // Enter closes the menu, but its choice still waits. This is the gap in which the
            // owner's window goes away below.
            Key(Keys::kVirtualKeyArrowDown);
            Key(Keys::kVirtualKeyEnter);
        }
        // Forgetting the owner ends a menu that is up and also turns a waiting choice into a
        // dismissal: the handler gets -1 and the action does not run.
        tracker.ForgetOwner(c.forgotten);
        if (c.ends)
        {
            EXPECT_TRUE(tracker.GetWindows().empty());
            EXPECT_EQ(backend.GetGrab(), 0u);
        }
        loop.RunPending();
        // The third case leaves its menu up, so it is closed here before the common checks below,
        // and its answer becomes -1 as well.
        if (!c.ends && !c.chosen)
        {
            EXPECT_TRUE(menu.IsBeingTracked());
            Key(Keys::kVirtualKeyEsc);
            loop.RunPending();
        }
        // Of the four cases just the last runs the action: it was chosen and another window went,
        // so there is one run and the answer is 0.
        EXPECT_EQ(note.runs, c.chosen && !c.ends ? 1 : 0);
        EXPECT_EQ(answer, c.chosen && !c.ends ? 0 : -1);
        EXPECT_FALSE(menu.IsBeingTracked());
        EXPECT_EQ(backend.GetRouter().GetModal(), &window);
    }
}

TEST_F(PopupMenuTrackerTest, APointOfTheOwnerWindowIsTakenToTheScreen)
{
    Private::SBackendWindowParams params;
    params.frame = {100, 50, 400, 300};
    const BackendWindow top = backend.CreateWindow(params);
    // A child's frame is relative to its parent, so the offsets add up over both windows: x is 100
    // + 10 + 5 = 115, and y is 50 + 20 + 6 = 76.
    params.frame = {10, 20, 200, 100};
    params.parent = top;
    const BackendWindow inner = backend.CreateWindow(params);
    ASSERT_NE(inner, 0u);
    CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    Open(menu, inner, 5, 6);
    EXPECT_EQ(firstFrame.x, 115);
    EXPECT_EQ(firstFrame.y, 76);
    Key(Keys::kVirtualKeyEsc);
    loop.RunPending();
    EXPECT_EQ(answer, -1);
}

TEST(PopupMenuPlacementTest, StaysInsideTheScreenAtEveryEdge)
{
    const SBackendRect screen{1920, 0, 1280, 1024}; // a second monitor
    // The right edge is at 3000 + 200 = 3200, where the screen ends, so a submenu has no room on
    // that side. The parent below, at 1930, leaves plenty.
    const SBackendRect parent{3000, 500, 200, 100};
    const SBackendRect leftParent{1930, 500, 200, 100};
    struct CCase
    {
        const char* name;
        std::int32_t x, y, width, height;
        const SBackendRect* parent;
        SBackendRect placed;
    };
    // Traced with the screen's right edge at 3200 and its bottom at 1024: 3200 - 200 = 3000 shifts
    // left, 900 - 300 = 600 flips up, and 1024 - 900 = 124 is as low as it fits. A submenu
    // overlaps its parent by 4: 1930 + 200 - 4 = 2126 on the right, 3000 - 200 + 4 = 2804 on the
    // left. At the bottom it shifts to 1024 - 300 = 724 and does not flip.
    const CCase cases[] = {
        {"room everywhere: below right of the point", 2000, 100, 200, 300, nullptr, {2000, 100, 200, 300}},
        {"right edge: shifted left", 3150, 100, 200, 300, nullptr, {3000, 100, 200, 300}},
        {"bottom edge: flipped above the point", 2000, 900, 200, 300, nullptr, {2000, 600, 200, 300}},
        {"bottom right corner: both", 3150, 900, 200, 300, nullptr, {3000, 600, 200, 300}},
        {"left and top of the screen: pulled in", 1800, -40, 200, 300, nullptr, {1920, 0, 200, 300}},
        {"no room above either: as low as it fits", 2000, 200, 200, 900, nullptr, {2000, 124, 200, 900}},
        {"taller than the screen: its top at the screen's", 2000, 200, 200, 1500, nullptr, {2000, 0, 200, 1500}},
        {"submenu: beside the parent", 0, 520, 200, 300, &leftParent, {2126, 520, 200, 300}},
        {"submenu at the right edge: flipped to the parent's left", 0, 520, 200, 300, &parent, {2804, 520, 200, 300}},
        {"submenu at the bottom: shifted up", 0, 900, 200, 300, &leftParent, {2126, 724, 200, 300}},
    };
    for (const CCase& test : cases)
    {
        const SBackendRect placed = CPopupMenuTracker::Place(screen, test.x, test.y, test.width, test.height, test.parent);
        EXPECT_EQ(placed.x, test.placed.x) << test.name;
        EXPECT_EQ(placed.y, test.placed.y) << test.name;
        EXPECT_EQ(placed.width, test.placed.width) << test.name;
        EXPECT_EQ(placed.height, test.placed.height) << test.name;
        // The bottom edge has no such check, because the case taller than the screen runs past it.
        EXPECT_GE(placed.x, screen.x) << test.name;
        EXPECT_LE(placed.x + placed.width, screen.x + screen.width) << test.name;
    }
}

TEST_F(PopupMenuTrackerTest, OpensInsideTheScreenNearItsEdge)
{
    backend.SetScreenBounds({0, 0, 800, 600});
    CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    menu.AddTextItem("Copy", "");
    Open(menu, 0, 790, 590);
    // The two directions differ: the menu slides left until it touches the edge at 800, but it
    // flips upwards, so its bottom is at the point's 590 and not at 600.
    EXPECT_EQ(firstFrame.x + firstFrame.width, 800);
    EXPECT_EQ(firstFrame.y + firstFrame.height, 590) << "above the point";
    Key(Keys::kVirtualKeyEsc);
    loop.RunPending();
}

TEST_F(PopupMenuTrackerTest, StaysOnTheMonitorItOpensOn)
{
    // Two monitors side by side, the right one shorter: the screen around them is 3200 x 1080.
    const SBackendRect left{0, 0, 1920, 1080};
    // This monitor ends at 1024 while the screen goes on to 1080. A menu placed by the screen
    // alone could end in the strip that no monitor shows.
    const SBackendRect right{1920, 0, 1280, 1024};
    backend.SetScreenBounds({0, 0, 3200, 1080});
    backend.SetMonitors({left, right});
    struct CCase
    {
        const char* name;
        std::int32_t x, y;
        const SBackendRect* monitor;
        bool shiftedLeft; // its right edge at the monitor's
        bool flipped;     // above the point
    };
    // The point decides the monitor: 1915 belongs to the left one and 1921 to the right one,
    // though they are 6 pixels apart.
    const CCase cases[] = {
        {"inner edge of the left monitor: shifted left, not across", 1915, 300, &left, true, false},
        {"bottom of the left monitor", 600, 1070, &left, false, true},
        {"inner edge of the right monitor: at the point", 1921, 300, &right, false, false},
        {"bottom of the shorter right monitor, below which the screen goes on", 2500, 1015, &right, false, true},
        {"outer corner of the right monitor", 3195, 1020, &right, true, true},
    };
    for (const CCase& test : cases)
    {
        CPopupMenu menu;
        menu.AddTextItem("Cut", "");
        menu.AddTextItem("Copy", "");
        Open(menu, 0, test.x, test.y);
        const SBackendRect& m = *test.monitor;
        // The expected place is worked out from the size the menu really got, so the test does not
        // depend on the height of its items.
        EXPECT_EQ(firstFrame.x, test.shiftedLeft ? m.x + m.width - firstFrame.width : test.x) << test.name;
        EXPECT_EQ(firstFrame.y, test.flipped ? test.y - firstFrame.height : test.y) << test.name;
        EXPECT_GE(firstFrame.x, m.x) << test.name;
        EXPECT_LE(firstFrame.x + firstFrame.width, m.x + m.width) << test.name;
        EXPECT_LE(firstFrame.y + firstFrame.height, m.y + m.height) << test.name;
        Key(Keys::kVirtualKeyEsc);
        loop.RunPending();
    }
}

TEST_F(PopupMenuTrackerTest, ASubmenuFlipsAtTheInnerEdgeOfItsMonitor)
{
    backend.SetScreenBounds({0, 0, 3200, 1080});
    backend.SetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    CPopupMenu menu;
    auto* sub = new CMenu("Zoom");
    sub->AddTextItem("100 %", "");
    menu.AddSubMenu(sub, true);
    // Leaves 10 pixels between the menu and the monitor's edge. A submenu is at least kMenuWidth
    // wide, so it cannot fit on the right.
    Open(menu, 0, 1920 - CPopupMenuTracker::kMenuWidth - 10, 200);
    const SBackendRect parent = firstFrame;
    ASSERT_LE(parent.x + parent.width, 1920);
    Mouse(EBackendInput::kMotion, tracker.GetWindows()[0], 20, RowY(0));
    ASSERT_EQ(tracker.GetWindows().size(), 2u);
    const CHeadlessBackend::CWindow* shown = backend.FindWindow(tracker.GetWindows()[1]);
    ASSERT_NE(shown, nullptr);
    EXPECT_LT(shown->frame.x, parent.x) << "on the parent's left";
    EXPECT_LE(shown->frame.x + shown->frame.width, 1920) << "not across on the right monitor";
    Key(Keys::kVirtualKeyEsc); // the submenu
    // Key needs an open window to send to, so the second Escape goes out only if the first left
    // the parent up.
    if (!tracker.GetWindows().empty())
        Key(Keys::kVirtualKeyEsc);
    loop.RunPending();
}

} // namespace
} // namespace Velmor::GUI::Widgets
