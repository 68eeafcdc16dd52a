/*
 * Presents a widget and its children as one drawable: drawing, hit tests and opacity go to the
 * widget's recursive drawer, size and transparency to the widget itself.
 */
#include "Velmor/Views/SkinUI/CRecursiveWidgetGraphics.h"

#include "Velmor/GUI/CWidget.h"

namespace Velmor::AppEngine
{

void CRecursiveWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
    mWidget.GetRecursiveDrawer().Draw(surface);
}

bool CRecursiveWidgetGraphics::HitTest(const Core::C2DPoint& point)
{
    return mWidget.GetRecursiveDrawer().HitTest(point);
}

bool CRecursiveWidgetGraphics::SetOpacity(double alpha)
{
    Graphics::I2DDrawer& drawer = mWidget.GetRecursiveDrawer();
    if (!mWidget.GetChildren().empty())
        return drawer.SetOpacity(1.0);
    // A widget at opacity 0.5 with alpha 0.5 gets 0.25; the drawer's own answer is dropped here
    // and false returned.
    drawer.SetOpacity(mWidget.GetOpacity() * alpha);
    return false;
}

bool CRecursiveWidgetGraphics::IsTransparent()
{
    return mWidget.IsTransparent();
}

void CRecursiveWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    mWidget.SetSize(size);
}

Core::C2DSize CRecursiveWidgetGraphics::GetSize() const
{
    return mWidget.GetSize();
}

Core::IEventProvider& CRecursiveWidgetGraphics::GetSizeChangedEvent()
{
    return mWidget.GetSizeChangedEvent();
}

} // namespace Velmor::AppEngine
