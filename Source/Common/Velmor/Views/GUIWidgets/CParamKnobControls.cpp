/*
 * Mouse and keyboard input on a dragged widget becomes changes of one parameter control, written
 * between BeginCapture and EndCapture. A drag measures its distance from a reference point and
 * value, while wheel and keys add multiples of PositionStep. Shift is stored in the control as its
 * zoom before a drag or step is computed, because FineFactor reads it back from there. A double
 * click or the "e" key hands over to the fine edit panel.
 */
#include "Velmor/Views/GUIWidgets/CParamKnobControls.h"

#include "Velmor/Views/Controls/IParamControl.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

// Fine mode divides the movement by the zoom: a zoom of 10 gives 0.1. Outside fine mode, or with a
// zoom of zero or less, the factor is 1.
double FineFactor(const Controls::IParamControl& control)
{
    const int zoom = control.GetPositionsZoomFactor();
    return control.IsPositionsZoomed() && zoom > 0 ? 1.0 / zoom : 1.0;
}

} // namespace

void ResetAsGesture(Controls::IParamControl& control)
{
    control.BeginCapture();
    control.ResetToDefault();
    control.EndCapture();
}

double PositionStep(const Controls::IParamControl& control, double pixelRange)
{
    // With 11 visible positions the step is 1 / 10, so ten steps cross the whole range. A count of
    // zero or less falls through to the pixel range: 60 pixels give 1 / 60 per step, or 1 / 600 in
    // fine mode with a zoom of 10.
    const double positions = control.GetVisiblePositionsCount();
    if (positions > 1.0)
        return 1.0 / (positions - 1.0);
    // A single visible position has nothing to step to (and 1 / 0 would reach the host).
    if (positions > 0.0)
        return 0.0;
    return pixelRange != 0.0 ? FineFactor(control) / pixelRange : 0.0;
}

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* target, GUI::CLightWidget& widget,
                                               Controls::IParamControl& control, CPushableWidgetState* state)
    : GUI::CMouseTarget(target), mWidget(widget), mControl(control), mState(state)
{
}

Core::C2DPoint CParamKnobMouseControl::HostPosition(GUI::IMouseEvent& event)
{
    // In the host's coordinates, so that a widget moved during the drag does not jump.
    const Core::C2DPoint position = event.GetPosition();
    // With the widget at 100 and the pointer at 20 the sum is 120; if the widget moves to 105
    // under a resting pointer, the pointer reads 15 and the sum is still 120.
    const Core::C2DPoint origin = mWidget.GetAbsolutePosition();
    return Core::C2DPoint(position.x + origin.x, position.y + origin.y);
}

void CParamKnobMouseControl::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonDown(event);
    // A wheel gesture that is still open ends before the click begins its own.
    mWheel.End();
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    // This path returns before mDragging is set, so moves with the button held change nothing
    // after a reset.
    if (IsResetModifierDown(event))
    {
        ResetAsGesture(mControl);
        return;
    }
    mDragging = true;
    mReferenceValue = mControl.GetValue();
    mReference = HostPosition(event);
    // The last point starts at the reference, so that a Shift change on the very first move has a
    // valid point to continue from.
    mLast = mReference;
    mFineAtReference = mControl.IsPositionsZoomed();
    mControl.BeginCapture();
    if (mState != nullptr)
        mState->SetPushed(true);
}

bool CParamKnobMouseControl::OnMouseMove(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnMouseMove(event);
    if (!mDragging)
        return true;
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    const bool zoomed = mControl.IsPositionsZoomed();
    // Without a new reference, pressing Shift after a drag of 0.5 would shrink that whole distance
    // to 0.05 at a zoom of 10, and the value would jump back.
    if (zoomed != mFineAtReference)
    {
        // Switching fine mode mid-drag continues from where the knob is, without a jump.
        mReference = mLast;
        mReferenceValue = mControl.GetValue();
    }
    const Core::C2DPoint position = HostPosition(event);
    // Each move is computed from the reference rather than added to the current value, so rounding
    // does not build up. Screen y grows downwards, hence the swapped order: 30 pixels up with a
    // range of 60, starting at 0.25, give 0.75, or 0.3 in fine mode with a zoom of 10.
    const double distance = mHorizontal ? position.x - mReference.x : mReference.y - position.y;
    if (mPixelRange != 0.0)
        mControl.SetValue(mReferenceValue + FineFactor(mControl) * distance / mPixelRange);
    mLast = position;
    mFineAtReference = zoomed;
    return true;
}

void CParamKnobMouseControl::OnLeftButtonUp(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonUp(event);
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    // Ending no gesture (after a reset click) does nothing.
    mDragging = false;
    if (mState != nullptr)
        mState->SetPushed(false);
    mControl.EndCapture();
}

void CParamKnobMouseControl::OnLeftDoubleClick(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftDoubleClick(event);
    // The point is relative to the widget; the opener adds the widget's place on the screen.
    mFineEdit.Open(mWidget, mControl, event.GetPosition());
}

