/*
 * A two-dimensional pad drives three parameter controls: a left drag writes x and y, the wheel and
 * the "+" and "-" keys step z, and a reset writes the defaults of all three. As with the knob, the
 * zoom is set from Shift before a movement is computed, and steps come from PositionStep. The last
 * part is a separate widget that writes the pointer's place inside it to x and y, with a gesture
 * only while the left button is held.
 */
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"

#include "Velmor/Views/GUIWidgets/CParamKnobControls.h"

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

/** The drag's factor of an axis while either axis is in fine mode. */
double PadFineFactor(const Controls::IParamControl& control)
{
    // The axis' own zoom state is not tested here; the caller decides for both axes together. A
    // zoom of 4 gives 0.25, and zero or less gives 1.
    const int zoom = control.GetPositionsZoomFactor();
    return zoom > 0 ? 1.0 / zoom : 1.0;
}

void BeginAll(Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z)
{
    x.BeginCapture();
    y.BeginCapture();
    z.BeginCapture();
}

void EndAll(Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z)
{
    x.EndCapture();
    y.EndCapture();
    z.EndCapture();
}

/** Each axis' gesture opens, then the three defaults are written, then the gestures close. */
void ResetAll(Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z)
{
    BeginAll(x, y, z);
    x.ResetToDefault();
    y.ResetToDefault();
    z.ResetToDefault();
    EndAll(x, y, z);
}

} // namespace

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* target, GUI::CLightWidget& widget,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z, CPushableWidgetState* state)
    : GUI::CMouseTarget(target), mWidget(widget), mX(x), mY(y), mZ(z), mState(state)
{
}

Core::C2DPoint CScratchPadMouseControl::HostPosition(GUI::IMouseEvent& event)
{
    // In the host's coordinates: a pad moved during the drag does not make the values jump.
    const Core::C2DPoint position = event.GetPosition();
    const Core::C2DPoint origin = mWidget.GetAbsolutePosition();
    return Core::C2DPoint(position.x + origin.x, position.y + origin.y);
}

// Only the two dragged axes change here; the wheel sets the zoom of z by itself.
void CScratchPadMouseControl::SetXYZoomed(bool zoomed)
{
    mX.SetPositionsZoomed(zoomed);
    mY.SetPositionsZoomed(zoomed);
}

void CScratchPadMouseControl::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonDown(event);
    // A wheel gesture on z may still be open, and it has to end before a reset or a drag begins.
    mWheel.End();
    if (IsResetModifierDown(event))
    {
        // The reset closes its own gestures, and mDragging stays false, so the release that
        // follows ends nothing.
        ResetAll(mX, mY, mZ);
        return;
    }
    mDragging = true;
    mXOriginValue = mX.GetValue();
    mYOriginValue = mY.GetValue();
    mOrigin = HostPosition(event);
    mLast = mOrigin;
    SetXYZoomed(event.IsKeyDown(GUI::kModifierShift));
    // Read back from the controls instead of taken from Shift, so the comparison in OnMouseMove
    // uses what the axes really accepted.
    mFineAtOrigin = mX.IsPositionsZoomed() || mY.IsPositionsZoomed();
    // z takes no part in a drag.
    mX.BeginCapture();
    mY.BeginCapture();
    if (mState != nullptr)
        mState->SetPushed(true);
}

void CScratchPadMouseControl::OnLeftButtonUp(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonUp(event);
    // Only a real drag opened the gestures of x and y, so only then are they ended.
    if (mDragging)
    {
        mDragging = false;
        if (mState != nullptr)
            mState->SetPushed(false);
        mX.EndCapture();
        mY.EndCapture();
    }
    SetXYZoomed(event.IsKeyDown(GUI::kModifierShift));
}

bool CScratchPadMouseControl::OnMouseMove(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnMouseMove(event);
    if (!mDragging)
        return true;
    SetXYZoomed(event.IsKeyDown(GUI::kModifierShift));
    // One axis in fine mode is enough to slow both, each by its own zoom.
    const bool fine = mX.IsPositionsZoomed() || mY.IsPositionsZoomed();
    if (fine != mFineAtOrigin)
    {
        // Switching fine mode mid-drag continues from where the values are, without a jump.
        mOrigin = mLast;
        mXOriginValue = mX.GetValue();
        mYOriginValue = mY.GetValue();
    }
    const double kx = fine ? PadFineFactor(mX) : 1.0;
    const double ky = fine ? PadFineFactor(mY) : 1.0;
    // With an x range of 200, moving 50 pixels right from 0.4 gives 0.65, or 0.425 at a zoom of
    // 10. Values are computed from the origin, so rounding does not build up over many moves, and
    // an axis with a range of zero is left alone.
    const Core::C2DPoint p = HostPosition(event);
    if (mXRange != 0.0)
        mX.SetValue(kx * (p.x - mOrigin.x) / mXRange + mXOriginValue);
    if (mYRange != 0.0)
        mY.SetValue(ky * (mOrigin.y - p.y) / mYRange + mYOriginValue); // up increases y
    // Kept for the next move, which restarts from this point if fine mode has changed by then.
    mLast = p;
    mFineAtOrigin = fine;
    return true;
}

