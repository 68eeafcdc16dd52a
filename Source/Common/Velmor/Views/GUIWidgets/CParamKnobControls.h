#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Views/GUIWidgets/CFineEditDialogOwner.h"
#include "Velmor/Views/GUIWidgets/CWheelGesture.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/IEvent.h"

namespace Velmor::GUI
{
class CLightWidget;
}

namespace Velmor::DataModel::Controls
{
class IParamControl;
}

namespace Velmor::DataModel::GUIWidgets
{

class CPushableWidgetState;

/** The mouse of every dragged parameter widget: a left drag is one gesture that shows the pushed
    state, Shift is fine mode, the reset modifier or a right press writes the default, the wheel
    steps by one visible position. Each handler forwards the event first. */
class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
    CParamKnobMouseControl(GUI::IMouseTarget* target, GUI::CLightWidget& widget, Controls::IParamControl& control,
                           CPushableWidgetState* state);

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(GUI::IMouseEvent& event) override;
    void OnRightButtonDown(GUI::IMouseEvent& event) override;
    void OnRightButtonUp(GUI::IMouseEvent& event) override;
    bool OnMouseMove(GUI::IMouseEvent& event) override;
    void OnMouseWheel(GUI::IMouseWheelEvent& event) override;

    void SetResetModifierKey(int key) { mResetModifier = key; }
    void SetReverseMouseWheel(bool reverse) { mReverseWheel = reverse; }
    void SetPixelRange(int pixels) { mPixelRange = pixels; }
    void SetHorizontal(bool horizontal) { mHorizontal = horizontal; }
    bool IsHorizontal() const { return mHorizontal; }
    bool IsDragging() const { return mDragging; }
    CFineEditDialogOwner& GetFineEdit() { return mFineEdit; }

protected:
    Controls::IParamControl& GetControl() { return mControl; }
    GUI::CLightWidget& GetWidget() { return mWidget; }
    bool IsResetModifierDown(GUI::IMouseEvent& event) const
    {
        return event.IsKeyDown(static_cast<GUI::EModifierKey>(mResetModifier));
    }

private:
    Core::C2DPoint HostPosition(GUI::IMouseEvent& event);

    GUI::CLightWidget& mWidget;
    Controls::IParamControl& mControl;
    CPushableWidgetState* mState;
    bool mDragging = false;
    bool mFineAtReference = false;
    int mResetModifier = GUI::kModifierAlt;
    bool mReverseWheel = false;
    Core::C2DPoint mReference;
    Core::C2DPoint mLast;
    double mReferenceValue = 0.0;
    double mPixelRange = 60.0;
    bool mHorizontal = false;
    CFineEditDialogOwner mFineEdit;
    CWheelGesture mWheel{mControl};
};

/** Arrows, pages, "+" and "-" step the parameter, "d" writes the default. A key press opens a
    gesture that its release closes. Each handler forwards the event last. */
class CParamKnobKeyboardControl : public GUI::CKeyboardTarget
{
public:
    CParamKnobKeyboardControl(GUI::IKeyboardTarget* target, Controls::IParamControl& control,
                              GUI::CLightWidget& widget);

    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;
    bool HandlesKey(GUI::IKeyEvent& event) override;

    void SetPixelRange(int pixels) { mPixelRange = pixels; }
    CFineEditDialogOwner& GetFineEdit() { return mFineEdit; }

private:
    void StepBy(double steps, double factor);

    Controls::IParamControl& mControl;
    double mPixelRange = 60.0;
    CFineEditDialogOwner mFineEdit;
    GUI::CLightWidget& mWidget;
};

/** The keys of dragged widgets: arrows, pages, "+", "-", "d" and "e" in either case. */
bool IsDraggedWidgetKey(GUI::IKeyEvent& event);

/** Begin, write the default, end: one complete gesture. */
void ResetAsGesture(Controls::IParamControl& control);

/** The step of one wheel notch or key press in positions 0..1, or 0 when there is nothing to
    step to. */
double PositionStep(const Controls::IParamControl& control, double pixelRange);

} // namespace Velmor::DataModel::GUIWidgets
