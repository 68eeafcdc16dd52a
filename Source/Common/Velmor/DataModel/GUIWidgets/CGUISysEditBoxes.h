#pragma once

#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/Widgets/ControlPainter.h"
#include "Velmor/GUI/Widgets/SystemWidgets.h"

namespace Velmor::DataModel::GUIWidgets
{

/** A native text box in a skin: a click takes the keyboard, every key goes to the toolkit's text
    box, and losing the keyboard ends the editing (which writes what changed). Drawn by the
    toolkit's painter in the colours it is given. [main thread] */
class CGUISysEditBoxBase : public GUI::CWidget
{
public:
    CGUISysEditBoxBase();
    ~CGUISysEditBoxBase() override;

    void SetLook(const GUI::Widgets::ControlPainter::STextFieldLook& look);
    const GUI::Widgets::ControlPainter::STextFieldLook& GetLook() const { return mLook; }
    virtual GUI::Widgets::CTextEditBox& GetBox() = 0;

    void OnDraw(Graphics::IDrawSurface& surface) override;
    GUI::IMouseTarget* GetMouseTarget() override { return &mMouse; }
    GUI::IKeyboardTarget* GetKeyboardTarget() override { return &mKeyboard; }
    void OnFocusChanged(bool focused) override;

private:
    class CMouse final : public GUI::CMouseTarget
    {
    public:
        explicit CMouse(CGUISysEditBoxBase& box) : mBox(box) {}
        void OnLeftButtonDown(GUI::IMouseEvent& event) override;

    private:
        CGUISysEditBoxBase& mBox;
    };
    class CKeyboard final : public GUI::CKeyboardTarget
    {
    public:
        explicit CKeyboard(CGUISysEditBoxBase& box) : mBox(box) {}
        bool HandlesKey(GUI::IKeyEvent& event) override;
        void OnKeyDown(GUI::IKeyEvent& event) override;
        void OnKeyUp(GUI::IKeyEvent& event) override;

    private:
        CGUISysEditBoxBase& mBox;
    };

    GUI::Widgets::ControlPainter::STextFieldLook mLook;
    CMouse mMouse{*this};
    CKeyboard mKeyboard{*this};
};

/** A string in a native text box; with change on type every keystroke is written, otherwise the
    text is written when editing ends. */
class CGUISysStringEditBox final : public CGUISysEditBoxBase
{
public:
    explicit CGUISysStringEditBox(Controls::IStringObject* string = nullptr) : mEdit(string) {}
    ~CGUISysStringEditBox() override;
    Controls::CStringControl& GetControl() { return mEdit.GetControl(); }
    GUI::Widgets::CTextEditBox& GetBox() override { return mEdit.GetBox(); }

private:
    GUI::Widgets::CSysStringEditBox mEdit;
};

/** A parameter's value typed in a native text box: the text goes through the parameter's own
    text conversion when editing ends (or at every keystroke with change on type); a text the
    parameter cannot read leaves its value and the box shows the value again. */
class CGUISysParamTextEditBox final : public CGUISysEditBoxBase
{
public:
    explicit CGUISysParamTextEditBox(Controls::IParamObject* param = nullptr) : mEdit(param) {}
    ~CGUISysParamTextEditBox() override;
    Controls::CParamTextControl& GetControl() { return mEdit.GetControl(); }
    GUI::Widgets::CTextEditBox& GetBox() override { return mEdit.GetBox(); }

private:
    GUI::Widgets::CSysParamTextEditBox mEdit;
};

} // namespace Velmor::DataModel::GUIWidgets
