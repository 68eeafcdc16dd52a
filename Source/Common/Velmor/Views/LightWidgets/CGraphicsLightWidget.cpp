#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"

#include <stdexcept>

namespace Velmor::GUI::LightWidgets
{

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned) : mGraphics(graphics, owned)
{
    if (graphics == nullptr)
        throw std::invalid_argument("a graphics light widget needs a drawable");
    try
    {
        ConnectGraphics();
    }
    catch (...)
    {
        // A borrowed drawable outlives us: it must not keep a half-made subscription.
        DisconnectGraphics();
        throw;
    }
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
    DisconnectGraphics();
}

} // namespace Velmor::GUI::LightWidgets
