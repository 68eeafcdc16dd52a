/*
 * Checks how a group cell measures its children, shares out free space and places them in rows,
 * columns and stacks. A table of cases runs through one parameterized test, and separate tests
 * cover explicit positions, hidden children, relative sizes and the insertion point. Each builds
 * the group with its layout disabled, adds the children and then enables the layout, which
 * measures and places everything in one go. The last tests place the same children repeatedly,
 * since a placement must start from measured sizes and not from its own earlier result.
 */
#include "LayoutTestCells.h"
#include "Velmor/Layout/CGroupLayoutCell.h"

#include <gtest/gtest.h>

#include <vector>

namespace Velmor::Layout
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CNaturalCell;

constexpr int32_t kRow = static_cast<int32_t>(ELayoutType::Horizontal);
constexpr int32_t kColumn = static_cast<int32_t>(ELayoutType::Vertical);
constexpr int32_t kStack = static_cast<int32_t>(ELayoutType::Stack);

// A child's natural size with its share of the free space. With flex 0 it keeps that size, and a
// minWidth of -1 sets no limit.
struct SChild
{
    C2DSize size;
    // Free space is split in proportion to flex. In a row of 120, two children of 10 leave 100, so
    // flex 1 and 3 add 25 and 75 and give widths of 35 and 85. The share can be negative: two
    // children of 50 in a row of 80 lose 10 each.
    float flex = 0.0f;
    int minWidth = -1;
};

struct SGroupCase
{
    const char* name;
    int32_t type;
    int margin;
    int spacing;
    // The weight of every gap in the same split. With flex 1 and 3 and one gap of weight 1, the
    // 100 free pixels fall into five parts of 20, so the children become 30 and 70 with a gap of
    // 20 between them.
    double spacingFlex;
    C2DSize explicitSize; // (0, 0): fits its content
    // Starts a new line when the next child would pass the available width. With children of 40
    // and spacing 10, two take 90 of 100 and the third would need 140, so it moves to y 20. The
    // spacing is not added between the lines.
    bool reflow;
    bool flip;
    std::vector<SChild> children;
    C2DSize groupSize;
    // May be shorter than the list of children, as may sizes. Only the entries present are
    // compared, so a case can leave either list empty.
    std::vector<C2DPoint> positions; // local, inside the margins
    std::vector<C2DSize> sizes;
};

class GroupLayoutTable : public ::testing::TestWithParam<SGroupCase>
{
};

TEST_P(GroupLayoutTable, MeasuresSizesAndPlaces)
{
    const SGroupCase& c = GetParam();
    CGroupLayoutCell group(c.explicitSize, c.margin, c.margin, c.spacing, c.type);
    // An axis given as 0 fits its content and any other value is kept. The two axes are chosen
    // separately, so {100, 0} fixes the width and lets the height follow the lines.
    group.SetFit(c.explicitSize.width == 0, c.explicitSize.height == 0);
    group.SetSpacingFlex(c.spacingFlex);
    group.SetReflow(c.reflow);
    group.SetFlip(c.flip);
    std::vector<CNaturalCell*> cells;
    for (const SChild& child : c.children)
    {
        auto* cell = new CNaturalCell(child.size);
        cell->SetMinSize({child.minWidth, -1});
        CLayoutOptions options;
        options.SetFlex(child.flex);
        // Aligned to the start on both axes, because the default would centre a child in spare
        // room and mix that offset into the expected positions.
        options.SetVAlign(0);
        options.SetHAlign(0);
        // The 1 hands the cell to the group, which is why nothing here deletes it. The pointers
        // kept in cells are valid only as long as the group lives.
        group.AddCell(cell, options, 1);
        cells.push_back(cell);
    }
    group.SetLayoutEnabled(true, true);

    EXPECT_EQ(group.GetSize(), c.groupSize);
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        if (i < c.positions.size())
        {
            EXPECT_EQ(cells[i]->GetPosition(), c.positions[i]) << "child " << i;
        }
        if (i < c.sizes.size())
        {
            EXPECT_EQ(cells[i]->GetSize(), c.sizes[i]) << "child " << i;
        }
    }

    // Nothing changed: a second pass changes nothing.
    group.Update();
    EXPECT_EQ(group.GetSize(), c.groupSize);
    for (std::size_t i = 0; i < cells.size() && i < c.positions.size(); ++i)
    {
        EXPECT_EQ(cells[i]->GetPosition(), c.positions[i]) << "child " << i << " after a second update";
    }
}

