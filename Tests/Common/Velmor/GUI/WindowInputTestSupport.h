#pragma once

#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <cstdint>

namespace Velmor::GUI::TestWidgets
{

/** Gives a window, through its backend, the input a user would: time-stamped a second apart (so
    that no two clicks count as one double click), in the window's coordinates. */
class CWindowInputDriver
{
public:
    CWindowInputDriver(Platform::HeadlessGUI::CHeadlessBackend& backend, CWindow& window)
        : mBackend(backend), mWindow(window)
    {
    }

    void Send(Private::EBackendInput kind, Core::C2DPoint at = {}, std::uint32_t buttons = 0, int key = 38,
              double wheel = 0.0, std::uint32_t modifiers = 0)
    {
        Private::SBackendInput input;
        input.kind = kind;
        input.window = mWindow.GetNativeHandle();
        input.x = at.x;
        input.y = at.y;
        const bool button = kind == Private::EBackendInput::kButtonDown || kind == Private::EBackendInput::kButtonUp;
        input.button = button ? 0 : -1;
        input.buttons = buttons;
        input.key = key;
        input.wheelY = wheel;
        input.modifiers = modifiers;
        input.timeMs = ++mTime * 1000;
        mBackend.Send(input);
    }
    /** The mouse moves there and the left button goes down. */
    void Press(Core::C2DPoint at)
    {
        Send(Private::EBackendInput::kMotion, at);
        Send(Private::EBackendInput::kButtonDown, at, Private::kBackendButtonLeft);
    }
    void Release(Core::C2DPoint at) { Send(Private::EBackendInput::kButtonUp, at); }
    void Click(Core::C2DPoint at)
    {
        Press(at);
        Release(at);
    }
    /** The key goes down and up. */
    void Key(int key)
    {
        Send(Private::EBackendInput::kKeyDown, {}, 0, key);
        Send(Private::EBackendInput::kKeyUp, {}, 0, key);
    }

private:
    Platform::HeadlessGUI::CHeadlessBackend& mBackend;
    CWindow& mWindow;
    std::int64_t mTime = 0;
};

} // namespace Velmor::GUI::TestWidgets
