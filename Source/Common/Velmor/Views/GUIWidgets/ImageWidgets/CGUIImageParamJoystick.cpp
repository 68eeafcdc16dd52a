/*
 * Draws a joystick handle at the place given by two parameter values and derives the drag range
 * from the same size and margins. ComputeHandlePosition is the one source of that place: Draw and
 * HitTest call it afresh, while OnMove also keeps the last result so that it can ask for a redraw
 * of both the old and the new area. The setters for pictures, margins and handle size store their
 * value first and then run OnMove.
 */
#include "Velmor/Views/GUIWidgets/ImageWidgets/CGUIImageParamJoystick.h"

#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

CImageJoystickGraphics::CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamViewer& x,
                                               Controls::IParamViewer& y)
    : mState(state), mX(x), mY(y)
{
    mX.GetValueChangedEventProvider()->AddListener(mMoveCommand);
    mY.GetValueChangedEventProvider()->AddListener(mMoveCommand);
    mSizeEvent.AddListener(mMoveCommand);
    mState.GetValueChangedEventProvider()->AddListener(mStateCommand);
    // OnMove redraws the area at mHandlePosition, so it needs a valid place before the first move.
    mHandlePosition = ComputeHandlePosition();
}

CImageJoystickGraphics::~CImageJoystickGraphics()
{
    // The commands are members and must leave the providers before they are destroyed; the state
    // and both viewers therefore have to outlive this object.
    mState.GetValueChangedEventProvider()->PurgeListener(&mStateCommand);
    mSizeEvent.PurgeListener(&mMoveCommand);
    mY.GetValueChangedEventProvider()->PurgeListener(&mMoveCommand);
    mX.GetValueChangedEventProvider()->PurgeListener(&mMoveCommand);
}

Core::C2DSize CImageJoystickGraphics::GetHandleSize() const
{
    const Core::C2DSize image = mCatalog.GetImageSize(PushableWidget::kNormal);
    // The sides are resolved one by one: -1 by 20 over a 32 by 32 picture gives 32 by 20.
    return Core::C2DSize(mHandleSize.width == -1 ? image.width : mHandleSize.width,
                         mHandleSize.height == -1 ? image.height : mHandleSize.height);
}

namespace
{

/** A pixel coordinate from a double, within the int range (a skin's margins may be anything). */
int ToPixel(double value)
{
    // Converting a double beyond the range of int is undefined; 2^30 also leaves headroom for the
    // sizes that callers add.
    constexpr double kLimit = 1 << 30;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

double ToUnit(double position)
{
    return position > 0.0 ? std::min(position, 1.0) : 0.0; // NaN is 0
}

} // namespace

// Returns the top-left corner of the handle box. With width 100, margin 10, a handle 20 wide, its
// centre at -1 and x 0.5, px is trunc(80 * 0.5 + 0.5) = 40 and the result 10 + 40 - 10 = 40, which
// puts the middle of the handle at 50.
Core::C2DPoint CImageJoystickGraphics::ComputeHandlePosition()
{
    const Core::C2DSize handle = GetHandleSize();
    const int cx = mHandleCenter.x == -1 ? handle.width / 2 : mHandleCenter.x;
    const int cy = mHandleCenter.y == -1 ? handle.height / 2 : mHandleCenter.y;
    const double x = ToUnit(mX.GetValue());
    const double y = ToUnit(mY.GetValue());
    // The travel may be negative when the margins exceed the size.
    const double px = std::trunc((mSize.width - 2.0 * mHMargin) * x + 0.5);
    // Turned over so that y 1 is at the top: with height 100 and margin 10, y 1 gives 0 and y 0
    // gives 80.
    const double py = std::trunc((mSize.height - 2.0 * mVMargin) * (1.0 - y) + 0.5);
    return Core::C2DPoint(ToPixel(static_cast<double>(mHMargin) + px - cx),
                          ToPixel(static_cast<double>(mVMargin) + py - cy));
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface)
{
    surface.SaveState();
    Core::C2DPoint at = ComputeHandlePosition();
    // Placement uses the normal picture whatever the state, so the top-left corner does not shift
    // when another state's picture has a different size.
    const Core::C2DSize image = mCatalog.GetImageSize(PushableWidget::kNormal);
    const Core::C2DSize handle = GetHandleSize();
    // The picture sits at the far corner of a handle box larger than it.
    at = Core::C2DPoint(at.x + handle.width - image.width, at.y + handle.height - image.height);
    const int state = mState.GetValue();
    const Core::C2DSize shown = mCatalog.GetImageSize(state);
    mCatalog.DrawImage(state, surface, Core::C2DRectangle(Core::C2DPoint(), shown), at, mOpacity);
    surface.RestoreState();
}

bool CImageJoystickGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DPoint at = ComputeHandlePosition();
    // With both sides at -1 the box equals the normal picture, so Draw's shift is 0 and the
    // picture lies at the same point. One given side is enough to make the box decide instead.
    if (mHandleSize.width == -1 && mHandleSize.height == -1)
        return mCatalog.HitTest(mState.GetValue(), point, at, 0.2);
    const Core::C2DSize handle = GetHandleSize();
    const int dx = point.x - at.x;
    const int dy = point.y - at.y;
    return dx >= 0 && dy >= 0 && dx < handle.width && dy < handle.height;
}

