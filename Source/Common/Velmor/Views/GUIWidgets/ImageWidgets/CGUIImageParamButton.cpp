/*
 * Turns mouse and key events into steps of a parameter, with the change held inside a capture.
 * Press opens the capture and sets the pushed state; Release writes the next position if asked to,
 * then clears the state and ends the capture. The pushed state doubles as the record of an open
 * press, which is why both test it first and why leaving the widget clears it together with the
 * capture.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamButton.h"

namespace Velmor::DataModel::GUIWidgets
{

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget* mouseTarget, GUI::IKeyboardTarget* keyboardTarget,
                                       GUI::CLightWidget& widget, Controls::IParamControl& control,
                                       CPushableWidgetState& state)
    : GUI::CMouseTarget(mouseTarget),
      GUI::CKeyboardTarget(keyboardTarget),
      mWidget(widget),
      mControl(control),
      mState(state)
{
}

void CButtonUserControl::Press()
{
    // A key-down repeated while the key is held finds the widget pushed; without this test it
    // would begin captures that the one release does not end.
    if (IsPushed())
        return;
    mControl.BeginCapture();
    mState.SetPushed(true);
}

void CButtonUserControl::Release(bool apply)
{
    if (!IsPushed())
        return;
    if (apply)
    {
        const int positions = static_cast<int>(mControl.GetVisiblePositionsCount());
        // Fewer than 2 positions (a continuous parameter) have no next one.
        if (positions >= 2)
        {
            const float steps = static_cast<float>(positions - 1);
            // Adding 0.5 rounds to the nearest position: with 3 positions, 0.5 gives int(1.5) = 1
            // and writes 2 / 2 = 1.0. From 1.0, k is 2, so the value wraps to 0.0 with mLoop and
            // is 1.0 without it.
            const int k = static_cast<int>(steps * mControl.GetValue() + 0.5);
            if (k < positions - 1)
                mControl.SetValue((k + 1) / static_cast<double>(steps));
            else
                mControl.SetValue(mLoop ? 0.0 : 1.0);
        }
    }
    mState.SetPushed(false);
    mControl.EndCapture();
}

void CButtonUserControl::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    // A reset does not push the widget, so the button-up that follows leaves Release at its first
    // test and makes no step.
    if (event.IsKeyDown(static_cast<GUI::EModifierKey>(mResetModifier)))
        ResetAsGesture(mControl);
    else
        Press();
    GUI::CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftButtonUp(GUI::IMouseEvent& event)
{
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    const Core::C2DPoint at = event.GetPosition();
    const Core::C2DSize size = mWidget.GetSize();
    // The far edges are outside: at width 40, x 39 steps, while x 40 ends the press without a
    // step.
    Release(at.x >= 0 && at.y >= 0 && at.x < size.width && at.y < size.height);
    // Otherwise a button let go outside would leave the flag set, and the next OnMouseEnter would
    // press again.
    mLeftWhilePushed = false;
    GUI::CMouseTarget::OnLeftButtonUp(event);
}

void CButtonUserControl::OnLeftDoubleClick(GUI::IMouseEvent& event)
{
    // The second click of a double click steps once more.
    OnLeftButtonDown(event);
    OnLeftButtonUp(event);
}

void CButtonUserControl::OnRightButtonDown(GUI::IMouseEvent& event)
{
    mControl.BeginCapture();
    mControl.ResetToDefault();
    GUI::CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(GUI::IMouseEvent& event)
{
    mControl.EndCapture();
    GUI::CMouseTarget::OnRightButtonUp(event);
}

void CButtonUserControl::OnMouseLeave(GUI::IEvent& event)
{
    mLeftWhilePushed = IsPushed();
    if (mLeftWhilePushed)
    {
        mState.SetPushed(false);
        mControl.EndCapture();
    }
    GUI::CMouseTarget::OnMouseLeave(event);
}

void CButtonUserControl::OnMouseEnter(GUI::IMouseEvent& event)
{
    if (mLeftWhilePushed && !IsPushed())
        Press();
    else if (!mLeftWhilePushed && IsPushed())
        Release(false);
    GUI::CMouseTarget::OnMouseEnter(event);
}

bool IsButtonPressKey(GUI::IKeyEvent& event)
{
    using namespace GUI::Keys;
    // HandlesKey, OnKeyDown and OnKeyUp share this list, so a key that presses is also one that
    // releases.
    switch (event.GetKey())
    {
    case kVirtualKeyEnter:
    case kVirtualKeyArrowUp:
    case kVirtualKeyArrowDown:
    case kVirtualKeyArrowLeft:
    case kVirtualKeyArrowRight:
    case kVirtualKeyPgUp:
    case kVirtualKeyPgDn: return true;
    default: return false;
    }
}

bool CButtonUserControl::HandlesKey(GUI::IKeyEvent& event)
{
    const int character = event.GetCharacter();
    if ((event.GetKey() == GUI::Keys::kVirtualKeyCharacter && (character == 'd' || character == 'D')) ||
        IsButtonPressKey(event))
        return true;
    return GUI::CKeyboardTarget::HandlesKey(event);
}

void CButtonUserControl::OnKeyDown(GUI::IKeyEvent& event)
{
    const int character = event.GetCharacter();
    if (event.GetKey() == GUI::Keys::kVirtualKeyCharacter && (character == 'd' || character == 'D'))
        ResetAsGesture(mControl);
    else if (IsButtonPressKey(event))
        Press();
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CButtonUserControl::OnKeyUp(GUI::IKeyEvent& event)
{
    // A key has no position to test, so its release steps. If the push was already undone, Release
    // returns without a step.
    if (IsButtonPressKey(event))
        Release(true);
    GUI::CKeyboardTarget::OnKeyUp(event);
}

CGUIImageParamButton::CGUIImageParamButton(Controls::IParamObject* param)
    : TParamButtonWidget(param, [](Controls::CParamControl& control, CPushableWidgetState& state) {
          // The drawer is returned by value straight into mGraphics, with no copy or move in
          // between.
          return CParamKnobGraphics(control, state);
      })
{
    // Two frames, two positions: what a skin gives by default, and what the strip shows.
    mGraphics.SetImagesCount(2);
}

} // namespace Velmor::DataModel::GUIWidgets
