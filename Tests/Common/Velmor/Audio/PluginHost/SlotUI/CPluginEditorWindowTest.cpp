/*
 * Tests the window that hosts a plug-in's editor, using a headless backend in place of a real
 * desktop. Attaching creates the window, opens the editor inside it, takes over its size and title
 * and starts periodic idle calls; closing undoes this, with the editor leaving before its window.
 * The editor double counts its calls and can run a callback in the middle of opening or closing,
 * which lets a test look at the window at that very moment. User input is sent through the
 * backend, and time passes only when a test moves the manual clock and runs the loop. The last
 * test goes through the smaller interface that a slot controller uses on top of the same window.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CPluginEditorWindow.h"
#include "Velmor/Audio/PluginHost/SlotUI/CSlotEditorWindow.h"

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Velmor::Audio::PluginHost
{
namespace
{

using GUI::Private::EBackendInput;
using GUI::Private::SBackendInput;

/** An editor that notes its calls. */
class CFakeEditor final : public Plugin::IPluginEditor
{
public:
    Core::C2DSize GetSize() const override { return mSize; }
    Core::IEventProvider& GetSizeChangedEvent() override { return mEvent; }
    // Counts the call and runs the callback before deciding, so a refused opening is counted too.
    // The size is set only on success.
    bool Open(void* parent) override
    {
        ++opens;
        // Kept as a number so that it can be compared with the window's native handle.
        openedIn = reinterpret_cast<std::uintptr_t>(parent);
        if (onOpen)
            onOpen();
        if (!opensWell)
            return false;
        open = true;
        // Raises the size event while Open is still running, before the caller has its answer.
        SetSize(openSize);
        return true;
    }
    // The callback runs while the editor still counts as open and has its size. Clearing the size
    // afterwards raises the size event once more, now from inside Close.
    void Close() override
    {
        ++closes;
        if (onClose)
            onClose();
        open = false;
        SetSize({});
    }
    bool SetScaleFactor(double) override { return false; }
    void Idle() override { ++idles; }

    void SetSize(Core::C2DSize size)
    {
        // An unchanged size raises no event, so closing an editor that is already closed notifies
        // nobody.
        if (size == mSize)
            return;
        mSize = size;
        mEvent.Notify();
    }

    Core::C2DSize openSize{320, 200};
    bool opensWell = true;
    bool open = false;
    int opens = 0;
    int closes = 0;
    int idles = 0;
    std::uintptr_t openedIn = 0;
    std::function<void()> onOpen;
    std::function<void()> onClose;

private:
    Core::C2DSize mSize;
    Core::CEventProvider mEvent;
};

struct CWindowFixture
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    // Uses the backend's clock, so the backend has to be declared first and thereby outlive the
    // loop.
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    DSP::CFilterProductInfo info{"Vendor", "Room Reverb"};

    // Time moves first and the loop then runs what has become due; the idle calls depend on both
    // steps.
    void Tick(int ms)
    {
        backend.GetManualClock().Advance(ms);
        loop.RunPending();
    }
    // The key fields are filled in for every kind of input, close requests included, so one helper
    // serves them all.
    void Send(EBackendInput kind, GUI::NativeHandle window)
    {
        SBackendInput input;
        input.kind = kind;
        input.window = window;
        input.key = GUI::Keys::kVirtualKeyCharacter;
        input.characters = U"a";
        backend.Send(input);
    }
};

