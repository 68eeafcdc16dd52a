#pragma once

#include "SkinWidgetTestSupport.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/CWidgetWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <string>

namespace Velmor::AppEngine::Testing
{

/** A skin loaded into a skin widget whose view is open on the headless backend, and the user's
    hand on it: the mouse and the keyboard reach the view's window through the backend, a second
    of the backend's clock apart (no two clicks make a double click). */
struct CSkinView
{
    explicit CSkinView(const std::string& skin)
    {
        loaded = host.widget->LoadSkin(CSkinWidgetHost::Write(skin, "skin.xml").c_str(), 1.0);
        opened = loaded && host.widget->CreateView({0, 0});
    }
    // The view goes before the run loop does.
    ~CSkinView()
    {
        host.widget->UnloadSkin();
        host.widget->DestroyView();
    }

    GUI::CLightWidgetAdapter& Adapter() { return static_cast<GUI::CLightWidgetAdapter&>(*host.widget->GetWidget()); }
    std::string Log()
    {
        std::string text;
        for (const auto& entry : host.widget->GetMessageLog().GetEntries())
            text += std::string(text.empty() ? "" : " | ") + entry.text.GetString();
        return text;
    }

    void Send(GUI::Private::SBackendInput input)
    {
        input.window = Adapter().GetWindow();
        host.backend.GetManualClock().Advance(1000);
        host.backend.Send(input);
    }
    void Mouse(GUI::Private::EBackendInput kind, int x, int y)
    {
        GUI::Private::SBackendInput input;
        input.kind = kind;
        input.x = x;
        input.y = y;
        const bool button = kind == GUI::Private::EBackendInput::kButtonDown || kind == GUI::Private::EBackendInput::kButtonUp;
        input.button = button ? 0 : -1;
        input.buttons = kind == GUI::Private::EBackendInput::kButtonDown ? GUI::Private::kBackendButtonLeft : 0u;
        Send(input);
    }
    void Click(int x, int y)
    {
        Mouse(GUI::Private::EBackendInput::kMotion, x, y);
        Mouse(GUI::Private::EBackendInput::kButtonDown, x, y);
        Mouse(GUI::Private::EBackendInput::kButtonUp, x, y);
    }
    /** A key down and up: a character key for each character, or the toolkit's key. */
    void Key(std::int32_t key, const std::u32string& characters = {})
    {
        GUI::Private::SBackendInput input;
        input.kind = GUI::Private::EBackendInput::kKeyDown;
        input.key = key;
        input.characters = characters;
        Send(input);
        input.kind = GUI::Private::EBackendInput::kKeyUp;
        input.characters.clear();
        Send(input);
    }
    void Type(const std::u32string& text)
    {
        for (char32_t c : text)
            Key(GUI::Keys::kVirtualKeyCharacter, std::u32string(1, c));
    }
    /** Rests the mouse at the point past the tooltip delay; the tooltip shown, "" for none. */
    std::string RestAt(int x, int y)
    {
        Mouse(GUI::Private::EBackendInput::kMotion, x, y);
        host.backend.GetManualClock().Advance(GUI::CWidgetWindow::kTooltipDelayMs);
        loop.RunPending();
        const auto* record = host.backend.FindWindow(Adapter().GetTooltipWindow());
        return record != nullptr && record->shown ? record->title : "";
    }

    CSkinWidgetHost host;
    GUI::Private::CGUIRunLoop loop{&host.backend.GetClock()};
    bool loaded = false;
    bool opened = false;
};

} // namespace Velmor::AppEngine::Testing
