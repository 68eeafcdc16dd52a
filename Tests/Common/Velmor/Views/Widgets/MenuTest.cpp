/*
 * Checks what a popup menu reports and runs when a choice is made, with scripted trackers standing
 * in for a display. Popup passes the menu to the installed tracker, and the answer comes back
 * through a callback. One tracker chooses at once by a path of titles, the other keeps the menu up
 * until the test ends it. The tracker is set through a static call on CMenuBase and points to a
 * local object, so each test sets it back to null before that object goes.
 */
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/GUI/CMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmor::GUI
{
namespace
{

// Holds the counter by reference, so the int must outlive every action or event that can still run
// the command.
class CCountCommand final : public Core::ICommand
{
public:
    explicit CCountCommand(int& count) : mCount(count) {}
    void Execute() override { ++mCount; }

private:
    int& mCount;
};

// Makes an action whose runs can be counted from outside; the name is the title that ChoosePath
// later looks for.
DataModel::Objects::CAction* MakeAction(const char* name, int& runs)
{
    auto* action = new DataModel::Objects::CAction(new CCountCommand(runs), true);
    action->GetInfo().SetName(name);
    return action;
}

/** Chooses by a path of titles, as a user would with the mouse or the keys. */
class CScriptedTracker final : public IMenuTracker
{
public:
    void Track(CMenuBase& menu, Private::BackendWindow, std::int32_t, std::int32_t) override
    {
        ++shown;
        // An empty path stands for a user who dismisses the menu: Track returns without a choice.
        // Otherwise the choice is made before Track returns.
        if (!path.empty())
            menu.ChoosePath(path);
    }
    // Titles from the outer menu inwards, separated by slashes, as in "Recent/Song".
    std::string path;
    int shown = 0;
};

/** The index Popup hands on; -2 when it handed nothing on yet. */
std::int32_t PopupAnswer(CPopupMenu& menu)
{
    // The start value must differ from -1, which is a real answer meaning that no item of this
    // menu itself was chosen.
    std::int32_t answer = -2;
    menu.Popup(0, 10, 10, [&](std::int32_t index) { answer = index; });
    return answer;
}

TEST(MenuTest, ChoicesRunActionsAndReachEveryEnclosingMenu)
{
    int open = 0;
    int save = 0;
    int recent = 0;
    int events = 0;
    CCountCommand eventCounter(events);
    CPopupMenu menu;
    DataModel::Objects::CAction* openAction = MakeAction("Open", open);
    EXPECT_EQ(menu.AddItem(openAction, true, "o"), 0);
    menu.AddItem(MakeAction("Save", save), true, "");
    // A separator takes an index of its own, so "About" gets 3 and the submenu 4.
    EXPECT_EQ(menu.AddSeparator(), 2);
    EXPECT_EQ(menu.AddTextItem("About", ""), 3);
    auto* sub = new CMenu("Recent");
    sub->AddItem(MakeAction("Song", recent), true, "");
    EXPECT_EQ(menu.AddSubMenu(sub, true), 4);
    menu.GetItemSelectedEvent().AddListener(eventCounter);

    CScriptedTracker tracker;
    CMenuBase::SetTracker(&tracker);
    // The counts are running totals, not per-row changes, so the order of the rows matters: after
    // "Save" the open count is still 1 and the events have reached 2.
    struct CCase
    {
        const char* path;
        std::int32_t answer;
        int open, save, recent, events;
    };
    const CCase cases[] = {
        {"Open", 0, 1, 0, 0, 1},
        {"Save", 1, 1, 1, 0, 2},
        {"About", 3, 1, 1, 0, 3},            // a text item: the event, no action
        {"Recent/Song", -1, 1, 1, 1, 4},     // in a submenu: -1, the event still fires
        {"", -1, 1, 1, 1, 4},                // dismissed
        {"Recent", -1, 1, 1, 1, 4},          // a submenu item is no choice
        {"Nothing/Here", -1, 1, 1, 1, 4},
    };
    for (const CCase& test : cases)
    {
        tracker.path = test.path;
        EXPECT_EQ(PopupAnswer(menu), test.answer) << test.path;
        EXPECT_EQ(open, test.open) << test.path;
        EXPECT_EQ(save, test.save) << test.path;
        EXPECT_EQ(recent, test.recent) << test.path;
        EXPECT_EQ(events, test.events) << test.path;
    }

    // Items follow their actions' enabled state until disconnected; a disabled item is no choice.
    openAction->SetEnabled(false);
    EXPECT_FALSE(menu.GetItem(0).enabled);
    tracker.path = "Open";
    EXPECT_EQ(PopupAnswer(menu), -1);
    // Once disconnected, the item keeps its last state, so enabling the action again leaves it
    // disabled.
    menu.DisconnectItems(true);
    openAction->SetEnabled(true);
    EXPECT_FALSE(menu.GetItem(0).enabled);
    // An index outside the menu must do no harm, so the valid call after it still has to work.
    menu.CheckItem(-1, true);
    menu.CheckItem(1, true);
    EXPECT_TRUE(menu.GetItem(1).checked);
    menu.RemoveAllItems(true);
    EXPECT_EQ(menu.GetItemsCount(), 0);
    CMenuBase::SetTracker(nullptr);
    // With no tracker installed, Popup still answers, with -1, instead of leaving the caller
    // waiting.
    EXPECT_EQ(PopupAnswer(menu), -1);
}

/** Keeps the menu up, as a tracker on a display does, until the test ends it. */
class CHoldingTracker final : public IMenuTracker
{
public:
    // Returns without choosing, so Popup comes back while the menu is still up and has given no
    // answer.
    void Track(CMenuBase& menu, Private::BackendWindow, std::int32_t, std::int32_t) override { held = &menu; }
    bool IsTracking(const CMenuBase& menu) const override { return held == &menu; }
    // Counts every call, even for a menu it does not hold, so the test can tell one notice from
    // several.
    void Forget(const CMenuBase& menu) override
    {
        if (held == &menu)
            held = nullptr;
        ++forgotten;
    }
    CMenuBase* held = nullptr;
    int forgotten = 0;
};

TEST(MenuTest, AShownMenuAnswersWhenItsTrackerEndsItAndNotAfterItWent)
{
    CHoldingTracker tracker;
    CMenuBase::SetTracker(&tracker);
    std::vector<std::int32_t> answers;
    const auto record = [&](std::int32_t index) { answers.push_back(index); };
    {
        // The inner scope ends while the menu is up for the last time, so its destruction is part
        // of the test.
        CPopupMenu menu;
        menu.AddTextItem("Cut", "");
        menu.AddTextItem("Copy", "");
        menu.Popup(0, 0, 0, record);
        EXPECT_TRUE(answers.empty()) << "returns while the menu is up";
        EXPECT_TRUE(menu.IsBeingTracked());
        menu.Popup(0, 0, 0, record);
        EXPECT_EQ(tracker.held, &menu) << "a menu up is not shown twice";
        // The tracker runs the choice, then ends the tracking.
        tracker.held = nullptr;
        // Index 1 is "Copy". Two Popup calls came before, yet just one answer arrives, so the call
        // made while the menu was up added none of its own.
        menu.ChooseItem(1);
        menu.EndTracking();
        EXPECT_EQ(answers, std::vector<std::int32_t>{1});
        EXPECT_FALSE(menu.IsBeingTracked());

        menu.Popup(0, 0, 0, record);
        ASSERT_EQ(tracker.held, &menu);
    }
    // The count of 1 also shows that the ordinary end of tracking earlier did not go through
    // Forget.
    EXPECT_EQ(tracker.forgotten, 1) << "a menu deleted while up tells its tracker";
    EXPECT_EQ(tracker.held, nullptr);
    EXPECT_EQ(answers, std::vector<std::int32_t>{1}) << "and answers nothing";
    CMenuBase::SetTracker(nullptr);
}

} // namespace
} // namespace Velmor::GUI
