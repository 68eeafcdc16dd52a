/*
 * Drives pop-up menus, which run a loop of their own until they close, by posting steps that
 * execute inside that loop. The fixture installs a tracker on a backend without a display.
 * PopupAndAct opens a menu, and its posted step inspects the new window and sends keys or clicks
 * until the menu closes and Popup returns the answer. A further step closes a menu that is still
 * open, so that a failed case does not wait forever.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Core/ICommand.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Widgets/CPopupMenuTracker.h"
#include "Velmor/GUI/Widgets/ControlPainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Velmor::GUI::Widgets
{
namespace
{

using Platform::HeadlessGUI::CHeadlessBackend;
using Private::BackendWindow;
using Private::EBackendInput;
using Private::SBackendInput;

/** Runs a step inside the loop the menu runs itself. */
void PostMenuStep(Private::CGUIRunLoop& loop, std::function<void()> step)
{
    struct CItem final : Private::CRunLoopItem
    {
        // The step is moved into the item because it runs after PostMenuStep has returned.
        // Whatever it captured by reference must live until then.
        explicit CItem(std::function<void()> step) : step(std::move(step)) {}
        void Run() override { step(); }
        std::function<void()> step;
    };
    loop.Post(std::make_unique<CItem>(std::move(step)));
}

// Stands for the receiver below the menu and counts the input that gets past it.
class CCountingSink final : public Private::IBackendInputSink
{
public:
    void OnBackendInput(const SBackendInput&) override { ++inputs; }
    int inputs = 0;
};

/** The menus drawn by the toolkit on the backend without a display: the same windows, keys and
    clicks as on X11, with the input handed in. */
class PopupMenuTrackerTest : public testing::Test
{
protected:
    PopupMenuTrackerTest()
    {
        // Pushed before a menu opens, so it is the modal sink that the menu covers and that must
        // be on top again afterwards.
        backend.GetRouter().PushModal(window);
        CMenuBase::SetTracker(&tracker);
    }
    // The tracker is set for all menus and lives in this fixture, so it is taken out before the
    // members are destroyed.
    ~PopupMenuTrackerTest() override { CMenuBase::SetTracker(nullptr); }

    void Key(int key)
    {
        SBackendInput input;
        input.kind = EBackendInput::kKeyDown;
        // Keys go to the window opened last, which is the submenu when one is open. A menu must be
        // up, since an empty list has no last element.
        input.window = tracker.GetWindows().back();
        input.key = key;
        backend.Send(input);
    }
    // Window 0 stands for no menu window, which is how a press outside every menu is sent.
    void Button(EBackendInput kind, BackendWindow at, std::int32_t x, std::int32_t y)
    {
        SBackendInput input;
        input.kind = kind;
        input.window = at;
        input.x = x;
        input.y = y;
        input.button = 0;
        backend.Send(input);
    }
    /** Opens the menu, acts once it is up and answers the choice; an act that leaves the menu
        open fails and escapes. */
    std::int32_t PopupAndAct(CPopupMenu& menu, BackendWindow owner, std::int32_t x, std::int32_t y,
                             const std::function<void()>& act)
    {
        // Tells the runs apart. If the check of run 1 is still queued while run 2 is open, it
        // finds 2 in the counter and leaves that menu alone.
        const int run = ++mRuns;
        mOpen = true;
        // Posted before Popup, which returns only after the menu has closed. This step may use the
        // locals by reference while Popup runs. The inner step can run later and so captures just
        // the fixture and the run number.
        PostMenuStep(loop, [&, run] {
            ASSERT_EQ(tracker.GetWindows().size(), 1u);
            const CHeadlessBackend::CWindow* shown = backend.FindWindow(tracker.GetWindows().front());
            ASSERT_NE(shown, nullptr);
            // Copied because the window is gone once the menu has closed.
            firstFrame = shown->frame;
            EXPECT_TRUE(shown->shown);
            EXPECT_EQ(shown->params.type, 3) << "a pop-up";
            EXPECT_FALSE(shown->presented.empty()) << "drawn";
            act();
            // Runs only while this menu is still open (a stale one does nothing).
            PostMenuStep(loop, [this, run] {
                if (mOpen && mRuns == run)
                {
                    ADD_FAILURE() << "the menu stayed open";
                    Key(Keys::kVirtualKeyEsc);
                }
            });
        });
        const std::int32_t answer = menu.Popup(owner, x, y);
        mOpen = false;
        return answer;
    }

