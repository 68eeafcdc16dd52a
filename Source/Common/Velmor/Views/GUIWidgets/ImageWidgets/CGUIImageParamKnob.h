#pragma once

#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/CParamKnobControls.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/TParamFilmStripGraphics.h"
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

/** The shape of a knob over one parameter, whichever its drawer: the controller, the pushable
    state, the drawer (made by makeDrawer from the two) and the knob's mouse and key controls,
    built in that order. The image knob draws film-strip frames, the invisible one nothing. */
template <class TGraphics>
class TParamKnobWidget : public GUI::CLightWidget
{
public:
    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }

    void SetHorizontal(bool horizontal) { mMouse.SetHorizontal(horizontal); }
    /** The drag's pixels for the whole range and the keys' step range. */
    void SetPixelRange(int pixels)
    {
        mMouse.SetPixelRange(pixels);
        mKeyboard.SetPixelRange(pixels);
    }

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CParamKnobMouseControl& GetMouseControl() { return mMouse; }

protected:
    template <class MakeDrawer>
    TParamKnobWidget(Controls::IParamObject* param, MakeDrawer makeDrawer)
        : mControl(param),
          mState(*this),
          mGraphics(makeDrawer(mControl, mState)),
          mMouse(&CLightWidget::GetUserMouseTarget(), *this, mControl, &mState),
          mKeyboard(&CLightWidget::GetUserKeyboardTarget(), mControl, *this)
    {
        ConnectGraphics();
        SetAutoFocus(true);
    }
    ~TParamKnobWidget() override { DisconnectGraphics(); }

    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    TGraphics mGraphics;
    CParamKnobMouseControl mMouse;
    CParamKnobKeyboardControl mKeyboard;
};

/** A parameter shown as a film-strip frame, edited by drag, wheel, keys and the reset gesture. */
class CGUIImageParamKnob : public TParamKnobWidget<CParamKnobGraphics>
{
public:
    explicit CGUIImageParamKnob(Controls::IParamObject* param = nullptr);

    CParamKnobGraphics& GetKnobGraphics() { return mGraphics; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return mKeyboard; }
};

} // namespace Velmor::DataModel::GUIWidgets
