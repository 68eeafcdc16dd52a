/*
 * Opens the small text panels that edit a parameter or a string, and checks their place, focus,
 * owner, gesture and written value. The editor fixture puts a knob and a pad on one parameter in a
 * headless host window; tests either call a widget's mouse and keyboard targets directly or send
 * raw input through the backend. An open panel holds one capture gesture on its object, so the
 * begin and end entries in the log tell when it opened and closed. Closing after a loss of focus
 * is posted, which is why the fixture needs a run loop that the tests pump themselves. The last
 * two tests do the same for strings, which are written at each keystroke.
 */
#include "Common/Velmor/Views/Controls/ControlTestObjects.h"
#include "Common/Velmor/Views/GUIWidgets/WidgetTestSupport.h"
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/Views/GUIWidgets/CGUIStringWidgets.h"
#include "Velmor/Views/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{
namespace
{

using Controls::Testing::CEventLog;
using Controls::Testing::MakeParam;
using Core::C2DPoint;
using Core::C2DSize;
using GUI::Private::EBackendInput;
using GUI::Private::SBackendInput;
using Objects::EParamType;
using Testing::CTestEvent;
using namespace GUI::Keys;

/** A named parameter 0..10 at 3, with its gestures logged. */
std::unique_ptr<Objects::CCaptureParam> Drive(CEventLog& log)
{
    // Value changes are not logged, so the entries stand for gestures alone and the written value
    // is checked on its own.
    auto param = MakeParam(EParamType::Real, 0, 10, 3);
    param->GetInfoObject().SetName("Drive");
    log.Listen(param->GetBeginCaptureEventProvider(), "begin");
    log.Listen(param->GetEndCaptureEventProvider(), "end");
    return param;
}

/** A knob 40 × 40 at (20, 30) and a scratch pad 60 × 40 at (80, 30) in a host window at
    (100, 200) on the headless backend (or at a place inside a foreign window), with the GUI
    thread's run loop. */
struct SEditor
{
    explicit SEditor(C2DPoint at = C2DPoint(100, 200), std::uintptr_t foreignParent = 0)
    {
        auto* root = new CParamScratchPad; // any light widget will do as the root
        root->SetSize(C2DSize(200, 100));
        // The knob and the pad are kept as plain pointers into the widget tree and are valid only
        // until the host is reset.
        knob = new CGUIImageParamKnob(param.get());
        for (auto state : {PushableWidget::kNormal, PushableWidget::kHover, PushableWidget::kFocus,
                           PushableWidget::kPushed})
            knob->GetKnobGraphics().SetImage(state, strip.get(), nullptr); // two 40 × 40 frames
        // The knob is given no size of its own; it takes it from the strip, so the images have to
        // be set first.
        knob->GetKnobGraphics().FitSize();
        knob->SetPosition(C2DPoint(20, 30));
        // Only the third parameter, z, is connected. It is the one the pad's panel edits.
        pad = new CParamScratchPad(nullptr, nullptr, param.get());
        pad->SetSize(C2DSize(60, 40));
        pad->SetPosition(C2DPoint(80, 30));
        root->AddChild(*knob, true, nullptr);
        root->AddChild(*pad, true, nullptr);
        host = std::make_unique<GUI::CLightWidgetAdapter>(backend, root, true);
        // A foreign parent of 0 gives the editor a window of its own, and the position is then on
        // the screen; otherwise it is relative to the foreign window.
        host->Create(at, foreignParent);
    }
    ~SEditor() { host.reset(); } // the widgets and their panels go before the parameter

