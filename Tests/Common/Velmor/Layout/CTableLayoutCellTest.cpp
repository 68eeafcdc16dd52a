/*
 * Builds small tables from leaves of known natural size and checks the resulting columns, row
 * heights and positions. A test adds rows, then cells into the current row, and calls
 * SetLayoutEnabled before it reads the geometry. The last two constructor arguments are the gaps
 * between columns and rows, the two before them the horizontal and vertical margins. Later
 * changes, such as a removed or destroyed cell, show in the size without a further call.
 */
#include "LayoutTestCells.h"
#include "Velmor/Layout/CTableLayoutCell.h"

#include <gtest/gtest.h>

namespace Velmor::Layout
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CNaturalCell;

// Needs a row in the table, as AddCell returns null without one. The 1 hands the heap cell over to
// the table, where cells on the stack are passed with 0, so callers use the returned pointer just
// to look at the cell.
CNaturalCell* AddLeaf(CTableLayoutCell& table, int width, int height, CLayoutOptions options = CLayoutOptions())
{
    auto* cell = new CNaturalCell(width, height);
    EXPECT_NE(table.AddCell(cell, options, 1), nullptr);
    return cell;
}

TEST(TableLayout, RowsOfTwoAndThreeCellsMakeThreeColumns)
{
    CTableLayoutCell table(0, 0, 0, 0, 4, 0);
    CNaturalCell orphan(1, 1);
    EXPECT_EQ(table.AddCell(&orphan, CLayoutOptions(), 0), nullptr) << "no row yet";
    table.AddRow({});
    CNaturalCell* a = AddLeaf(table, 10, 5);
    CNaturalCell* b = AddLeaf(table, 20, 5);
    table.AddRow({});
    AddLeaf(table, 5, 5);
    AddLeaf(table, 5, 5);
    CNaturalCell* longest = AddLeaf(table, 30, 5);
    table.SetLayoutEnabled(true, true);
    EXPECT_EQ(table.GetColumnCount(), 3);
    // A column is as wide as its widest cell: max(10, 5), max(20, 5) and 30, with two gaps of 4,
    // make 68.
    EXPECT_EQ(table.GetSize().width, 10 + 4 + 20 + 4 + 30);
    EXPECT_EQ(a->GetPosition().x, 0);
    EXPECT_EQ(b->GetPosition().x, 14 + 0) << "the first row fills the first two columns";

    table.RemoveCell(longest, true);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetSize().width, 10 + 4 + 20) << "one column and one gap fewer";
}

TEST(TableLayout, RowHeightsSpacingAndMargins)
{
    CTableLayoutCell table(0, 0, 0, 2, 0, 5);
    table.AddRow({});
    AddLeaf(table, 10, 20);
    table.AddRow({});
    CNaturalCell* lower = AddLeaf(table, 10, 30);
    table.SetLayoutEnabled(true, true);
    // The margin counts at top and bottom and the spacing once between the rows: 2 + 20 + 5 + 30 +
    // 2 = 59.
    EXPECT_EQ(table.GetContentSize().height, 59);
    EXPECT_EQ(table.GetSize().height, 59);
    EXPECT_EQ(lower->GetAbsolutePosition().y, 2.0 + 20 + 5);
    EXPECT_EQ(lower->GetPosition(), C2DPoint(0, 0)) << "local positions are relative to the row";
}

TEST(TableLayout, ARelativeRowTakesItsShareAndNothingWhileMeasuring)
{
    CTableLayoutCell table(20, 104, 0, 2, 0, 0);
    table.SetFit(false, false);
    CTableLayoutCell::SRowOptions half;
    half.relativeHeight = 0.5;
    table.AddRow(half);
    CLayoutOptions fill;
    fill.SetHeight(1.0f);
    CNaturalCell* cell = AddLeaf(table, 10, 3, fill);
    table.SetLayoutEnabled(true, true);
    // The share is taken from the height inside the margins: (104 - 2 * 2) * 0.5 = 50. The leaf, 3
    // high by nature, is stretched to the whole row by its relative height of 1.
    EXPECT_EQ(table.GetRowHeights().at(0), 50);
    EXPECT_EQ(cell->GetSize().height, 50);
    table.ComputeContentSize(true);
    // Just the two margins of 2 are left.
    EXPECT_EQ(table.GetContentSize().height, 4) << "the relative row adds nothing to the measurement";
}

