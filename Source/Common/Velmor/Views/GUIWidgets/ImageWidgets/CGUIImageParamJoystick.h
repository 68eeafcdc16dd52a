#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Views/Controls/CParamControl.h"
#include "Velmor/Views/GUIWidgets/CParamScratchPad.h"
#include "Velmor/Views/GUIWidgets/ImageWidgets/CPushableWidgetState.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Images/CImageCatalog.h"

namespace Velmor::DataModel::GUIWidgets
{

/** A handle picture per pushable state, placed by the x and y positions over the travel area
    inside the margins (x to the right, y upward). */
class CImageJoystickGraphics : public Graphics::C2DGraphicsBase
{
public:
    CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamViewer& x, Controls::IParamViewer& y);
    ~CImageJoystickGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool IsTransparent() override { return true; }

    void SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                  const Graphics::ISharedBitmap* mask);
    void SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                  const Graphics::ISharedBitmap* mask, std::uint32_t alpha);
    void SetHorizontalMargin(int margin);
    void SetVerticalMargin(int margin);
    int GetHorizontalMargin() const { return mHMargin; }
    int GetVerticalMargin() const { return mVMargin; }
    /** -1 (or less) in a dimension: the normal handle picture's; at most 2^20. */
    void SetHandleSize(Core::C2DSize size);
    Core::IEventProvider& GetMarginsChangedEvent() { return mMarginsChanged; }

    /** The handle's top-left corner for the present positions and size. */
    Core::C2DPoint ComputeHandlePosition();
    /** The handle box, -1 replaced by the normal picture's size. */
    Core::C2DSize GetHandleSize() const;

private:
    void OnMove();
    Core::C2DRectangle HandleArea(Core::C2DPoint at) const;
    void OnStateChanged() { RedrawAll(); }

    Core::C2DPoint mHandlePosition;
    Core::C2DPoint mHandleCenter{-1, -1};
    Graphics::CImageCatalog mCatalog{PushableWidget::kStatesCount};
    CPushableWidgetState& mState;
    Controls::IParamViewer& mX;
    Controls::IParamViewer& mY;
    int mHMargin = 0;
    int mVMargin = 0;
    Core::TCommand<CImageJoystickGraphics> mMoveCommand{this, &CImageJoystickGraphics::OnMove};
    Core::TCommand<CImageJoystickGraphics> mStateCommand{this, &CImageJoystickGraphics::OnStateChanged};
    Core::CEventProvider mMarginsChanged;
    double mOpacity = 1.0;
    Core::C2DSize mHandleSize{-1, -1};
};

/** A handle moved over an area by two parameters, with a third on the wheel; the scratch pad's
    mouse and keys, with the travel area as the drag ranges. */
class CGUIImageParamJoystick final : public TParamPadWidget<CImageJoystickGraphics, CScratchPadMouseControl>
{
public:
    CGUIImageParamJoystick(Controls::IParamObject* x = nullptr, Controls::IParamObject* y = nullptr,
                           Controls::IParamObject* z = nullptr);
    ~CGUIImageParamJoystick() override;

    CImageJoystickGraphics& GetJoystickGraphics() { return GetPadGraphics(); }

private:
    void UpdatePixelRanges();

    Core::TCommand<CGUIImageParamJoystick> mRangesCommand{this, &CGUIImageParamJoystick::UpdatePixelRanges};
};

} // namespace Velmor::DataModel::GUIWidgets