TEST(CPluginEditorWindowTest, OpensTheEditorInItsWindowAndTakesItsSizeAndTitle)
{
    struct
    {
        const char* name;
        bool withInfo;
        const char* title;
    } const cases[] = {
        {"with product information", true, "Slot 1: Room Reverb"},
        {"without", false, "Slot 1: Plug-In"},
    };
    for (const auto& c : cases)
    {
        CWindowFixture f;
        // Declared before the window here and in the other tests, so the window goes first and
        // never holds an editor that is already gone.
        CFakeEditor editor;
        CPluginEditorWindow window(f.backend, nullptr);
        window.SetTitlePrefix("Slot 1: ");
        std::string titleWhileOpening;
        // The loading title is visible only during Open, so it has to be caught from inside the
        // call.
        editor.onOpen = [&] { titleWhileOpening = window.GetTitle(); };
        ASSERT_TRUE(window.AttachEditor(&editor, c.withInfo ? &f.info : nullptr, 0)) << c.name;
        EXPECT_EQ(titleWhileOpening, CPluginEditorWindow::kLoadingTitle) << c.name;
        EXPECT_STREQ(window.GetTitle(), c.title) << c.name;
        EXPECT_EQ(editor.openedIn, window.GetNativeHandle()) << c.name;
        EXPECT_EQ(window.GetSize(), Core::C2DSize(320, 200)) << c.name;
        const auto* record = f.backend.FindWindow(window.GetNativeHandle());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->params.styleMask, 1 | 2 | 4) << c.name; // no resizing by the user
        EXPECT_EQ(record->frame.width, 320) << c.name;

        // The plug-in resizing itself resizes the window.
        editor.SetSize({640, 480});
        // The editor's size event alone brings this about; the test makes no call on the window in
        // between.
        EXPECT_EQ(window.GetSize(), Core::C2DSize(640, 480)) << c.name;
        EXPECT_EQ(f.backend.FindWindow(window.GetNativeHandle())->frame.height, 480) << c.name;
    }
}

TEST(CPluginEditorWindowTest, TheTitlePrefixChangesTheTitleOnlyWhenItChanges)
{
    CWindowFixture f;
    CFakeEditor editor;
    CPluginEditorWindow window(f.backend, nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &f.info, 0));
    EXPECT_FALSE(window.IsShown());
    window.SetTitlePrefix("A ");
    EXPECT_STREQ(window.GetTitle(), "A Room Reverb");
    // A title from outside serves as a marker: it survives the same prefix "A " being set again
    // and is overwritten once the prefix really changes to "B ".
    window.SetTitle("set by someone else");
    window.SetTitlePrefix("A ");
    EXPECT_STREQ(window.GetTitle(), "set by someone else");
    window.SetTitlePrefix("B ");
    EXPECT_STREQ(window.GetTitle(), "B Room Reverb");
    EXPECT_EQ(f.backend.FindWindow(window.GetNativeHandle())->title, "B Room Reverb");
}

TEST(CPluginEditorWindowTest, ASecondEditorReplacesTheFirstAndTheShownStateStays)
{
    for (const bool shown : {true, false})
    {
        CWindowFixture f;
        CFakeEditor first;
        CFakeEditor second;
        CPluginEditorWindow window(f.backend, nullptr);
        ASSERT_TRUE(window.AttachEditor(&first, &f.info, 0));
        window.Show(shown);
        // Attaching the second editor replaces the native window as well, so the old handle is
        // kept for the checks below.
        const GUI::NativeHandle firstWindow = window.GetNativeHandle();
        bool firstWindowAtClose = false;
        // The "or" keeps the answer once it was true, so a further Close after the window has gone
        // could not turn it back.
        first.onClose = [&] { firstWindowAtClose = firstWindowAtClose || f.backend.IsWindow(firstWindow); };
        ASSERT_TRUE(window.AttachEditor(&second, nullptr, 0));
        EXPECT_FALSE(first.open);
        EXPECT_TRUE(firstWindowAtClose); // closed while its window still stood
        EXPECT_FALSE(f.backend.IsWindow(firstWindow));
        EXPECT_TRUE(second.open);
        // The new native window is shown or hidden just as the old one was, without another call
        // to Show.
        EXPECT_EQ(window.IsShown(), shown);
        EXPECT_EQ(f.backend.IsWindowShown(window.GetNativeHandle()), shown);
        EXPECT_EQ(window.GetEditor(), &second);
    }
}

