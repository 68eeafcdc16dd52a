/*
 * Checks how a layout cell and its widget hand size, position and visibility to each other. The
 * widget measures in pixels and the cell in unscaled units, so at scaling 2 a size is halved on
 * its way to the cell and doubled on its way back. Several setters only take effect on the widget
 * with a later call of PlaceAt, UpdateSize or UpdateVisibility, which fixes the order of calls in
 * the tests.
 */
#include "Velmor/GUI/Widgets/CWidgetLayoutCell.h"

#include "Velmor/GUI/CWidget.h"
#include "Velmor/Layout/CLayoutOptions.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Widgets
{
namespace
{

constexpr std::int32_t kColumn = static_cast<std::int32_t>(Layout::ELayoutType::Vertical);

/** A widget of 100 × 40 pixels in a cell of total scaling 2, laid out at (10, 6). */
struct CScaledWidgetCell
{
    // The comma expression sizes the widget first, so the cell is constructed on a widget that
    // already measures 100 × 40. This needs the widget to be declared before the cell.
    CScaledWidgetCell() : cell((widget.SetSize({100, 40}), widget), 0, 0, 0, kColumn)
    {
        cell.SetScaling(2.0);
        cell.SetLayoutEnabled(true, false);
        cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
    }
    GUI::CWidget widget;
    CWidgetLayoutCell cell;
};

TEST(WidgetLayoutCellTest, ScalingOffsetsAndTheWidgetsOwnSize)
{
    {
        CScaledWidgetCell scaled;
        EXPECT_EQ(scaled.cell.GetSize(), Core::C2DSize(50, 20));
        EXPECT_EQ(scaled.widget.GetSize(), Core::C2DSize(100, 40));
        // The position is not scaled: (10, 6) arrives as it is, not as (20, 12).
        EXPECT_EQ(scaled.widget.GetPosition(), Core::C2DPoint(10, 6));
        // 101 × 40 by itself: 50.5 rounds away from zero.
        scaled.widget.SetSize({101, 40});
        scaled.cell.UpdateSize();
        EXPECT_EQ(scaled.cell.GetSize(), Core::C2DSize(51, 20));
    }
    {
        // The offset moves the widget; a child cell keeps its place inside the widget.
        CScaledWidgetCell offset;
        GUI::CWidget inner;
        inner.SetSize({20, 10});
        CWidgetLayoutCell innerCell(inner, 0, 0, 0, kColumn);
        offset.cell.AddCell(&innerCell, Layout::CLayoutOptions(), 0);
        offset.cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
        const Core::C2DPoint before = inner.GetPosition();
        offset.cell.SetOffset(Core::C2DVector(3, 0));
        offset.cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
        // The cell's own scaling does not apply to the offset: 10 + 3 = 13, not 16.
        EXPECT_EQ(offset.widget.GetPosition(), Core::C2DPoint(13, 6));
        EXPECT_EQ(inner.GetPosition(), before);
        // The inner cell is destroyed before the outer one, so it is taken out first and the outer
        // cell keeps no pointer to it.
        offset.cell.RemoveCell(&innerCell, false);
    }
    {
        // Negative sizes reach the widget as 0; an explicit size no longer follows the widget.
        CScaledWidgetCell negative;
        negative.cell.SetExplicitSize(Core::C2DSize(-5, 10));
        negative.cell.PlaceAt(Core::C2DDoubleVector(0.0, 0.0));
        // The height is 10 * 2 = 20, and the width of -5 is held at 0 only for the widget. The
        // cell itself keeps -5.
        EXPECT_EQ(negative.widget.GetSize(), Core::C2DSize(0, 20));
        negative.widget.SetSize({60, 60});
        negative.cell.UpdateSize();
        EXPECT_EQ(negative.cell.GetSize(), Core::C2DSize(-5, 10));
    }
    {
        // With enable resize the widget's own size becomes the cell's fixed size.
        CScaledWidgetCell resizing;
        resizing.cell.SetEnableResize(true);
        resizing.widget.SetSize({80, 30});
        // The cell follows without a call of UpdateSize: 80 / 2 = 40 and 30 / 2 = 15.
        EXPECT_EQ(resizing.cell.GetSize(), Core::C2DSize(40, 15));
    }
}

TEST(WidgetLayoutCellTest, TheCellsDisplayAndTheWidgetsOwnWishBothShowIt)
{
    GUI::CWidget widget;
    widget.SetSize({30, 30});
    CWidgetLayoutCell cell(widget, 0, 0, 0, kColumn);
    cell.SetLayoutEnabled(true, false);
    cell.SetDisplayed(false);
    cell.UpdateVisibility();
    EXPECT_FALSE(widget.IsShown());
    cell.SetWidgetShown(false);
    cell.SetDisplayed(true);
    cell.UpdateVisibility();
    EXPECT_FALSE(widget.IsShown()) << "the widget's own wish is to stay hidden";
    cell.SetWidgetShown(true);
    // The wish takes effect at once here, because the cell is already displayed.
    EXPECT_TRUE(widget.IsShown());
    cell.SetDisplayed(false);
    // Placing applies the display state too, so UpdateVisibility is not needed.
    cell.PlaceAt(Core::C2DDoubleVector(0.0, 0.0));
    EXPECT_FALSE(widget.IsShown());
}

TEST(WidgetLayoutCellTest, AFittingCellSizesItsWidgetToTheContent)
{
    GUI::CWidget outer;
    GUI::CWidget a;
    GUI::CWidget b;
    a.SetSize({40, 10});
    b.SetSize({25, 12});
    CWidgetLayoutCell root(outer, 20, 10, 5, kColumn);
    CWidgetLayoutCell aCell(a, 0, 0, 0, kColumn);
    CWidgetLayoutCell bCell(b, 0, 0, 0, kColumn);
    root.AddCell(&aCell, Layout::CLayoutOptions(), 0);
    root.AddCell(&bCell, Layout::CLayoutOptions(), 0);
    root.SetFitWidth(true);
    root.SetFitHeight(true);
    // Sizes are settled before placing, since the second widget's position depends on the first
    // one's height.
    root.UpdateSize();
    root.Place(Core::C2DDoubleVector(0.0, 0.0), Core::C2DPoint(0, 0));
    // The width takes the wider child between two margins, 80, and the height adds both children
    // and the spacing, 47.
    EXPECT_EQ(outer.GetSize(), Core::C2DSize(20 + 40 + 20, 10 + 10 + 5 + 12 + 10));
    EXPECT_EQ(a.GetPosition(), Core::C2DPoint(20, 10));
    // Top margin, first child and spacing: 10 + 10 + 5 = 25.
    EXPECT_EQ(b.GetPosition().y, 25);
    root.RemoveCell(&aCell, false);
    root.RemoveCell(&bCell, false);
}

} // namespace
} // namespace Velmor::GUI::Widgets
