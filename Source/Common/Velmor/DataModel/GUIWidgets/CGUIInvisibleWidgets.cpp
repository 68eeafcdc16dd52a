/*
 * Gives parameters and actions mouse and keyboard handling in widgets that show no picture of
 * their own. Each constructor wires a control or action, a state and the input targets together,
 * then connects the graphics; each destructor undoes the connections its own class made. The
 * slider and the pad also listen to their graphics' size, because their drag range in pixels
 * follows it.
 */
#include "Velmor/DataModel/GUIWidgets/CGUIInvisibleWidgets.h"

namespace Velmor::DataModel::GUIWidgets
{

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mMouse(&CLightWidget::GetUserMouseTarget(), *this, mControl, &mState),
      mKeyboard(&CLightWidget::GetUserKeyboardTarget(), mControl, *this)
{
    ConnectGraphics();
    SetAutoFocus(true);
}

CGUIInvisibleParamKnob::~CGUIInvisibleParamKnob()
{
    // Done here and not left to the base class: when a base destructor runs, the members of this
    // class are already gone.
    DisconnectGraphics();
}

// Both targets get the same range, so that dragging and keys work on one scale.
void CGUIInvisibleParamKnob::SetPixelRange(int pixels)
{
    mMouse.SetPixelRange(pixels);
    mKeyboard.SetPixelRange(pixels);
}

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mMouse(&CLightWidget::GetUserMouseTarget(), *this, mControl, &mState, nullptr),
      mKeyboard(&CLightWidget::GetUserKeyboardTarget(), mControl, *this)
{
    // Listening starts before the graphics are connected, so a size change raised while connecting
    // already sets the range.
    mGraphics.GetSizeChangedEvent().AddListener(mSizeCommand);
    ConnectGraphics();
    SetAutoFocus(true);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider()
{
    DisconnectGraphics();
    // The command is a member of this object, so it must leave the event before it is destroyed.
    mGraphics.GetSizeChangedEvent().PurgeListener(&mSizeCommand);
}

void CGUIInvisibleParamLinearSlider::SetPixelRange(int pixels)
{
    mMouse.SetPixelRange(pixels);
    mKeyboard.SetPixelRange(pixels);
}

void CGUIInvisibleParamLinearSlider::OnSizeChanged()
{
    // The slider's full range is its own length.
    const Core::C2DSize size = mGraphics.GetSize();
    // A horizontal slider of 200 by 20 gets a range of 200 pixels, a vertical one of the same size
    // 20.
    SetPixelRange(mMouse.IsHorizontal() ? size.width : size.height);
}

CGUIInvisibleParamButton::CGUIInvisibleParamButton(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mUser(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), *this, mControl, mState)
{
    ConnectGraphics();
    SetAutoFocus(true);
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton()
{
    DisconnectGraphics();
}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mUser(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), mControl, mState)
{
    // A toggle has two sides, so the control is set to two positions before the widget is
    // connected.
    mControl.SetPositionsCount(2);
    ConnectGraphics();
    SetAutoFocus(true);
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
    DisconnectGraphics();
}

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* action, Objects::IConstAction* rightAction)
    : mAction(action),
      mRightAction(rightAction),
      mState(*this),
      mUser(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), *this, mAction, mRightAction,
            mState)
{
    ConnectGraphics();
    SetAutoFocus(true);
    mAction.GetEnabledChangedEventProvider()->AddListener(mEnableCommand);
    // The event reports later changes only, so the action's enabled state at construction is taken
    // over by hand.
    OnActionEnabledChanged();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
    DisconnectGraphics();
    mAction.GetEnabledChangedEventProvider()->PurgeListener(&mEnableCommand);
}

void CParamPadMouseTarget::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    if (!IsResetModifierDown(event))
    {
        // Both captures open before the values are written, so the jump to the click falls inside
        // the gesture. The z axis is left as it is.
        X().BeginCapture();
        Y().BeginCapture();
        const Core::C2DSize size = GetWidget().GetGraphics().GetSize();
        const Core::C2DPoint at = event.GetPosition();
        // A click at x 50 in a width of 200 gives 0.25. A pad less than one pixel wide gives 0
        // instead of dividing by zero.
        X().SetValue(size.width >= 1 ? static_cast<double>(at.x) / size.width : 0.0);
        // Pixels count downwards but values grow upwards, hence the flip: a click at y 25 in a
        // height of 100 gives 0.75, and the top edge gives 1.
        Y().SetValue(size.height >= 1 ? 1.0 - static_cast<double>(at.y) / size.height : 0.0);
    }
    // With the reset modifier the three axes reset; otherwise the drag starts from the click.
    CScratchPadMouseControl::OnLeftButtonDown(event);
}

CGUIInvisibleParamPad::CGUIInvisibleParamPad(Controls::IParamObject* x, Controls::IParamObject* y,
                                             Controls::IParamObject* z)
    : TParamPadWidget(x, y, z)
{
    GetPadGraphics().GetSizeChangedEvent().AddListener(mSizeCommand);
}

CGUIInvisibleParamPad::~CGUIInvisibleParamPad()
{
    GetPadGraphics().GetSizeChangedEvent().PurgeListener(&mSizeCommand);
}

void CGUIInvisibleParamPad::OnSizeChanged()
{
    // z keeps its step range of 40.
    const Core::C2DSize size = GetPadGraphics().GetSize();
    // One pixel of drag is one step of the range, so x and y take the pad's width and height.
    SetXRange(size.width);
    SetYRange(size.height);
}

} // namespace Velmor::DataModel::GUIWidgets