TEST(CPluginEditorWindowTest, ClosingTheWindowClosesTheEditorBeforeItsWindowGoesAndStopsTheIdleCalls)
{
    struct
    {
        const char* name;
        // The user's close button and a call from code have to end in the same state, so both run
        // through the same checks.
        std::function<void(CWindowFixture&, CPluginEditorWindow&)> close;
    } const cases[] = {
        {"close button", [](CWindowFixture& f, CPluginEditorWindow& w) { f.Send(EBackendInput::kCloseRequest, w.GetNativeHandle()); }},
        {"Destroy", [](CWindowFixture&, CPluginEditorWindow& w) { w.Destroy(); }},
    };
    for (const auto& c : cases)
    {
        CWindowFixture f;
        CFakeEditor editor;
        CPluginEditorWindow window(f.backend, nullptr);
        ASSERT_TRUE(window.AttachEditor(&editor, &f.info, 0)) << c.name;
        // One full period gives exactly one idle call, which is the count the later checks start
        // from.
        f.Tick(CPluginEditorWindow::kIdlePeriodMs);
        EXPECT_EQ(editor.idles, 1) << c.name;
        const GUI::NativeHandle native = window.GetNativeHandle();
        bool windowStoodAtClose = false;
        // Refers to locals that go before the window does, so the callback is dropped again ahead
        // of the second opening.
        editor.onClose = [&] { windowStoodAtClose = windowStoodAtClose || f.backend.IsWindow(native); };
        c.close(f, window);
        EXPECT_FALSE(window.IsCreated()) << c.name;
        EXPECT_FALSE(editor.open) << c.name;
        EXPECT_TRUE(windowStoodAtClose) << c.name;
        EXPECT_FALSE(window.IsIdling()) << c.name;
        // Five more periods would bring five more calls if the timer were still running.
        f.Tick(5 * CPluginEditorWindow::kIdlePeriodMs);
        EXPECT_EQ(editor.idles, 1) << c.name;
        // Closing does not forget the editor; the window still names it, although it is no longer
        // open.
        EXPECT_EQ(window.GetEditor(), &editor) << c.name;

        // Opened again: the same editor, open anew, idled again.
        editor.onClose = nullptr;
        ASSERT_TRUE(window.AttachEditor(&editor, &f.info, 0)) << c.name;
        EXPECT_EQ(editor.opens, 2) << c.name;
        EXPECT_TRUE(editor.open) << c.name;
        f.Tick(CPluginEditorWindow::kIdlePeriodMs);
        EXPECT_EQ(editor.idles, 2) << c.name;
    }
}

TEST(CPluginEditorWindowTest, AnEditorThatRefusesLeavesNoWindow)
{
    CWindowFixture f;
    CFakeEditor editor;
    CPluginEditorWindow window(f.backend, nullptr);
    editor.opensWell = false;
    EXPECT_FALSE(window.AttachEditor(&editor, &f.info, 0));
    EXPECT_FALSE(window.IsCreated());
    // A window is needed to offer the editor a parent, so this checks that none is left behind
    // after the refusal.
    EXPECT_EQ(f.backend.GetWindowCount(), 0);
    // The editor that refused is still remembered. Only attaching null, as below, clears it.
    EXPECT_EQ(window.GetEditor(), &editor);
    EXPECT_FALSE(window.IsIdling());
    f.Tick(CPluginEditorWindow::kIdlePeriodMs);
    EXPECT_EQ(editor.idles, 0);

    EXPECT_FALSE(window.AttachEditor(nullptr, nullptr, 0));
    EXPECT_EQ(window.GetEditor(), nullptr);
    EXPECT_FALSE(window.IsCreated());
}