    // This is the opener of the mouse side only. The keyboard side has its own, so a panel opened
    // with a key has to be looked up through the keyboard control.
    CFineEditDialogOwner& KnobMouse() { return knob->GetMouseControl().GetFineEdit(); }
    // Input goes to the panel's native window through the backend, so a key takes the same road as
    // one from the platform instead of calling the dialog.
    void Key(CGUISysParamFineEditDialog& dialog, EBackendInput kind, EVirtualKey key, const std::u32string& text = U"")
    {
        SBackendInput input;
        input.kind = kind;
        input.window = dialog.GetNativeHandle();
        input.key = key;
        input.characters = text;
        backend.Send(input);
    }
    // Sends a press and a release for each character, so "9.5" makes six inputs. They share one
    // key code and differ only in the characters they carry.
    void Type(CGUISysParamFineEditDialog& dialog, const std::u32string& text)
    {
        for (char32_t c : text)
        {
            Key(dialog, EBackendInput::kKeyDown, kVirtualKeyCharacter, std::u32string(1, c));
            Key(dialog, EBackendInput::kKeyUp, kVirtualKeyCharacter, std::u32string(1, c));
        }
    }
    void Focus(CGUISysParamFineEditDialog& dialog, EBackendInput kind)
    {
        SBackendInput input;
        input.kind = kind;
        input.window = dialog.GetNativeHandle();
        backend.Send(input);
    }

    // The order matters: the loop takes the backend's clock, and Drive needs a finished log before
    // it can make the parameter.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    CEventLog log;
    std::unique_ptr<Objects::CCaptureParam> param = Drive(log);
    std::unique_ptr<Graphics::CDIBBitmap> strip = Testing::Flat(C2DSize(40, 80), 0xFF808080u);
    CGUIImageParamKnob* knob = nullptr;
    CParamScratchPad* pad = nullptr;
    std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

// One way to ask for a panel. The function returns the dialog held by the opener that was used, or
// null, and the expected place is not looked at when nothing should open.
struct SOpenCase
{
    const char* name;
    std::function<CGUISysParamFineEditDialog*(SEditor&)> open;
    bool opens;
    C2DPoint at; // on the screen
};

TEST(CGUISysParamFineEditDialogTests, ADoubleClickOrTheEKeyOpensThePanelOnTheParameterAsOneGesture)
{
    // Expected places add the window at (100, 200), the widget's position and the point within it.
    // The knob's click gives 100 + 20 + 5 = 125 and 200 + 30 + 6 = 236; the pad's centre gives 100
    // + 80 + 30 = 210 and 200 + 30 + 20 = 250.
    const SOpenCase cases[] = {
        {"knob double click: at the mouse",
         [](SEditor& e) {
             CTestEvent click(C2DPoint(5, 6));
             e.knob->GetUserMouseTarget().OnLeftDoubleClick(click);
             return e.KnobMouse().GetDialog();
         },
         true, {125, 236}},
        {"knob e: at its corner",
         [](SEditor& e) {
             CTestEvent key = CTestEvent::Key(kVirtualKeyCharacter, 'e');
             e.knob->GetUserKeyboardTarget().OnKeyDown(key);
             return e.knob->GetKeyboardControl().GetFineEdit().GetDialog();
         },
         true, {120, 230}},
        {"pad double click: z at the mouse",
         [](SEditor& e) {
             CTestEvent click(C2DPoint(7, 8));
             e.pad->GetUserMouseTarget().OnLeftDoubleClick(click);
             return e.pad->GetMouseControl().GetFineEdit().GetDialog();
         },
         true, {187, 238}},
        {"pad E: at its centre",
         [](SEditor& e) {
             // The capital letter is sent here and the small one to the knob, so both forms of the
             // key are covered.
             CTestEvent key = CTestEvent::Key(kVirtualKeyCharacter, 'E');
             e.pad->GetUserKeyboardTarget().OnKeyDown(key);
             return e.pad->GetKeyboardControl().GetFineEdit().GetDialog();
         },
         true, {210, 250}},
        {"pad without z: nothing",
         [](SEditor& e) {
             e.pad->SetFineEditEnabled(false);
             CTestEvent click(C2DPoint(7, 8));
             e.pad->GetUserMouseTarget().OnLeftDoubleClick(click);
             CTestEvent key = CTestEvent::Key(kVirtualKeyCharacter, 'e');
             e.pad->GetUserKeyboardTarget().OnKeyDown(key);
             // Mouse and keyboard have separate openers, so a panel from either one is returned
             // and fails the case.
             return e.pad->GetMouseControl().GetFineEdit().GetDialog() != nullptr
                        ? e.pad->GetMouseControl().GetFineEdit().GetDialog()
                        : e.pad->GetKeyboardControl().GetFineEdit().GetDialog();
         },
         false, {}},
    };
    for (const SOpenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case keeps an open panel or an unfinished gesture from reaching
        // the next one.
        SEditor e;
        CGUISysParamFineEditDialog* dialog = c.open(e);
        if (!c.opens)
        {
            EXPECT_EQ(dialog, nullptr);
            continue;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsCreated());
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->GetPosition(), c.at);
        EXPECT_STREQ(dialog->GetTitle(), "Drive");
        EXPECT_EQ(dialog->GetSize(), C2DSize(CFineEditWindow::kBoxWidth, CFineEditWindow::kBoxHeight));
        EXPECT_EQ(dialog->GetTextBox().GetSelectionEnd(), dialog->GetTextBox().GetText().size())
            << "the text is selected, so typing replaces it";
        // The end is still missing because the gesture stays open as long as the panel does.
        EXPECT_EQ(e.log.Take(), (std::vector<std::string>{"begin"})) << "open: one gesture";
        const auto* panel = e.backend.FindWindow(dialog->GetNativeHandle());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->params.type, GUI::Widgets::CStyledWindow::kKindPopup);
        EXPECT_EQ(panel->params.styleMask, 0) << "a borderless pop-up, placed where asked";
        EXPECT_EQ(panel->params.owner, e.host->GetWindow()) << "it stays above the editor's window";
        EXPECT_EQ(e.backend.GetFocusedWindow(), dialog->GetNativeHandle()) << "it takes the keyboard";
    }
}

