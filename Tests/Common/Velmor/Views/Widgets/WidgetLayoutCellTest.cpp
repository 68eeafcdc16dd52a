/*
 * Checks how a layout cell measures, places and shows its widget, running the same expectations on
 * a light and a native widget kind through typed tests. A shared helper builds a widget and its
 * cell at scaling 2, so sizes on the cell side are half those on the widget side. The cases change
 * the cell or the widget, then call UpdateSize, UpdateVisibility or PlaceAt where the change has
 * to be carried across. Two further tests nest native cells and take each child cell out of its
 * parent before it goes out of scope.
 */
#include "Velmor/Views/Widgets/CLightWidgetLayoutCell.h"
#include "Velmor/Views/Widgets/CWidgetLayoutCell.h"

#include "Common/Velmor/GUI/LightWidgetTestSupport.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/Layout/CLayoutOptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velmor::GUI::Widgets
{
namespace
{

using TestWidgets::CColorWidget;

constexpr std::int32_t kColumn = static_cast<std::int32_t>(Layout::ELayoutType::Vertical);

/** The two kinds of widget a cell carries, each 100 × 40 pixels. */
struct SLightWidgetKind
{
    using Widget = CColorWidget;
    using Cell = CLightWidgetLayoutCell;
    static std::unique_ptr<Widget> Make() { return std::make_unique<CColorWidget>("w", nullptr, Core::C2DRectangle(0, 0, 100, 40)); }
};
struct SNativeWidgetKind
{
    using Widget = GUI::CWidget;
    using Cell = CWidgetLayoutCell;
    static std::unique_ptr<Widget> Make()
    {
        auto widget = std::make_unique<GUI::CWidget>();
        widget->SetSize({100, 40});
        return widget;
    }
};

/** A cell of total scaling 2 laid out at (10, 6). */
template <class Kind>
struct CScaledCell
{
    CScaledCell()
    {
        cell.SetScaling(2.0);
        cell.SetLayoutEnabled(true, false);
        cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
    }
    // Declaration order matters: the widget is made first, then referenced, then handed to the
    // cell. Destruction runs backwards, so the cell goes while its widget still exists.
    std::unique_ptr<typename Kind::Widget> owned = Kind::Make();
    typename Kind::Widget& widget = *owned;
    typename Kind::Cell cell{widget, 0, 0, 0, kColumn};
};

// The fixture holds no state; each block builds its own CScaledCell, so a changed size or offset
// can't reach the next block.
template <class Kind>
class WidgetLayoutCellTest : public ::testing::Test
{
};
using Kinds = ::testing::Types<SLightWidgetKind, SNativeWidgetKind>;
TYPED_TEST_SUITE(WidgetLayoutCellTest, Kinds);

TYPED_TEST(WidgetLayoutCellTest, ScalingOffsetsAndTheWidgetsOwnSize)
{
    {
        // The cell measures 50 × 20 and gives its widget 100 × 40 back.
        CScaledCell<TypeParam> scaled;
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
        CScaledCell<TypeParam> offset;
        offset.cell.SetOffset(Core::C2DVector(3, 0));
        offset.cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
        // The shift is 3, not 6: the scaling of 2 was set on this cell itself, which leaves a
        // factor of 1 above it, so 10 + 3 × 1 = 13.
        EXPECT_EQ(offset.widget.GetPosition(), Core::C2DPoint(13, 6));
    }
    {
        // Negative sizes reach the widget as 0; an explicit size no longer follows the widget.
        CScaledCell<TypeParam> negative;
        negative.cell.SetExplicitSize(Core::C2DSize(-5, 10));
        negative.cell.PlaceAt(Core::C2DDoubleVector(0.0, 0.0));
        EXPECT_EQ(negative.widget.GetSize(), Core::C2DSize(0, 20));
        negative.widget.SetSize({60, 60});
        negative.cell.UpdateSize();
        // The cell itself keeps -5, as the cut to 0 happens on the way to the widget; following
        // the widget would have given 30 × 30.
        EXPECT_EQ(negative.cell.GetSize(), Core::C2DSize(-5, 10));
    }
    {
        // With enable resize, the widget's own size becomes the cell's fixed size.
        CScaledCell<TypeParam> resizing;
        resizing.cell.SetEnableResize(true);
        resizing.widget.SetSize({80, 30});
        // 80 × 30 over 2 reads as 40 × 15 with no UpdateSize call, unlike in the first block.
        EXPECT_EQ(resizing.cell.GetSize(), Core::C2DSize(40, 15));
    }
}

TYPED_TEST(WidgetLayoutCellTest, VisibilityFollowsTheCellAndTheWidgetsWish)
{
    CScaledCell<TypeParam> shown;
    shown.cell.SetDisplayed(false);
    shown.cell.UpdateVisibility();
    EXPECT_FALSE(shown.widget.IsShown());
    shown.cell.SetWidgetShown(false);
    shown.cell.SetDisplayed(true);
    shown.cell.UpdateVisibility();
    EXPECT_FALSE(shown.widget.IsShown()) << "the widget's own wish is to stay hidden";
    shown.cell.SetWidgetShown(true);
    // With the cell displayed, the wish takes effect without an UpdateVisibility call.
    EXPECT_TRUE(shown.widget.IsShown());
    shown.cell.SetDisplayed(false);
    // Placing the cell also applies the pending display change.
    shown.cell.PlaceAt(Core::C2DDoubleVector(0.0, 0.0));
    EXPECT_FALSE(shown.widget.IsShown());
}

TEST(NativeWidgetLayoutCellTest, ChildCellsKeepTheirPlaceInsideAnOffsetWidget)
{
    CScaledCell<SNativeWidgetKind> offset;
    GUI::CWidget inner;
    inner.SetSize({20, 10});
    CWidgetLayoutCell innerCell(inner, 0, 0, 0, kColumn);
    offset.cell.AddCell(&innerCell, Layout::CLayoutOptions(), 0);
    offset.cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
    const Core::C2DPoint before = inner.GetPosition();
    offset.cell.SetOffset(Core::C2DVector(3, 0));
    offset.cell.PlaceAt(Core::C2DDoubleVector(10.0, 6.0));
    EXPECT_EQ(offset.widget.GetPosition(), Core::C2DPoint(13, 6));
    EXPECT_EQ(inner.GetPosition(), before);
    // innerCell is declared after offset and so destroyed before it; removing it keeps the parent
    // from holding a pointer to a dead cell.
    offset.cell.RemoveCell(&innerCell, false);
}

TEST(NativeWidgetLayoutCellTest, AFittingCellSizesItsWidgetToTheContent)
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
    root.UpdateSize();
    root.Place(Core::C2DDoubleVector(0.0, 0.0), Core::C2DPoint(0, 0));
    EXPECT_EQ(outer.GetSize(), Core::C2DSize(20 + 40 + 20, 10 + 10 + 5 + 12 + 10));
    EXPECT_EQ(a.GetPosition(), Core::C2DPoint(20, 10));
    // Top margin 10, the height 10 of a and the spacing 5 put b at 25.
    EXPECT_EQ(b.GetPosition().y, 25);
    root.RemoveCell(&aCell, false);
    root.RemoveCell(&bCell, false);
}

} // namespace
} // namespace Velmor::GUI::Widgets
