/*
 * Drives a text edit box the way a user would, with keys, mouse presses, drags and the clipboard,
 * and checks the text, the selection and the model after the gestures. CField ties a model, an
 * in-memory clipboard and the box together and collects the events of both box and model in one
 * shared log, so their relative order can be compared as a string. The first test runs a table of
 * editing cases, the second a table of begin/end sequences, and the third changes the model behind
 * the box's back. Positions are byte offsets into UTF-8 text, not character counts.
 */
#include "Velmor/Views/Widgets/CTextEditBox.h"

#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmor::GUI::Widgets
{
namespace
{

using namespace GUI::Private;
namespace Keys = GUI::Keys;

// Appends its word to a log it holds by reference, so the log must outlive the command. Several
// commands share one vector, which is what keeps their order across different events.
class CLogCommand final : public Core::ICommand
{
public:
    CLogCommand(std::string word, std::vector<std::string>& log) : mWord(std::move(word)), mLog(log) {}
    void Execute() override { mLog.push_back(mWord); }

private:
    std::string mWord;
    std::vector<std::string>& mLog;
};

/** A field over a model text, with every gesture and notification written down in order. */
struct CField
{
    // The box is built on the model and the clipboard, so both are declared ahead of it. The
    // listeners are attached before any gesture, so the log starts with the first event a test
    // causes.
    explicit CField(const char* initial = "")
        : model(initial), box(model, &clipboard), begin("begin", log), end("end", log), capture("capture", log),
          release("release", log), enter("enter", log)
    {
        model.GetBeginCaptureEventProvider()->AddListener(capture);
        model.GetEndCaptureEventProvider()->AddListener(release);
        box.GetBeginEditingEvent().AddListener(begin);
        box.GetEndEditingEvent().AddListener(end);
        box.GetEnterEvent().AddListener(enter);
    }
    // Sends one key-down per code point, not per byte: U"cé" makes two calls. A space goes out
    // under its own virtual key, as the box receives it from a keyboard, while other characters
    // share the character key and differ by their text.
    void Type(const std::u32string& text)
    {
        for (char32_t c : text)
            box.OnKeyDown(c == U' ' ? Keys::kVirtualKeySpace : Keys::kVirtualKeyCharacter, std::u32string(1, c), 0);
    }
    void Key(int key, std::uint32_t modifiers = 0) { box.OnKeyDown(key, U"", modifiers); }
    // A shortcut arrives as an ordinary character key plus the Ctrl modifier, so the box has to
    // tell it from typing by the modifier.
    void Ctrl(char32_t c) { box.OnKeyDown(Keys::kVirtualKeyCharacter, std::u32string(1, c), kBackendModifierCtrl); }
    void Edit(std::int32_t editKey, std::uint32_t modifiers = 0) { box.OnEditKey(editKey, modifiers); }
    // Joins the words with single spaces and no leading one, so "begin" followed by "end" gives
    // "begin end" and an empty log gives an empty string.
    std::string Log() const
    {
        std::string text;
        for (const std::string& word : log)
            text += (text.empty() ? "" : " ") + word;
        return text;
    }

    DataModel::CCaptureText model;
    System::CMemoryClipboard clipboard;
    CTextEditBox box;
    std::vector<std::string> log;
    CLogCommand begin, end, capture, release, enter;
};

// Each row gives a start text, the gestures, and the text and selection expected afterwards. Equal
// start and end mean a bare caret: "abcé" ends at 5 because é takes two bytes. The start is the
// lower offset even when the selection was made backwards.
TEST(TextEditBoxTest, EditingTable)
{
    struct CCase
    {
        const char* name;
        const char* initial;
        std::function<void(CField&)> act;
        const char* text;
        std::size_t selectionStart;
        std::size_t selectionEnd;
    };
    const std::vector<CCase> cases = {
        {"typing appends at the end", "ab", [](CField& f) { f.Type(U"cé"); }, "abcé", 5, 5},
        {"backspace takes a whole character", "aé", [](CField& f) { f.Key(Keys::kVirtualKeyBackspace); }, "a", 1, 1},
        {"delete at the end does nothing", "ab", [](CField& f) { f.Key(Keys::kVirtualKeyDelete); }, "ab", 2, 2},
        {"left steps over a four-byte character", "a🎸",
         [](CField& f) {
             // The caret goes from 5 to 1, over all four bytes of the last character. The x then
             // lands at 1 and leaves the caret at 2; a step of one byte would split the character.
             f.Key(Keys::kVirtualKeyArrowLeft);
             f.Type(U"x");
         },
         "ax🎸", 2, 2},
        {"shift-left selects, typing replaces", "abcd",
         [](CField& f) {
             // Two steps move the caret from 4 to 2 while the anchor stays at 4, so Z replaces
             // "cd" and the caret ends at 3.
             f.Key(Keys::kVirtualKeyArrowLeft, kBackendModifierShift);
             f.Key(Keys::kVirtualKeyArrowLeft, kBackendModifierShift);
             f.Type(U"Z");
         },
         "abZ", 3, 3},
        {"up goes to the start, shift-down selects all", "abc",
         [](CField& f) {
             f.Key(Keys::kVirtualKeyArrowUp);
             f.Key(Keys::kVirtualKeyArrowDown, kBackendModifierShift);
         },
         "abc", 0, 3},
        {"left without shift collapses a selection to its start", "abc",
         [](CField& f) {
             // With a selection present, a plain left arrow goes to the selection's start, here 0,
             // instead of one character back from its end, which would give 2.
             f.Ctrl(U'a');
             f.Key(Keys::kVirtualKeyArrowLeft);
         },
         "abc", 0, 0},
        {"select all and delete", "abc", [](CField& f) { f.Ctrl(U'a'); f.Key(Keys::kVirtualKeyBackspace); }, "", 0, 0},
        {"cut and paste twice", "abc",
         [](CField& f) {
             // The cut empties the field, so the first paste brings the caret to 3 and the second
             // inserts there, ending at 6. Pasting must leave the clipboard filled for this to
             // work.
             f.Ctrl(U'a');
             f.Ctrl(U'x');
             f.Ctrl(U'v');
             f.Ctrl(U'v');
         },
         "abcabc", 6, 6},
        {"copy leaves the text", "abc", [](CField& f) { f.Ctrl(U'a'); f.Ctrl(U'c'); f.Ctrl(U'v'); }, "abc", 3, 3},
        {"a pasted line break becomes a space, invalid bytes U+FFFD", "",
         [](CField& f) {
             // CR and LF turn into one space each, so two spaces stand between a and b. The lone
             // byte FF becomes the three-byte replacement character: 4 + 3 = 7.
             SetClipboardText(f.clipboard, "a\r\nb\xFF");
             f.Ctrl(U'v');
         },
         "a  b\xEF\xBF\xBD", 7, 7},
        {"Ctrl-Shift-X is no shortcut and types nothing", "abc",
         [](CField& f) {
             f.Ctrl(U'a');
             // The text and the selection 0 to 3 both have to survive: a cut would empty the
             // field, and typing would replace the selection with X.
             f.box.OnKeyDown(Keys::kVirtualKeyCharacter, U"X", kBackendModifierCtrl | kBackendModifierShift);
         },
         "abc", 0, 3},
        {"control characters are not typed", "", [](CField& f) { f.Type(U"\x01\x7f"); }, "", 0, 0},
        {"select all, then typing replaces the prefilled name", "Closed Back 4x12",
         [](CField& f) {
             f.Ctrl(U'a');
             f.Type(U"My Crunch");
         },
         "My Crunch", 9, 9},
        {"home, then shift-end selects all", "abc",
         [](CField& f) {
             f.Edit(kBackendEditKeyHome);
             f.Edit(kBackendEditKeyEnd, kBackendModifierShift);
         },
         "abc", 0, 3},
        {"shift-home from the middle selects to the start, typing replaces it", "abcd",
         [](CField& f) {
             // Left moves the caret from 4 to 3, and shift-home then selects 0 to 3. Typing X
             // removes "abc", leaving the d and a caret at 1.
             f.Key(Keys::kVirtualKeyArrowLeft);
             f.Edit(kBackendEditKeyHome, kBackendModifierShift);
             f.Type(U"X");
         },
         "Xd", 1, 1},
        {"end without shift collapses a selection at the end", "abc",
         [](CField& f) {
             f.Ctrl(U'a');
             f.Edit(kBackendEditKeyEnd);
         },
         "abc", 3, 3},
        {"shift-right twice from home selects two characters", "aé🎸",
         [](CField& f) {
             // The two steps cover one byte for a and two for é, so the selection ends at 3, in
             // front of the four-byte character.
             f.Edit(kBackendEditKeyHome);
             f.Key(Keys::kVirtualKeyArrowRight, kBackendModifierShift);
             f.Key(Keys::kVirtualKeyArrowRight, kBackendModifierShift);
         },
         "aé🎸", 0, 3},
        {"a selection cut with ctrl-x pastes back with ctrl-v elsewhere", "ab cd",
         [](CField& f) {
             // Cutting "ab" leaves " cd", three bytes long. End puts the caret at 3 and the paste
             // moves it to 5.
             f.Edit(kBackendEditKeyHome);
             f.Key(Keys::kVirtualKeyArrowRight, kBackendModifierShift);
             f.Key(Keys::kVirtualKeyArrowRight, kBackendModifierShift);
             f.Ctrl(U'x');
             f.Edit(kBackendEditKeyEnd);
             f.Ctrl(U'v');
         },
         " cdab", 5, 5},
        {"one click places the caret", "abc def", [](CField& f) { f.box.OnPress(2, 1000, false); }, "abc def", 2, 2},
        {"a second click within the time selects the word", "Closed Back 4x12",
         [](CField& f) {
             // Offset 8 lies inside "Back", which occupies 7 to 11. The presses are 200 ms apart
             // and at the same offset, which makes them a double click.
             f.box.OnPress(8, 1000, false);
             f.box.OnPress(8, 1200, false);
         },
         "Closed Back 4x12", 7, 11},
        {"a double click at a word's end selects that word", "abc def",
         [](CField& f) {
             // Offset 3 touches both the word "abc" and the space after it; the word wins.
             f.box.OnPress(3, 1000, false);
             f.box.OnPress(3, 1100, false);
         },
         "abc def", 0, 3},
        {"a double click between spaces selects the spaces", "ab   cd",
         [](CField& f) {
             // Offset 3 has a space on both sides, so the run of spaces from 2 to 5 is taken as a
             // unit.
             f.box.OnPress(3, 1000, false);
             f.box.OnPress(3, 1100, false);
         },
         "ab   cd", 2, 5},
        {"a third click selects all, typing replaces it", "Closed Back 4x12",
         [](CField& f) {
             f.box.OnPress(8, 1000, false);
             f.box.OnPress(8, 1200, false);
             f.box.OnPress(8, 1400, false);
             f.Type(U"My Crunch");
         },
         "My Crunch", 9, 9},
        {"a second click after the time only places the caret", "abc def",
         [](CField& f) {
             f.box.OnPress(5, 1000, false);
             // One millisecond past the limit is enough to make the press count as a first click
             // again.
             f.box.OnPress(5, 1000 + CTextEditBox::kMultiClickMs + 1, false);
         },
         "abc def", 5, 5},
        {"a second click elsewhere only places the caret", "abc def",
         [](CField& f) {
             // The presses are 100 ms apart, as in the double clicks above, so it is the changed
             // offset alone that keeps "abc" from being selected.
             f.box.OnPress(5, 1000, false);
             f.box.OnPress(1, 1100, false);
         },
         "abc def", 1, 1},
        {"shift-click extends from the caret", "abc def",
         [](CField& f) {
             // The first press leaves the anchor at 1, and the shifted press moves just the caret,
             // to 6.
             f.box.OnPress(1, 1000, false);
             f.box.OnPress(6, 1100, true);
         },
         "abc def", 1, 6},
        {"a drag selects from the press", "abc def",
         [](CField& f) {
             // The drag runs backwards from the anchor at 5 to 2, yet the range is reported as 2
             // to 5.
             f.box.OnPress(5, 1000, false);
             f.box.OnDrag(2);
         },
         "abc def", 2, 5},
        {"a double click on a multi-byte word selects it whole", "x ééé",
         [](CField& f) {
             // The word starts at 2 and holds three two-byte characters, so it ends at 8. Offset 4
             // is the boundary between the first and the second of them.
             f.box.OnPress(4, 1000, false);
             f.box.OnPress(4, 1100, false);
         },
         "x ééé", 2, 8},
    };
    for (const CCase& test : cases)
    {
        // A fresh field for every row keeps text, clipboard and click history from leaking into
        // the next one. Focus comes before the gestures, and rows that never move the caret rely
        // on it standing at the end of the text.
        CField field(test.initial);
        field.box.OnFocusGained();
        test.act(field);
        EXPECT_EQ(field.box.GetText(), test.text) << test.name;
        EXPECT_EQ(field.box.GetSelectionStart(), test.selectionStart) << test.name;
        EXPECT_EQ(field.box.GetSelectionEnd(), test.selectionEnd) << test.name;
        // Change on type: the model holds the text at every step.
        EXPECT_EQ(std::string(field.model.GetValue()), test.text) << test.name;
    }
}

// Pins the nesting order: the model's capture starts before the box reports the beginning, and it
// is released before the box reports the end. Every row starts from the text "x".
TEST(TextEditBoxTest, EveryEditGestureThatBeginsEnds)
{
    struct CCase
    {
        const char* name;
        bool changeOnType;
        std::function<void(CField&)> act;
        const char* log;
        const char* model;
    };
    const std::vector<CCase> cases = {
        // The field gained and lost the focus without a change: the capture still ends.
        {"no change", true, [](CField& f) { f.box.OnFocusGained(); f.box.OnFocusLost(); }, "capture begin release end", "x"},
        {"a change", true,
         [](CField& f) {
             f.box.OnFocusGained();
             f.Type(U"y");
             f.box.OnFocusLost();
         },
         "capture begin release end", "xy"},
        {"without change on type the model waits for the end", false,
         [](CField& f) {
             f.box.OnFocusGained();
             f.Type(U"y");
             // Checked in the middle of the gesture, because the checks after the row see the
             // model once the focus loss has already written "xy".
             EXPECT_STREQ(f.model.GetValue(), "x");
             f.box.OnFocusLost();
         },
         "capture begin release end", "xy"},
        {"Enter ends, the next change begins again, Enter's release fires", true,
         [](CField& f) {
             f.box.OnFocusGained();
             // Pressing Enter closes the first gesture, and releasing the key fires the enter
             // event. The field still has the focus, so typing z opens a second gesture, which the
             // focus loss then closes.
             f.Key(Keys::kVirtualKeyEnter);
             f.box.OnKeyUp(Keys::kVirtualKeyEnter);
             f.Type(U"z");
             f.box.OnFocusLost();
         },
         "capture begin release end enter capture begin release end", "xz"},
        {"losing the focus twice ends once", true,
         [](CField& f) {
             f.box.OnFocusGained();
             f.box.OnFocusLost();
             // The second loss finds no gesture open and must add nothing to the log; another
             // "release end" would unbalance the pair.
             f.box.OnFocusLost();
         },
         "capture begin release end", "x"},
    };
    for (const CCase& test : cases)
    {
        CField field("x");
        field.box.SetChangeOnType(test.changeOnType);
        test.act(field);
        EXPECT_EQ(field.Log(), test.log) << test.name;
        EXPECT_STREQ(field.model.GetValue(), test.model) << test.name;
        // A capture left open would not necessarily show in the text, so the model is asked
        // directly.
        EXPECT_FALSE(field.model.IsCapturing()) << test.name;
    }
}

TEST(TextEditBoxTest, FollowsTheModelOnlyWhenTheTextsDiffer)
{
    CField field("abc");
    field.box.OnFocusGained();
    // The caret is moved off the end first; otherwise a reset to the end would look the same as a
    // caret that stayed.
    field.box.SetCaret(1, false);
    field.model.SetValue("abc"); // the same text: the caret stays
    EXPECT_EQ(field.box.GetCaret(), 1u);
    field.model.SetValue("other");
    EXPECT_EQ(field.box.GetText(), "other");
    // A different text replaces the old one and puts the caret at its end, five bytes in.
    EXPECT_EQ(field.box.GetCaret(), 5u);
    // A long paste is cut at a character boundary within the bound.
    std::string huge(CTextEditBox::kMaxTextBytes, 'a');
    // The text is now two bytes over the bound, and the é begins exactly at it. Cutting there
    // drops the é whole and leaves kMaxTextBytes bytes.
    huge += "é";
    // The paste must replace "other"; if that text stayed, it would use up part of the bound.
    field.box.SelectAll();
    SetClipboardText(field.clipboard, huge.c_str());
    EXPECT_TRUE(field.box.Paste());
    EXPECT_EQ(field.box.GetText().size(), CTextEditBox::kMaxTextBytes);
}

} // namespace
} // namespace Velmor::GUI::Widgets
