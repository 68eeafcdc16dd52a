/*
 * Turns mouse and Enter key events into presses and releases of a button, and runs the matching
 * action on one of the two. The handlers go through SetPressed, which keeps the pushed state and
 * the captures of both action controls in step; leaving with the mouse undoes a press directly.
 * Mouse and key handlers then pass the event on to the base targets. The pushed state lives in the
 * shared state object, so the drawer and this control see the same value.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageActionButton.h"

#include "Velmor/DataModel/Objects/Actions/IConstAction.h"

namespace Velmor::DataModel::GUIWidgets
{

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget* mouseTarget, GUI::IKeyboardTarget* keyboardTarget,
                                                   GUI::CLightWidget& widget, Controls::CActionControl& action,
                                                   Controls::CActionControl& rightAction, CPushableWidgetState& state)
    : GUI::CMouseTarget(mouseTarget),
      GUI::CKeyboardTarget(keyboardTarget),
      mWidget(widget),
      mAction(action),
      mRightAction(rightAction),
      mState(state)
{
}

// The right and bottom edges are outside: in a 20 by 10 widget (19, 9) is inside and (20, 9) is
// not.
bool CActionButtonUserControl::IsInside(GUI::IMouseEvent& event) const
{
    const Core::C2DPoint at = event.GetPosition();
    const Core::C2DSize size = mWidget.GetSize();
    return at.x >= 0 && at.y >= 0 && at.x < size.width && at.y < size.height;
}

// Button 0 takes the main action and 1 the right one; a control without an action runs nothing.
void CActionButtonUserControl::Run(int button)
{
    Controls::CActionControl& control = button == 0 ? mAction : mRightAction;
    if (Objects::IConstAction* action = control.GetAction())
        action->Execute();
}

void CActionButtonUserControl::SetPressed(bool pressed, bool apply, int button)
{
    if (button != 0 && button != 1)
        return;
    // Only a change of state does anything, so repeated key-downs from a held Enter, or a second
    // button pressed meanwhile, neither run an action again nor begin another capture.
    if (pressed && !IsPushed())
    {
        mAction.BeginCapture();
        mRightAction.BeginCapture();
        mState.SetPushed(true);
        if (apply && mExecuteOnMouseDown)
            Run(button);
    }
    else if (!pressed && IsPushed())
    {
        // The action runs before the captures end, so its effects fall within them, just as when
        // it runs on the press. Each BeginCapture needs its EndCapture here or in OnMouseLeave.
        if (apply && !mExecuteOnMouseDown)
            Run(button);
        mState.SetPushed(false);
        mAction.EndCapture();
        mRightAction.EndCapture();
    }
}

void CActionButtonUserControl::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    SetPressed(true, true, 0);
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CActionButtonUserControl::OnRightButtonDown(GUI::IMouseEvent& event)
{
    SetPressed(true, true, 1);
    GUI::CMouseTarget::OnRightButtonDown(event);
}

void CActionButtonUserControl::OnLeftButtonUp(GUI::IMouseEvent& event)
{
    SetPressed(false, IsInside(event), 0);
    // Forgets the press even when the button came up outside, so that coming back does not push
    // the widget again.
    mLeftWhilePushed = false;
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnRightButtonUp(GUI::IMouseEvent& event)
{
    SetPressed(false, IsInside(event), 1);
    mLeftWhilePushed = false;
    GUI::CMouseTarget::OnRightButtonUp(event);
}

void CActionButtonUserControl::OnLeftDoubleClick(GUI::IMouseEvent& event)
{
    // The second click of a double click runs the action once more.
    SetPressed(true, true, 0);
    // Press and release are both done here, so a button-up that follows finds nothing pushed and
    // does not run the action twice.
    SetPressed(false, IsInside(event), 0);
    GUI::CMouseTarget::OnLeftDoubleClick(event);
}

void CActionButtonUserControl::OnRightDoubleClick(GUI::IMouseEvent& event)
{
    SetPressed(true, true, 1);
    SetPressed(false, IsInside(event), 1);
    GUI::CMouseTarget::OnRightDoubleClick(event);
}

void CActionButtonUserControl::OnMouseLeave(GUI::IEvent& event)
{
    // Remembered for OnMouseEnter, which presses again with apply false so that returning runs
    // nothing.
    mLeftWhilePushed = IsPushed();
    if (mLeftWhilePushed)
    {
        mState.SetPushed(false);
        mAction.EndCapture();
        mRightAction.EndCapture();
    }
    GUI::CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnMouseEnter(GUI::IMouseEvent& event)
{
    SetPressed(mLeftWhilePushed, false, 0);
    GUI::CMouseTarget::OnMouseEnter(event);
}

bool CActionButtonUserControl::HandlesKey(GUI::IKeyEvent& event)
{
    return event.GetKey() == GUI::Keys::kVirtualKeyEnter || GUI::CKeyboardTarget::HandlesKey(event);
}

void CActionButtonUserControl::OnKeyDown(GUI::IKeyEvent& event)
{
    if (event.GetKey() == GUI::Keys::kVirtualKeyEnter)
        SetPressed(true, true, 0);
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(GUI::IKeyEvent& event)
{
    if (event.GetKey() == GUI::Keys::kVirtualKeyEnter)
        SetPressed(false, true, 0);
    GUI::CKeyboardTarget::OnKeyUp(event);
}

// The base calls the lambda once its state exists, and the returned drawer is built in place in
// the base's member.
CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction* action, Objects::IConstAction* rightAction)
    : TActionButtonWidget(action, rightAction,
                          [](CPushableWidgetState& state) { return CPushableImageWidgetGraphics(state); })
{
}

} // namespace Velmor::DataModel::GUIWidgets