// Fractions are carried along and not rounded per gap: 10 free pixels over four gaps are 2.5 each,
// so the children start at 0, 12.5, 25, 37.5 and 50, and the halves round up to 13 and 38. In a
// stack the largest flex fills the inner area and the others grow in proportion: flex 1 against 2
// takes half of the 80 × 60 left over, giving 50 × 40. An empty row or column keeps only the
// margins along its own direction, and spacing needs two children to count.
const SGroupCase kGroupCases[] = {
    {"RowWithMarginsAndSpacing", kRow, 5, 4, 0.0, {}, false, false,
     {{{10, 6}}, {{20, 8}}, {{30, 4}}}, {78, 18},
     {{0, 0}, {14, 0}, {38, 0}}, {}},
    {"FractionalGapsCarryTheirRemainder", kRow, 0, 0, 1.0, {60, 10}, false, false,
     {{{10, 10}}, {{10, 10}}, {{10, 10}}, {{10, 10}}, {{10, 10}}}, {60, 10},
     {{0, 0}, {13, 0}, {25, 0}, {38, 0}, {50, 0}}, {}},
    {"FlexOneAndThree", kRow, 0, 0, 0.0, {120, 10}, false, false,
     {{{10, 10}, 1.0f}, {{10, 10}, 3.0f}}, {120, 10},
     {{0, 0}, {35, 0}}, {{35, 10}, {85, 10}}},
    {"FlexWithSpacingFlex", kRow, 0, 0, 1.0, {120, 10}, false, false,
     {{{10, 10}, 1.0f}, {{10, 10}, 3.0f}}, {120, 10},
     {{0, 0}, {50, 0}}, {{30, 10}, {70, 10}}},
    {"NegativeFreeSpaceShrinksFlexibleChildren", kRow, 0, 0, 0.0, {80, 10}, false, false,
     {{{50, 10}, 1.0f}, {{50, 10}, 1.0f}}, {80, 10},
     {{0, 0}, {40, 0}}, {{40, 10}, {40, 10}}},
    {"ALimitRefusesShrinkingAndKeepsWhatItRefused", kRow, 0, 0, 0.0, {80, 10}, false, false,
     {{{50, 10}, 1.0f, 50}, {{50, 10}, 1.0f}}, {80, 10},
     {{0, 0}, {50, 0}}, {{50, 10}, {40, 10}}},
    {"NegativeSpacingOverlaps", kRow, 0, -5, 0.0, {}, false, false,
     {{{10, 10}}, {{10, 10}}}, {15, 10},
     {{0, 0}, {5, 0}}, {}},
    {"ColumnKeepsItsRunAtTheStart", kColumn, 0, 2, 0.0, {10, 40}, false, false,
     {{{10, 10}}, {{10, 10}}}, {10, 40},
     {{0, 0}, {0, 12}}, {}},
    {"ReflowWrapsAtTheAvailableWidth", kRow, 0, 10, 0.0, {100, 0}, true, false,
     {{{40, 20}}, {{40, 20}}, {{40, 20}}}, {100, 40},
     {{0, 0}, {50, 0}, {0, 20}}, {}},
    {"FlipPlacesFromTheLastChild", kRow, 0, 0, 0.0, {}, false, true,
     {{{10, 10}}, {{20, 10}}}, {30, 10},
     {{20, 0}, {0, 0}}, {}},
    {"StackLargestFlexFillsTheInnerArea", kStack, 5, 0, 0.0, {100, 80}, false, false,
     {{{10, 10}, 2.0f}, {{10, 10}, 1.0f}}, {100, 80},
     {{0, 0}, {0, 0}}, {{90, 70}, {50, 40}}},
    {"EmptyRow", kRow, 3, 9, 0.0, {}, false, false, {}, {6, 0}, {}, {}},
    {"EmptyColumn", kColumn, 3, 9, 0.0, {}, false, false, {}, {0, 6}, {}, {}},
    {"EmptyStack", kStack, 3, 9, 0.0, {}, false, false, {}, {0, 0}, {}, {}},
    {"EmptyReflowingRow", kRow, 3, 9, 0.0, {}, true, false, {}, {6, 6}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GroupLayoutTable, ::testing::ValuesIn(kGroupCases),
                         [](const ::testing::TestParamInfo<SGroupCase>& info) { return info.param.name; });

TEST(GroupLayout, ExplicitPositionsAndAlignmentAcrossTheRow)
{
    CGroupLayoutCell group(0, 40, 4, 4, 2, kRow);
    group.SetFit(true, false);
    auto* placed = new CNaturalCell(10, 10);
    auto* centred = new CNaturalCell(10, 10);
    auto* bottom = new CNaturalCell(10, 10);
    CLayoutOptions explicitOptions;
    // Counted from the group's outer edge, while GetPosition is relative to the inside of the
    // margins, so 30 becomes 30 - 4 = 26. The following children continue from there, at 26 + 10 +
    // 2 = 38 and then at 50.
    explicitOptions.SetHPosition(30);
    explicitOptions.SetVAlign(0);
    group.AddCell(placed, explicitOptions, 1);
    group.AddCell(centred, CLayoutOptions(), 1);
    CLayoutOptions bottomOptions;
    bottomOptions.SetVAlign(2);
    group.AddCell(bottom, bottomOptions, 1);
    group.SetLayoutEnabled(true, true);

    // Measured from the group's edge: 30 + 10 + 2 + 10 + 2 + 10 + 4.
    EXPECT_EQ(group.GetSize(), C2DSize(68, 40));
    EXPECT_EQ(placed->GetPosition(), C2DPoint(26, 0));
    // The inner height is 40 - 2 × 4 = 32. The default alignment centres the child at (32 - 10) /
    // 2 = 11, and the bottom one starts at 32 - 10 = 22.
    EXPECT_EQ(centred->GetPosition(), C2DPoint(38, 11));
    EXPECT_EQ(bottom->GetPosition(), C2DPoint(50, 22));
    EXPECT_EQ(bottom->GetAbsolutePosition().y, 26.0) << "a bottom child sits v margin from the bottom";
}

TEST(GroupLayout, AHiddenChildTakesNoRoomAndSitsAtTheOrigin)
{
    CGroupLayoutCell group(0, 0, 0, 0, 3, kColumn);
    auto* first = new CNaturalCell(10, 10);
    auto* hidden = new CNaturalCell(10, 10);
    auto* last = new CNaturalCell(10, 10);
    group.AddCell(first, CLayoutOptions(), 1);
    group.AddCell(hidden, CLayoutOptions(), 1);
    group.AddCell(last, CLayoutOptions(), 1);
    group.SetLayoutEnabled(true, true);
    ASSERT_EQ(last->GetPosition(), C2DPoint(0, 26));

    // No Update call is needed, since hiding the child makes the group lay itself out again. One
    // spacing goes with the child: 10 + 3 + 10 = 23.
    hidden->SetDisplayed(false);
    EXPECT_EQ(group.GetSize(), C2DSize(10, 23));
    EXPECT_EQ(first->GetPosition(), C2DPoint(0, 0));
    EXPECT_EQ(last->GetPosition(), C2DPoint(0, 13));
}

TEST(GroupLayout, RelativeSizesFollowTheInnerAreaAndMeasureAtTheMinimum)
{
    CGroupLayoutCell group(100, 0, 10, 0, 0, kRow);
    group.SetFit(false, true);
    auto* half = new CNaturalCell(10, 10);
    half->SetMinSize({7, -1});
    CLayoutOptions options;
    // Half of the inner width: 100 less two margins of 10 leaves 80, so the child becomes 40 wide
    // and the content 40 + 20 = 60. Measuring uses the minimum of 7 and gives 27, which keeps a
    // relative width from feeding back into the size it depends on.
    options.SetWidth(0.5f);
    group.AddCell(half, options, 1);
    group.SetLayoutEnabled(true, true);
    EXPECT_EQ(half->GetSize().width, 40);
    EXPECT_EQ(group.GetContentSize().width, 60) << "after the placement the content holds the relative width";
    group.ComputeContentSize(true);
    EXPECT_EQ(group.GetContentSize().width, 27) << "measuring counts the minimum width";
}

TEST(GroupLayout, InsertionPointAndRemoval)
{
    CGroupLayoutCell group(0, 0, 0, 0, 0, kRow);
    // The widths 1, 2 and 4 make each order of the cells visible in the positions: c at 3 means
    // that both a and b come before it.
    auto* a = new CNaturalCell(1, 1);
    auto* b = new CNaturalCell(2, 1);
    auto* c = new CNaturalCell(4, 1);
    group.AddCell(a, CLayoutOptions(), 1);
    group.AddCell(c, CLayoutOptions(), 1);
    group.SetInsertionPoint(a);
    group.AddCell(b, CLayoutOptions(), 1);
    // The point moves on to the cell just added, so several cells added in a row keep their order.
    EXPECT_EQ(group.GetInsertionPoint(), b);
    group.SetLayoutEnabled(true, true);
    EXPECT_EQ(c->GetPosition().x, 3) << "b went between a and c";

    group.SetInsertionPoint(nullptr);
    EXPECT_EQ(group.GetInsertionPoint(), nullptr);
    group.RemoveCell(b, true);
    EXPECT_EQ(group.GetInsertionPoint(), c) << "removal returns the point to the end";
    EXPECT_EQ(group.GetSize().width, 5);
    EXPECT_EQ(group.AddCell(nullptr, CLayoutOptions(), 1), nullptr);
}

} // namespace
} // namespace Velmor::Layout

