/*
 * Builds the controls that react to input without painting anything. Knob, button and action
 * button pass an empty drawer to their image widget templates, while slider and toggle switch
 * assemble control, state and input targets themselves. Slider and pad also listen for size
 * changes, because their drag ranges follow their size in pixels.
 */
#include "Velmor/Views/GUIWidgets/CGUIInvisibleWidgets.h"

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

// Nothing drawn, what lies below shows through, and the whole area takes the mouse.
Graphics::C2DEmptyGraphics MakeEmptyDrawer()
{
    return Graphics::C2DEmptyGraphics(true, true);
}

} // namespace

CGUIInvisibleParamKnob::CGUIInvisibleParamKnob(Controls::IParamObject* param)
    : TParamKnobWidget(param, [](auto&, auto&) { return MakeEmptyDrawer(); })
{
}

CGUIInvisibleParamLinearSlider::CGUIInvisibleParamLinearSlider(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mMouse(&CLightWidget::GetUserMouseTarget(), *this, mControl, &mState, nullptr),
      mKeyboard(&CLightWidget::GetUserKeyboardTarget(), mControl, *this)
{
    // The destructor must take this listener off again: mSizeCommand is declared after mGraphics
    // and so is destroyed before the event that refers to it.
    mGraphics.GetSizeChangedEvent().AddListener(mSizeCommand);
    ConnectGraphics();
    SetAutoFocus(true);
}

CGUIInvisibleParamLinearSlider::~CGUIInvisibleParamLinearSlider()
{
    DisconnectGraphics();
    mGraphics.GetSizeChangedEvent().PurgeListener(&mSizeCommand);
}

// Mouse and keyboard each hold their own range, so both are set together to keep them in step.
void CGUIInvisibleParamLinearSlider::SetPixelRange(int pixels)
{
    mMouse.SetPixelRange(pixels);
    mKeyboard.SetPixelRange(pixels);
}

void CGUIInvisibleParamLinearSlider::OnSizeChanged()
{
    // The slider's full range is its own length.
    const Core::C2DSize size = mGraphics.GetSize();
    // A slider of 200 by 20 gets a range of 200 when horizontal and 20 when vertical. The
    // orientation is read at this moment, so it should be set before the size arrives.
    SetPixelRange(mMouse.IsHorizontal() ? size.width : size.height);
}

CGUIInvisibleParamButton::CGUIInvisibleParamButton(Controls::IParamObject* param)
    : TParamButtonWidget(param, [](auto&, auto&) { return MakeEmptyDrawer(); })
{
}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(Controls::IParamObject* param)
    : mControl(param),
      mState(*this),
      mUser(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), mControl, mState)
{
    // The control is limited to two positions whatever the parameter offers.
    mControl.SetPositionsCount(2);
    ConnectGraphics();
    SetAutoFocus(true);
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
    DisconnectGraphics();
}

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* action, Objects::IConstAction* rightAction)
    : TActionButtonWidget(action, rightAction, [](auto&) { return MakeEmptyDrawer(); })
{
}

void CParamPadMouseTarget::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    if (!IsResetModifierDown(event))
    {
        // Both axes are captured before they are written, so the jump itself already happens
        // inside a capture.
        X().BeginCapture();
        Y().BeginCapture();
        const Core::C2DSize size = GetWidget().GetGraphics().GetSize();
        const Core::C2DPoint at = event.GetPosition();
        // Screen y grows downward, hence the 1 minus. On a pad of 200 by 100, a press at (50, 25)
        // gives x 0.25 and y 0.75. A side shorter than one pixel gives 0, which avoids dividing by
        // zero.
        X().SetValue(size.width >= 1 ? static_cast<double>(at.x) / size.width : 0.0);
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
    // Each axis takes its own side: on a pad of 200 by 100, x spans 200 pixels and y spans 100.
    SetXRange(size.width);
    SetYRange(size.height);
}

} // namespace Velmor::DataModel::GUIWidgets
