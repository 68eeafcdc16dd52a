/*
 * Turns a left drag over a graph into a zoom and an offset for both axes. The press starts the
 * captures and a one-pixel selection, moves stretch the selection, and the release converts it
 * into parameter values through ZoomAxis before the captures end and the rectangle is emptied. A
 * reset writes the defaults to the same four zoom and offset parameters, also between the begin
 * and end of their captures.
 */
#include "Velmor/Views/GUIWidgets/Graphs/CGUIXYZoomSelector.h"

#include "Velmor/GUI/IEvent.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velmor::DataModel::GUIWidgets
{

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
{
    mRectangle.GetRedrawEvent().AddListener(mRelay);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
    // mRelay is declared after mRectangle and so is destroyed first; left registered, it would
    // dangle in the rectangle's event.
    mRectangle.GetRedrawEvent().PurgeListener(&mRelay);
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface)
{
    surface.SaveState();
    // The inner rectangle is given only a size, so the origin is applied as a translation;
    // restoring the state keeps it from shifting later drawing.
    surface.GetTransform().Translate(mOrigin.x, mOrigin.y);
    mRectangle.Draw(surface);
    surface.RestoreState();
}

void CGUIXYZoomSelectorGraphics::SetSelection(const Core::C2DRectangle& selection)
{
    const Core::C2DRectangle old = GetSelection();
    if (selection == old)
        return;
    mOrigin = selection.GetOrigin();
    mRectangle.SetSize(selection.GetSize());
    mRedrawEvent.Notify(old);
    mRedrawEvent.Notify(GetSelection());
}

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* forward, GUI::CLightWidget& widget,
                                                               CGUIXYZoomSelectorGraphics& selection,
                                                               const SZoomSelectorControls& controls)
    : CMouseCoordinatesMouseControl(forward, widget, controls.x, controls.y), mWidget(widget), mSelection(selection),
      mControls(controls)
{
}

// x and y are left out because BeginXYGesture and EndXYGesture bracket their changes.
std::array<Controls::CParamControl*, 4> CGUIXYZoomSelectorMouseControl::ZoomAndOffset() const
{
    return {&mControls.xZoom, &mControls.yZoom, &mControls.xOffset, &mControls.yOffset};
}

void CGUIXYZoomSelectorMouseControl::BeginAll()
{
    for (Controls::CParamControl* control : ZoomAndOffset())
        if (control->GetParam() != nullptr)
            control->BeginCapture();
}

void CGUIXYZoomSelectorMouseControl::EndAll()
{
    for (Controls::CParamControl* control : ZoomAndOffset())
        if (control->GetParam() != nullptr)
            control->EndCapture();
}

void CGUIXYZoomSelectorMouseControl::ResetAll()
{
    for (Controls::CParamControl* control : ZoomAndOffset())
        control->ResetToDefault();
}

Core::C2DRectangle CGUIXYZoomSelectorMouseControl::Spanned(Core::C2DPoint a, Core::C2DPoint b)
{
    // The + 1 counts both end pixels: x from 14 to 10 gives a start of 10 and a width of 5, and a
    // click without movement gives a width of 1.
    return Core::C2DRectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1);
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(GUI::IMouseEvent& event)
{
    if (event.IsKeyDown(static_cast<GUI::EModifierKey>(mResetModifier)))
    {
        BeginAll();
        ResetAll();
        EndAll();
    }
    else
    {
        mDragging = true;
        mStart = event.GetPosition();
        mSelection.SetSelection(Core::C2DRectangle(mStart.x, mStart.y, 1, 1));
        // x and y follow the pointer during the drag: they are part of its gesture.
        BeginXYGesture();
        BeginAll();
    }
    CMouseTarget::OnLeftButtonDown(event);
}

bool CGUIXYZoomSelectorMouseControl::OnMouseMove(GUI::IMouseEvent& event)
{
    if (mDragging)
        mSelection.SetSelection(Spanned(mStart, event.GetPosition()));
    OnMouseHover(event);
    return true;
}