TEST(CGUISysParamFineEditDialogTests, ThePanelOpensAtTheControlsPlaceOnTheScreen)
{
    // The host's window lies where the host put it: only the display knows, not our frames.
    constexpr std::uintptr_t kHostWindow = 0x7000;
    struct SCase
    {
        const char* name;
        C2DPoint editorAt;
        std::uintptr_t foreignParent;
        C2DPoint hostOrigin;
        C2DPoint panelAt;
    };
    // With an embedded editor the origin of the foreign window is added as well: 1290 + 10 + 20 +
    // 5 = 1325 and 214 + 20 + 30 + 6 = 270.
    const SCase cases[] = {
        {"a window of its own", {100, 200}, 0, {0, 0}, {125, 236}},
        {"embedded in a host's window at its origin", {0, 0}, kHostWindow, {0, 0}, {25, 36}},
        {"embedded, the host's window elsewhere on the screen", {10, 20}, kHostWindow, {1290, 214}, {1325, 270}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SEditor e(c.editorAt, c.foreignParent);
        // The origin is set after the editor was created, so the right place comes out only if it
        // is worked out when the panel opens.
        e.backend.SetForeignOrigin(kHostWindow, c.hostOrigin.x, c.hostOrigin.y);
        CTestEvent click(C2DPoint(5, 6));
        e.knob->GetUserMouseTarget().OnLeftDoubleClick(click);
        CGUISysParamFineEditDialog* dialog = e.KnobMouse().GetDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetPosition(), c.panelAt);
        const auto* panel = e.backend.FindWindow(dialog->GetNativeHandle());
        ASSERT_NE(panel, nullptr);
        // The dialog's own position was checked above; this checks the frame the backend really
        // holds, since the two could differ.
        EXPECT_EQ(panel->frame.x, c.panelAt.x);
        EXPECT_EQ(panel->frame.y, c.panelAt.y);
        EXPECT_EQ(panel->params.foreignParent, 0u) << "a window of its own, over the host's";
    }
}

