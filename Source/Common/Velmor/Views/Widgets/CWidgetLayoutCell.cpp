#include "Velmor/Views/Widgets/CWidgetLayoutCell.h"

#include "Velmor/GUI/CWidget.h"

namespace Velmor::GUI::Widgets
{

CWidgetLayoutCell::CWidgetLayoutCell(CWidget& widget, int hMargin, int vMargin, int spacing, std::int32_t layoutType)
    : CWidgetLayoutCellBase(widget.GetSize(), widget.IsShown(), widget.GetSizeChangedEvent(), hMargin, vMargin,
                            spacing, layoutType),
      mWidget(widget)
{
}

Core::C2DSize CWidgetLayoutCell::GetWidgetSize() const
{
    return mWidget.GetSize();
}

void CWidgetLayoutCell::SetWidgetSize(Core::C2DSize size)
{
    mWidget.SetSize(size);
}

void CWidgetLayoutCell::SetWidgetPosition(Core::C2DPoint position)
{
    mWidget.SetPosition(position);
}

void CWidgetLayoutCell::ShowWidget(bool show)
{
    mWidget.Show(show);
}

void CWidgetLayoutCell::AfterGroupUpdateSize()
{
    const bool fitWidth = IsFitWidth();
    const bool fitHeight = IsFitHeight();
    if (!fitWidth && !fitHeight)
        return;
    // A fitting axis takes the content plus the widget's border (frame less client area), which
    // the toolkit's widgets do not have; the cell's size only comes back through the scaling.
    const double t = GetTotalScaling();
    const Core::C2DSize cell = GetSize();
    const Core::C2DSize frame = mWidget.GetSize();
    const Core::C2DSize client = mWidget.GetBounds().GetSize();
    const Core::C2DSize target(fitWidth ? frame.width - client.width + RoundAway(cell.width * t)
                                        : RoundAway(cell.width * t),
                               fitHeight ? frame.height - client.height + RoundAway(cell.height * t)
                                         : RoundAway(cell.height * t));
    SetSize(DivideByScaling(target));
}

} // namespace Velmor::GUI::Widgets
