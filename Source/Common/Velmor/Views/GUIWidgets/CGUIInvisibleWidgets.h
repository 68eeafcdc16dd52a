#pragma once

#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CActionControl.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageActionButton.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamButton.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamDropDownList.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamToggleSwitch.h"
#include "Velmor/Views/GUIWidgets/CParamKnobControls.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/Views/GUIWidgets/CSkinLinearParamSlider.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

// Controls without a drawing of their own, laid over a skin's picture: each reacts to the mouse
// and the keys exactly as its image widget does. Their drawer paints nothing, lets what lies
// below show through and takes the mouse over its whole area.

namespace Velmor::DataModel::GUIWidgets
{

class CGUIInvisibleParamKnob : public TParamKnobWidget<Graphics::C2DEmptyGraphics>
{
public:
    explicit CGUIInvisibleParamKnob(Controls::IParamObject* param = nullptr);
};

/** A press jumps to the point along the orientation, then drags; the full range is the widget's
    own length once it has a size (a set pixel range holds until the next size change). */
class CGUIInvisibleParamLinearSlider : public GUI::CLightWidget
{
public:
    explicit CGUIInvisibleParamLinearSlider(Controls::IParamObject* param = nullptr);
    ~CGUIInvisibleParamLinearSlider() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }

    void SetHorizontal(bool horizontal) { mMouse.SetHorizontal(horizontal); }
    void SetPixelRange(int pixels);

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CParamSliderMouseTarget& GetMouseControl() { return mMouse; }

private:
    void OnSizeChanged();

    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    Graphics::C2DEmptyGraphics mGraphics{true, true};
    CParamSliderMouseTarget mMouse;
    CParamKnobKeyboardControl mKeyboard;
    Core::TCommand<CGUIInvisibleParamLinearSlider> mSizeCommand{this, &CGUIInvisibleParamLinearSlider::OnSizeChanged};
};

class CGUIInvisibleParamButton : public TParamButtonWidget<Graphics::C2DEmptyGraphics>
{
public:
    explicit CGUIInvisibleParamButton(Controls::IParamObject* param = nullptr);
};

class CGUIInvisibleParamToggleSwitch : public GUI::CLightWidget
{
public:
    explicit CGUIInvisibleParamToggleSwitch(Controls::IParamObject* param = nullptr);
    ~CGUIInvisibleParamToggleSwitch() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mUser; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mUser; }

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }

private:
    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    Graphics::C2DEmptyGraphics mGraphics{true, true};
    CToggleSwitchUserControl mUser;
};

class CGUIInvisibleActionButton : public TActionButtonWidget<Graphics::C2DEmptyGraphics>
{
public:
    explicit CGUIInvisibleActionButton(Objects::IConstAction* action = nullptr,
                                       Objects::IConstAction* rightAction = nullptr);
};

/** A click pops up the parameter's value menu; the wheel and keys step it directly. */
class CGUIInvisibleParamDropDownList final : public TParamDropDownList<CGUIInvisibleActionButton>
{
public:
    explicit CGUIInvisibleParamDropDownList(Controls::IParamObject* param = nullptr) : TParamDropDownList(param) {}
};

/** The scratch pad's mouse, except that a press first puts x and y under the mouse (y
    upward), so the drag continues from the click point. */
class CParamPadMouseTarget : public CScratchPadMouseControl
{
public:
    using CScratchPadMouseControl::CScratchPadMouseControl;
    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
};

/** An XY(Z) click pad: x and y jump under a click and then drag; the drag and key ranges are
    the pad's width and height. */
class CGUIInvisibleParamPad final : public TParamPadWidget<Graphics::C2DEmptyGraphics, CParamPadMouseTarget>
{
public:
    CGUIInvisibleParamPad(Controls::IParamObject* x = nullptr, Controls::IParamObject* y = nullptr,
                          Controls::IParamObject* z = nullptr);
    ~CGUIInvisibleParamPad() override;

private:
    void OnSizeChanged();

    Core::TCommand<CGUIInvisibleParamPad> mSizeCommand{this, &CGUIInvisibleParamPad::OnSizeChanged};
};

} // namespace Velmor::DataModel::GUIWidgets
