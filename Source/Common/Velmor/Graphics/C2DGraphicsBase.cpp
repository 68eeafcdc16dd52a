/*
 * Holds the size and event handling shared by the drawers, and the painting of a frame and of a
 * filled area. Size changes go through SetSize, which clamps, stores and then notifies, so
 * listeners already see the new size; a changed frame colour raises the redraw event for the whole
 * area.
 */
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>

namespace Velmor::Graphics
{

void C2DGraphicsBase::SetSize(const Core::C2DSize& size)
{
    if (size == mSize)
        return;
    mSize = Core::C2DSize(std::max(size.width, 0), std::max(size.height, 0));
    mSizeEvent.Notify();
}

void C2DGraphicsBase::RedrawAll() { mRedrawEvent.Notify(Core::C2DRectangle(0, 0, mSize.width, mSize.height)); }

bool C2DEmptyGraphics::HitTest(const Core::C2DPoint& point)
{
    // The right and bottom edges are outside: width 10 accepts x from 0 to 9.
    return mHitTestable && point.x >= 0 && point.x < mSize.width && point.y >= 0 && point.y < mSize.height;
}

void C2DRectangleGraphics::Draw(IDrawSurface& surface)
{
    // A frame with just one zero side is still stroked.
    if (mSize.width == 0 && mSize.height == 0)
        return;
    SelectSourceColor(surface, mPen.r, mPen.g, mPen.b, mOpacity);
    SelectPenStyle(surface, mPen.style);
    surface.GetSettings().SetLineWidth(1.0);
    StrokeRectangle(surface, Core::C2DRectangle(0, 0, mSize.width, mSize.height));
}

bool C2DRectangleGraphics::SetOpacity(double opacity)
{
    // Kept for the next Draw; no redraw is raised here.
    mOpacity = opacity;
    return true;
}

void C2DRectangleGraphics::SetColor(uint8_t r, uint8_t g, uint8_t b)
{
    if (r == mPen.r && g == mPen.g && b == mPen.b)
        return;
    mPen.r = r;
    mPen.g = g;
    mPen.b = b;
    RedrawAll();
}

void CColorDrawer::Draw(IDrawSurface& surface)
{
    SelectSourceColor(surface, mR, mG, mB, mOpacity);
    FillRectangle(surface, Core::C2DRectangle(0, 0, mSize.width, mSize.height));
}

bool CColorDrawer::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

} // namespace Velmor::Graphics
