#pragma once

#include "Velmor/Core/TArgCommand.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/Core/TIConstValue.h"
#include "Velmor/DataModel/Controls/CParamControl.h"
#include "Velmor/DataModel/GUIWidgets/CParamKnobControls.h"
#include "Velmor/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/CMultiImageDrawers.h"

namespace Velmor::DataModel::GUIWidgets
{

/** One frame of a film strip per position, one strip per visual state. */
class CParamKnobGraphics : public Graphics::C2DGraphicsBase
{
public:
    CParamKnobGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<PushableWidget::EStateValue>& state);
    ~CParamKnobGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override { mStrip.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) override { return mStrip.HitTest(point); }
    bool SetOpacity(double opacity) override { return mStrip.SetOpacity(opacity); }
    bool IsTransparent() override { return mStrip.IsTransparent(); }
    void SetSize(const Core::C2DSize& size) override;

    /** Also the positions count of the parameter's viewer: drags and steps land on frames. */
    void SetImagesCount(int count);
    int GetImagesCount() const { return mFramesCount; }
    /** 0 frames side by side, 1 frames stacked. */
    void SetImageOrientation(int orientation);
    void SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                  const Graphics::ISharedBitmap* mask);
    void SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                  const Graphics::ISharedBitmap* mask, uint32_t alpha);
    /** The knob is one frame of its largest strip. */
    void FitSize();
    int GetFrameIndex() const { return mFrame; }

private:
    void UpdateFrame();
    void Relay(const Core::C2DRectangle& rectangle) { mRedrawEvent.Notify(rectangle); }

    Controls::IParamViewer& mViewer;
    Core::TIConstValue<PushableWidget::EStateValue>& mState;
    Graphics::CMultiFilmStripDrawer mStrip;
    int mFramesCount = 2;
    int mFrame = 0;
    Core::TCommand<CParamKnobGraphics> mUpdateCommand{this, &CParamKnobGraphics::UpdateFrame};
    Core::TArgCommand<CParamKnobGraphics, const Core::C2DRectangle&> mRedrawRelay{this, &CParamKnobGraphics::Relay};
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

    void SetHorizontal(bool horizontal) { mMouse.SetHorizontal(horizontal); }
    void SetPixelRange(int pixels);

    Controls::CParamControl& GetControl() { return mControl; }
    CPushableWidgetState& GetWidgetState() { return mState; }
    CParamKnobGraphics& GetKnobGraphics() { return mGraphics; }
    CParamKnobMouseControl& GetMouseControl() { return mMouse; }

private:
    Controls::CParamControl mControl;
    CPushableWidgetState mState;
    CParamKnobGraphics mGraphics;
    CParamKnobMouseControl mMouse;
    CParamKnobKeyboardControl mKeyboard;
};

} // namespace Velmor::DataModel::GUIWidgets