namespace
{

/** Writes a value to a control's parameter and answers what the parameter kept (its range
    applies); an unconnected control keeps the value. */
double WriteThrough(Controls::CParamControl& control, double value)
{
    Controls::IParamObject* param = control.GetParam();
    if (param == nullptr)
        return value;
    param->SetValue(value);
    return param->GetValue();
}

/** One axis of the release: the new zoom and, when it is not 1, the offset that centres the
    selection from a to b (pixels along the axis, b excluded) on a pad of length pixels. */
void ZoomAxis(Controls::CParamControl& axis, Controls::CParamControl& zoom, Controls::CParamControl& offset,
              double a, double b, int length, bool upwards)
{
    const double z = axis.GetZoom();
    const double o = axis.GetOffset();
    // A span of one pixel keeps the zoom, so a plain click only recentres an axis that is already
    // zoomed.
    const double factor = b - a > 1.0 ? length / (b - a) : 1.0;
    // The offset below is computed from the zoom that the parameter kept, so a zoom cut by its
    // range still gets a matching offset.
    const double newZoom = WriteThrough(zoom, z * factor);
    if (newZoom == 1.0 || offset.GetParam() == nullptr)
        return;
    // m is the selection's centre as a fraction of the unzoomed axis, turned round for y because
    // rows count downwards. With length 100, a = 20, b = 40, z = 1 and upwards false, newZoom is
    // 5, centre and m are 30 / 99 = 0.303, and the offset is (0.303 * 5 - 0.5) / 4 = 0.254.
    const double centre = ((a + b) / 2) / (length - 1);
    const double m = ((z - 1.0) * o + (upwards ? 1.0 - centre : centre)) / z;
    WriteThrough(offset, (m * newZoom - 0.5) / (newZoom - 1.0));
}

/** A pointer coordinate held inside the zoomed extent of an axis. */
int ClampToExtent(int p, double zoom, double shift, int length)
{
    // At zoom 1 and shift 0 the limits are 0 and length - 1; at zoom 2, shift 0.5 and length 101
    // they are -49 and 150, as the axis then reaches beyond the pad. std::clamp needs ordered
    // limits, hence the min and max.
    const double low = std::trunc(0.5 - shift * (length - 1));
    const double high = std::trunc((zoom - shift) * (length - 1) + 0.5);
    return static_cast<int>(std::clamp<double>(p, std::min(low, high), std::max(low, high)));
}

} // namespace

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(GUI::IMouseEvent& event)
{
    if (mDragging)
    {
        mDragging = false;
        const Core::C2DSize size = mWidget.GetSize();
        const Core::C2DPoint pointer = event.GetPosition();
        // ZoomAxis divides by length - 1, so a pad one pixel wide or high changes no zoom or
        // offset.
        if (size.width > 1 && size.height > 1)
        {
            const double zx = mControls.x.GetZoom(), ox = mControls.x.GetOffset();
            const double zy = mControls.y.GetZoom(), oy = mControls.y.GetOffset();
            const Core::C2DPoint end(ClampToExtent(pointer.x, zx, (zx - 1.0) * ox, size.width),
                                     ClampToExtent(pointer.y, zy, (zy - 1.0) * (1.0 - oy), size.height));
            const Core::C2DRectangle s = Spanned(mStart, end);
            mSelection.SetSelection(s);
            ZoomAxis(mControls.x, mControls.xZoom, mControls.xOffset, s.GetX(), s.GetX() + s.GetWidth(), size.width,
                     false);
            ZoomAxis(mControls.y, mControls.yZoom, mControls.yOffset, s.GetY(), s.GetY() + s.GetHeight(),
                     size.height, true);
        }
        EndAll();
        EndXYGesture();
        mSelection.SetSelection(Core::C2DRectangle(pointer.x, pointer.y, 0, 0));
    }
    CMouseTarget::OnLeftButtonUp(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(GUI::IMouseEvent& event)
{
    BeginAll();
    CMouseTarget::OnRightButtonDown(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(GUI::IMouseEvent& event)
{
    ResetAll();
    EndAll();
    CMouseTarget::OnRightButtonUp(event);
}

// mMouse is declared last because it takes references to the six controls and to mGraphics. The
// qualified call fetches the base's own mouse target, since the override here returns mMouse,
// which is still being built.
CGUIXYZoomSelector::CGUIXYZoomSelector(Controls::IParamObject* x, Controls::IParamObject* y,
                                       Controls::IParamObject* xZoom, Controls::IParamObject* yZoom,
                                       Controls::IParamObject* xOffset, Controls::IParamObject* yOffset)
    : mX(x), mY(y), mXZoom(xZoom), mYZoom(yZoom), mXOffset(xOffset), mYOffset(yOffset),
      mMouse(&CLightWidget::GetUserMouseTarget(), *this, mGraphics, {mX, mY, mXZoom, mYZoom, mXOffset, mYOffset})
{
    ConnectGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector()
{
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
