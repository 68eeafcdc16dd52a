/*
 * Exercises the navigator, which holds the state of an open menu without any window: the open
 * levels, the highlighted item of each and the choice made. Each case feeds keys, clicks or hovers
 * into a fresh navigator and then compares its state, its number of levels and the innermost
 * highlight. A choice is only recorded, together with the menu it belongs to; the menu's own
 * selection stays untouched. The end of the test checks how a height within a menu is turned into
 * an item index.
 */
#include "Velmor/Views/Widgets/CMenuNavigator.h"

#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/IEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Velmor::GUI::Widgets
{
namespace
{

namespace Keys = GUI::Keys;

/** "Cut", "Copy", a separator, "Recent" ["One", "Two"], a disabled "Gone". */
struct CTestMenu
{
    // The order fixes the indices the cases rely on: Cut 0, Copy 1, the separator 2, Recent 3 and
    // Gone 4.
    CTestMenu()
    {
        menu.AddTextItem("Cut", "");
        menu.AddTextItem("Copy", "");
        menu.AddSeparator();
        auto* recent = new CMenu("Recent");
        recent->AddTextItem("One", "");
        recent->AddTextItem("Two", "");
        menu.AddSubMenu(recent, true);
        menu.AddTextItem("Gone", "");
        menu.EnableItem(4, false);
    }
    CPopupMenu menu;
};

TEST(MenuNavigatorTest, KeysAndClicks)
{
    struct CCase
    {
        const char* name;
        std::function<void(CMenuNavigator&)> act;
        CMenuNavigator::EState state;
        // One level means that just the top menu is open. For the two fields below, -1 stands for
        // no item.
        int levels;
        int highlighted; // of the innermost level
        std::int32_t chosen; // in the innermost level's menu
    };
    // The inner function keeps its own copy of the list, because it runs long after this call has
    // returned.
    const auto keys = [](std::vector<int> list) {
        return [list](CMenuNavigator& n) {
            for (int key : list)
                n.OnKey(key);
        };
    };
    // Four presses of the down arrow go to 0, 1, 3 and back to 0: index 2 is the separator and 4
    // is disabled. For the same reason the up arrow starts at 3, which is the submenu.
    const std::vector<CCase> cases = {
        {"down twice, enter", keys({Keys::kVirtualKeyArrowDown, Keys::kVirtualKeyArrowDown, Keys::kVirtualKeyEnter}),
         CMenuNavigator::EState::kChosen, 1, 1, 1},
        {"down skips the separator and wraps past the disabled item",
         keys({Keys::kVirtualKeyArrowDown, Keys::kVirtualKeyArrowDown, Keys::kVirtualKeyArrowDown,
               Keys::kVirtualKeyArrowDown}),
         CMenuNavigator::EState::kOpen, 1, 0, -1},
        {"up from nothing starts at the last choosable", keys({Keys::kVirtualKeyArrowUp}), CMenuNavigator::EState::kOpen, 1, 3, -1},
        {"right opens the submenu on its first item",
         keys({Keys::kVirtualKeyArrowUp, Keys::kVirtualKeyArrowRight}), CMenuNavigator::EState::kOpen, 2, 0, -1},
        {"a choice in the submenu is the submenu's",
         keys({Keys::kVirtualKeyArrowUp, Keys::kVirtualKeyArrowRight, Keys::kVirtualKeyArrowDown, Keys::kVirtualKeyEnter}),
         CMenuNavigator::EState::kChosen, 2, 1, 1},
        {"escape closes the submenu, then dismisses",
         keys({Keys::kVirtualKeyArrowUp, Keys::kVirtualKeyArrowRight, Keys::kVirtualKeyEsc}), CMenuNavigator::EState::kOpen, 1, 3,
         -1},
        {"escape dismisses", keys({Keys::kVirtualKeyEsc}), CMenuNavigator::EState::kDismissed, 1, -1, -1},
        {"a click on an item", [](CMenuNavigator& n) { n.OnClick(0, 0); }, CMenuNavigator::EState::kChosen, 1, -1, 0},
        {"a click on the disabled item does nothing", [](CMenuNavigator& n) { n.OnClick(0, 4); }, CMenuNavigator::EState::kOpen, 1,
         -1, -1},
        {"a click outside dismisses", [](CMenuNavigator& n) { n.OnClick(-1, -1); }, CMenuNavigator::EState::kDismissed, 1, -1, -1},
        {"hovering the submenu item opens it, hovering another closes it",
         [](CMenuNavigator& n) {
             // The count is checked between the two hovers, since the second one closes the
             // submenu and the final state would not show that it had opened.
             n.OnHover(0, 3);
             EXPECT_EQ(n.GetLevelCount(), 2);
             n.OnHover(0, 1);
         },
         CMenuNavigator::EState::kOpen, 1, 1, -1},
    };
    for (const CCase& test : cases)
    {
        // The navigator works on the menu it is given, so the menu is declared first; both are new
        // for each case, so no highlight carries over.
        CTestMenu menu;
        CMenuNavigator navigator(menu.menu);
        test.act(navigator);
        EXPECT_EQ(navigator.GetState(), test.state) << test.name;
        EXPECT_EQ(navigator.GetLevelCount(), test.levels) << test.name;
        EXPECT_EQ(navigator.GetHighlighted(navigator.GetLevelCount() - 1), test.highlighted) << test.name;
        EXPECT_EQ(navigator.GetChosenItem(), test.chosen) << test.name;
        // The chosen menu is compared by address, which tells a choice in "Recent" from one with
        // the same index in the top menu.
        if (test.chosen >= 0)
            EXPECT_EQ(navigator.GetChosenMenu(), &navigator.GetMenu(navigator.GetLevelCount() - 1)) << test.name;
        EXPECT_EQ(menu.menu.GetSelectedIndex(), -1) << test.name << ": noted, not run while the menu is up";
    }
    CTestMenu menu;
    // The arguments after the menu are the height to look up, the item height 22, the separator
    // height 9 and the margin 4. Height 3 is still in the margin, 4 starts item 0, two items later
    // 48 starts the separator, and 9 further 57 starts item 3. A separator has an index here even
    // though it cannot be chosen.
    EXPECT_EQ(CMenuNavigator::ItemAt(menu.menu, 3, 22, 9, 4), -1);
    EXPECT_EQ(CMenuNavigator::ItemAt(menu.menu, 4, 22, 9, 4), 0);
    EXPECT_EQ(CMenuNavigator::ItemAt(menu.menu, 4 + 44, 22, 9, 4), 2);
    EXPECT_EQ(CMenuNavigator::ItemAt(menu.menu, 4 + 44 + 9, 22, 9, 4), 3);
}

} // namespace
} // namespace Velmor::GUI::Widgets
