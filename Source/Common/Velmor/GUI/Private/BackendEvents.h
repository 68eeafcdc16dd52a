#pragma once

#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

namespace Velmor::GUI::Private
{

/** The native event of events the framework makes itself: carries nothing. */
class CDummyNativeEvent final : public INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

class CBackendNativeEvent final : public INativeEvent
{
public:
    explicit CBackendNativeEvent(const SBackendInput* input) : mInput(input) {}
    const void* GetBackendInput() const override { return mInput; }
    const SBackendInput* GetInput() const { return mInput; }

private:
    const SBackendInput* mInput;
};

/** An event without data (mouse leave, focus changes, destroy). */
class CDummyEvent : public virtual IEvent
{
public:
    INativeEvent& GetNativeEvent() override { return mNative; }

private:
    CDummyNativeEvent mNative;
};

/** The notifications of a widget's or window's own changes, carrying their one value. */
class CSizeEvent final : public CDummyEvent, public ISizeEvent
{
public:
    explicit CSizeEvent(Core::C2DSize size) : mSize(size) {}
    Core::C2DSize GetSize() const override { return mSize; }

private:
    Core::C2DSize mSize;
};

class CPositionEvent final : public CDummyEvent, public IPositionEvent
{
public:
    explicit CPositionEvent(Core::C2DPoint position) : mPosition(position) {}
    Core::C2DPoint GetPosition() const override { return mPosition; }

private:
    Core::C2DPoint mPosition;
};

class CEnableEvent final : public CDummyEvent, public IEnableEvent
{
public:
    explicit CEnableEvent(bool enabled) : mEnabled(enabled) {}
    bool IsEnabled() const override { return mEnabled; }

private:
    bool mEnabled;
};

class CWindowCreateEvent final : public CDummyEvent, public IWindowCreateEvent
{
public:
    explicit CWindowCreateEvent(const Core::C2DRectangle& rectangle) : mRectangle(rectangle) {}
    Core::C2DRectangle GetRectangle() const override { return mRectangle; }

private:
    Core::C2DRectangle mRectangle;
};

bool IsModifierSet(std::uint32_t modifiers, EModifierKey key);

/** A mouse event of a backend input, with the button flags as the receiving view sees them. */
class CBackendMouseEvent final : public IMouseEvent
{
public:
    CBackendMouseEvent(const SBackendInput& input, Core::C2DPoint position, std::uint32_t buttons)
        : mNative(&input), mPosition(position), mModifiers(input.modifiers), mButtons(buttons)
    {
    }
    INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return mPosition; }
    bool IsKeyDown(EModifierKey key) const override { return IsModifierSet(mModifiers, key); }
    bool IsButtonDown(std::int32_t button) const override;
    bool IsAnyButtonDown() const override;

private:
    CBackendNativeEvent mNative;
    Core::C2DPoint mPosition;
    std::uint32_t mModifiers;
    std::uint32_t mButtons;
};

class CBackendWheelEvent final : public IMouseWheelEvent
{
public:
    explicit CBackendWheelEvent(const SBackendInput& input) : mNative(&input), mInput(input) {}
    INativeEvent& GetNativeEvent() override { return mNative; }
    /** The horizontal delta while Shift is down, else the vertical one, truncated toward zero. */
    std::int32_t GetWheelDelta() const override;
    bool IsKeyDown(EModifierKey key) const override { return IsModifierSet(mInput.modifiers, key); }

private:
    CBackendNativeEvent mNative;
    const SBackendInput& mInput;
};

/** A key event of a backend input; a replacement character turns it into the character event a
    special key also stands for. */
class CBackendKeyEvent final : public IKeyEvent
{
public:
    explicit CBackendKeyEvent(const SBackendInput& input) : mNative(&input), mInput(input) {}
    INativeEvent& GetNativeEvent() override { return mNative; }
    Keys::EVirtualKey GetKey() const override;
    std::int32_t GetCharacter() const override;
    bool IsKeyDown(EModifierKey key) const override { return IsModifierSet(mInput.modifiers, key); }
    std::int32_t GetRepeatCount() const override { return 1; }

    /** The control character the key stands for (Tab, line feed, carriage return, end of text,
        escape, delete; the last three replaced by 10, 10 and 8) as a character event; false
        for character keys and other keys. */
    bool MakeSpecialCharacter(CBackendKeyEvent& character) const;

private:
    CBackendNativeEvent mNative;
    const SBackendInput& mInput;
    std::int32_t mReplacement = 0;
};

/** One modifier's change of a modifier event. */
class CModifierKeyEvent final : public IKeyEvent
{
public:
    CModifierKeyEvent(const SBackendInput& input, Keys::EVirtualKey key) : mNative(&input), mInput(input), mKey(key) {}
    INativeEvent& GetNativeEvent() override { return mNative; }
    Keys::EVirtualKey GetKey() const override { return mKey; }
    std::int32_t GetCharacter() const override { return -1; }
    bool IsKeyDown(EModifierKey key) const override { return IsModifierSet(mInput.modifiers, key); }
    std::int32_t GetRepeatCount() const override { return 1; }

private:
    CBackendNativeEvent mNative;
    const SBackendInput& mInput;
    Keys::EVirtualKey mKey;
};

/** Counts clicks as the display does not: a press of the same button within kDoubleClickMs of
    the previous press and within kDoubleClickDistance pixels of it on both axes continues the
    count; anything else starts at 1. */
class CClickCounter
{
public:
    static constexpr std::int64_t kDoubleClickMs = 500;
    static constexpr std::int32_t kDoubleClickDistance = 4;

    /** Answers the click count of this press. */
    std::int32_t Press(std::int32_t button, std::int32_t x, std::int32_t y, std::int64_t timeMs);
    /** The count of the button's last press (0 when the last press was another button's). */
    std::int32_t GetCount(std::int32_t button) const { return button == mButton ? mCount : 0; }
    void Reset() { mCount = 0; mButton = -1; }

private:
    std::int32_t mButton = -1;
    std::int32_t mCount = 0;
    std::int32_t mX = 0;
    std::int32_t mY = 0;
    std::int64_t mTime = 0;
};

} // namespace Velmor::GUI::Private
