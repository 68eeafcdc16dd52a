#pragma once

#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamKnob.h"
#include "Velmor/Views/GUIWidgets/CParamKnobControls.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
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

/** The shape of a parameter button, whichever its drawer: the controller, the pushable state,
    the drawer (made by makeDrawer from the two) and the button's user control, built in that
    order. The image button draws film-strip frames, the invisible one nothing. */
template <class TGraphics>
class TParamButtonWidget : public GUI::CLightWidget
{
public:
    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mUser; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mUser; }

    void SetLoop(bool loop) { mUser.SetLoop(loop); }
    bool GetLoop() const { return mUser.GetLoop(); }

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }

protected:
    template <class MakeDrawer>
    TParamButtonWidget(Controls::IParamObject* param, MakeDrawer makeDrawer)
        : mControl(param),
          mState(*this),
          mGraphics(makeDrawer(mControl, mState)),
          mUser(&CLightWidget::GetUserMouseTarget(), &CLightWidget::GetUserKeyboardTarget(), *this, mControl, mState)
    {
        ConnectGraphics();
        SetAutoFocus(true);
    }
    ~TParamButtonWidget() override { DisconnectGraphics(); }

    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    TGraphics mGraphics;
    CButtonUserControl mUser;
};

/** Steps a parameter through its positions on each click; the frame shows the value. */
class CGUIImageParamButton : public TParamButtonWidget<CParamKnobGraphics>
{
public:
    explicit CGUIImageParamButton(Controls::IParamObject* param = nullptr);

    CParamKnobGraphics& GetButtonGraphics() { return mGraphics; }
    CButtonUserControl& GetUserControl() { return mUser; }
};

} // namespace Velmor::DataModel::GUIWidgets
