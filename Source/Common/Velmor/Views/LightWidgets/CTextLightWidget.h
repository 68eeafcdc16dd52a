#pragma once

#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"

namespace Velmor::GUI::LightWidgets
{

/** A light widget showing its own text: labels of dialogs and skin texts without a bound string.
    Owners change the text through GetText and set font, format and sizing on the drawer; a drawer
    that sizes itself to the text resizes the widget. [main thread] */
class CTextLightWidget : public CLightWidget
{
public:
    /** Opaque widgets fill the system control background behind the text. */
    explicit CTextLightWidget(bool transparent);
    ~CTextLightWidget() override;

    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    DataModel::CCaptureText& GetText() { return mText; }
    Graphics::CTextDrawer& GetDrawer() { return mDrawer; }

private:
    DataModel::CCaptureText mText{""};
    Graphics::CTextDrawer mDrawer{mText};
};

} // namespace Velmor::GUI::LightWidgets
