/*
 * Hands the size, position and visibility set by the layout straight to a light widget. The base
 * starts from the widget's size and shown state and is given the size-changed event of the
 * widget's graphics, since that is where a light widget's size lives.
 */
#include "Velmor/Views/Widgets/CLightWidgetLayoutCell.h"

#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/Drawing/I2DGraphics.h"

namespace Velmor::GUI::Widgets
{

CLightWidgetLayoutCell::CLightWidgetLayoutCell(CLightWidget& widget, int hMargin, int vMargin, int spacing,
                                               std::int32_t layoutType)
    : CWidgetLayoutCellBase(widget.GetSize(), widget.IsShown(), widget.GetGraphics().GetSizeChangedEvent(), hMargin,
                            vMargin, spacing, layoutType),
      mWidget(widget)
{
}

Core::C2DSize CLightWidgetLayoutCell::GetWidgetSize() const
{
    return mWidget.GetSize();
}

void CLightWidgetLayoutCell::SetWidgetSize(Core::C2DSize size)
{
    mWidget.SetSize(size);
}

void CLightWidgetLayoutCell::SetWidgetPosition(Core::C2DPoint position)
{
    mWidget.SetPosition(position);
}

void CLightWidgetLayoutCell::ShowWidget(bool show)
{
    mWidget.Show(show);
}

} // namespace Velmor::GUI::Widgets
