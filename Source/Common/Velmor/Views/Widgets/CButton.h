#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/IButton.h"

#include <memory>
#include <string>

namespace Velmor::GUI::Widgets
{

/** A push button drawn by the toolkit: a left press and a release over it, Space or Enter while
    it has the focus, or Click, runs OnPushed and then fires the pushed event. The default button
    of its window is drawn as such. [main thread] */
class CButton : public GUI::CWidget, public GUI::IButton
{
public:
    static constexpr int kDefaultWidth = 80;
    static constexpr int kDefaultHeight = 25;

    CButton();
    ~CButton() override;

    Core::CEventProvider& GetPushedEvent() { return mPushedEvent; }
    void SetText(const std::string& text);
    const std::string& GetText() const { return mTitle; }
    bool IsDefault() const { return mDefault; }
    bool IsPressed() const { return mPressed; }

    Core::CEventProvider& GetFocusChangedEvent() override { return CWidget::GetFocusChangedEvent(); }
    void SetDefault(bool isDefault) override;
    void Click() override;

    void OnDraw(Graphics::IDrawSurface& surface) override;
    IMouseTarget* GetMouseTarget() override { return &mMouse; }
    IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboard; }

protected:
    /** A subclass's action, before the pushed event. */
    virtual void OnPushed() {}

private:
    class CMouse final : public CMouseTarget
    {
    public:
        explicit CMouse(CButton& button) : mButton(button) {}
        void OnLeftButtonDown(IMouseEvent& event) override;
        void OnLeftButtonUp(IMouseEvent& event) override;
        void OnMouseLeave(IEvent& event) override;

    private:
        CButton& mButton;
    };
    class CKeyboard final : public CKeyboardTarget
    {
    public:
        explicit CKeyboard(CButton& button) : mButton(button) {}
        bool HandlesKey(IKeyEvent& event) override;
        void OnKeyUp(IKeyEvent& event) override;

    private:
        CButton& mButton;
    };
    void SetPressed(bool pressed);

    std::string mTitle;
    bool mDefault = false;
    bool mPressed = false;
    CMouse mMouse{*this};
    CKeyboard mKeyboard{*this};
    Core::CEventProvider mPushedEvent;
    std::shared_ptr<char> mLifeToken = std::make_shared<char>(0);
};

} // namespace Velmor::GUI::Widgets
