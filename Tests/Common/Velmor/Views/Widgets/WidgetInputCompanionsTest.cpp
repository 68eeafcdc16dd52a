/*
 * Checks helpers that turn raw mouse and key callbacks into published values and change events.
 * The tests call the callbacks directly, without a widget or window, and count events with CCount
 * listeners. Change events are expected when a published value differs from the last one, whereas
 * wheel and key events report each accepted input, repeated or not.
 */
#include "Velmor/Views/Widgets/WidgetInputCompanions.h"

#include "Velmor/GUI/IEvent.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::GUI::Widgets
{
namespace
{

class CCount final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(WidgetInputCompanionsTest, MousePositionButtonsAndWheel)
{
    // Widget positions are divided by the 2.0 given here, so (30, 40) is published as (15, 20).
    // Screen positions are not divided: 100 + 30 = 130 and 50 + 40 = 90.
    CWidgetMousePositionWrapper position(2.0);
    position.SetWidgetScreenPosition(100, 50);
    CCount x, y;
    position.GetXChangedEvent().AddListener(x);
    position.GetYChangedEvent().AddListener(y);
    position.OnMouseMove(30, 40);
    EXPECT_EQ(position.GetX(), 15.0);
    EXPECT_EQ(position.GetY(), 20.0);
    EXPECT_EQ(position.GetScreenX(), 130.0);
    EXPECT_EQ(position.GetScreenY(), 90.0);
    EXPECT_EQ(x.count, 1);
    EXPECT_EQ(y.count, 1);
    position.OnMouseMove(30, 44); // vertical: only y
    EXPECT_EQ(x.count, 1);
    EXPECT_EQ(y.count, 2);

    CWidgetMouseButtonsState buttons;
    CCount changed;
    buttons.GetChangeEvent().AddListener(changed);
    // The three flags are worth 1, 2 and 4 and are added up: the first two give 3, the first and
    // third give 5.
    buttons.OnButtonEvent(true, false, false);
    EXPECT_EQ(buttons.GetButtons(), 1.0);
    buttons.OnButtonEvent(true, true, false);
    EXPECT_EQ(buttons.GetButtons(), 3.0);
    buttons.OnButtonEvent(true, false, true);
    EXPECT_EQ(buttons.GetButtons(), 5.0);
    buttons.OnMouseOverChanged(false, true); // dragged out, still held
    EXPECT_EQ(buttons.GetButtons(), 5.0);
    buttons.OnMouseOverChanged(false, false);
    EXPECT_EQ(buttons.GetButtons(), 0.0);
    // Four changes, to 1, 3, 5 and 0. Dragging out with a button held left the value at 5 and
    // fired nothing.
    EXPECT_EQ(changed.count, 4);

    CWidgetMouseWheelEventsWrapper wheel;
    CCount up, down;
    wheel.GetUpEvent().AddListener(up);
    wheel.GetDownEvent().AddListener(down);
    // The event fires once per step and the sign picks the direction: -2 gives two down events, 0
    // none, and 3 gives three up events.
    wheel.OnWheel(-2);
    wheel.OnWheel(0);
    EXPECT_EQ(up.count, 0);
    EXPECT_EQ(down.count, 2);
    wheel.OnWheel(3);
    EXPECT_EQ(up.count, 3);
}

TEST(WidgetInputCompanionsTest, KeysThroughTheirFilter)
{
    // handled is the filter, key and character are the input, and the rest is what must come out.
    // A key that is turned away leaves the wrapper as it was built, hence 38 and no characters in
    // those rows.
    struct CCase
    {
        const char* handled;
        std::int32_t key;
        std::int32_t character;
        bool fires;
        double publishedKey;
        std::string characters;
    };
    // F1 + 4 is F5, so that key passes both "all" and its own name. The last row holds a lone
    // surrogate, which has no UTF-8 form: the event still fires, but the characters stay empty.
    const CCase cases[] = {
        {"Enter;a", Keys::kVirtualKeyCharacter, 'a', true, 0, "a"},
        {"Enter;a", Keys::kVirtualKeyEnter, -1, true, 1, ""},
        {"Enter;a", Keys::kVirtualKeyCharacter, 'b', false, 38, ""},
        {"all", Keys::kVirtualKeyF1 + 4, -1, true, Keys::kVirtualKeyF1 + 4, ""},
        {"F5", Keys::kVirtualKeyF1 + 4, -1, true, Keys::kVirtualKeyF1 + 4, ""},
        {nullptr, Keys::kVirtualKeyCharacter, 'a', false, 38, ""},
        {"", Keys::kVirtualKeyEnter, -1, false, 38, ""},
        // A character beyond ASCII is published whole, as UTF-8; none gives "".
        {"all", Keys::kVirtualKeyCharacter, 0xE9, true, 0, "\xC3\xA9"},
        {"é", Keys::kVirtualKeyCharacter, 0xE9, true, 0, "\xC3\xA9"},
        {"all", Keys::kVirtualKeyCharacter, 0x1F3B8, true, 0, "\xF0\x9F\x8E\xB8"},
        {"all", Keys::kVirtualKeyCharacter, -1, true, 0, ""},
        {"all", Keys::kVirtualKeyCharacter, 0xD800, true, 0, ""},
    };
    for (const CCase& test : cases)
    {
        CWidgetKeyEventsWrapper keys(test.handled);
        CCount fired;
        keys.GetKeyEvent().AddListener(fired);
        keys.OnKey(test.key, test.character, 1);
        // A std::string must not be built from a null pointer, so the null filter gets a printable
        // name for the messages.
        const std::string name = test.handled != nullptr ? test.handled : "(none)";
        EXPECT_EQ(fired.count, test.fires ? 1 : 0) << name;
        EXPECT_EQ(keys.GetKey(), test.publishedKey) << name;
        EXPECT_EQ(std::string(keys.GetCharacters()), test.characters) << name;
    }

    // The same key again fires only the key event.
    CWidgetKeyEventsWrapper keys("all");
    CCount keyChanged, charactersChanged, fired;
    keys.GetKeyChangedEvent().AddListener(keyChanged);
    keys.GetCharactersChangedEvent().AddListener(charactersChanged);
    keys.GetKeyEvent().AddListener(fired);
    // The first call changes both key and characters from their initial values; the second finds
    // them equal and fires just the key event.
    keys.OnKey(Keys::kVirtualKeyCharacter, 'a', 1);
    keys.OnKey(Keys::kVirtualKeyCharacter, 'a', 1);
    EXPECT_EQ(fired.count, 2);
    EXPECT_EQ(keyChanged.count, 1);
    EXPECT_EQ(charactersChanged.count, 1);
}

} // namespace
} // namespace Velmor::GUI::Widgets
