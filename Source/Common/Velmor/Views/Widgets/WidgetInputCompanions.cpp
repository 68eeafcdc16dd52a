/*
 * Turns a widget's raw mouse and key input into remembered values and events that a model can
 * listen to. The position, button and key classes store the new state before they notify, so a
 * listener that calls the getters reads current values. The wheel class keeps no state and only
 * repeats events. Key input first goes through Passes, which turns the key into a name and looks
 * it up in the list split by the constructor.
 */
#include "Velmor/Views/Widgets/WidgetInputCompanions.h"

#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/GUIBackend.h"

namespace Velmor::GUI::Widgets
{

std::string CharacterToUTF8(std::int32_t character)
{
    std::string text;
    if (character > 0)
        AppendUTF8(text, static_cast<char32_t>(character));
    return text;
}

void CWidgetMousePositionWrapper::OnMouseMove(std::int32_t x, std::int32_t y)
{
    const bool xChanged = x != mX;
    const bool yChanged = y != mY;
    // Both coordinates are stored before either event, so a listener to the x event already reads
    // the new y.
    mX = x;
    mY = y;
    if (xChanged)
        mXChanged.Notify();
    if (yChanged)
        mYChanged.Notify();
}

void CWidgetMouseButtonsState::Set(int buttons)
{
    if (buttons == mButtons)
        return;
    mButtons = buttons;
    mChanged.Notify();
}

void CWidgetMouseButtonsState::OnButtonEvent(bool left, bool right, bool middle)
{
    // Left and middle held together give 1 + 4 = 5.
    Set((left ? 1 : 0) + (right ? 2 : 0) + (middle ? 4 : 0));
}

void CWidgetMouseButtonsState::OnMouseOverChanged(bool over, bool hasMouseCapture)
{
    // With the capture held, the set survives leaving the widget, and a later button event updates
    // it.
    if (!over && !hasMouseCapture)
        Set(0);
}

void CWidgetMouseWheelEventsWrapper::OnWheel(std::int32_t steps)
{
    // At most one of the two loops runs: 3 raises three up events, -2 two down events, 0 none.
    for (std::int32_t i = 0; i < steps; ++i)
        mUp.Notify();
    for (std::int32_t i = 0; i > steps; --i)
        mDown.Notify();
}

CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(const char* handledKeys)
{
    if (handledKeys == nullptr)
        return;
    const std::string text = handledKeys;
    if (text == "all")
    {
        mAll = true;
        return;
    }
    std::size_t start = 0;
    // Empty pieces are dropped, so "Enter;;a" gives "Enter" and "a"; the piece without a following
    // ";" ends the loop.
    while (start <= text.size())
    {
        const std::size_t end = text.find(';', start);
        const std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty())
            mNames.push_back(name);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

bool CWidgetKeyEventsWrapper::Passes(std::int32_t key, std::int32_t character) const
{
    if (mAll)
        return true;
    std::string name;
    if (key == Keys::kVirtualKeyCharacter)
        name = CharacterToUTF8(character);
    else if (key > Keys::kVirtualKeyCharacter && key < Keys::kVirtualKeyUnknown)
    {
        // The key's name in the list of names, by value.
        const std::string names = Keys::kVirtualKeyNames;
        std::size_t start = 0;
        // Skips one ";" per step, so key 2 starts after the second one; a list that is too short
        // leaves the name empty.
        for (std::int32_t i = 0; i < key && start != std::string::npos; ++i)
        {
            start = names.find(';', start);
            if (start != std::string::npos)
                ++start;
        }
        // For the last name find gives npos, and substr cuts the oversized length at the end of
        // the text.
        if (start != std::string::npos)
            name = names.substr(start, names.find(';', start) - start);
    }
    if (name.empty())
        return false;
    for (const std::string& handled : mNames)
        if (handled == name)
            return true;
    return false;
}

void CWidgetKeyEventsWrapper::OnKey(std::int32_t key, std::int32_t character, std::int32_t repeatCount)
{
    if (!Passes(key, character))
        return;
    // The whole code point, not its low byte: "é" stays "é", and no character gives "".
    std::string characters = key == Keys::kVirtualKeyCharacter ? CharacterToUTF8(character) : std::string();
    const bool keyChanged = key != mKey;
    const bool charactersChanged = characters != mCharacters;
    mKey = key;
    mCharacters = std::move(characters);
    // Change events come before the key events, so those find listeners already informed. A repeat
    // count of 0 raises no key event, yet the changes are still reported.
    if (keyChanged)
        mKeyChanged.Notify();
    if (charactersChanged)
        mCharactersChanged.Notify();
    for (std::int32_t i = 0; i < repeatCount; ++i)
        mKeyEvent.Notify();
}

} // namespace Velmor::GUI::Widgets