void CParamKnobMouseControl::OnRightButtonDown(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnRightButtonDown(event);
    mWheel.End();
    // The default is written on the press, but the gesture stays open until the right button is
    // released.
    mControl.BeginCapture();
    mControl.ResetToDefault();
}

void CParamKnobMouseControl::OnRightButtonUp(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnRightButtonUp(event);
    mControl.EndCapture();
}

void CParamKnobMouseControl::OnMouseWheel(GUI::IMouseWheelEvent& event)
{
    GUI::CMouseTarget::OnMouseWheel(event);
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    double notches = event.GetWheelDelta();
    if (mReverseWheel)
        notches = -notches;
    // Nothing to step to, or no notches, opens no gesture. With a step of 0.1, two notches from
    // 0.3 give 0.5, or 0.1 with the wheel reversed.
    const double step = PositionStep(mControl, mPixelRange);
    if (step != 0.0 && notches != 0.0)
    {
        mWheel.BeginNotch();
        mControl.SetValue(mControl.GetValue() + notches * step);
        mWheel.EndNotch();
    }
    // The wheel has no release event that could end fine mode, so it is switched off after each
    // event.
    mControl.SetPositionsZoomed(false);
}

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* target, Controls::IParamControl& control,
                                                     GUI::CLightWidget& widget)
    : GUI::CKeyboardTarget(target), mControl(control), mWidget(widget)
{
}

// The sign and the repeat count come in steps, the page size in factor: two repeats of a step of
// 0.01 with a factor of 10 move by 0.2. The gesture is left open for OnKeyUp to close.
void CParamKnobKeyboardControl::StepBy(double steps, double factor)
{
    // Nothing to step to opens no gesture either; the release then ends none.
    const double step = PositionStep(mControl, mPixelRange);
    if (step == 0.0)
        return;
    mControl.BeginCapture();
    mControl.SetValue(mControl.GetValue() + steps * step * factor);
}

void CParamKnobKeyboardControl::OnKeyDown(GUI::IKeyEvent& event)
{
    using namespace GUI::Keys;
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    const double repeats = event.GetRepeatCount();
    const double large = mControl.GetLargeStepFactor();
    switch (event.GetKey())
    {
    case kVirtualKeyArrowUp:
    case kVirtualKeyArrowRight: StepBy(repeats, 1.0); break;
    case kVirtualKeyArrowDown:
    case kVirtualKeyArrowLeft: StepBy(-repeats, 1.0); break;
    case kVirtualKeyPgUp: StepBy(repeats, large); break;
    case kVirtualKeyPgDn: StepBy(-repeats, large); break;
    case kVirtualKeyCharacter:
    {
        // Only "+" and "-" turn round for a reversed parameter; arrows and pages keep their
        // direction.
        const double sign = mControl.IsReverse() ? -1.0 : 1.0;
        switch (event.GetCharacter())
        {
        case '+': StepBy(sign * repeats, 1.0); break;
        case '-': StepBy(-sign * repeats, 1.0); break;
        case 'd':
        case 'D': ResetAsGesture(mControl); break;
        case 'e':
        // A key has no pointer position, so the panel opens at the widget's top-left corner.
        case 'E': mFineEdit.Open(mWidget, mControl, Core::C2DPoint(0, 0)); break;
        default: break;
        }
        break;
    }
    default: break;
    }
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CParamKnobKeyboardControl::OnKeyUp(GUI::IKeyEvent& event)
{
    mControl.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    // This also runs for keys such as "d" and "e", which leave no gesture open; ending none does
    // nothing.
    if (HandlesKey(event))
        mControl.EndCapture();
    GUI::CKeyboardTarget::OnKeyUp(event);
}

// The list has to match the keys that the OnKeyDown handlers act on: a key missing here could go
// unclaimed, and its release would then not end the gesture it opened. The scratch pad uses the
// same list.
bool IsDraggedWidgetKey(GUI::IKeyEvent& event)
{
    using namespace GUI::Keys;
    switch (event.GetKey())
    {
    case kVirtualKeyArrowUp:
    case kVirtualKeyArrowDown:
    case kVirtualKeyArrowLeft:
    case kVirtualKeyArrowRight:
    case kVirtualKeyPgUp:
    case kVirtualKeyPgDn: return true;
    case kVirtualKeyCharacter:
        switch (event.GetCharacter())
        {
        case '+':
        case '-':
        case 'd':
        case 'D':
        case 'e':
        case 'E': return true;
        default: return false;
        }
    default: return false;
    }
}

bool CParamKnobKeyboardControl::HandlesKey(GUI::IKeyEvent& event)
{
    // Shift is claimed as well, so that pressing or releasing it alone updates fine mode.
    return event.GetKey() == GUI::Keys::kVirtualKeyShift || IsDraggedWidgetKey(event) ||
           GUI::CKeyboardTarget::HandlesKey(event);
}

} // namespace Velmor::DataModel::GUIWidgets
