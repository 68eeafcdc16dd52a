/*
 * Feeds backend input to a dispatcher and compares the calls it makes on a view, in order, as one
 * string of words. The recording view is client, mouse target and keyboard target at once, so
 * calls through all three interfaces land in one log and their relative order can be checked.
 * Small builders make the inputs. Each table row gets its own view and dispatcher, because click
 * counts, held modifiers and the pointer being inside last from one input to the next.
 */
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/IKeyboardTarget.h"
#include "Velmor/GUI/IMouseTarget.h"
#include "Velmor/GUI/Private/CNativeInputDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmor::GUI::Private
{
namespace
{

/** Writes every call down as one word; keys as "kd6", characters as "kd0/10". */
class CRecordingView : public INativeInputClient, public IMouseTarget, public IKeyboardTarget
{
public:
    IMouseTarget& GetNativeMouseTarget() override { return *this; }
    IKeyboardTarget& GetNativeKeyboardTarget() override { return *this; }
    // The view is 100 by 100 with the far edges excluded: x = 99 is inside, x = 100 is not. A
    // motion to (200, 20) therefore counts as leaving.
    bool AcceptsMouseAt(Core::C2DPoint point) override { return point.x >= 0 && point.x < 100 && point.y >= 0 && point.y < 100; }
    // No filter takes a key, so keys go on to the keyboard target or to the default handling.
    bool KeyFiltersAccept(IKeyEvent&, bool) override { return false; }
    void NotifyKeyFilters(IKeyEvent&, bool) override {}
    // The question mark would show up in a failed comparison if an event arrived here without the
    // backend input it was made from.
    void DefaultProc(INativeEvent& event) override { log.push_back(event.GetBackendInput() ? "default" : "default?"); }
    void OnMouseOverChanged(bool over) override { log.push_back(over ? "over" : "notover"); }

    void OnLeftButtonDown(IMouseEvent&) override { log.push_back("ldown"); }
    void OnLeftButtonUp(IMouseEvent&) override { log.push_back("lup"); }
    void OnLeftClick(IMouseEvent&) override { log.push_back("lclick"); }
    void OnLeftDoubleClick(IMouseEvent&) override { log.push_back("ldouble"); }
    void OnRightButtonDown(IMouseEvent&) override { log.push_back("rdown"); }
    void OnRightButtonUp(IMouseEvent&) override { log.push_back("rup"); }
    void OnRightClick(IMouseEvent&) override { log.push_back("rclick"); }
    void OnRightDoubleClick(IMouseEvent&) override { log.push_back("rdouble"); }
    void OnMouseEnter(IMouseEvent&) override { log.push_back("enter"); }
    void OnMouseHover(IMouseEvent&) override { log.push_back("hover"); }
    void OnMouseTrack(IMouseEvent&) override { log.push_back("track"); }
    void OnMouseLeave(IEvent&) override { log.push_back("leave"); }
    bool OnMouseMove(IMouseEvent&) override
    {
        log.push_back("move");
        return true;
    }
    void OnMouseWheel(IMouseWheelEvent& event) override { log.push_back("wheel" + std::to_string(event.GetWheelDelta())); }

    void OnKeyDown(IKeyEvent& event) override { log.push_back("kd" + Describe(event)); }
    void OnKeyUp(IKeyEvent& event) override { log.push_back("ku" + Describe(event)); }
    void OnCharacter(IKeyEvent&) override { log.push_back("char"); }
    // Enter is declined unless takeEnter is set, so a Return goes to DefaultProc first and then
    // still arrives as a character. Every other key is taken.
    bool HandlesKey(IKeyEvent& event) override { return event.GetKey() != Keys::kVirtualKeyEnter || takeEnter; }
    void OnFocusGained(IEvent&) override { log.push_back("focus"); }
    void OnFocusLost(IEvent&) override { log.push_back("unfocus"); }

    static std::string Describe(IKeyEvent& event)
    {
        std::string text = std::to_string(event.GetKey());
        // The character is added only for character keys, as other keys are told apart by their
        // number alone.
        if (event.GetKey() == Keys::kVirtualKeyCharacter)
            text += "/" + std::to_string(event.GetCharacter());
        return text;
    }

    std::string Joined() const
    {
        std::string text;
        for (const std::string& word : log)
            text += (text.empty() ? "" : " ") + word;
        return text;
    }

    std::vector<std::string> log;
    bool takeEnter = false;
};

// The default position lies inside the view and is the same for press and release, so a row needs
// coordinates only where distance matters.
SBackendInput Button(EBackendInput kind, int button, std::int64_t time, int x = 10, int y = 10)
{
    SBackendInput input;
    input.kind = kind;
    input.button = button;
    input.timeMs = time;
    input.x = x;
    input.y = y;
    return input;
}

SBackendInput Down(int button, std::int64_t time, int x = 10, int y = 10) { return Button(EBackendInput::kButtonDown, button, time, x, y); }
SBackendInput Up(int button, std::int64_t time, int x = 10, int y = 10) { return Button(EBackendInput::kButtonUp, button, time, x, y); }

// The buttons are a mask of those held during the motion, not the number of one button; a held
// left button is what turns a motion into a drag.
SBackendInput Move(int x, int y, std::uint32_t buttons = 0)
{
    SBackendInput input;
    input.kind = EBackendInput::kMotion;
    input.x = x;
    input.y = y;
    input.buttons = buttons;
    return input;
}

// A key may produce several characters, so they are passed as a string of code points; the
// dispatcher has to reduce them to one value.
SBackendInput Key(EBackendInput kind, int key, std::u32string characters, std::uint32_t modifiers = 0)
{
    SBackendInput input;
    input.kind = kind;
    input.key = key;
    input.characters = std::move(characters);
    input.modifiers = modifiers;
    return input;
}

SBackendInput Plain(EBackendInput kind)
{
    SBackendInput input;
    input.kind = kind;
    return input;
}

// Carries the complete new modifier state, not the change. The dispatcher works out presses and
// releases by comparing it with the state before, so 0 releases whatever was held.
SBackendInput Modifiers(std::uint32_t modifiers)
{
    SBackendInput input;
    input.kind = EBackendInput::kModifiers;
    input.modifiers = modifiers;
    return input;
}

struct CSequenceCase
{
    const char* name;
    std::vector<SBackendInput> inputs;
    const char* expected;
};

// A second press close in time and place sends no down call; its release gives up and then double,
// and a third press starts a new count. Presses 501 ms apart (100 and 601) or 5 pixels apart are
// separate clicks, while a second press 4 pixels away on both axes still counts as a double. A
// press of another button also ends the count. The first motion inside gives enter, over and
// hover; one outside gives leave and notover.
TEST(NativeInputDispatcherTest, SequencesGiveTheToolkitOrders)
{
    // Modifier changes give one key call for each modifier that changed and then a single default
    // for the whole change. Backspace and Tab arrive twice, as a key and as characters 8 and 9,
    // and Return becomes character 10 although the input holds a carriage return. Input with two
    // characters at once has no single value and gives -1.
    const std::vector<CSequenceCase> cases = {
        {"double click", {Down(0, 100), Up(0, 150), Down(0, 300), Up(0, 350)}, "ldown lup lclick lup ldouble"},
        {"right triple click",
         {Down(1, 100), Up(1, 150), Down(1, 300), Up(1, 350), Down(1, 500), Up(1, 550)},
         "rdown rup rclick rup rdouble rdown rup rclick"},
        {"too slow for a double click", {Down(0, 100), Up(0, 150), Down(0, 601), Up(0, 650)}, "ldown lup lclick ldown lup lclick"},
        {"too far for a double click",
         {Down(0, 100, 10, 10), Up(0, 150, 10, 10), Down(0, 200, 15, 10), Up(0, 250, 15, 10)},
         "ldown lup lclick ldown lup lclick"},
        {"within the distance", {Down(0, 100, 10, 10), Up(0, 150), Down(0, 200, 14, 6), Up(0, 250)}, "ldown lup lclick lup ldouble"},
        {"other button breaks the count", {Down(0, 100), Up(0, 110), Down(1, 120), Up(1, 130), Down(0, 140), Up(0, 150)},
         "ldown lup lclick rdown rup rclick ldown lup lclick"},
        {"middle button goes to the default", {Down(2, 100), Up(2, 110)}, "default default"},
        {"release without a press", {Up(0, 100)}, "lup"},
        {"enter, hover, leave", {Move(10, 10), Move(20, 20), Move(200, 20)}, "enter over hover hover leave notover"},
        {"drag", {Move(10, 10), Down(0, 100), Move(20, 20, kBackendButtonLeft)}, "enter over hover ldown hover move"},
        {"Alt then Shift, both released in one change",
         {Modifiers(kBackendModifierAlt), Modifiers(kBackendModifierAlt | kBackendModifierShift), Modifiers(0)},
         "kd6 default kd5 default ku6 ku5 default"},
        {"Shift and Cmd in one change", {Modifiers(kBackendModifierShift | kBackendModifierCmd)}, "kd5 kd7 default"},
        {"Return nobody takes, then as character 10", {Key(EBackendInput::kKeyDown, 1, U"\r")}, "default kd0/10"},
        {"Backspace also as character 8", {Key(EBackendInput::kKeyDown, 17, U"\x7f")}, "kd17 kd0/8"},
        {"Tab also as itself", {Key(EBackendInput::kKeyDown, 3, U"\t")}, "kd3 kd0/9"},
        {"a character key only once", {Key(EBackendInput::kKeyDown, 0, U"a")}, "kd0/97"},
        {"e acute is its code point", {Key(EBackendInput::kKeyDown, 0, U"\u00e9")}, "kd0/233"},
        {"two characters give -1", {Key(EBackendInput::kKeyDown, 0, U"ab")}, "kd0/-1"},
        {"a key up nobody takes", {Key(EBackendInput::kKeyUp, 1, U"\r")}, "default"},
        {"focus", {Plain(EBackendInput::kFocusIn), Plain(EBackendInput::kFocusOut)}, "focus unfocus"},
    };
    for (const CSequenceCase& sequence : cases)
    {
        CRecordingView view;
        CNativeInputDispatcher dispatcher(view);
        // The whole sequence goes through one dispatcher, as the meaning of a press or motion
        // depends on the inputs before it.
        for (const SBackendInput& input : sequence.inputs)
            dispatcher.Dispatch(input);
        EXPECT_EQ(view.Joined(), sequence.expected) << sequence.name;
    }
}

// Fractions are cut towards zero, so -2.7 gives -2, and with Shift the horizontal 5.9 gives 5. The
// value 1e300 does not fit an int and is clamped to 2147483647; converting it directly would be
// undefined behaviour.
TEST(NativeInputDispatcherTest, WheelTakesTheHorizontalDeltaWithShiftTruncated)
{
    struct
    {
        double x, y;
        std::uint32_t modifiers;
        const char* expected;
    } const cases[] = {
        {5.0, -2.7, 0, "wheel-2"},
        {5.9, -2.7, kBackendModifierShift, "wheel5"},
        {0.0, 1e300, 0, "wheel2147483647"},
    };
    for (const auto& c : cases)
    {
        CRecordingView view;
        CNativeInputDispatcher dispatcher(view);
        SBackendInput input;
        input.kind = EBackendInput::kWheel;
        input.wheelX = c.x;
        input.wheelY = c.y;
        input.modifiers = c.modifiers;
        dispatcher.Dispatch(input);
        EXPECT_EQ(view.Joined(), c.expected);
    }
}

TEST(NativeInputDispatcherTest, CoveringViewSendsLeaveOnce)
{
    CRecordingView view;
    CNativeInputDispatcher dispatcher(view);
    dispatcher.Dispatch(Move(10, 10));
    // Drops the calls of the first entry, so the next comparison holds only what the covering
    // causes.
    view.log.clear();
    dispatcher.CoveredByOtherView(Move(12, 12));
    // The pointer already counts as outside by now, so the two calls together log a single leave.
    dispatcher.CoveredByOtherView(Move(13, 13));
    EXPECT_EQ(view.Joined(), "hover leave notover");
    EXPECT_FALSE(dispatcher.IsMouseOver());
    view.log.clear();
    // Being covered resets the pointer state, so the next ordinary motion counts as a new entry
    // and not just another hover.
    dispatcher.Dispatch(Move(14, 14));
    EXPECT_EQ(view.Joined(), "enter over hover");
}

TEST(NativeInputDispatcherTest, EventsAnswerButtonsAndModifiersOfTheInput)
{
    SBackendInput input = Down(0, 1);
    input.modifiers = kBackendModifierCtrl | kBackendModifierAlt;
    // The held buttons come from the mask and not from the input, which names only button 0. Left
    // and middle in the mask make 0 and 2 down, while 1, the right button, is up.
    CBackendMouseEvent event(input, Core::C2DPoint(3, 4), kBackendButtonLeft | kBackendButtonMiddle);
    EXPECT_TRUE(event.IsKeyDown(kModifierCtrl));
    EXPECT_TRUE(event.IsKeyDown(kModifierAlt));
    EXPECT_FALSE(event.IsKeyDown(kModifierShift));
    // A modifier value outside the known ones is answered with false, as is button 3 below.
    EXPECT_FALSE(event.IsKeyDown(static_cast<EModifierKey>(7)));
    EXPECT_TRUE(event.IsButtonDown(0));
    EXPECT_FALSE(event.IsButtonDown(1));
    EXPECT_TRUE(event.IsButtonDown(2));
    EXPECT_FALSE(event.IsButtonDown(3));
    EXPECT_TRUE(event.IsAnyButtonDown());
    EXPECT_EQ(event.GetPosition(), Core::C2DPoint(3, 4));
    // The event refers to the caller's input and not to a copy, so the input has to outlive the
    // event.
    EXPECT_EQ(event.GetNativeEvent().GetBackendInput(), &input);
}

} // namespace
} // namespace Velmor::GUI::Private
