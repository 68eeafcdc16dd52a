#pragma once

#include "Velmor/Core/ICommand.h"
#include "Velmor/Layout/CGroupLayoutCell.h"

namespace Velmor::GUI
{
class CLightWidget;
}

namespace Velmor::GUI::Widgets
{

/** Ties a light widget to the layout tree: the cell takes its size from the widget's graphics
    (divided by the total scaling), gives the widget its position (with the offset) and size
    (times the total scaling, negative sizes as 0) when placed, hides it when the cell is not
    shown, and follows the size changes the widget makes by itself. Child cells are laid out in
    the widget's own coordinates. The widget must outlive the cell. */
class CLightWidgetLayoutCell final : public Layout::CGroupLayoutCell
{
public:
    CLightWidgetLayoutCell(CLightWidget& widget, int hMargin, int vMargin, int spacing, std::int32_t layoutType);
    ~CLightWidgetLayoutCell() override;

    /** A size the widget takes by itself becomes the cell's fixed size. */
    void SetEnableResize(bool enable) { mEnableResize = enable; }
    void SetWidgetShown(bool shown);
    bool IsWidgetShown() const { return mWidgetShown; }

    void UpdateSize() override;
    void UpdateVisibility() override;
    void Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local) override;
    void SetLayoutEnabled(bool enabled, bool update) override;
    void SetExplicitSize(const Core::C2DSize& size) override;

private:
    class CSizeListener final : public Core::ICommand
    {
    public:
        explicit CSizeListener(CLightWidgetLayoutCell& cell) : mCell(cell) {}
        void Execute() override { mCell.OnWidgetSizeChanged(); }

    private:
        CLightWidgetLayoutCell& mCell;
    };

    Core::C2DSize DivideByScaling(const Core::C2DSize& size) const;
    void OnWidgetSizeChanged();
    void Listen(bool listen);

    CLightWidget& mWidget;
    CSizeListener mListener;
    bool mListening = false;
    bool mEnableResize = false;
    bool mExplicitSet = false;
    bool mWidgetShown;
    bool mPlacing = false;
};

} // namespace Velmor::GUI::Widgets