void CScratchPadMouseControl::OnMouseWheel(GUI::IMouseWheelEvent& event)
{
    GUI::CMouseTarget::OnMouseWheel(event);
    mZ.SetPositionsZoomed(event.IsKeyDown(GUI::kModifierShift));
    double notches = event.GetWheelDelta();
    if (mReverseWheel)
        notches = -notches;
    // One position per notch, or the range in wheel units; one position has nothing to step to.
    const double step = PositionStep(mZ, mZRange);
    // With 5 visible positions on z the step is 0.25, so one notch from 0.5 gives 0.75. Without a
    // step or a notch no gesture is opened.
    if (step != 0.0 && notches != 0.0)
    {
        mWheel.BeginNotch();
        mZ.SetValue(mZ.GetValue() + notches * step);
        mWheel.EndNotch();
    }
    // No release follows a wheel event, so fine mode is cleared at once.
    mZ.SetPositionsZoomed(false);
}

void CScratchPadMouseControl::OnLeftDoubleClick(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftDoubleClick(event);
    // The reset wins when both options are on, and with neither the double click changes nothing.
    // The panel edits z, the axis that a drag cannot reach.
    if (mDoubleClickResets)
        ResetAll(mX, mY, mZ);
    else if (mFineEditEnabled)
        mFineEdit.Open(mWidget, mZ, event.GetPosition());
}

void CScratchPadMouseControl::OnRightButtonDown(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnRightButtonDown(event);
    mWheel.End();
    // Unlike ResetAll, each axis is written as soon as its own gesture opens, and all three
    // gestures stay open until the right button is released.
    mX.BeginCapture();
    mX.ResetToDefault();
    mY.BeginCapture();
    mY.ResetToDefault();
    mZ.BeginCapture();
    mZ.ResetToDefault();
}

void CScratchPadMouseControl::OnRightButtonUp(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnRightButtonUp(event);
    EndAll(mX, mY, mZ);
}

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* target, GUI::CLightWidget& widget,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z)
    : GUI::CKeyboardTarget(target), mWidget(widget), mX(x), mY(y), mZ(z)
{
}

// All three axes, because the keys step z as well as x and y.
void CScratchPadKeyboardControl::SetZoomed(bool zoomed)
{
    mX.SetPositionsZoomed(zoomed);
    mY.SetPositionsZoomed(zoomed);
    mZ.SetPositionsZoomed(zoomed);
}

namespace
{

/** Nothing to step to opens no gesture; the release then ends none. */
void StepAxis(Controls::IParamControl& axis, double range, double steps)
{
    const double step = PositionStep(axis, range);
    // The number of steps can be zero too, for instance through a large step factor of zero. With
    // a step of 0.05, two steps move the axis by 0.1, and the gesture stays open until the key is
    // released.
    if (step == 0.0 || steps == 0.0)
        return;
    axis.BeginCapture();
    axis.SetValue(axis.GetValue() + steps * step);
}

} // namespace

void CScratchPadKeyboardControl::OnKeyDown(GUI::IKeyEvent& event)
{
    using namespace GUI::Keys;
    SetZoomed(event.IsKeyDown(GUI::kModifierShift));
    const double n = event.GetRepeatCount();
    switch (event.GetKey())
    {
    case kVirtualKeyArrowUp: StepAxis(mY, mYRange, n); break;
    case kVirtualKeyArrowDown: StepAxis(mY, mYRange, -n); break;
    case kVirtualKeyArrowLeft: StepAxis(mX, mXRange, -n); break;
    case kVirtualKeyArrowRight: StepAxis(mX, mXRange, n); break;
    // Pages move y like the vertical arrows, multiplied by the large step factor of y: a factor of
    // 10 turns a step of 0.01 into 0.1.
    case kVirtualKeyPgUp: StepAxis(mY, mYRange, n * mY.GetLargeStepFactor()); break;
    case kVirtualKeyPgDn: StepAxis(mY, mYRange, -n * mY.GetLargeStepFactor()); break;
    case kVirtualKeyCharacter:
    {
        // Reversal is looked at for z only; the arrow and page keys ignore it.
        const double sign = mZ.IsReverse() ? -1.0 : 1.0;
        switch (event.GetCharacter())
        {
        case '+': StepAxis(mZ, mZRange, sign * n); break;
        case '-': StepAxis(mZ, mZRange, -sign * n); break;
        case 'd':
        case 'D': ResetAll(mX, mY, mZ); break;
        case 'e':
        case 'E':
            if (mFineEditEnabled)
            {
                const Core::C2DSize size = mWidget.GetGraphics().GetSize();
                // The panel's top-left corner goes to the middle of the pad: (100, 50) for a pad
                // of 200 by 100.
                mFineEdit.Open(mWidget, mZ, Core::C2DPoint(size.width / 2, size.height / 2));
            }
            break;
        default: break;
        }
        break;
    }
    default: break;
    }
    GUI::CKeyboardTarget::OnKeyDown(event);
}

