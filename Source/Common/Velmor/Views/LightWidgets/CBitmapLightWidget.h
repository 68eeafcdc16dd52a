#pragma once

#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/Images/CImageGraphics.h"

namespace Velmor::GUI::LightWidgets
{

/** A light widget showing one picture: skin images, backgrounds, the parts of composite widgets.
    Owners set the picture, its fill mode and size on the drawable; the drawable's redraws and
    size changes reach the widget from construction until teardown begins. [main thread] */
class CBitmapLightWidget : public CLightWidget
{
public:
    CBitmapLightWidget();
    ~CBitmapLightWidget() override;

    Graphics::I2DGraphics& GetGraphics() override { return mImage; }
    Graphics::CImageGraphics& GetImageGraphics() { return mImage; }

private:
    Graphics::CImageGraphics mImage;
};

} // namespace Velmor::GUI::LightWidgets