TEST(CGUISysParamFineEditDialogTests, ThePanelIsShiftedInsideTheMonitorOfTheControl)
{
    // A 1280 x 1024 monitor with a taller one on its right; the knob's point is 25, 36 into the editor.
    const GUI::SBackendRect left{0, 0, 1280, 1024};
    // The right monitor is 56 pixels taller, so keeping the panel inside the bounding box of both
    // would still let it hang below the left one.
    const GUI::SBackendRect right{1280, 0, 1920, 1080};
    struct SCase
    {
        const char* name;
        C2DPoint editorAt;
        bool shiftedLeft; // its right edge at the monitor's
        bool shiftedUp;   // its bottom edge at the monitor's
    };
    // The knob's point lies at the editor's place plus (25, 36). An editor at 1200 gives x = 1225,
    // only 55 pixels before the inner edge at 1280; one at y = 980 gives 1016, only 8 above the
    // left monitor's bottom. An editor at (1260, 1000) gives (1285, 1036), already on the right
    // monitor.
    const SCase cases[] = {
        {"room on the left monitor: at the control", {600, 300}, false, false},
        {"the left monitor's inner edge: shifted left, not across", {1200, 300}, true, false},
        {"the left monitor's bottom, above which the right goes on", {600, 980}, false, true},
        {"just inside the right monitor: at the control", {1260, 1000}, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SEditor e(c.editorAt);
        e.backend.SetScreenBounds({0, 0, 3200, 1080});
        e.backend.SetMonitors({left, right});
        CTestEvent click(C2DPoint(5, 6));
        e.knob->GetUserMouseTarget().OnLeftDoubleClick(click);
        CGUISysParamFineEditDialog* dialog = e.KnobMouse().GetDialog();
        ASSERT_NE(dialog, nullptr);
        const auto* panel = e.backend.FindWindow(dialog->GetNativeHandle());
        ASSERT_NE(panel, nullptr);
        const C2DPoint point(c.editorAt.x + 25, c.editorAt.y + 36);
        // The point picks the monitor, not the editor's window: in the last case the window starts
        // on the left monitor and the panel still belongs to the right one.
        const GUI::SBackendRect& monitor = point.x < right.x ? left : right;
        // The expected edge is worked out from the panel's real frame, so the test holds for
        // whatever size the box has.
        EXPECT_EQ(panel->frame.x, c.shiftedLeft ? monitor.x + monitor.width - panel->frame.width : point.x);
        EXPECT_EQ(panel->frame.y, c.shiftedUp ? monitor.y + monitor.height - panel->frame.height : point.y);
        // The dialog has to know its shifted place, not the one first asked for.
        EXPECT_EQ(dialog->GetPosition(), C2DPoint(panel->frame.x, panel->frame.y));
    }
}

// One way to close an open panel, with the value the parameter should have afterwards. It starts
// at 3, so 3 means that nothing was written.
struct SCloseCase
{
    const char* name;
    std::function<void(SEditor&, CGUISysParamFineEditDialog&)> close;
    double value;
};

TEST(CGUISysParamFineEditDialogTests, EveryWayOfClosingEndsTheGestureOnceAndKeepsTheObject)
{
    const SCloseCase cases[] = {
        {"Enter writes and closes",
         [](SEditor& e, CGUISysParamFineEditDialog& d) {
             // The panel opens with its text selected, so the typed digit replaces the old number
             // instead of being added to it.
             e.Type(d, U"7");
             e.Key(d, EBackendInput::kKeyDown, kVirtualKeyEnter, U"\r");
             e.Key(d, EBackendInput::kKeyUp, kVirtualKeyEnter);
         },
         7.0},
        {"Escape closes without writing",
         [](SEditor& e, CGUISysParamFineEditDialog& d) {
             e.Type(d, U"7");
             // The press alone closes the panel here, and the 7 already typed is dropped.
             e.Key(d, EBackendInput::kKeyDown, kVirtualKeyEsc, U"\x1b");
         },
         3.0},
        {"another window taking the keyboard closes it later, writing",
         [](SEditor& e, CGUISysParamFineEditDialog& d) {
             e.Type(d, U"8");
             // The panel is given the focus first, so that the next input is a real loss of it.
             e.Focus(d, EBackendInput::kFocusIn);
             e.Focus(d, EBackendInput::kFocusOut);
             EXPECT_TRUE(d.IsCreated()) << "posted, not at once";
             e.loop.RunPending();
         },
         8.0},
        {"text that does not read writes nothing",
         [](SEditor& e, CGUISysParamFineEditDialog& d) {
             // The text is not a number, so Enter leaves the value alone but still closes the
             // panel and ends the gesture.
             e.Type(d, U"x");
             e.Key(d, EBackendInput::kKeyDown, kVirtualKeyEnter, U"\r");
             e.Key(d, EBackendInput::kKeyUp, kVirtualKeyEnter);
         },
         3.0},
    };
    for (const SCloseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SEditor e;
        CTestEvent click(C2DPoint(5, 6));
        e.knob->GetUserMouseTarget().OnLeftDoubleClick(click);
        CGUISysParamFineEditDialog* dialog = e.KnobMouse().GetDialog();
        ASSERT_NE(dialog, nullptr);
        c.close(e, *dialog);
        // Only the native window is gone at this point; the pointer can still be used because the
        // object lives on with its opener.
        EXPECT_FALSE(dialog->IsCreated());
        EXPECT_EQ(e.KnobMouse().GetDialog(), dialog) << "the opener still owns the closed panel";
        EXPECT_DOUBLE_EQ(e.param->GetValue(), c.value);
        EXPECT_EQ(e.log.Take(), (std::vector<std::string>{"begin", "end"}));
    }
}

TEST(CGUISysParamFineEditDialogTests, ASecondDoubleClickReplacesThePanelAndTeardownClosesTheLast)
{
    SEditor e;
    CTestEvent first(C2DPoint(5, 6));
    e.knob->GetUserMouseTarget().OnLeftDoubleClick(first);
    // The native handle is kept rather than the dialog, because the first dialog object no longer
    // exists after the second double click.
    const GUI::Private::BackendWindow firstWindow = e.KnobMouse().GetDialog()->GetNativeHandle();
    CTestEvent second(C2DPoint(9, 9));
    e.knob->GetUserMouseTarget().OnLeftDoubleClick(second);
    CGUISysParamFineEditDialog* dialog = e.KnobMouse().GetDialog();
    EXPECT_EQ(dialog->GetPosition(), C2DPoint(129, 239)) << "a fresh panel at the new mouse position";
    EXPECT_FALSE(e.backend.IsWindow(firstWindow));
    // The old panel's end comes before the new one's begin, so the two gestures on the same
    // parameter never overlap.
    EXPECT_EQ(e.log.Take(), (std::vector<std::string>{"begin", "end", "begin"}));

    if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
    {
        dialog->GetContentView()->Redraw();
        GUI::Private::WriteBackBufferToPNGFile(e.backend, dialog->GetNativeHandle(),
                                               (std::string(folder) + "/fine-edit-panel.png").c_str());
    }
    // Losing the keyboard posts the closing; the knob goes first, and the post then finds nothing.
    e.Focus(*dialog, EBackendInput::kFocusIn);
    e.Focus(*dialog, EBackendInput::kFocusOut);
    // Resetting the host destroys the knob and, with it, the panel, so the dialog pointer must not
    // be used from here on.
    e.host.reset();
    EXPECT_EQ(e.log.Take(), (std::vector<std::string>{"end"})) << "the knob's teardown closes its panel";
    // The posted closing runs now. An empty log shows that it does not end the gesture a second
    // time.
    e.loop.RunPending();
    EXPECT_TRUE(e.log.Take().empty());
}

TEST(CGUISysParamFineEditDialogTests, ThePanelFollowsTheControllerToAnotherParameterOrToNone)
{
    SEditor e;
    CEventLog otherLog;
    auto other = Drive(otherLog);
    CTestEvent click(C2DPoint(5, 6));
    e.knob->GetUserMouseTarget().OnLeftDoubleClick(click);
    CGUISysParamFineEditDialog& dialog = *e.KnobMouse().GetDialog();
    // The panel edits through the knob's control, so connecting another parameter redirects a
    // panel that is already open: the 6 goes to the new one and the first stays at 3.
    e.knob->GetControl().Connect(other.get());
    e.Type(dialog, U"6");
    e.Key(dialog, EBackendInput::kKeyDown, kVirtualKeyEnter, U"\r");
    e.Key(dialog, EBackendInput::kKeyUp, kVirtualKeyEnter);
    EXPECT_DOUBLE_EQ(other->GetValue(), 6.0);
    EXPECT_DOUBLE_EQ(e.param->GetValue(), 3.0);
    e.knob->GetControl().Disconnect();

    // Without a parameter: no title, an empty box, and nothing written.
    e.knob->GetUserMouseTarget().OnLeftDoubleClick(click);
    CGUISysParamFineEditDialog& empty = *e.KnobMouse().GetDialog();
    EXPECT_STREQ(empty.GetTitle(), "");
    EXPECT_EQ(empty.GetTextBox().GetText(), "");
    e.Type(empty, U"5");
    e.Key(empty, EBackendInput::kKeyDown, kVirtualKeyEnter, U"\r");
    e.Key(empty, EBackendInput::kKeyUp, kVirtualKeyEnter);
    EXPECT_FALSE(empty.IsCreated());
    // The parameter that was connected last keeps its 6, so the typed 5 did not reach it through
    // an old link.
    EXPECT_DOUBLE_EQ(other->GetValue(), 6.0);
}

TEST(CGUISysParamFineEditDialogTests, ADoubleClickThroughTheHostOpensThePanelAndEnterWritesTheTypedValue)
{
    SEditor e;
    std::int64_t time = 1000;
    // Sends mouse input to the host's window at (30, 45), which is (10, 15) within the knob. The
    // clock moves on 40 ms with each input, so the two presses are 80 ms apart, close enough to
    // count as a double click.
    auto send = [&](EBackendInput kind, int button, std::uint32_t buttons) {
        SBackendInput input;
        input.kind = kind;
        input.window = e.host->GetWindow();
        input.x = 30;
        input.y = 45;
        input.button = button;
        input.buttons = buttons;
        input.timeMs = (time += 40);
        e.backend.Send(input);
    };
    // The pointer is moved onto the knob before the first press; -1 stands for no button.
    send(EBackendInput::kMotion, -1, 0);
    for (int i = 0; i < 2; ++i)
    {
        send(EBackendInput::kButtonDown, 0, GUI::Private::kBackendButtonLeft);
        // The button mask tells what is held after the event, so it is 0 on a release.
        send(EBackendInput::kButtonUp, 0, 0);
    }
    CGUISysParamFineEditDialog* dialog = e.KnobMouse().GetDialog();
    ASSERT_NE(dialog, nullptr) << "the second release of a double click opens the panel";
    EXPECT_EQ(dialog->GetPosition(), C2DPoint(130, 245));
    // The first pair is the first click's, and the last begin is the panel's. The second press
    // adds no gesture of its own.
    EXPECT_EQ(e.log.Take(), (std::vector<std::string>{"begin", "end", "begin"}))
        << "the first click is a press and release without a move";
    EXPECT_DOUBLE_EQ(e.param->GetValue(), 3.0);
    e.Type(*dialog, U"9.5");
    e.Key(*dialog, EBackendInput::kKeyDown, kVirtualKeyEnter, U"\r");
    e.Key(*dialog, EBackendInput::kKeyUp, kVirtualKeyEnter);
    EXPECT_DOUBLE_EQ(e.param->GetValue(), 9.5);
    // Take empties the log, so only what happened since the last check is left: the panel's end.
    EXPECT_EQ(e.log.Take(), (std::vector<std::string>{"end"}));
    // On a range of 0 to 10 the value 9.5 lies at 0.95, nearer to frame 1 than to frame 0.
    EXPECT_EQ(e.knob->GetKnobGraphics().GetFrameIndex(), 1) << "the knob follows, to the nearer of its two frames";
}

TEST(CGUISysStringFineEditDialogTests, EveryKeystrokeIsWrittenWithinOneGestureAndEscapeKeepsIt)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    Objects::CCaptureString text;
    text.GetInfoObject().SetName("Preset name");
    text.SetValue("old");
    CEventLog log;
    log.Listen(text.GetBeginCaptureEventProvider(), "begin");
    log.Listen(text.GetEndCaptureEventProvider(), "end");
    {
        // The dialog is built without a widget or an opener and lives in its own block, so the log
        // checked afterwards also covers its destruction.
        CGUISysStringFineEditDialog dialog(backend, &text);
        // The width is set before the window is created; the height stays that of the box.
        dialog.SetWidth(120);
        ASSERT_TRUE(dialog.Create());
        EXPECT_STREQ(dialog.GetTitle(), "Preset name");
        EXPECT_EQ(dialog.GetSize(), C2DSize(120, CFineEditWindow::kBoxHeight));
        // The first key replaces the selected "old" and the other two are added, so the text ends
        // as "new".
        for (const char32_t* key : {U"n", U"e", U"w"})
        {
            SBackendInput input;
            input.kind = EBackendInput::kKeyDown;
            input.window = dialog.GetNativeHandle();
            input.key = kVirtualKeyCharacter;
            input.characters = key;
            backend.Send(input);
        }
        EXPECT_STREQ(text.GetValue(), "new") << "written as typed";
        SBackendInput escape;
        escape.kind = EBackendInput::kKeyDown;
        escape.window = dialog.GetNativeHandle();
        escape.key = kVirtualKeyEsc;
        // Unlike the parameter's panel, this one has written the text already, so Escape closes it
        // but takes nothing back.
        backend.Send(escape);
        EXPECT_FALSE(dialog.IsCreated());
        EXPECT_STREQ(text.GetValue(), "new");
    }
    // Three keystrokes were written, yet there is one begin and one end: the gesture spans the
    // panel's life and not each write.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begin", "end"}));
}

