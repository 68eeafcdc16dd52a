#pragma once

#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::GUI::LightWidgets
{

/** A light widget showing a drawable it is given: canvases and the drawers of skin widgets.
    An owned drawable is deleted with the widget, after the widget has stopped listening to it;
    a borrowed one must outlive the widget. [main thread] */
class CGraphicsLightWidget : public CLightWidget
{
public:
    /** Throws std::invalid_argument for a null drawable (an owned one is never leaked). */
    CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned);
    ~CGraphicsLightWidget() override;

    Graphics::I2DGraphics& GetGraphics() override { return *mGraphics.Get(); }
    bool OwnsGraphics() const { return mGraphics.IsOwned(); }

private:
    Core::TOwnership<Graphics::I2DGraphics> mGraphics;
};

} // namespace Velmor::GUI::LightWidgets