TEST(CPluginEditorWindowTest, OpensOwnedByTheParentWidgetsWindowAndNotWithoutOne)
{
    CWindowFixture f;
    GUI::CWindow owner(f.backend);
    GUI::CWidget ownerContent;
    ownerContent.SetSize({100, 100});
    ownerContent.CreateAsWindowContent(owner);
    CFakeEditor editor;
    CPluginEditorWindow window(f.backend, nullptr);
    // Before its window exists, the parent widget has no backend window to own ours.
    EXPECT_FALSE(window.OpenEditor(&editor, &f.info, &ownerContent));
    // The attempt ends before the editor is touched: it is neither remembered nor asked to open.
    // This differs from an editor that refuses by itself.
    EXPECT_EQ(window.GetEditor(), nullptr);
    EXPECT_EQ(editor.opens, 0);
    ASSERT_TRUE(owner.Create());
    ASSERT_TRUE(window.OpenEditor(&editor, &f.info, &ownerContent));
    EXPECT_EQ(f.backend.FindWindow(window.GetNativeHandle())->params.owner, owner.GetNativeHandle());
    // No parent widget at all is allowed and gives a window without owner, whereas a parent that
    // has no window yet is a failure.
    EXPECT_TRUE(window.OpenEditor(&editor, &f.info, nullptr));
    EXPECT_EQ(f.backend.FindWindow(window.GetNativeHandle())->params.owner, 0u);
}

/** Sends every key it gets back to the editor window: the loop the depth bounds end. */
class CEchoTarget final : public GUI::CKeyboardTarget
{
public:
    CEchoTarget(CWindowFixture& f, CPluginEditorWindow& window) : mFixture(f), mWindow(window) {}
    bool HandlesKey(GUI::IKeyEvent&) override { return true; }
    void OnKeyDown(GUI::IKeyEvent&) override { Echo(EBackendInput::kKeyDown, downs); }
    void OnKeyUp(GUI::IKeyEvent&) override { Echo(EBackendInput::kKeyUp, ups); }
    int downs = 0;
    int ups = 0;

private:
    void Echo(EBackendInput kind, int& count)
    {
        // Counted before sending, because the key can come back to this target before Send
        // returns.
        ++count;
        mFixture.Send(kind, mWindow.GetNativeHandle());
    }
    CWindowFixture& mFixture;
    CPluginEditorWindow& mWindow;
};

TEST(CPluginEditorWindowTest, KeysGoToTheForwardWidgetAtMostTwoForwardsDeepEachWay)
{
    struct
    {
        const char* name;
        EBackendInput kind;
        int downs;
        int ups;
    } const cases[] = {
        {"key down", EBackendInput::kKeyDown, 2, 0},
        {"key up", EBackendInput::kKeyUp, 0, 2},
    };
    for (const auto& c : cases)
    {
        CWindowFixture f;
        GUI::CWindow skinWindow(f.backend);
        GUI::CWidget skinWidget;
        skinWidget.SetSize({100, 100});
        skinWidget.CreateAsWindowContent(skinWindow);
        ASSERT_TRUE(skinWindow.Create());
        CFakeEditor editor;
        CPluginEditorWindow window(f.backend, &skinWidget);
        CEchoTarget echo(f, window);
        skinWindow.SetKeyboardTarget(&echo);
        ASSERT_TRUE(window.AttachEditor(&editor, &f.info, 0));
        // One key gives two counts: the first forward reaches the target, which sends the key
        // back; the second forward reaches it again and is sent back too; the third time the
        // window no longer passes it on. Key down and key up are bounded separately.
        f.Send(c.kind, window.GetNativeHandle());
        EXPECT_EQ(echo.downs, c.downs) << c.name;
        EXPECT_EQ(echo.ups, c.ups) << c.name;
        // The counters came back down: the next key is forwarded again.
        f.Send(c.kind, window.GetNativeHandle());
        // Two more forwards for the second key, so 4 in all. A depth that was not counted back
        // down would leave this at 2.
        EXPECT_EQ(echo.downs, 2 * c.downs) << c.name;
        EXPECT_EQ(echo.ups, 2 * c.ups) << c.name;
        // The target is declared after the window that points to it and so goes first; it has to
        // be taken out before that.
        skinWindow.SetKeyboardTarget(nullptr);
    }
}

