#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/CFineEditDialogOwner.h"
#include "Velmor/Views/GUIWidgets/CWheelGesture.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <type_traits>

namespace Velmor::DataModel::GUIWidgets
{

/** The mouse of the XY(Z) pads: a left drag moves x and y by the distance travelled (one
    gesture each, pushed state, Shift fine without a jump), the wheel steps z, the reset
    modifier or a right press writes all three defaults, a double click opens z's fine-edit
    panel. Each handler forwards the event first. */
class CScratchPadMouseControl : public GUI::CMouseTarget
{
public:
    CScratchPadMouseControl(GUI::IMouseTarget* target, GUI::CLightWidget& widget, Controls::IParamControl& x,
                            Controls::IParamControl& y, Controls::IParamControl& z, CPushableWidgetState* state);

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(GUI::IMouseEvent& event) override;
    void OnRightButtonDown(GUI::IMouseEvent& event) override;
    void OnRightButtonUp(GUI::IMouseEvent& event) override;
    bool OnMouseMove(GUI::IMouseEvent& event) override;
    void OnMouseWheel(GUI::IMouseWheelEvent& event) override;

    void SetResetModifierKey(int key) { mResetModifier = key; }
    void SetReverseMouseWheel(bool reverse) { mReverseWheel = reverse; }
    void SetXPixelRange(int pixels) { mXRange = pixels; }
    void SetYPixelRange(int pixels) { mYRange = pixels; }
    void SetZPixelRange(int pixels) { mZRange = pixels; }
    double GetXPixelRange() const { return mXRange; }
    double GetYPixelRange() const { return mYRange; }
    double GetZPixelRange() const { return mZRange; }
    void SetFineEditEnabled(bool enabled) { mFineEditEnabled = enabled; }
    /** A double click writes the three defaults instead of opening z's fine-edit panel. */
    void SetDoubleClickResets(bool resets) { mDoubleClickResets = resets; }
    bool IsDoubleClickReset() const { return mDoubleClickResets; }
    bool IsDragging() const { return mDragging; }
    CFineEditDialogOwner& GetFineEdit() { return mFineEdit; }

protected:
    bool IsResetModifierDown(GUI::IMouseEvent& event) const
    {
        return event.IsKeyDown(static_cast<GUI::EModifierKey>(mResetModifier));
    }
    GUI::CLightWidget& GetWidget() { return mWidget; }
    Controls::IParamControl& X() { return mX; }
    Controls::IParamControl& Y() { return mY; }

private:
    Core::C2DPoint HostPosition(GUI::IMouseEvent& event);
    void SetXYZoomed(bool zoomed);

    GUI::CLightWidget& mWidget;
    Controls::IParamControl& mX;
    Controls::IParamControl& mY;
    Controls::IParamControl& mZ;
    CPushableWidgetState* mState;
    bool mDragging = false;
    bool mFineAtOrigin = false;
    int mResetModifier = GUI::kModifierAlt;
    bool mReverseWheel = false;
    Core::C2DPoint mOrigin;
    Core::C2DPoint mLast;
    double mXOriginValue = 0.0;
    double mYOriginValue = 0.0;
    double mXRange = 40.0;
    double mYRange = 40.0;
    double mZRange = 40.0;
    bool mFineEditEnabled = true;
    bool mDoubleClickResets = false;
    CFineEditDialogOwner mFineEdit;
    CWheelGesture mWheel{mZ};
};

/** Arrows move x and y, pages move y by large steps, "+" and "-" step z, "d" writes the three
    defaults, "e" opens z's fine-edit panel at the centre. A key press opens its axis' gesture
    that the release closes. Each handler forwards the event last. */
class CScratchPadKeyboardControl : public GUI::CKeyboardTarget
{
public:
    CScratchPadKeyboardControl(GUI::IKeyboardTarget* target, GUI::CLightWidget& widget, Controls::IParamControl& x,
                               Controls::IParamControl& y, Controls::IParamControl& z);

    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;
    bool HandlesKey(GUI::IKeyEvent& event) override;

    void SetXPixelRange(int pixels) { mXRange = pixels; }
    void SetYPixelRange(int pixels) { mYRange = pixels; }
    void SetZPixelRange(int pixels) { mZRange = pixels; }
    void SetFineEditEnabled(bool enabled) { mFineEditEnabled = enabled; }
    CFineEditDialogOwner& GetFineEdit() { return mFineEdit; }

private:
    void SetZoomed(bool zoomed);

    GUI::CLightWidget& mWidget;
    Controls::IParamControl& mX;
    Controls::IParamControl& mY;
    Controls::IParamControl& mZ;
    double mXRange = 40.0;
    double mYRange = 40.0;
    double mZRange = 40.0;
    bool mFineEditEnabled = true;
    CFineEditDialogOwner mFineEdit;
};

/** What the XYZ pads share: three controllers, the pushed state, a drawer (TGraphics: nothing
    drawn, or the joystick's handle), the mouse (TMouse) and the keys of the scratch pad. */
template <class TGraphics, class TMouse>
class TParamPadWidget : public GUI::CLightWidget
{
public:
    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }

