#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Views/Widgets/ControlPainter.h"
#include "Velmor/Views/Widgets/SystemWidgets.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

namespace Velmor::DataModel::GUIWidgets
{

/** A text box in a skin, drawn like the toolkit's own fields in the colours it is given: a click
    takes the keyboard and selects the text, every key goes to the toolkit's text box, and losing
    the keyboard ends the editing (which writes what changed). [main thread] */
class CGUISysEditBoxBase : public GUI::CLightWidget
{
public:
    CGUISysEditBoxBase();
    ~CGUISysEditBoxBase() override;

    void SetLook(const GUI::Widgets::ControlPainter::STextFieldLook& look);
    const GUI::Widgets::ControlPainter::STextFieldLook& GetLook() const { return mGraphics.look; }
    virtual GUI::Widgets::CTextEditBox& GetBox() = 0;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }
    bool TakesTyping() const override { return true; }

protected:
    /** Redraws when the model's value changes (the text box has followed it by then). */
    void FollowModel(Core::IEventProvider* changed);
    /** Each box calls it first in its teardown, while its text box and model still exist. */
    void Detach();

private:
    class CGraphics final : public Graphics::C2DGraphicsBase
    {
    public:
        explicit CGraphics(CGUISysEditBoxBase& owner) : mOwner(owner) {}
        void Draw(Graphics::IDrawSurface& surface) override;
        bool HitTest(const Core::C2DPoint&) override { return true; }
        bool SetOpacity(double) override { return false; }
        bool IsTransparent() override { return false; }
        void Changed() { RedrawAll(); }
        GUI::Widgets::ControlPainter::STextFieldLook look;

    private:
        CGUISysEditBoxBase& mOwner;
    };
    class CMouse final : public GUI::CMouseTarget
    {
    public:
        CMouse(GUI::IMouseTarget* target, CGUISysEditBoxBase& box) : GUI::CMouseTarget(target), mBox(box) {}
        void OnLeftButtonDown(GUI::IMouseEvent& event) override;

    private:
        CGUISysEditBoxBase& mBox;
    };
    class CKeyboard final : public GUI::CKeyboardTarget
    {
    public:
        CKeyboard(GUI::IKeyboardTarget* target, CGUISysEditBoxBase& box) : GUI::CKeyboardTarget(target), mBox(box) {}
        bool HandlesKey(GUI::IKeyEvent& event) override;
        void OnKeyDown(GUI::IKeyEvent& event) override;
        void OnKeyUp(GUI::IKeyEvent& event) override;

    private:
        CGUISysEditBoxBase& mBox;
    };

    void OnFocusChanged();
    void OnModelChanged() { mGraphics.Changed(); }

    CGraphics mGraphics{*this};
    CMouse mMouse;
    CKeyboard mKeyboard;
    Core::TCommand<CGUISysEditBoxBase> mFocusCommand{this, &CGUISysEditBoxBase::OnFocusChanged};
    Core::TCommand<CGUISysEditBoxBase> mModelCommand{this, &CGUISysEditBoxBase::OnModelChanged};
    Core::IEventProvider* mModelChanged = nullptr;
    bool mPressedSinceFocus = false;
};

/** A string in a text box; with change on type every keystroke is written, otherwise the text is
    written when editing ends. */
class CGUISysStringEditBox final : public CGUISysEditBoxBase
{
public:
    explicit CGUISysStringEditBox(Controls::IStringObject* string = nullptr) : mEdit(string)
    {
        FollowModel(mEdit.GetControl().GetValueChangedEventProvider());
    }
    ~CGUISysStringEditBox() override { Detach(); }
    Controls::CStringControl& GetControl() { return mEdit.GetControl(); }
    GUI::Widgets::CTextEditBox& GetBox() override { return mEdit.GetBox(); }

private:
    GUI::Widgets::CSysStringEditBox mEdit;
};

/** A parameter's value typed in a text box: the text goes through the parameter's own text
    conversion when editing ends (or at every keystroke with change on type); a text the
    parameter cannot read leaves its value, and the box shows the value again. */
class CGUISysParamTextEditBox final : public CGUISysEditBoxBase
{
public:
    explicit CGUISysParamTextEditBox(Controls::IParamObject* param = nullptr) : mEdit(param)
    {
        FollowModel(mEdit.GetControl().GetValueChangedEventProvider());
    }
    ~CGUISysParamTextEditBox() override { Detach(); }
    Controls::CParamTextControl& GetControl() { return mEdit.GetControl(); }
    GUI::Widgets::CTextEditBox& GetBox() override { return mEdit.GetBox(); }

private:
    GUI::Widgets::CSysParamTextEditBox mEdit;
};

} // namespace Velmor::DataModel::GUIWidgets