bool CImageJoystickGraphics::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

void CImageJoystickGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                      const Graphics::ISharedBitmap* mask)
{
    mCatalog.SetImage(state, image, mask);
    // OnMove measures both areas with the new picture's size, so RedrawAll is what clears the
    // remains of a larger old one.
    OnMove();
    RedrawAll();
}

void CImageJoystickGraphics::SetImage(PushableWidget::EStateValue state, const Graphics::ISharedBitmap* image,
                                      const Graphics::ISharedBitmap* mask, std::uint32_t alpha)
{
    mCatalog.SetAlphaImage(state, image, mask, alpha);
    OnMove();
    RedrawAll();
}

void CImageJoystickGraphics::SetHorizontalMargin(int margin)
{
    if (margin == mHMargin)
        return;
    mHMargin = margin;
    mMarginsChanged.Notify();
    OnMove();
    RedrawAll();
}

void CImageJoystickGraphics::SetVerticalMargin(int margin)
{
    if (margin == mVMargin)
        return;
    mVMargin = margin;
    mMarginsChanged.Notify();
    OnMove();
    RedrawAll();
}

void CImageJoystickGraphics::SetHandleSize(Core::C2DSize size)
{
    // Below -1 reads as the picture's size; the bound keeps the handle's arithmetic within int.
    constexpr int kMaxSide = 1 << 20;
    mHandleSize = Core::C2DSize(std::clamp(size.width, -1, kMaxSide), std::clamp(size.height, -1, kMaxSide));
    OnMove();
    RedrawAll();
}

Core::C2DRectangle CImageJoystickGraphics::HandleArea(Core::C2DPoint at) const
{
    // The handle box and the picture at its far corner, which may reach out of the box.
    const Core::C2DSize handle = GetHandleSize();
    const Core::C2DSize image = mCatalog.GetImageSize(PushableWidget::kNormal);
    // A picture 32 wide on a box 20 wide at 0 starts at -12, so the area runs from -12 to 20.
    const int left = std::min(at.x, at.x + handle.width - image.width);
    const int top = std::min(at.y, at.y + handle.height - image.height);
    return Core::C2DRectangle(left, top, at.x + handle.width - left, at.y + handle.height - top);
}

void CImageJoystickGraphics::OnMove()
{
    const Core::C2DPoint next = ComputeHandlePosition();
    // The old area has to be announced before mHandlePosition is overwritten, or the handle could
    // leave its former image behind.
    mRedrawEvent.Notify(HandleArea(mHandlePosition));
    mRedrawEvent.Notify(HandleArea(next));
    mHandlePosition = next;
}

CGUIImageParamJoystick::CGUIImageParamJoystick(Controls::IParamObject* x, Controls::IParamObject* y,
                                               Controls::IParamObject* z)
    : TParamPadWidget(x, y, z)
{
    GetJoystickGraphics().GetSizeChangedEvent().AddListener(mRangesCommand);
    GetJoystickGraphics().GetMarginsChangedEvent().AddListener(mRangesCommand);
    // Sets the ranges once, as the listeners act from the next change on.
    UpdatePixelRanges();
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
    GetJoystickGraphics().GetMarginsChangedEvent().PurgeListener(&mRangesCommand);
    GetJoystickGraphics().GetSizeChangedEvent().PurgeListener(&mRangesCommand);
}

void CGUIImageParamJoystick::UpdatePixelRanges()
{
    // Dragging across the travel area moves the handle with the mouse.
    CImageJoystickGraphics& graphics = GetJoystickGraphics();
    const Core::C2DSize size = graphics.GetSize();
    // Width 100 with margin 10 gives 80, the same travel that ComputeHandlePosition scales by.
    SetXRange(ToPixel(size.width - 2.0 * graphics.GetHorizontalMargin()));
    SetYRange(ToPixel(size.height - 2.0 * graphics.GetVerticalMargin()));
}

} // namespace Velmor::DataModel::GUIWidgets