    Private::CGUIRunLoop loop;
    CHeadlessBackend backend;
    CCountingSink window;
    CPopupMenuTracker tracker{backend};
    Private::SBackendRect firstFrame;

private:
    int mRuns = 0;
    bool mOpen = false;
};

TEST_F(PopupMenuTrackerTest, AnswersKeysAndClicks)
{
    using ControlPainter::kMenuItemHeight;
    CPopupMenu menu;
    menu.AddTextItem("Cut", "");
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
    recent->GetItemSelectedEvent().AddListener(recentChoices);
    menu.AddSubMenu(recent, true);
    int mostWindows = 0;
    // Asked at each call, since a menu's window exists only while the menu is open.
    const auto first = [&] { return tracker.GetWindows().front(); };
    struct CCase
    {
        const char* name;
        std::function<void()> act;
        // The index from 0 of the item chosen in the menu itself, or -1 when nothing was chosen
        // there, even if a submenu's item was.
        std::int32_t answer;
        int windows;
    };
    const std::vector<CCase> cases = {
        {"down, down, enter",
         [&] {
             // With nothing selected yet, the first key reaches item 0 and the second item 1.
             Key(Keys::kVirtualKeyArrowDown);
             Key(Keys::kVirtualKeyArrowDown);
             Key(Keys::kVirtualKeyEnter);
         },
         1, 1},
        {"escape", [&] { Key(Keys::kVirtualKeyEsc); }, -1, 1},
        {"a click on the second item",
         [&] {
             // Skips 4 pixels and one whole item, then goes half an item down into the middle of
             // the second.
             const std::int32_t y = 4 + kMenuItemHeight + kMenuItemHeight / 2;
             Button(EBackendInput::kButtonDown, first(), 20, y);
             Button(EBackendInput::kButtonUp, first(), 20, y);
         },
         1, 1},
        {"a press outside every menu", [&] { Button(EBackendInput::kButtonDown, 0, 20, 20); }, -1, 1},
        {"into the submenu, its second item: the submenu's own choice",
         [&] {
             // Going up from no selection reaches the last item, the one with the submenu that the
             // right arrow opens.
             Key(Keys::kVirtualKeyArrowUp);
             Key(Keys::kVirtualKeyArrowRight);
             // Counted while both menus are open, as the list is empty after the choice.
             mostWindows = static_cast<int>(tracker.GetWindows().size());
             Key(Keys::kVirtualKeyArrowDown);
             Key(Keys::kVirtualKeyEnter);
         },
         -1, 2},
    };
    for (const CCase& test : cases)
    {
        mostWindows = 1;
        EXPECT_EQ(PopupAndAct(menu, 0, 300, 200, test.act), test.answer) << test.name;
        EXPECT_EQ(mostWindows, test.windows) << test.name;
        EXPECT_EQ(firstFrame.x, 300) << test.name;
        EXPECT_EQ(firstFrame.y, 200) << test.name;
        EXPECT_TRUE(tracker.GetWindows().empty()) << test.name;
        EXPECT_EQ(backend.GetWindowCount(), 0) << test.name;
        EXPECT_EQ(backend.GetRouter().GetModal(), &window) << test.name << ": the sink before the menu is back";
    }
    // Only the last case chooses in the submenu, so its listener hears one command over all five
    // runs.
    EXPECT_EQ(recentChoices.count, 1);
    EXPECT_EQ(window.inputs, 0) << "the menu's input went to the menu alone";
}

TEST_F(PopupMenuTrackerTest, APointOfTheOwnerWindowIsTakenToTheScreen)
{
    Private::SBackendWindowParams params;
    params.frame = {100, 50, 400, 300};
    const BackendWindow top = backend.CreateWindow(params);
    params.frame = {10, 20, 200, 100};
    params.parent = top;
    const BackendWindow inner = backend.CreateWindow(params);
    ASSERT_NE(inner, 0u);
    CPopupMenu menu;
    menu.AddTextItem("Cut", "");
    EXPECT_EQ(PopupAndAct(menu, inner, 5, 6, [&] { Key(Keys::kVirtualKeyEsc); }), -1);
    // Frames of child windows count from their parent: 100 + 10 + 5 = 115 across and 50 + 20 + 6 =
    // 76 down.
    EXPECT_EQ(firstFrame.x, 115);
    EXPECT_EQ(firstFrame.y, 76);
}

} // namespace
} // namespace Velmor::GUI::Widgets