namespace Velmor::Layout
{
namespace
{

TEST(GroupLayout, RepeatedPlacementsShareFreeSpaceFromTheMeasuredSizes)
{
    // A limit refuses part of the shrinking, so the content stays wider than the row: placing
    // again must not shrink the other child a little more each time.
    CGroupLayoutCell column(0, 0, 0, 0, 0, static_cast<int32_t>(ELayoutType::Vertical));
    // Only the inner row is under test. It sits in a column so that its placement is also driven
    // by a parent.
    auto* row = new CGroupLayoutCell(80, 10, 0, 0, 0, static_cast<int32_t>(ELayoutType::Horizontal));
    row->SetFit(false, false);
    auto* limited = new Testing::CNaturalCell(50, 10);
    limited->SetMinSize({50, -1});
    auto* free = new Testing::CNaturalCell(50, 10);
    CLayoutOptions flexible;
    flexible.SetFlex(1.0f);
    row->AddCell(limited, flexible, 1);
    row->AddCell(free, flexible, 1);
    column.AddCell(row, CLayoutOptions(), 1);
    column.SetLayoutEnabled(true, true);
    // The missing 20 pixels are split as 10 each. The limited child refuses its part and the other
    // does not take it over, so the content stays at 90 in a row of 80. Sharing again from these
    // sizes would take 5 more and leave 35.
    ASSERT_EQ(free->GetSize().width, 40);
    for (int pass = 0; pass < 3; ++pass)
    {
        column.Update();
        row->ApplyPosition();
        // A different offset each time, so every pass really moves the row.
        row->SetOffset({pass + 1, 0});
    }
    EXPECT_EQ(free->GetSize().width, 40);
    EXPECT_EQ(limited->GetSize().width, 50);
}

TEST(GroupLayout, RepeatedPlacementsStartTheGapsFromTheSpacing)
{
    // An explicit position keeps the content narrower than the row after the gaps took their
    // share; placing again must not widen the gaps once more.
    CGroupLayoutCell row(100, 10, 0, 0, 0, static_cast<int32_t>(ELayoutType::Horizontal));
    row.SetFit(false, false);
    row.SetSpacingFlex(1.0);
    row.AddCell(new Testing::CNaturalCell(10, 10), CLayoutOptions(), 1);
    CLayoutOptions placed;
    placed.SetHPosition(20);
    row.AddCell(new Testing::CNaturalCell(10, 10), placed, 1);
    auto* last = new Testing::CNaturalCell(10, 10);
    row.AddCell(last, CLayoutOptions(), 1);
    row.SetLayoutEnabled(true, true);
    // The explicit position gives a measured content of 20 + 10 + 10 = 40, so 60 pixels are free
    // and each of the two gaps gets 30. The last child lands at 20 + 10 + 30 = 60. The content
    // then ends at 70, and sharing out the remaining 30 again would push it to 75.
    ASSERT_EQ(last->GetPosition().x, 60);
    row.ApplyPosition();
    row.ApplyPosition();
    EXPECT_EQ(last->GetPosition().x, 60);
}

} // namespace
} // namespace Velmor::Layout
