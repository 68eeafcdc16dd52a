#pragma once

#include "Velmor/Views/Widgets/CWidgetLayoutCellBase.h"

namespace Velmor::GUI
{
class CWidget;
}

namespace Velmor::GUI::Widgets
{

/** Ties a native widget to the layout tree. On an axis that fits its content the widget keeps
    what it adds around its client area; the toolkit's widgets draw their client area over their
    whole frame, so they take the content's size. The widget must outlive the cell. */
class CWidgetLayoutCell final : public CWidgetLayoutCellBase
{
public:
    CWidgetLayoutCell(CWidget& widget, int hMargin, int vMargin, int spacing, std::int32_t layoutType);

private:
    Core::C2DSize GetWidgetSize() const override;
    void SetWidgetSize(Core::C2DSize size) override;
    void SetWidgetPosition(Core::C2DPoint position) override;
    void ShowWidget(bool show) override;
    void AfterGroupUpdateSize() override;

    CWidget& mWidget;
};

} // namespace Velmor::GUI::Widgets
