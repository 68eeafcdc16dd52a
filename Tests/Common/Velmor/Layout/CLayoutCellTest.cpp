/*
 * Checks the rules a single cell follows for its size, its change events and its place in a
 * parent. Limits are applied on every size change, a changed child makes the groups above it
 * measure again, and suspended notifications are reduced to one when they resume. The lifetime
 * tests destroy cells and groups in different orders, since a child may belong to its group or
 * only be borrowed by it. The last tests cover values that are not finite and the change event of
 * the layout options.
 */
#include "LayoutTestCells.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Layout/CGroupLayoutCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace Velmor::Layout
{
namespace
{

using Core::C2DSize;
using Testing::CNaturalCell;

struct SCounter
{
    int count = 0;
    void Count() { ++count; }
};

TEST(LayoutCell, SetSizeAppliesFixedDimensionsThenMaximumThenMinimum)
{
    CLayoutCell cell;
    cell.SetMaxSize({20, -1});
    cell.SetMinSize({30, 0}); // above the maximum: the minimum wins
    // The width goes from 50 to the maximum of 20 and then up to the minimum of 30. The height has
    // no maximum, since -1 means no limit, and its minimum of 0 raises -7 to 0.
    cell.SetSize({50, -7});
    EXPECT_EQ(cell.GetSize(), C2DSize(30, 0));

    cell.SetMaxSize({-1, -1});
    cell.SetMinSize({-1, -1});
    // Takes effect at once, without another SetSize. The 99 is ignored because only the width is
    // being fixed.
    cell.SetFixedWidth({12, 99});
    EXPECT_EQ(cell.GetSize(), C2DSize(12, 0)) << "only the width is fixed";
    cell.SetSize({40, 40});
    EXPECT_EQ(cell.GetSize(), C2DSize(12, 40)) << "a fixed width survives SetSize";

    cell.SetMaxSize({0, 0}); // 0 is a real limit, also for a fixed dimension
    cell.SetSize({5, 5});
    EXPECT_EQ(cell.GetSize(), C2DSize(0, 0));
    cell.SetFixedSize({500, 500}); // stored as given, beyond the maximum
    EXPECT_EQ(cell.GetSize(), C2DSize(500, 500));
}

TEST(LayoutCell, SuspendedNotificationsReportOnlyANetChange)
{
    CLayoutCell cell;
    SCounter sizeEvents;
    Core::TCommand<SCounter> listener(&sizeEvents, &SCounter::Count);
    cell.GetSizeChangedEvent().AddListener(listener);
    cell.SetSize({1, 1});
    ASSERT_EQ(sizeEvents.count, 1);

    // The return value is the previous state, which lets a caller restore it: true here, and false
    // when notifications are switched on again below.
    EXPECT_TRUE(cell.EnableNotifications(false));
    cell.SetSize({2, 2});
    cell.SetSize({3, 3});
    cell.SetSize({1, 1});
    EXPECT_FALSE(cell.EnableNotifications(true));
    EXPECT_EQ(sizeEvents.count, 1) << "three changes and a return to the first size notify nothing";

    cell.EnableNotifications(false);
    cell.SetSize({4, 4});
    cell.EnableNotifications(true);
    EXPECT_EQ(sizeEvents.count, 2);
}

TEST(LayoutCell, DisabledLayoutKeepsTheRootUnmeasuredUntilEnabled)
{
    CGroupLayoutCell root(0, 0, 2, 2, 0, static_cast<int32_t>(ELayoutType::Horizontal));
    root.AddCell(new CNaturalCell(10, 10), CLayoutOptions(), 1);
    root.SetScaling(2.0);
    // Neither the scaling nor the minimum triggers a measurement while the layout is off, so the
    // size stays 0 × 0 even though the minimum is 1 × 1. Once enabled, the size is 10 + 2 × 2 = 14
    // and is reported unscaled.
    root.SetMinSize({1, 1});
    EXPECT_EQ(root.GetSize(), C2DSize(0, 0));
    root.SetLayoutEnabled(true, true);
    EXPECT_EQ(root.GetSize(), C2DSize(14, 14));
}

TEST(LayoutCell, HidingAChildMakesItsParentMeasureAgain)
{
    CGroupLayoutCell root(0, 0, 0, 0, 5, static_cast<int32_t>(ELayoutType::Horizontal));
    auto* first = new CNaturalCell(10, 10);
    auto* second = new CNaturalCell(20, 10);
    root.AddCell(first, CLayoutOptions(), 1);
    root.AddCell(second, CLayoutOptions(), 1);
    root.SetLayoutEnabled(true, true);
    ASSERT_EQ(root.GetSize().width, 35);

    second->SetDisplayed(false);
    // The spacing before the hidden child goes as well, so 10 + 5 + 20 = 35 shrinks to 10 and not
    // to 15.
    EXPECT_EQ(root.GetSize().width, 10) << "the hidden child's size did not change, its parent's did";
    EXPECT_FALSE(second->IsShownInTree());
    second->SetDisplayed(true);
    EXPECT_EQ(root.GetSize().width, 35);
}

TEST(LayoutCell, AChildDestroyedInAGroupLeavesItFirst)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, static_cast<int32_t>(ELayoutType::Horizontal));
    auto kept = std::make_unique<CNaturalCell>(10, 10);
    auto dropped = std::make_unique<CNaturalCell>(20, 10);
    // The 0 leaves ownership with the caller, here a unique_ptr. Passing 1 as well as holding the
    // pointer would delete the cell twice.
    root.AddCell(kept.get(), CLayoutOptions(), 0);
    root.AddCell(dropped.get(), CLayoutOptions(), 0);
    root.SetLayoutEnabled(true, true);
    ASSERT_EQ(root.GetSize().width, 30);

    dropped.reset(); // a sub-skin unloading before its parent
    EXPECT_EQ(root.GetSize().width, 10);
    root.Update(); // measures only the living child
    EXPECT_EQ(root.GetInsertionPoint(), kept.get());
}

