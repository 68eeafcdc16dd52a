#pragma once

#include "Velmor/DataModel/Controls/CParamControl.h"
#include "Velmor/DataModel/GUIWidgets/CGUIImageParamKnob.h"
#include "Velmor/DataModel/GUIWidgets/CParamKnobControls.h"
#include "Velmor/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::DataModel::GUIWidgets
{

/** Enter, the arrows and the page keys press buttons and switches. */
bool IsButtonPressKey(GUI::IKeyEvent& event);

/** Mouse and keys of a parameter button: a press opens a gesture and pushes the widget, a
    release inside steps to the next position. Leaving with the button held releases without a
    step; coming back presses again. */
class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    CButtonUserControl(GUI::IMouseTarget* mouseTarget, GUI::IKeyboardTarget* keyboardTarget, GUI::CLightWidget& widget,
                       Controls::IParamControl& control, CPushableWidgetState& state);

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(GUI::IMouseEvent& event) override;
    void OnRightButtonDown(GUI::IMouseEvent& event) override;
    void OnRightButtonUp(GUI::IMouseEvent& event) override;
    void OnMouseEnter(GUI::IMouseEvent& event) override;
    void OnMouseLeave(GUI::IEvent& event) override;

    bool HandlesKey(GUI::IKeyEvent& event) override;
    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;

    void SetLoop(bool loop) { mLoop = loop; }
    bool GetLoop() const { return mLoop; }
    void SetResetModifierKey(int key) { mResetModifier = key; }

private:
    bool IsPushed() const { return mState.GetValue() == PushableWidget::kPushed; }
    void Press();
    void Release(bool apply);

    GUI::CLightWidget& mWidget;
    bool mLeftWhilePushed = false;
    Controls::IParamControl& mControl;
    CPushableWidgetState& mState;
    bool mLoop = true;
    int mResetModifier = GUI::kModifierAlt;
};

/** Steps a parameter through its positions on each click; the frame shows the value. */
class CGUIImageParamButton : public GUI::CLightWidget
{
public:
    explicit CGUIImageParamButton(Controls::IParamObject* param = nullptr);
    ~CGUIImageParamButton() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mUser; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mUser; }

    void SetLoop(bool loop) { mUser.SetLoop(loop); }
    bool GetLoop() const { return mUser.GetLoop(); }

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CParamKnobGraphics& GetButtonGraphics() { return mGraphics; }
    CButtonUserControl& GetUserControl() { return mUser; }

private:
    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    CParamKnobGraphics mGraphics;
    CButtonUserControl mUser;
};

} // namespace Velmor::DataModel::GUIWidgets
