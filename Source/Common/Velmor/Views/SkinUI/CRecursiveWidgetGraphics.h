#pragma once

#include "Velmor/Core/Events/TArgEventProvider.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"

namespace Velmor::GUI
{
class CWidget;
}

namespace Velmor::AppEngine
{

/** A native widget with its child widgets as a drawable (the image a drag of the widget shows).
    Everything goes to the widget, which it does not own and which must outlive it. Its own redraw
    event is never notified. [main thread] */
class CRecursiveWidgetGraphics final : public Graphics::I2DGraphics
{
public:
    explicit CRecursiveWidgetGraphics(GUI::CWidget& widget) : mWidget(widget) {}

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    /** With child widgets the tree is drawn opaque; alone, the widget's own opacity times alpha. */
    bool SetOpacity(double alpha) override;
    Core::TArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() override { return mRedrawEvent; }
    bool IsTransparent() override;
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() override;

private:
    GUI::CWidget& mWidget;
    Core::TArgEventProvider<const Core::C2DRectangle&> mRedrawEvent;
};

} // namespace Velmor::AppEngine
