/*
 * A momentary switch widget made of a parameter control, a pushable state, one picture per state,
 * and a single object that takes both mouse and keyboard input. Input writes the parameter and
 * sets the pushed flag; the state then selects the picture. Nothing latches: letting go of the
 * button or key writes 0 again.
 */
#pragma once

#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableImageWidgetGraphics.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

/** Holds the parameter at its maximum while the button or a key is down; leaving the widget lets
    go of the value (but not of the pushed look), coming back takes it again. */
class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CToggleSwitchUserControl(GUI::IMouseTarget* mouseTarget, GUI::IKeyboardTarget* keyboardTarget,
                             Controls::IParamControl& control, CPushableWidgetState& state);

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(GUI::IMouseEvent& event) override;
    void OnMouseEnter(GUI::IMouseEvent& event) override;
    void OnMouseLeave(GUI::IEvent& event) override;

    bool HandlesKey(GUI::IKeyEvent& event) override;
    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;

private:
    void TurnOn();
    void TurnOff();

    // True from TurnOn to TurnOff, with a capture open for the whole time.
    bool mOn = false;
    // What mOn was at the last mouse leave; a button release clears it so that a later enter does
    // not switch on.
    bool mOnWhenLeft = false;
    Controls::IParamControl& mControl;
    CPushableWidgetState& mState;
};

class CGUIImageParamToggleSwitch : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamToggleSwitch(Controls::IParamObject* param = nullptr);
    ~CGUIImageParamToggleSwitch() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mUser; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mUser; }

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CPushableImageWidgetGraphics& GetImageGraphics() { return mGraphics; }

private:
    // The order of these members matters: the graphics are built from the state, and the user
    // control from both the parameter control and the state.
    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    CPushableImageWidgetGraphics mGraphics;
    CToggleSwitchUserControl mUser;
};

} // namespace Velmor::DataModel::GUIWidgets
