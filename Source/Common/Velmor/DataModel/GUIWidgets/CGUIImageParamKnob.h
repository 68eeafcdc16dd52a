/*
 * Ties one parameter to a knob drawn from film strips: the control holds the parameter, the
 * pushable state goes with the strips, and separate mouse and keyboard targets do the editing. The
 * overridden getters hand these members to the base widget, so its drawing and input reach them.
 */
#pragma once

#include "Velmor/DataModel/Controls/CParamControl.h"
#include "Velmor/DataModel/GUIWidgets/CParamKnobControls.h"
#include "Velmor/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Velmor/DataModel/GUIWidgets/TParamFilmStripGraphics.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

/** The knob's strips: one per pushable state. */
class CParamKnobGraphics final
    : public TParamFilmStripGraphics<PushableWidget::EStateValue, PushableWidget::kStatesCount>
{
public:
    using TParamFilmStripGraphics::TParamFilmStripGraphics;
};

/** A parameter shown as a film-strip frame, edited by drag, wheel, keys and the reset gesture. */
class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamKnob(Controls::IParamObject* param = nullptr);
    ~CGUIImageParamKnob() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }

    // Orientation goes to the mouse target alone; the keyboard target is not told of it.
    void SetHorizontal(bool horizontal) { mMouse.SetHorizontal(horizontal); }
    void SetPixelRange(int pixels);

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CParamKnobGraphics& GetKnobGraphics() { return mGraphics; }
    CParamKnobMouseControl& GetMouseControl() { return mMouse; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return mKeyboard; }

private:
    // Members are built in this order and destroyed in reverse, so the control and the state exist
    // for as long as the graphics and input targets declared after them.
    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    CParamKnobGraphics mGraphics;
    CParamKnobMouseControl mMouse;
    CParamKnobKeyboardControl mKeyboard;
};

} // namespace Velmor::DataModel::GUIWidgets
