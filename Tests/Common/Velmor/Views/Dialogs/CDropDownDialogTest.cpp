/*
 * Runs the drop-down dialog on a headless backend and checks the result it reports, its layout and
 * its repeated use. CDialogFixture fills the dialog before any window exists; a test then creates
 * the window and calls Run with a step that is posted to the dialog and carried out inside the
 * modal loop. The step has to close the dialog, by a button, a key or a close request, for Run to
 * return. The result comes in two parts, the accepted flag that Run returns and the index it
 * writes.
 */
#include "Velmor/Views/Dialogs/CDropDownDialog.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Common/Velmor/GUI/WindowInputTestSupport.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <functional>

namespace Velmor::GUI::Dialogs
{
namespace
{

using Testing::CFunctionCommand;

// The order of the members matters: the loop uses the backend's clock, the dialog the backend, and
// the input driver both backend and dialog. They are destroyed in reverse, so each goes before
// what it refers to.
struct CDialogFixture
{
    explicit CDialogFixture(std::vector<const char*> items = {"Alpha", "Beta", "Gamma"})
    {
        dialog.SetTitle("Choose a plug-in");
        dialog.SetLabel("The file holds several plug-ins:");
        for (const char* item : items)
            dialog.AddItem(item);
    }
    /** Runs the dialog; the step runs inside its modal loop. */
    bool Run(std::function<void()> step, std::int32_t& index)
    {
        // The command is a local that is posted by address. That holds because Run does not return
        // before the modal loop has ended.
        CFunctionCommand command(std::move(step));
        // Without a window the step is dropped and never runs; Run is still called, so a test can
        // see what it does then.
        if (dialog.IsCreated())
            dialog.GetThreadInvoker().Post(&command, false);
        return dialog.Run(index);
    }
    void Send(Private::EBackendInput kind, Core::C2DPoint at, std::uint32_t buttons, int key = 38)
    {
        input.Send(kind, at, buttons, key);
    }
    // Clicks the middle of the frame: one at x 20 with a width of 100 is clicked at x 70. The
    // frame's numbers are sent on unconverted.
    void ClickAt(const CWidget& widget)
    {
        const Core::C2DRectangle frame = widget.GetFrame();
        input.Click({frame.GetX() + frame.GetWidth() / 2, frame.GetY() + frame.GetHeight() / 2});
    }
    void Key(int key) { input.Key(key); }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    Private::CGUIRunLoop loop{&backend.GetClock()};
    CDropDownDialog dialog{backend};
    TestWidgets::CWindowInputDriver input{backend, dialog};
};

TEST(DropDownDialogTest, ButtonsEscapeAndTheCloseBox)
{
    // Cancel refuses but still gives the selected index, whereas Escape and the close box give -1.
    // An accepted result can also carry -1, when the list is empty.
    struct
    {
        const char* name;
        std::vector<const char*> items;
        int way; // 0 Ok, 1 Cancel, 2 Escape, 3 close box, 4 Enter
        bool accepted;
        std::int32_t index;
    } const cases[] = {
        {"Ok", {"Alpha", "Beta", "Gamma"}, 0, true, 1},
        {"Cancel still reports the selection", {"Alpha", "Beta", "Gamma"}, 1, false, 1},
        {"Ok on an empty list", {}, 0, true, -1},
        {"Escape", {"Alpha", "Beta"}, 2, false, -1},
        {"the close box", {"Alpha", "Beta"}, 3, false, -1},
        {"Enter presses Ok", {"Alpha", "Beta"}, 4, true, 1},
    };
    for (const auto& c : cases)
    {
        // A new dialog for each case, because the accepted flag outlasts a run and would leak into
        // the next case.
        CDialogFixture f(c.items);
        ASSERT_TRUE(f.dialog.CreateNativeWindow(0)) << c.name;
        // Creating the window selects the first item, or nothing if there are none.
        EXPECT_EQ(f.dialog.GetList().GetSelectedItem(), c.items.empty() ? -1 : 0) << c.name;
        // A value that no case expects, so an index that Run failed to write would show.
        std::int32_t index = 99;
        const bool accepted = f.Run(
            [&] {
                // Moves away from the preselected item 0, so that an index of 1 proves the current
                // selection was read. An empty list has no item 1 to select.
                if (!c.items.empty())
                    f.dialog.GetList().SelectItem(1);
                switch (c.way)
                {
                    case 0: f.ClickAt(f.dialog.GetOkButton()); break;
                    case 1: f.ClickAt(f.dialog.GetCancelButton()); break;
                    case 2: f.Key(Keys::kVirtualKeyEsc); break;
                    case 3: f.Send(Private::EBackendInput::kCloseRequest, {}, 0); break;
                    default: f.Key(Keys::kVirtualKeyEnter); break;
                }
            },
            index);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        // Whichever way it was closed, the window is gone once Run returns, so another run needs
        // CreateNativeWindow again.
        EXPECT_FALSE(f.dialog.IsCreated()) << c.name;
    }
}

// Only the buttons write the accepted flag. Escape resets the index but leaves the flag, so the
// same key that gives false on a new dialog gives true here after an earlier Ok.
TEST(DropDownDialogTest, TheAcceptedFlagStaysAsTheLastButtonSetIt)
{
    CDialogFixture f;
    ASSERT_TRUE(f.dialog.CreateNativeWindow(0));
    std::int32_t index = 99;
    EXPECT_TRUE(f.Run([&] { f.dialog.GetOkButton().Click(); }, index));
    EXPECT_EQ(index, 0);
    // Made again and closed with Escape: -1, and still the Ok of before.
    ASSERT_TRUE(f.dialog.CreateNativeWindow(0));
    EXPECT_TRUE(f.Run([&] { f.Key(Keys::kVirtualKeyEsc); }, index));
    EXPECT_EQ(index, -1);
    // Without a window Run returns at once.
    EXPECT_TRUE(f.Run([] {}, index));
    EXPECT_EQ(index, -1);
}

// Creating the window again must neither connect the button listeners a second time nor add the
// items twice.
TEST(DropDownDialogTest, ListenersAreAddedOnceHoweverOftenTheWindowIsMade)
{
    CDialogFixture f;
    ASSERT_TRUE(f.dialog.CreateNativeWindow(0));
    // A listener after the dialog's own: it moves the selection, so an Ok listener added again
    // after it would report 2.
    CFunctionCommand moveSelection([&] { f.dialog.GetList().SelectItem(2); });
    f.dialog.GetOkButton().GetPushedEvent().AddListener(moveSelection);
    ASSERT_TRUE(f.dialog.CreateNativeWindow(0));
    ASSERT_TRUE(f.dialog.CreateNativeWindow(0));
    EXPECT_EQ(f.dialog.GetList().GetItemsCount(), 3) << "the items are added once per window";
    std::int32_t index = 99;
    EXPECT_TRUE(f.Run([&] { f.dialog.GetOkButton().Click(); }, index));
    // The dialog's own listener runs first and takes the preselected item 0; only then does
    // moveSelection select item 2.
    EXPECT_EQ(index, 0);
    // The command is destroyed before the fixture, so it is removed from the button's event while
    // it still exists.
    f.dialog.GetOkButton().GetPushedEvent().PurgeListener(&moveSelection);
}

TEST(DropDownDialogTest, LayoutDefaultButtonAndFocus)
{
    // The null in the middle checks that AddItem accepts it; the last item has 20 characters and
    // sets the longest length.
    CDialogFixture f({"Short", nullptr, "A rather longer item"});
    EXPECT_EQ(f.dialog.GetLongestItemLength(), 20) << "a null item counts as empty and not for the length";
    ASSERT_TRUE(f.dialog.CreateNativeWindow(0));
    const Core::C2DRectangle label = f.dialog.GetLabelHost().GetFrame();
    const Core::C2DRectangle list = f.dialog.GetList().GetFrame();
    const Core::C2DRectangle ok = f.dialog.GetOkButton().GetFrame();
    const Core::C2DRectangle cancel = f.dialog.GetCancelButton().GetFrame();
    const Core::C2DSize window = f.dialog.GetSize();
    EXPECT_EQ(label.GetX(), 20);
    EXPECT_EQ(label.GetY(), 10);
    EXPECT_GT(label.GetWidth(), 100) << "the label measures its text";
    // The list spans the inner width; the button row sits at the right, 10 pixels below it.
    EXPECT_EQ(list.GetX(), 20);
    // The 40 is the margin of 20 on either side, the same 20 that the Cancel button keeps from the
    // right edge below.
    EXPECT_EQ(list.GetWidth(), window.width - 40);
    EXPECT_EQ(list.GetY(), label.GetY() + label.GetHeight() + 5);
    EXPECT_EQ(ok.GetY(), list.GetY() + list.GetHeight() + 10);
    EXPECT_EQ(cancel.GetX(), ok.GetX() + ok.GetWidth() + 10);
    EXPECT_EQ(cancel.GetX() + cancel.GetWidth(), window.width - 20);
    // The height follows from the contents: the button row ends 10 pixels above the bottom edge.
    EXPECT_EQ(window.height, ok.GetY() + ok.GetHeight() + 10);
    // Centred on the screen.
    const Private::SBackendRect screen = f.backend.GetScreenBounds();
    EXPECT_EQ(f.dialog.GetPosition(), Core::C2DPoint((screen.width - window.width) / 2, (screen.height - window.height) / 2));
    const auto* record = f.backend.FindWindow(f.dialog.GetNativeHandle());
    // Must hold before the next line reads through the pointer.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->params.type, 1) << "a dialog";
    EXPECT_EQ(f.dialog.GetOkButton().GetText(), "Ok");
    // This is the button that Enter presses in the table of closing ways above.
    EXPECT_TRUE(f.dialog.GetOkButton().IsDefault());
    EXPECT_FALSE(f.dialog.GetCancelButton().IsDefault());
    std::int32_t index = 99;
    bool listHadFocus = false;
    f.Run(
        [&] {
            // Focus is sampled inside the modal loop, while the window is up, and kept in a local
            // because the window is gone after Run. The Cancel click then ends the loop.
            listHadFocus = f.dialog.GetList().HasFocus();
            f.dialog.GetCancelButton().Click();
        },
        index);
    EXPECT_TRUE(listHadFocus);
}

/** Chooses the last item of the menu it shows. */
class CLastItemTracker final : public IMenuTracker
{
public:
    // The tracker is one setting shared by all menus, and the destructor sets it to null instead
    // of restoring an earlier one, so only one of these should exist at a time.
    CLastItemTracker() { CMenuBase::SetTracker(this); }
    ~CLastItemTracker() override { CMenuBase::SetTracker(nullptr); }
    // Chooses at once instead of waiting for input, so a pop-up opened inside the modal loop
    // cannot block the test. With three items the choice is index 2.
    void Track(CMenuBase& menu, Private::BackendWindow, std::int32_t, std::int32_t) override
    {
        menu.ChooseItem(menu.GetItemsCount() - 1);
    }
};

TEST(DropDownDialogTest, AChoiceThroughThePopUpThenOk)
{
    // Declared before the fixture, so it is in place before the dialog exists and is removed only
    // after the dialog is gone.
    CLastItemTracker tracker;
    CDialogFixture f;
    ASSERT_TRUE(f.dialog.CreateNativeWindow(0));
    std::int32_t index = 99;
    EXPECT_TRUE(f.Run(
        [&] {
            // This click opens the pop-up, and the tracker answers it before the click on Ok
            // follows. The 2 differs from the preselected 0, so it can only come from the menu.
            f.ClickAt(f.dialog.GetList());
            f.ClickAt(f.dialog.GetOkButton());
        },
        index));
    EXPECT_EQ(index, 2);
}

} // namespace
} // namespace Velmor::GUI::Dialogs