TEST(TableLayout, ACentredCellSitsInTheMiddleOfItsColumn)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    table.AddRow({});
    CLayoutOptions centred;
    CNaturalCell* narrow = AddLeaf(table, 10, 10, centred);
    table.AddRow({});
    AddLeaf(table, 25, 10);
    table.SetLayoutEnabled(true, true);
    // Half of the free width, (25 - 10) / 2 = 7.5, is cut to a whole 7.
    EXPECT_EQ(narrow->GetPosition().x, 7);
}

TEST(TableLayout, AnEmptyTableKeepsItsContentSize)
{
    CTableLayoutCell table(0, 0, 3, 3, 0, 0);
    table.ComputeContentSize(true);
    // A table that never had a row measures 0, without its margins of 3.
    EXPECT_EQ(table.GetContentSize(), C2DSize(0, 0));
    ITableLayoutRow* row = table.AddRow({});
    AddLeaf(table, 10, 10);
    table.SetLayoutEnabled(true, true);
    ASSERT_EQ(table.GetSize(), C2DSize(16, 16));
    row->Remove();
    EXPECT_EQ(table.GetRowCount(), 0);
    // With no row left there is nothing to measure, so the last result, 3 + 10 + 3 = 16 each way,
    // stays.
    EXPECT_EQ(table.GetContentSize(), C2DSize(16, 16));
}

TEST(TableLayout, CellsAndRowsGoWhereTheCursorsSay)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    ITableLayoutRow* first = table.AddRow({});
    CNaturalCell* a = AddLeaf(table, 1, 1);
    table.AddRow({});
    CNaturalCell* c = AddLeaf(table, 4, 1);
    table.SetCurrentRow(first);
    CNaturalCell* b = AddLeaf(table, 2, 1);
    // An added cell becomes the insertion point, so the next one would follow it.
    EXPECT_EQ(table.GetInsertionPoint(), b);
    // A null insertion point means the front of the current row, which makes the first row 8, 1
    // and 2 wide.
    table.SetInsertionPoint(nullptr);
    CNaturalCell* front = AddLeaf(table, 8, 1);
    table.SetLayoutEnabled(true, true);
    EXPECT_EQ(front->GetPosition().x, 0);
    EXPECT_EQ(a->GetPosition().x, 8);
    EXPECT_EQ(b->GetPosition().x, 9);
    EXPECT_EQ(c->GetPosition().x, 2) << "centred in the first column, 8 wide";
    EXPECT_EQ(table.GetColumnCount(), 3);
}

TEST(TableLayout, ABorrowedCellOutlivesItsTableAndADestroyedCellLeavesIt)
{
    CNaturalCell borrowed(5, 5);
    {
        CTableLayoutCell table(0, 0, 0, 0, 0, 0);
        table.AddRow({});
        table.AddCell(&borrowed, CLayoutOptions(), 0);
        {
            CNaturalCell temporary(7, 7);
            table.AddCell(&temporary, CLayoutOptions(), 0);
            table.SetLayoutEnabled(true, true);
            ASSERT_EQ(table.GetSize().width, 12);
        }
        // The destructor of the temporary cell took it out of the table, so the width falls from 5
        // + 7 to 5.
        EXPECT_EQ(table.GetSize().width, 5);
    }
    // The table detaches a borrowed cell when it dies; a stale parent would point to a destroyed
    // table.
    EXPECT_EQ(borrowed.GetParent(), nullptr);
}

} // namespace
} // namespace Velmor::Layout