    /** Whether a double click or "e" opens z's fine-edit panel. */
    void SetFineEditEnabled(bool enabled)
    {
        mMouse.SetFineEditEnabled(enabled);
        mKeyboard.SetFineEditEnabled(enabled);
    }

    Controls::CParamControl& GetXControl() { return mX; }
    Controls::CParamControl& GetYControl() { return mY; }
    Controls::CParamControl& GetZControl() { return mZ; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    TMouse& GetMouseControl() { return mMouse; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return mKeyboard; }

protected:
    TParamPadWidget(Controls::IParamObject* x, Controls::IParamObject* y, Controls::IParamObject* z)
        : mX(x),
          mY(y),
          mZ(z),
          mState(*this),
          mGraphics(MakeGraphics()),
          mMouse(&CLightWidget::GetUserMouseTarget(), *this, mX, mY, mZ, &mState),
          mKeyboard(&CLightWidget::GetUserKeyboardTarget(), *this, mX, mY, mZ)
    {
        ConnectGraphics();
        SetAutoFocus(true);
    }
    ~TParamPadWidget() override { DisconnectGraphics(); }

    TGraphics& GetPadGraphics() { return mGraphics; }
    const TMouse& GetMouse() const { return mMouse; }
    /** The drag (x, y) or wheel (z) range of the mouse and the key step range of that axis. */
    void SetXRange(int pixels)
    {
        mMouse.SetXPixelRange(pixels);
        mKeyboard.SetXPixelRange(pixels);
    }
    void SetYRange(int pixels)
    {
        mMouse.SetYPixelRange(pixels);
        mKeyboard.SetYPixelRange(pixels);
    }
    void SetZRange(int pixels)
    {
        mMouse.SetZPixelRange(pixels);
        mKeyboard.SetZPixelRange(pixels);
    }

private:
    TGraphics MakeGraphics()
    {
        if constexpr (std::is_same_v<TGraphics, Graphics::C2DEmptyGraphics>)
            return TGraphics(true, true); // nothing drawn, the mouse taken everywhere
        else
            return TGraphics(mState, mX, mY);
    }

    Controls::CParamControl mX;
    Controls::CParamControl mY;
    Controls::CParamControl mZ;
    CPushableWidgetState mState;
    TGraphics mGraphics;
    TMouse mMouse;
    CScratchPadKeyboardControl mKeyboard;
};

/** A relative XYZ pad that draws nothing: dragging moves x and y, the wheel z. */
class CParamScratchPad final : public TParamPadWidget<Graphics::C2DEmptyGraphics, CScratchPadMouseControl>
{
public:
    CParamScratchPad(Controls::IParamObject* x = nullptr, Controls::IParamObject* y = nullptr,
                     Controls::IParamObject* z = nullptr)
        : TParamPadWidget(x, y, z)
    {
    }

    void SetXPixelRange(int pixels) { SetXRange(pixels); }
    void SetYPixelRange(int pixels) { SetYRange(pixels); }
    void SetZPixelRange(int pixels) { SetZRange(pixels); }
    /** The mouse's range of the axis, rounded. */
    int GetXPixelRange() const { return static_cast<int>(GetMouse().GetXPixelRange() + 0.5); }
    int GetYPixelRange() const { return static_cast<int>(GetMouse().GetYPixelRange() + 0.5); }
    int GetZPixelRange() const { return static_cast<int>(GetMouse().GetZPixelRange() + 0.5); }
};

/** While the mouse passes over the pad, x and y take its position: the left column is 0 and
    the right one 1, the bottom row 0 and the top one 1. Passing over is no gesture; a drag with
    the left button, from its press to its release, is one gesture of both axes. */
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
    CMouseCoordinatesMouseControl(GUI::IMouseTarget* target, Graphics::I2DSize& size, Controls::IParamControl& x,
                                  Controls::IParamControl& y);
    void OnMouseHover(GUI::IMouseEvent& event) override;
    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    bool OnMouseMove(GUI::IMouseEvent& event) override;

protected:
    Graphics::I2DSize& GetSizeSource() { return mSize; }
    Controls::IParamControl& X() { return mX; }
    Controls::IParamControl& Y() { return mY; }
    /** Opens the gesture of both axes; a second begin before the end does nothing. */
    void BeginXYGesture();
    /** Closes it when it is open. */
    void EndXYGesture();
    bool IsInXYGesture() const { return mInGesture; }

private:
    /** Both axes take a point inside the pad; one outside changes nothing. */
    void Follow(Core::C2DPoint p);

    Graphics::I2DSize& mSize;
    Controls::IParamControl& mX;
    Controls::IParamControl& mY;
    bool mInGesture = false;
};

/** An absolute XY pad that draws nothing. */
class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
    CGUIParamMouseCoordinates(Controls::IParamObject* x = nullptr, Controls::IParamObject* y = nullptr);
    ~CGUIParamMouseCoordinates() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }

    Controls::CParamControl& GetXControl() { return mX; }
    Controls::CParamControl& GetYControl() { return mY; }

private:
    Controls::CParamControl mX;
    Controls::CParamControl mY;
    Graphics::C2DEmptyGraphics mGraphics{true, true};
    CMouseCoordinatesMouseControl mMouse;
};

} // namespace Velmor::DataModel::GUIWidgets