TEST(CGUISysStringFineEditDialogTests, AClickOnAnEditableStringThroughTheHostOpensItsPanelThere)
{
    Platform::HeadlessGUI::CHeadlessBackend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    Objects::CCaptureString text;
    text.GetInfoObject().SetName("Preset name");
    text.SetValue("old");
    auto* viewer = new CGUIStringEditableViewer(&text);
    viewer->SetSize(C2DSize(120, 20));
    GUI::CLightWidgetAdapter host(backend, viewer, true);
    ASSERT_TRUE(host.Create({100, 200}));
    std::int64_t time = 1000;
    // A single click is enough for a string, while the knob needs a double click.
    for (auto kind : {EBackendInput::kMotion, EBackendInput::kButtonDown, EBackendInput::kButtonUp})
    {
        SBackendInput input;
        input.kind = kind;
        input.window = host.GetWindow();
        input.x = 10;
        input.y = 5;
        input.button = kind == EBackendInput::kMotion ? -1 : 0;
        input.buttons = kind == EBackendInput::kButtonDown ? std::uint32_t(GUI::Private::kBackendButtonLeft) : 0u;
        input.timeMs = (time += 40);
        backend.Send(input);
    }
    // The dynamic cast proves the type of the panel, which a static cast would only assume.
    auto* dialog = dynamic_cast<CGUISysStringFineEditDialog*>(viewer->GetEditor());
    ASSERT_NE(dialog, nullptr) << "the string's own panel, with no maker set";
    EXPECT_TRUE(dialog->IsCreated());
    // The viewer is the root widget at the window's corner, so the place is just 100 + 10 and 200
    // + 5.
    EXPECT_EQ(dialog->GetPosition(), C2DPoint(110, 205));
    const auto* panel = backend.FindWindow(dialog->GetNativeHandle());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->params.type, GUI::Widgets::CStyledWindow::kKindPopup);
    EXPECT_EQ(panel->params.owner, host.GetWindow());
    SBackendInput key;
    key.kind = EBackendInput::kKeyDown;
    key.window = dialog->GetNativeHandle();
    key.key = kVirtualKeyCharacter;
    key.characters = U"x";
    // No Enter follows: the string has to change with the keystroke itself.
    backend.Send(key);
    EXPECT_STREQ(text.GetValue(), "x") << "the panel selects the text, so typing replaces it";
}

} // namespace
} // namespace Velmor::DataModel::GUIWidgets
