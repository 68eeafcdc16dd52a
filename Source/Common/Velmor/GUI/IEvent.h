#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/Core/Geometry/C2DSize.h"

#include <cstdint>

namespace Velmor::GUI
{

/** The platform event behind a toolkit event; handlers pass it on to the platform's default
    handling (IWindowProc::DefaultProc). Events the framework makes itself answer empty ones. */
class INativeEvent
{
public:
    /** The backend's own record of the event, or null. */
    virtual const void* GetBackendInput() const = 0;
    virtual ~INativeEvent() = default;
};

enum EModifierKey : std::int32_t
{
    kModifierAlt = 0,
    kModifierShift = 1,
    kModifierCmd = 2,
    kModifierCtrl = 3,
};

namespace Keys
{
enum EVirtualKey : std::int32_t
{
    kVirtualKeyCharacter = 0,
    kVirtualKeyEnter = 1,
    kVirtualKeySpace = 2,
    kVirtualKeyTab = 3,
    kVirtualKeyEsc = 4,
    kVirtualKeyShift = 5,
    kVirtualKeyAlt = 6,
    kVirtualKeyCmd = 7,
    kVirtualKeyCtrl = 8,
    kVirtualKeyArrowUp = 9,
    kVirtualKeyArrowDown = 10,
    kVirtualKeyArrowLeft = 11,
    kVirtualKeyArrowRight = 12,
    kVirtualKeyPgUp = 13,
    kVirtualKeyPgDn = 14,
    kVirtualKeyInsert = 15,
    kVirtualKeyDelete = 16,
    kVirtualKeyBackspace = 17,
    kVirtualKeyF1 = 18,
    kVirtualKeyF2 = 19,
    kVirtualKeyF3 = 20,
    kVirtualKeyF4 = 21,
    kVirtualKeyF5 = 22,
    kVirtualKeyF6 = 23,
    kVirtualKeyF7 = 24,
    kVirtualKeyF8 = 25,
    kVirtualKeyF9 = 26,
    kVirtualKeyF10 = 27,
    kVirtualKeyF11 = 28,
    kVirtualKeyF12 = 29,
    kVirtualKeyF13 = 30,
    kVirtualKeyF14 = 31,
    kVirtualKeyF15 = 32,
    kVirtualKeyF16 = 33,
    kVirtualKeyF17 = 34,
    kVirtualKeyF18 = 35,
    kVirtualKeyF19 = 36,
    kVirtualKeyF20 = 37,
    kVirtualKeyUnknown = 38,
};

/** The enumeration's value list as the model sees it. */
inline constexpr const char* kVirtualKeyNames =
    "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;ArrowRight;PgUp;PgDn;Insert;"
    "Delete;Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;F13;F14;F15;F16;F17;F18;F19;F20;unknown";
} // namespace Keys

class IEvent
{
public:
    virtual INativeEvent& GetNativeEvent() = 0;
    virtual ~IEvent() = default;
};

class IPositionEvent : public virtual IEvent
{
public:
    /** In the coordinates of the receiver. */
    virtual Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent
{
public:
    virtual bool IsKeyDown(EModifierKey key) const = 0;
    /** 0 left, 1 right, 2 middle; other numbers answer false. */
    virtual bool IsButtonDown(std::int32_t button) const = 0;
    virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
    virtual std::int32_t GetWheelDelta() const = 0;
    virtual bool IsKeyDown(EModifierKey key) const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
    virtual Keys::EVirtualKey GetKey() const = 0;
    /** The Unicode code point when the key produced exactly one character, otherwise -1. */
    virtual std::int32_t GetCharacter() const = 0;
    virtual bool IsKeyDown(EModifierKey key) const = 0;
    virtual std::int32_t GetRepeatCount() const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
    virtual Core::C2DSize GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
    virtual bool IsEnabled() const = 0;
};

/** The rectangle a platform object is created with. */
class IWindowCreateEvent : public virtual IEvent
{
public:
    virtual Core::C2DRectangle GetRectangle() const = 0;
};

} // namespace Velmor::GUI
