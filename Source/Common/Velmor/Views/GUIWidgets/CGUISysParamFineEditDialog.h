#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/ControlTypes.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/Views/Widgets/SmallWindows.h"
#include "Velmor/Views/Widgets/SystemWidgets.h"

#include <string>

namespace Velmor::DataModel::Controls
{
class IParamControl;
}

namespace Velmor::DataModel::GUIWidgets
{

/** The small floating panel holding one text box in which a value is typed. Opening (the
    window's creation) begins the edit gesture and selects the text; Enter and Escape close it
    (Escape without writing), and so does losing the keyboard, posted to the window's thread;
    however it closes, the gesture ends once. Closing does not delete the object: its opener
    does. [main thread] */
class CFineEditWindow : public GUI::Widgets::CStyledWindow, private GUI::CKeyboardTarget
{
public:
    /** The text box's width; its height is one line of the toolkit's fields. */
    static constexpr int kBoxWidth = 110;
    static constexpr int kBoxHeight = 22;

    explicit CFineEditWindow(const GUI::CGUIContext& context);
    ~CFineEditWindow() override;

    /** The width of the text box, keeping its height; the panel takes the box's size. */
    void SetWidth(int width);
    /** A borderless pop-up over the given window, placed exactly at its control; it takes the
        keyboard once shown. */
    bool CreateNativeWindow(GUI::BackendWindow owner) override { return CreatePopupPanel(owner); }
    GUI::Widgets::CTextEditBox& GetTextBox() { return GetBox(); }

protected:
    /** Call first in a derived class's teardown, while its panel still exists. */
    void CloseBeforeTeardown();

    virtual GUI::Widgets::CTextEditBox& GetBox() = 0;
    /** Begins the gesture and selects the text; answers the title. */
    virtual std::string OpenPanel() = 0;
    virtual void ClosePanel() = 0;
    virtual bool IsPanelOpen() const = 0;
    virtual void PanelKeyDown(std::int32_t key, const std::u32string& characters, std::uint32_t modifiers) = 0;
    virtual void PanelKeyUp(std::int32_t key) = 0;

private:
    /** Draws the text box over the panel's background. */
    class CContent final : public GUI::CWidget
    {
    public:
        explicit CContent(CFineEditWindow& owner) : mOwner(owner) {}
        void OnDraw(Graphics::IDrawSurface& surface) override;

    private:
        CFineEditWindow& mOwner;
    };

    bool OnCreate() override;
    bool HandlesKey(GUI::IKeyEvent& event) override;
    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;
    void AfterKey();
    void OnFocusChanged();
    void OnDestroyed();

    CContent mContent{*this};
    Core::TCommand<CFineEditWindow> mFocusCommand{this, &CFineEditWindow::OnFocusChanged};
    Core::TCommand<CFineEditWindow> mDestroyedCommand{this, &CFineEditWindow::OnDestroyed};
};

/** Types the value of a controller's parameter; follows the controller to another parameter
    while open. */
class CGUISysParamFineEditDialog final : public CFineEditWindow
{
public:
    CGUISysParamFineEditDialog(const GUI::CGUIContext& context, Controls::IParamControl& controller);
    ~CGUISysParamFineEditDialog() override;

private:
    GUI::Widgets::CTextEditBox& GetBox() override { return mPanel.GetBox(); }
    std::string OpenPanel() override;
    void ClosePanel() override { mPanel.Close(); }
    bool IsPanelOpen() const override { return mPanel.IsOpen(); }
    void PanelKeyDown(std::int32_t key, const std::u32string& characters, std::uint32_t modifiers) override
    {
        mPanel.OnKeyDown(key, characters, modifiers);
    }
    void PanelKeyUp(std::int32_t key) override { mPanel.OnKeyUp(key); }
    void OnParamChanged() { mPanel.FollowParam(); }

    Controls::IParamControl& mController;
    GUI::Widgets::CParamFineEditPanel mPanel;
    Core::TCommand<CGUISysParamFineEditDialog> mInfoCommand{this, &CGUISysParamFineEditDialog::OnParamChanged};
};

/** Types a string; every keystroke is written, so Escape keeps what was typed. */
class CGUISysStringFineEditDialog final : public CFineEditWindow
{
public:
    CGUISysStringFineEditDialog(const GUI::CGUIContext& context, Controls::IStringObject* string);
    ~CGUISysStringFineEditDialog() override;

private:
    GUI::Widgets::CTextEditBox& GetBox() override { return mText.GetBox(); }
    std::string OpenPanel() override;
    void ClosePanel() override;
    bool IsPanelOpen() const override { return mOpen; }
    void PanelKeyDown(std::int32_t key, const std::u32string& characters, std::uint32_t modifiers) override;
    void PanelKeyUp(std::int32_t key) override;
    void OnEnter() { ClosePanel(); }

    GUI::Widgets::CSysStringEditBox mText;
    Controls::IStringObject* mString;
    bool mOpen = false;
    Core::TCommand<CGUISysStringFineEditDialog> mEnterCommand{this, &CGUISysStringFineEditDialog::OnEnter};
};

} // namespace Velmor::DataModel::GUIWidgets
