#pragma once

#include "Velmor/Core/Geometry/C2DSize.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Layout/CGroupLayoutCell.h"

namespace Velmor::GUI::Widgets
{

/** What the cells of native and light widgets share: the cell takes its size from the widget
    (divided by the total scaling), gives the widget its position (with the offset) and size
    (times the total scaling, negative sizes as 0) when placed, hides it when the cell is not
    shown, and follows the size changes the widget makes by itself. Child cells are laid out in
    the widget's own coordinates. The widget and its size event must outlive the cell. */
class CWidgetLayoutCellBase : public Layout::CGroupLayoutCell
{
public:
    ~CWidgetLayoutCellBase() override;

    /** A size the widget takes by itself becomes the cell's fixed size. */
    void SetEnableResize(bool enable) { mEnableResize = enable; }
    void SetWidgetShown(bool shown);
    bool IsWidgetShown() const { return mWidgetShown; }

    void UpdateSize() override;
    void UpdateVisibility() override;
    void Place(const Core::C2DDoubleVector& absolute, const Core::C2DPoint& local) override;
    void SetLayoutEnabled(bool enabled, bool update) override;
    void SetExplicitSize(const Core::C2DSize& size) override;

protected:
    CWidgetLayoutCellBase(Core::C2DSize widgetSize, bool widgetShown, Core::IEventProvider& sizeEvent, int hMargin,
                          int vMargin, int spacing, std::int32_t layoutType);

    /** The widget's size in pixels (for a light widget, its graphics'). */
    virtual Core::C2DSize GetWidgetSize() const = 0;
    virtual void SetWidgetSize(Core::C2DSize size) = 0;
    virtual void SetWidgetPosition(Core::C2DPoint position) = 0;
    virtual void ShowWidget(bool show) = 0;
    /** After the group measured: a native widget fits its frame around the content. */
    virtual void AfterGroupUpdateSize() {}

    Core::C2DSize DivideByScaling(const Core::C2DSize& size) const;
    static int RoundAway(double value);

private:
    class CSizeListener final : public Core::ICommand
    {
    public:
        explicit CSizeListener(CWidgetLayoutCellBase& cell) : mCell(cell) {}
        void Execute() override { mCell.OnWidgetSizeChanged(); }

    private:
        CWidgetLayoutCellBase& mCell;
    };

    void OnWidgetSizeChanged();
    void Listen(bool listen);

    Core::IEventProvider& mSizeEvent;
    CSizeListener mListener;
    bool mListening = false;
    bool mEnableResize = false;
    bool mExplicitSet = false;
    bool mWidgetShown;
    bool mPlacing = false;
};

} // namespace Velmor::GUI::Widgets
