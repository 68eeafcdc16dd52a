/*
 * Turns mouse and key input into a momentary 0 or 1 on a parameter. TurnOn and TurnOff do the work
 * and are paired through mOn, so repeated or mixed button, key and leave events neither nest
 * captures nor end one twice. Leaving the widget turns it off but remembers whether it was held,
 * and entering again restores the remembered value.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamToggleSwitch.h"

#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamButton.h"

namespace Velmor::DataModel::GUIWidgets
{

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget* mouseTarget, GUI::IKeyboardTarget* keyboardTarget,
                                                   Controls::IParamControl& control, CPushableWidgetState& state)
    : GUI::CMouseTarget(mouseTarget), GUI::CKeyboardTarget(keyboardTarget), mControl(control), mState(state)
{
}

void CToggleSwitchUserControl::TurnOn()
{
    // Key repeats, and a button pressed while a key already holds the switch, stop here.
    if (mOn)
        return;
    mOn = true;
    mControl.BeginCapture();
    mState.SetPushed(true);
    mControl.SetValue(1.0);
}

void CToggleSwitchUserControl::TurnOff()
{
    if (!mOn)
        return;
    mOn = false;
    // The reset comes before EndCapture so that both value changes fall within one capture.
    mControl.SetValue(0.0);
    mState.SetPushed(false);
    mControl.EndCapture();
}

void CToggleSwitchUserControl::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonDown(event);
    TurnOn();
}

void CToggleSwitchUserControl::OnLeftButtonUp(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonUp(event);
    TurnOff();
    // Without this, a release outside the widget would let the next enter switch it on again.
    mOnWhenLeft = false;
}

void CToggleSwitchUserControl::OnLeftDoubleClick(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftDoubleClick(event);
    // From the off state this sends a full 0-1-0 pulse.
    TurnOn();
    TurnOff();
    mOnWhenLeft = false;
}

void CToggleSwitchUserControl::OnMouseLeave(GUI::IEvent& event)
{
    GUI::CMouseTarget::OnMouseLeave(event);
    // Saved first, because TurnOff clears mOn.
    mOnWhenLeft = mOn;
    TurnOff();
}

void CToggleSwitchUserControl::OnMouseEnter(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnMouseEnter(event);
    if (mOnWhenLeft == mOn)
        return;
    // The value comes back; the pushed look is left as it is.
    mOn = mOnWhenLeft;
    // Press inside, drag out and come back: the parameter goes 1, 0, 1, each stretch at 1 in its
    // own capture.
    if (mOn)
    {
        mControl.BeginCapture();
        mControl.SetValue(1.0);
    }
    else
    {
        mControl.SetValue(0.0);
        mControl.EndCapture();
    }
}

bool CToggleSwitchUserControl::HandlesKey(GUI::IKeyEvent& event)
{
    return IsButtonPressKey(event) || GUI::CKeyboardTarget::HandlesKey(event);
}

void CToggleSwitchUserControl::OnKeyDown(GUI::IKeyEvent& event)
{
    if (IsButtonPressKey(event))
        TurnOn();
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(GUI::IKeyEvent& event)
{
    if (IsButtonPressKey(event))
        TurnOff();
    GUI::CKeyboardTarget::OnKeyUp(event);
}

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mGraphics(mState),
      mUser(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), mControl, mState)
{
    SetAutoFocus(true);
    // Two positions for the two values written, 0.0 and 1.0.
    mControl.SetPositionsCount(2);
    ConnectGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch()
{
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
