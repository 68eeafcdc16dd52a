/*
 * Drives a push button and a drop-down list, partly through direct calls and partly through mouse
 * and key input sent to a headless window. The input goes from the driver through the window to
 * the widget under the pointer or with the focus, and the widget reports through an event that a
 * counting listener hears. For the list a fake tracker takes the place of the real pop-up, notes
 * what it was asked to show and answers at once, so no menu window or loop turn is needed.
 */
#include "Velmor/Views/Widgets/CButton.h"
#include "Velmor/Views/Widgets/CDropDownList.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Common/Velmor/GUI/WindowInputTestSupport.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Widgets
{
namespace
{

using Testing::CFunctionCommand;

/** A window whose content holds a button at (10, 10) and a list at (10, 50), driven by backend
    input as a user would. */
struct CControlsWindow
{
    // The widgets are nested and given their frames first; the window is created last, with its
    // content complete.
    CControlsWindow()
    {
        content.SetSize({300, 100});
        content.CreateAsWindowContent(window);
        button.CreateInWidget(content);
        button.SetFrame({10, 10, 80, 25});
        list.CreateInWidget(content);
        list.SetFrame({10, 50, 120, 25});
        EXPECT_TRUE(window.Create());
    }
    void Press(int x, int y) { input.Press({x, y}); }
    void Release(int x, int y) { input.Release({x, y}); }
    void Key(int key) { input.Key(key); }

    // The order of the members counts: the loop uses the backend's clock, the window is built on
    // the backend, and the driver needs both the backend and the window.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    GUI::CWindow window{backend};
    GUI::CWidget content;
    CButton button;
    CDropDownList list;
    GUI::TestWidgets::CWindowInputDriver input{backend, window};
};

/** Chooses the given index of every menu it is asked to show (-1: dismisses it). */
class CChoosingTracker final : public IMenuTracker
{
public:
    // The tracker is one setting shared by all menus. Constructing this object installs it and
    // destroying it clears the setting, so two of them must not overlap; the tests give each its
    // own block.
    explicit CChoosingTracker(int index) : mIndex(index) { CMenuBase::SetTracker(this); }
    ~CChoosingTracker() override { CMenuBase::SetTracker(nullptr); }
    void Track(CMenuBase& menu, Private::BackendWindow, std::int32_t x, std::int32_t y) override
    {
        ++shown;
        at = Core::C2DPoint(x, y);
        // The check marks are read before the choice below can move them. The indices are joined
        // without a separator, so "0" means that item 0 alone was checked.
        for (int i = 0; i < menu.GetItemsCount(); ++i)
            checked += menu.GetItem(i).checked ? std::to_string(i) : "";
        if (mIndex >= 0)
            menu.ChooseItem(mIndex);
    }
    int shown = 0;
    Core::C2DPoint at;
    std::string checked;

private:
    int mIndex;
};

TEST(ButtonTest, PressAndReleaseOverTheButtonOrSpaceClickIt)
{
    CControlsWindow w;
    int pushes = 0;
    CFunctionCommand pushed([&] { ++pushes; });
    w.button.GetPushedEvent().AddListener(pushed);
    EXPECT_EQ(CButton().GetSize(), Core::C2DSize(80, 25));

    w.Press(20, 20);
    EXPECT_TRUE(w.button.IsPressed());
    w.Release(20, 20);
    EXPECT_EQ(pushes, 1);
    // Released elsewhere: no click.
    w.Press(20, 20);
    // The button covers x 10 to 90 and y 10 to 35, so this release at (200, 90) lies outside it.
    w.Release(200, 90);
    EXPECT_EQ(pushes, 1);
    EXPECT_FALSE(w.button.IsPressed());
    // Space with the focus clicks once, on its release.
    ASSERT_TRUE(w.button.Focus());
    w.Key(Keys::kVirtualKeySpace);
    EXPECT_EQ(pushes, 2);
    // A disabled button takes no press.
    w.button.SetEnabled(false);
    w.Press(20, 20);
    w.Release(20, 20);
    EXPECT_EQ(pushes, 2);
    // Being disabled stops the mouse input, not the call: Click still pushes, and the count goes
    // from 2 to 3.
    w.button.Click();
    EXPECT_EQ(pushes, 3);
    // The listener is destroyed before the window struct that holds the button, so it must leave
    // the event here.
    w.button.GetPushedEvent().PurgeListener(&pushed);
}

TEST(DropDownListTest, ItemsSelectionAndChoices)
{
    CDropDownList list;
    std::vector<std::int32_t> seen;
    CFunctionCommand selected([&] { seen.push_back(list.GetSelectedItem()); });
    list.GetItemSelectedEvent().AddListener(selected);
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_EQ(list.AddItem("Clean"), 0);
    // A null title is accepted as an empty one and takes an index like any other item.
    EXPECT_EQ(list.AddItem(nullptr), 1);
    EXPECT_EQ(list.GetItem(1), "");
    EXPECT_EQ(list.AddItem("Lead"), 2);
    EXPECT_EQ(list.GetSelectedItem(), -1);
    // SelectItem reports nothing; an index without an item changes nothing.
    list.SelectItem(2);
    list.SelectItem(3);
    list.SelectItem(-2);
    EXPECT_EQ(list.GetSelectedItem(), 2);
    EXPECT_TRUE(seen.empty());
    // A user's choice reports, with the selection already made.
    list.ChooseItem(0);
    // Index 7 has no item and reports nothing. The listener reads the selection while it is being
    // called, so the single 0 in the list shows that the selection was set before the event.
    list.ChooseItem(7);
    EXPECT_EQ(seen, std::vector<std::int32_t>{0});
    list.RemoveAllItems();
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_EQ(list.GetItemsCount(), 0);
    list.GetItemSelectedEvent().PurgeListener(&selected);
}

TEST(DropDownListTest, AClickPopsTheItemsUpBelowTheList)
{
    CControlsWindow w;
    w.list.AddItem("Clean");
    w.list.AddItem("Crunch");
    w.list.AddItem("Lead");
    w.list.SelectItem(0);
    int reports = 0;
    CFunctionCommand selected([&] { ++reports; });
    w.list.GetItemSelectedEvent().AddListener(selected);
    {
        CChoosingTracker tracker(2);
        w.Press(20, 60);
        w.Release(20, 60);
        EXPECT_EQ(tracker.shown, 1);
        // The pop-up point is the list's lower left corner: x is 10, and y is 50 + 25 = 75.
        EXPECT_EQ(tracker.at, Core::C2DPoint(10, 75));
        EXPECT_EQ(tracker.checked, "0") << "the selection is checked";
        EXPECT_EQ(w.list.GetSelectedItem(), 2);
        EXPECT_EQ(reports, 1);
        // Space pops it up too; Enter is left to the window.
        ASSERT_TRUE(w.list.Focus());
        w.Key(Keys::kVirtualKeySpace);
        w.Key(Keys::kVirtualKeyEnter);
        EXPECT_EQ(tracker.shown, 2);
    }
    {
        CChoosingTracker dismissing(-1);
        w.list.PopUp();
        EXPECT_EQ(w.list.GetSelectedItem(), 2);
        // The second report comes from the Space key above, which chose item 2 again: choosing the
        // item already selected still reports. The dismissal adds nothing.
        EXPECT_EQ(reports, 2);
    }
    w.list.GetItemSelectedEvent().PurgeListener(&selected);
}

} // namespace
} // namespace Velmor::GUI::Widgets