TEST(CPluginEditorWindowTest, WithoutAForwardWidgetTheWindowTakesNoKey)
{
    CWindowFixture f;
    CFakeEditor editor;
    CPluginEditorWindow window(f.backend, nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, &f.info, 0));
    // Nothing is forwarded, and nothing breaks.
    f.Send(EBackendInput::kKeyDown, window.GetNativeHandle());
    f.Send(EBackendInput::kKeyUp, window.GetNativeHandle());
    EXPECT_TRUE(editor.open);
}

/** What a slot controller hears from its editor window. */
class CSlotListener final : public IPluginSlotEditorWindow::IListener
{
public:
    void OnEditorWindowClosed() override { ++closed; }
    void OnEditorWindowMoved() override { ++moved; }
    int closed = 0;
    int moved = 0;
};

// The slot controller drives the toolkit's editor window through its own small interface: the
// editor opens and leaves, the window centres and moves, and the user's close and moves reach the
// controller (until it stops listening).
TEST(CPluginEditorWindowTest, TheSlotsEditorWindowDrivesTheToolkitsWindow)
{
    CWindowFixture f;
    // A fixed screen size makes the centred position below predictable.
    f.backend.SetScreenBounds({0, 0, 1000, 800});
    CFakeEditor editor;
    CSlotListener listener;
    CSlotEditorWindow window(f.backend, nullptr);
    window.SetListener(&listener);
    window.SetTitlePrefix("Slot 2: ");
    window.OpenEditor(&editor, f.info);
    ASSERT_TRUE(window.HasNativeWindow());
    EXPECT_TRUE(editor.open);
    EXPECT_STREQ(window.GetWindow().GetTitle(), "Slot 2: Room Reverb");

    window.Center();
    // (1000 - 320) / 2 = 340 and (800 - 200) / 2 = 300.
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(340, 300)) << "a 320 × 200 editor on a 1000 × 800 screen";
    window.Move({10, 20});
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(10, 20));
    SBackendInput moved; // the user moves it
    moved.kind = EBackendInput::kFrameChanged;
    moved.window = window.GetWindow().GetNativeHandle();
    moved.rect = {50, 60, 320, 200};
    // Centring and moving from code may have been reported as well, so the count is taken right
    // before the user's move.
    const int movesBefore = listener.moved;
    f.backend.Send(moved);
    EXPECT_EQ(listener.moved, movesBefore + 1);
    EXPECT_EQ(window.GetPosition(), Core::C2DPoint(50, 60));

    window.DetachEditor();
    EXPECT_FALSE(editor.open);
    // Detaching closes the editor exactly once, and the same editor can be opened again
    // afterwards.
    EXPECT_EQ(editor.closes, 1);
    window.OpenEditor(&editor, f.info);
    EXPECT_TRUE(editor.open);
    f.Send(EBackendInput::kCloseRequest, window.GetWindow().GetNativeHandle());
    // Still only one report after two closings: detaching from code is not passed on as a close,
    // the user's close request is.
    EXPECT_EQ(listener.closed, 1);
    EXPECT_FALSE(editor.open) << "the editor leaves before its window goes";

    window.SetListener(nullptr);
    window.OpenEditor(&editor, f.info);
    // The window closes once more, but with the listener removed the count has to stay at 1.
    f.Send(EBackendInput::kCloseRequest, window.GetWindow().GetNativeHandle());
    EXPECT_EQ(listener.closed, 1);
    // A null argument gives no window instead of one that could not work.
    EXPECT_EQ(MakeSlotEditorWindow(nullptr), nullptr);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
