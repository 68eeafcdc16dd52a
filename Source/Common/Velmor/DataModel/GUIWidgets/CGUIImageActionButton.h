#pragma once

#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/Controls/CActionControl.h"
#include "Velmor/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"
#include "Velmor/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

/** Runs the left or the right button's action on a release inside the widget, or on the press
    when asked to. Leaving with a button held releases without running; coming back presses
    again without running. */
class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CActionButtonUserControl(GUI::IMouseTarget* mouseTarget, GUI::IKeyboardTarget* keyboardTarget,
                             GUI::CLightWidget& widget, Controls::CActionControl& action,
                             Controls::CActionControl& rightAction, CPushableWidgetState& state);

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(GUI::IMouseEvent& event) override;
    void OnRightButtonDown(GUI::IMouseEvent& event) override;
    void OnRightButtonUp(GUI::IMouseEvent& event) override;
    void OnRightDoubleClick(GUI::IMouseEvent& event) override;
    void OnMouseEnter(GUI::IMouseEvent& event) override;
    void OnMouseLeave(GUI::IEvent& event) override;

    bool HandlesKey(GUI::IKeyEvent& event) override;
    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;

    void SetExecuteOnMouseDown(bool execute) { mExecuteOnMouseDown = execute; }

private:
    bool IsPushed() const { return mState.GetValue() == PushableWidget::kPushed; }
    bool IsInside(GUI::IMouseEvent& event) const;
    void SetPressed(bool pressed, bool apply, int button);
    void Run(int button);

    GUI::CLightWidget& mWidget;
    bool mLeftWhilePushed = false;
    bool mExecuteOnMouseDown = false;
    Controls::CActionControl& mAction;
    Controls::CActionControl& mRightAction;
    CPushableWidgetState& mState;
};

/** An image button bound to a model action (and optionally another for the right button);
    disabled while its action is, or when it has none. */
class CGUIImageActionButton : public GUI::CLightWidget
{
public:
    explicit CGUIImageActionButton(Objects::IConstAction* action = nullptr,
                                   Objects::IConstAction* rightAction = nullptr);
    ~CGUIImageActionButton() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mUser; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mUser; }

    Controls::CActionControl& GetActionControl() { return mAction; }
    Controls::CActionControl& GetRightActionControl() { return mRightAction; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CPushableImageWidgetGraphics& GetImageGraphics() { return mGraphics; }
    CActionButtonUserControl& GetUserControl() { return mUser; }

protected:
    virtual void OnActionEnabledChanged();

private:
    Controls::CActionControl mAction;
    Controls::CActionControl mRightAction;
    CPushableWidgetState mState;
    CPushableImageWidgetGraphics mGraphics;
    CActionButtonUserControl mUser;
    Core::TCommand<CGUIImageActionButton> mEnableCommand{this, &CGUIImageActionButton::OnActionEnabledChanged};
};

} // namespace Velmor::DataModel::GUIWidgets
