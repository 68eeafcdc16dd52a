#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/CParamKnobControls.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/Views/GUIWidgets/TGUISkinParamLinearMeterGraphics.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

/** The knob's drag with a jump: a press on the track outside the thumb first writes the value
    under the mouse. Without graphics (an invisible slider) the whole widget is the track. */
class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
    CParamSliderMouseTarget(GUI::IMouseTarget* target, GUI::CLightWidget& widget, Controls::IParamControl& control,
                            CPushableWidgetState* state, CSkinParamLinearSliderGraphics* graphics);

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;

private:
    CSkinParamLinearSliderGraphics* mGraphics;
};

class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
    explicit CSkinLinearParamSlider(Controls::IParamObject* param = nullptr);
    ~CSkinLinearParamSlider() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }

    /** The track's orientation and the drag direction together. */
    void SetHorizontal(bool horizontal);
    void SetPixelRange(int pixels);

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CSkinParamLinearSliderGraphics& GetSliderGraphics() { return mGraphics; }
    CParamSliderMouseTarget& GetMouseControl() { return mMouse; }

protected:
    /** Dragging by the track's travel moves the whole range, so the thumb follows the mouse. */
    virtual void OnTrackSizeChanged();

private:
    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    CSkinParamLinearSliderGraphics mGraphics;
    CParamSliderMouseTarget mMouse;
    CParamKnobKeyboardControl mKeyboard;
    Core::TCommand<CSkinLinearParamSlider> mSizeCommand{this, &CSkinLinearParamSlider::OnTrackSizeChanged};
};

} // namespace Velmor::DataModel::GUIWidgets
