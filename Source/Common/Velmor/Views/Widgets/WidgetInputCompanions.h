#pragma once

#include "Velmor/Core/Events/CEventProvider.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmor::GUI::Widgets
{

/** The last mouse point over a widget, for the model: in the skin's units (divided by the
    pixel scale) and on the screen. Each move raises the event of each axis that changed. */
class CWidgetMousePositionWrapper
{
public:
    explicit CWidgetMousePositionWrapper(double scale) : mScale(scale > 0.0 ? scale : 1.0) {}
    /** The widget's top-left corner on the screen, read with the point. */
    void SetWidgetScreenPosition(std::int32_t x, std::int32_t y) { mWidgetX = x, mWidgetY = y; }
    void OnMouseMove(std::int32_t x, std::int32_t y);
    double GetX() const { return mX / mScale; }
    double GetY() const { return mY / mScale; }
    double GetScreenX() const { return static_cast<double>(mWidgetX) + mX; }
    double GetScreenY() const { return static_cast<double>(mWidgetY) + mY; }
    Core::CEventProvider& GetXChangedEvent() { return mXChanged; }
    Core::CEventProvider& GetYChangedEvent() { return mYChanged; }

private:
    double mScale;
    std::int32_t mX = 0;
    std::int32_t mY = 0;
    std::int32_t mWidgetX = 0;
    std::int32_t mWidgetY = 0;
    Core::CEventProvider mXChanged;
    Core::CEventProvider mYChanged;
};

/** The buttons held over a widget as 1 left + 2 right + 4 middle. */
class CWidgetMouseButtonsState
{
public:
    /** At every button event of the widget, with the buttons the event holds. */
    void OnButtonEvent(bool left, bool right, bool middle);
    /** Leaving with no button pressed on the widget still held resets the set. */
    void OnMouseOverChanged(bool over, bool hasMouseCapture);
    double GetButtons() const { return mButtons; }
    Core::CEventProvider& GetChangeEvent() { return mChanged; }

private:
    void Set(int buttons);
    int mButtons = 0;
    Core::CEventProvider mChanged;
};

/** One up event per positive wheel step, one down event per negative step. */
class CWidgetMouseWheelEventsWrapper
{
public:
    void OnWheel(std::int32_t steps);
    Core::CEventProvider& GetUpEvent() { return mUp; }
    Core::CEventProvider& GetDownEvent() { return mDown; }

private:
    Core::CEventProvider mUp;
    Core::CEventProvider mDown;
};

/** Key presses (or releases) over a widget that pass the filter of "handled_keys": "all" for
    every key, else a ";" list of key names ("Enter", "F5" …) and characters ("a", "é"); missing
    or empty lets none through. The characters are the typed character as UTF-8 for character
    keys, "" otherwise and for a key without one. */
class CWidgetKeyEventsWrapper
{
public:
    /** Null handled keys lets none through. */
    explicit CWidgetKeyEventsWrapper(const char* handledKeys);
    /** A key event of the widget: the toolkit's key, its character (-1: none) and repeats. */
    void OnKey(std::int32_t key, std::int32_t character, std::int32_t repeatCount);
    bool Passes(std::int32_t key, std::int32_t character) const;
    double GetKey() const { return mKey; }
    const char* GetCharacters() const { return mCharacters.c_str(); }
    Core::CEventProvider& GetKeyChangedEvent() { return mKeyChanged; }
    Core::CEventProvider& GetCharactersChangedEvent() { return mCharactersChanged; }
    Core::CEventProvider& GetKeyEvent() { return mKeyEvent; }

private:
    bool mAll = false;
    std::vector<std::string> mNames;
    std::int32_t mKey = 38;
    std::string mCharacters;
    Core::CEventProvider mKeyChanged;
    Core::CEventProvider mCharactersChanged;
    Core::CEventProvider mKeyEvent;
};

/** The typed character as UTF-8: "" for -1 and for what is no Unicode scalar value. */
std::string CharacterToUTF8(std::int32_t character);

} // namespace Velmor::GUI::Widgets
