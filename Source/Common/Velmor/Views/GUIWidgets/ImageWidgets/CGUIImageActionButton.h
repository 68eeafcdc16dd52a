#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CActionControl.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableImageWidgetGraphics.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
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

/** The shape of an action button, whichever its drawer: the action's and the right-click
    action's controllers, the pushable state, the drawer (made by makeDrawer from the state) and
    the user control, built in that order. It is enabled exactly while its action is (so not
    while it has none). */
template <class TGraphics>
class TActionButtonWidget : public GUI::CLightWidget
{
public:
    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mUser; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mUser; }

    Controls::CActionControl& GetActionControl() { return mAction; }
    Controls::CActionControl& GetRightActionControl() { return mRightAction; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CActionButtonUserControl& GetUserControl() { return mUser; }

protected:
    template <class MakeDrawer>
    TActionButtonWidget(Objects::IConstAction* action, Objects::IConstAction* rightAction, MakeDrawer makeDrawer)
        : mAction(action),
          mRightAction(rightAction),
          mState(*this),
          mGraphics(makeDrawer(mState)),
          mUser(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), *this, mAction,
                mRightAction, mState)
    {
        ConnectGraphics();
        SetAutoFocus(true);
        mAction.GetEnabledChangedEventProvider()->AddListener(mEnableCommand);
        OnActionEnabledChanged();
    }
    ~TActionButtonWidget() override
    {
        DisconnectGraphics();
        mAction.GetEnabledChangedEventProvider()->PurgeListener(&mEnableCommand);
    }

    void OnActionEnabledChanged() { SetEnabled(mAction.IsEnabled()); }

    Controls::CActionControl mAction;
    Controls::CActionControl mRightAction;
    CPushableWidgetState mState;
    TGraphics mGraphics;
    CActionButtonUserControl mUser;
    Core::TCommand<TActionButtonWidget> mEnableCommand{this, &TActionButtonWidget::OnActionEnabledChanged};
};

/** An image button bound to a model action (and optionally another for the right button);
    disabled while its action is, or when it has none. */
class CGUIImageActionButton : public TActionButtonWidget<CPushableImageWidgetGraphics>
{
public:
    explicit CGUIImageActionButton(Objects::IConstAction* action = nullptr,
                                   Objects::IConstAction* rightAction = nullptr);

    CPushableImageWidgetGraphics& GetImageGraphics() { return mGraphics; }
};

} // namespace Velmor::DataModel::GUIWidgets