TEST(LayoutCell, ANestedGroupDestroyedInItsParentTakesItsChildrenAlong)
{
    CGroupLayoutCell root(0, 0, 0, 0, 0, static_cast<int32_t>(ELayoutType::Vertical));
    root.AddCell(new CNaturalCell(10, 10), CLayoutOptions(), 1);
    auto nested = std::make_unique<CGroupLayoutCell>(0, 0, 0, 0, 0, static_cast<int32_t>(ELayoutType::Horizontal));
    nested->AddCell(new CNaturalCell(30, 5), CLayoutOptions(), 1);
    CNaturalCell borrowed(7, 7);
    nested->AddCell(&borrowed, CLayoutOptions(), 0);
    root.AddCell(nested.get(), CLayoutOptions(), 0);
    root.SetLayoutEnabled(true, true);
    // The nested row is 30 + 7 = 37 wide and 7 high. The column takes the larger width and adds
    // the heights, 10 + 7 = 17.
    ASSERT_EQ(root.GetSize(), C2DSize(37, 17));
    nested.reset();
    EXPECT_EQ(root.GetSize(), C2DSize(10, 10));
    // The borrowed cell lives on the stack, so the destroyed group must only let go of it. A
    // parent pointer left behind would dangle when the cell is destroyed later.
    EXPECT_EQ(borrowed.GetParent(), nullptr);
}

TEST(LayoutCell, AGroupDestroyedBeforeItsBorrowedChildLetsItGo)
{
    CNaturalCell child(10, 10);
    {
        CGroupLayoutCell root(0, 0, 0, 0, 0, static_cast<int32_t>(ELayoutType::Horizontal));
        root.AddCell(&child, CLayoutOptions(), 0);
        ASSERT_NE(child.GetParent(), nullptr);
    }
    EXPECT_EQ(child.GetParent(), nullptr);
    child.RemoveFromParent(); // nothing to leave
}

TEST(LayoutCell, ValuesThatAreNotFiniteAreRefusedAndConversionsSaturate)
{
    CLayoutCell cell;
    cell.SetScaling(std::nan(""));
    cell.SetScaling(std::numeric_limits<double>::infinity());
    EXPECT_EQ(cell.GetScaling(), 1.0);

    CLayoutOptions options;
    options.SetFlex(std::numeric_limits<float>::quiet_NaN());
    options.SetWidth(std::numeric_limits<float>::infinity());
    options.SetHeight(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(options.GetFlex(), 0.0f);
    // -1 is the value of a width or height that was never set, so a refused value leaves the
    // option as it was.
    EXPECT_EQ(options.GetWidth(), -1.0f);
    EXPECT_EQ(options.GetHeight(), -1.0f);

    cell.SetSize({1000, -1000});
    cell.SetScaling(1e300);
    // Scaling multiplies, and 1000 × 1e300 is far outside the range of int, so each axis stops at
    // the limit on its own side. SetScaledSize divides, so a tiny factor such as 1e-300 overflows
    // in the same way.
    EXPECT_EQ(ScaledSize(&cell), C2DSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
    cell.SetScaling(1e-300);
    SetScaledSize(&cell, {5, -5});
    EXPECT_EQ(cell.GetSize(), C2DSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
}

TEST(LayoutOptions, SettersNotifyOnlyRealChangesAndAFirstExplicitPosition)
{
    CLayoutOptions options;
    SCounter changes;
    Core::TCommand<SCounter> listener(&changes, &SCounter::Count);
    options.GetChangedEvent()->AddListener(listener);
    // Alignment 1 and flex 0 are the defaults, so setting them changes nothing and the listener
    // stays silent.
    options.SetHAlign(1);
    options.SetFlex(0.0f);
    EXPECT_EQ(changes.count, 0);
    // Whether a position was set is kept apart from its value, because an explicit 0 places the
    // cell while an unset position leaves that to the group.
    options.SetHPosition(0);
    EXPECT_EQ(changes.count, 1) << "the first explicit position counts even when equal";
    EXPECT_TRUE(options.IsHPositionSet());
    options.SetHPosition(0);
    EXPECT_EQ(changes.count, 1);

    // The copy takes over the values and the mark that a position was set, but not the listeners.
    CLayoutOptions copy(options);
    EXPECT_TRUE(copy.IsHPositionSet());
    copy.SetVAlign(2);
    EXPECT_EQ(changes.count, 1) << "a copy has its own event";
}

} // namespace
} // namespace Velmor::Layout