void CScratchPadKeyboardControl::OnKeyUp(GUI::IKeyEvent& event)
{
    // At most one axis was stepped by the key, but all three are ended without tracking which,
    // since ending no gesture does nothing.
    if (HandlesKey(event))
        EndAll(mX, mY, mZ);
    SetZoomed(event.IsKeyDown(GUI::kModifierShift));
    GUI::CKeyboardTarget::OnKeyUp(event);
}

bool CScratchPadKeyboardControl::HandlesKey(GUI::IKeyEvent& event)
{
    // Shift is not added here as it is for the knob, so fine mode is read from the modifier state
    // of the keys that do arrive.
    return IsDraggedWidgetKey(event) || GUI::CKeyboardTarget::HandlesKey(event);
}

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget* target, Graphics::I2DSize& size,
                                                             Controls::IParamControl& x, Controls::IParamControl& y)
    : GUI::CMouseTarget(target), mSize(size), mX(x), mY(y)
{
}

void CMouseCoordinatesMouseControl::Follow(Core::C2DPoint p)
{
    // The size is read on each call, so a resized widget needs no update. Points outside are
    // dropped, and the values stay at the last point inside.
    const Core::C2DSize size = mSize.GetSize();
    if (p.x < 0 || p.y < 0 || p.x >= size.width || p.y >= size.height)
        return;
    // Dividing by the size minus one lets the last pixel reach exactly 1: at a width of 101, x =
    // 50 gives 0.5 and x = 100 gives 1. A width of 1 would divide by zero, so that axis is
    // skipped.
    if (size.width >= 2)
        mX.SetValue(static_cast<double>(p.x) / (size.width - 1));
    // Turned over so that the top is 1: at a height of 51, y = 0 gives 1 and y = 50 gives 0.
    if (size.height >= 2)
        mY.SetValue(static_cast<double>(size.height - 1 - p.y) / (size.height - 1));
}

// Hovering writes the values without opening a gesture.
void CMouseCoordinatesMouseControl::OnMouseHover(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnMouseHover(event);
    Follow(event.GetPosition());
}

void CMouseCoordinatesMouseControl::BeginXYGesture()
{
    // The flag keeps begin and end paired: a second press opens nothing new, and a release without
    // a press ends nothing.
    if (mInGesture)
        return;
    mInGesture = true;
    mX.BeginCapture();
    mY.BeginCapture();
}

void CMouseCoordinatesMouseControl::EndXYGesture()
{
    if (!mInGesture)
        return;
    mInGesture = false;
    mX.EndCapture();
    mY.EndCapture();
}

void CMouseCoordinatesMouseControl::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonDown(event);
    // Opened before Follow, so that the value written by the press already belongs to the gesture.
    BeginXYGesture();
    Follow(event.GetPosition());
}

void CMouseCoordinatesMouseControl::OnLeftButtonUp(GUI::IMouseEvent& event)
{
    GUI::CMouseTarget::OnLeftButtonUp(event);
    EndXYGesture();
}

bool CMouseCoordinatesMouseControl::OnMouseMove(GUI::IMouseEvent& event)
{
    const bool handled = GUI::CMouseTarget::OnMouseMove(event);
    if (!mInGesture)
        return handled;
    // The drag is the pad's own: it starts no drag and drop.
    Follow(event.GetPosition());
    return true;
}

// The qualified call bypasses any override, so mMouse wraps the base widget's own target and not
// itself.
CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(Controls::IParamObject* x, Controls::IParamObject* y)
    : mX(x), mY(y), mMouse(&CLightWidget::GetUserMouseTarget(), mGraphics, mX, mY)
{
    ConnectGraphics();
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates()
{
    // Disconnected in the destructor's body, while the graphics object still exists.
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
