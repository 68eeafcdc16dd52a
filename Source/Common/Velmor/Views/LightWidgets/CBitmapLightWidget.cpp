/*
 * Subscribes the widget to its picture, and unsubscribes while the picture member still exists.
 */
#include "Velmor/Views/LightWidgets/CBitmapLightWidget.h"

namespace Velmor::GUI::LightWidgets
{

CBitmapLightWidget::CBitmapLightWidget()
{
    ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
    DisconnectGraphics();
}

} // namespace Velmor::GUI::LightWidgets
