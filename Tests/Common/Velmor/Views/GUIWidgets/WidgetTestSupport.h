#pragma once

#include "Velmor/GUI/IEvent.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>

namespace Velmor::DataModel::GUIWidgets::Testing
{

class CNoNativeEvent final : public GUI::INativeEvent
{
public:
    const void* GetBackendInput() const override { return nullptr; }
};

/** An event with nothing but its (empty) native event, such as a mouse leave. */
class CTestPlainEvent final : public GUI::IEvent
{
public:
    GUI::INativeEvent& GetNativeEvent() override { return mNative; }

private:
    CNoNativeEvent mNative;
};

/** Mouse, wheel and key events made by the tests, with the modifiers held. */
class CTestEvent final : public GUI::IMouseEvent, public GUI::IMouseWheelEvent, public GUI::IKeyEvent
{
public:
    CTestEvent(Core::C2DPoint position, std::initializer_list<GUI::EModifierKey> modifiers = {})
        : mPosition(position), mModifiers(modifiers)
    {
    }
    static CTestEvent Wheel(int delta, std::initializer_list<GUI::EModifierKey> modifiers = {})
    {
        CTestEvent event(Core::C2DPoint(), modifiers);
        event.mDelta = delta;
        return event;
    }
    static CTestEvent Key(GUI::Keys::EVirtualKey key, int character = -1,
                          std::initializer_list<GUI::EModifierKey> modifiers = {})
    {
        CTestEvent event(Core::C2DPoint(), modifiers);
        event.mKey = key;
        event.mCharacter = character;
        return event;
    }

    GUI::INativeEvent& GetNativeEvent() override { return mNative; }
    Core::C2DPoint GetPosition() const override { return mPosition; }
    bool IsKeyDown(GUI::EModifierKey key) const override { return mModifiers.count(key) != 0; }
    bool IsButtonDown(std::int32_t button) const override { return button == 0; }
    bool IsAnyButtonDown() const override { return true; }
    std::int32_t GetWheelDelta() const override { return mDelta; }
    GUI::Keys::EVirtualKey GetKey() const override { return mKey; }
    std::int32_t GetCharacter() const override { return mCharacter; }
    std::int32_t GetRepeatCount() const override { return 1; }

private:
    CNoNativeEvent mNative;
    Core::C2DPoint mPosition;
    std::set<GUI::EModifierKey> mModifiers;
    int mDelta = 0;
    GUI::Keys::EVirtualKey mKey = GUI::Keys::kVirtualKeyUnknown;
    int mCharacter = -1;
};

/** A left press with modifiers held, against the reset modifier the skin set (a GUI::EModifierKey
    code): whether the press is the reset gesture. */
struct SResetCase
{
    const char* name;
    int resetModifier;
    std::initializer_list<GUI::EModifierKey> held;
    bool resets;
};

/** The reset gesture of every dragged widget: Alt by default, Ctrl when the skin says so, and
    then Alt is an ordinary press. */
inline const SResetCase kResetCases[] = {
    {"Alt by default", GUI::kModifierAlt, {GUI::kModifierAlt}, true},
    {"Ctrl when the skin says so", GUI::kModifierCtrl, {GUI::kModifierCtrl}, true},
    {"Alt is then an ordinary press", GUI::kModifierCtrl, {GUI::kModifierAlt}, false},
};

/** A picture of one colour (0xAARRGGBB, premultiplied). */
inline std::unique_ptr<Graphics::CDIBBitmap> Flat(Core::C2DSize size, std::uint32_t word)
{
    auto bitmap = std::make_unique<Graphics::CDIBBitmap>(size, 32);
    auto* words = static_cast<std::uint32_t*>(bitmap->GetPixels());
    for (int i = 0; i < size.width * size.height; ++i)
        words[i] = word;
    return bitmap;
}

} // namespace Velmor::DataModel::GUIWidgets::Testing
