/*
 * Sets up a text drawer with system colors and ties it to the widget's lifetime.
 */
#include "Velmor/Views/LightWidgets/CTextLightWidget.h"

#include "Velmor/GUI/GUIBackend.h"

namespace Velmor::GUI::LightWidgets
{
namespace
{

// Splits a packed color with red in the high byte: 0x112233 gives 0x11, 0x22, 0x33.
Graphics::SRGBColor ToColor(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

} // namespace

CTextLightWidget::CTextLightWidget(bool transparent)
{
    mDrawer.SetTransparent(transparent);
    mDrawer.SetBackgroundColor(ToColor(GetSystemColor(3)));
    mDrawer.SetTextColor(ToColor(GetSystemColor(0)));
    ConnectGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
    DisconnectGraphics();
}

} // namespace Velmor::GUI::LightWidgets
