#pragma once

#include "Velmor/Views/Widgets/CWidgetLayoutCellBase.h"

namespace Velmor::GUI
{
class CLightWidget;
}

namespace Velmor::GUI::Widgets
{

/** Ties a light widget to the layout tree; its size is the size of its graphics. The widget must
    outlive the cell. */
class CLightWidgetLayoutCell final : public CWidgetLayoutCellBase
{
public:
    CLightWidgetLayoutCell(CLightWidget& widget, int hMargin, int vMargin, int spacing, std::int32_t layoutType);

private:
    Core::C2DSize GetWidgetSize() const override;
    void SetWidgetSize(Core::C2DSize size) override;
    void SetWidgetPosition(Core::C2DPoint position) override;
    void ShowWidget(bool show) override;

    CLightWidget& mWidget;
};

} // namespace Velmor::GUI::Widgets
