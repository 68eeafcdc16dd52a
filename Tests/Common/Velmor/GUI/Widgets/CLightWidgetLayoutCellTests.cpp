#include "Velmor/GUI/Widgets/CLightWidgetLayoutCell.h"

#include "Common/Velmor/GUI/LightWidgetTestSupport.h"
#include "Velmor/Layout/CLayoutOptions.h"

#include <gtest/gtest.h>

namespace Velmor::GUI::Widgets
{
namespace
{

using TestWidgets::CColorWidget;

constexpr std::int32_t kVertical = 0;

/** A light widget of 100 × 40 pixels in a cell of total scaling 2, laid out at (10, 6). */
struct CScaledCell
{
    CScaledCell() : widget("w", nullptr, {0, 0, 100, 40}), cell(widget, 0, 0, 0, kVertical)
    {
        cell.SetScaling(2.0);
        cell.SetLayoutEnabled(true, false);
        cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
    }
    CColorWidget widget;
    CLightWidgetLayoutCell cell;
};

TEST(LightWidgetLayoutCellTest, ScalingOffsetsAndTheWidgetsOwnSize)
{
    {
        // The cell measures 50 × 20 and gives its widget 100 × 40 back.
        CScaledCell scaled;
        EXPECT_EQ(scaled.cell.GetSize(), Core::C2DSize(50, 20));
        EXPECT_EQ(scaled.widget.GetSize(), Core::C2DSize(100, 40));
        EXPECT_EQ(scaled.widget.GetPosition(), Core::C2DPoint(10, 6));
        // The widget takes 101 × 40 by itself: the cell follows with 50.5 rounded away from zero.
        scaled.widget.SetSize({101, 40});
        scaled.cell.UpdateSize();
        EXPECT_EQ(scaled.cell.GetSize(), Core::C2DSize(51, 20));
    }
    {
        // An offset moves the widget by the offset times the scaling above the cell's own.
        CScaledCell offset;
        offset.cell.SetOffset(Core::C2DVector(3, 0));
        offset.cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
        EXPECT_EQ(offset.widget.GetPosition(), Core::C2DPoint(13, 6));
    }
    {
        // Negative sizes reach the widget as 0; an explicit size no longer follows the widget.
        CScaledCell negative;
        negative.cell.SetExplicitSize(Core::C2DSize(-5, 10));
        negative.cell.PlaceAt(Core::C2DDoubleVector(0.0, 0.0));
        EXPECT_EQ(negative.widget.GetSize(), Core::C2DSize(0, 20));
        negative.widget.SetSize({60, 60});
        negative.cell.UpdateSize();
        EXPECT_EQ(negative.cell.GetSize(), Core::C2DSize(-5, 10));
    }
    {
        // With enable resize, the widget's own size becomes the cell's fixed size.
        CScaledCell resizing;
        resizing.cell.SetEnableResize(true);
        resizing.widget.SetSize({80, 40});
        EXPECT_EQ(resizing.cell.GetSize(), Core::C2DSize(40, 20));
    }
}

TEST(LightWidgetLayoutCellTest, VisibilityFollowsTheCellAndTheWidgetsWish)
{
    CScaledCell shown;
    shown.cell.SetDisplayed(false);
    shown.cell.UpdateVisibility();
    EXPECT_FALSE(shown.widget.IsShown());
    shown.cell.SetWidgetShown(false);
    shown.cell.SetDisplayed(true);
    shown.cell.UpdateVisibility();
    EXPECT_FALSE(shown.widget.IsShown());
    shown.cell.SetWidgetShown(true);
    EXPECT_TRUE(shown.widget.IsShown());
}

} // namespace
} // namespace Velmor::GUI::Widgets
