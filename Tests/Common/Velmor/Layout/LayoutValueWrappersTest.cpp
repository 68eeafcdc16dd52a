/*
 * Reads and writes layout cells, their options and groups through parameters looked up by
 * attribute name. A Create function takes the owner and a name and returns a wrapper, or null when
 * that owner does not publish the name. SetValue takes a double, converts it and writes to the
 * owner; GetValue reads the owner again, so it shows what was really stored. The fixture supplies
 * a laid-out horizontal group with two leaves, whose size and positions must follow such writes.
 */
#include "LayoutTestCells.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Layout/LayoutValueWrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmor::Layout
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CNaturalCell;

struct SCount
{
    int count = 0;
    void Count() { ++count; }
};

class PublishedLayout : public ::testing::Test
{
protected:
    // Margins of 5 and a spacing of 4 around leaves 30 and 10 wide. Layout is enabled last, so the
    // tests start from a finished arrangement.
    PublishedLayout() : mBox(0, 0, 5, 5, 4, static_cast<int32_t>(ELayoutType::Horizontal))
    {
        mLeaf = new CNaturalCell(10, 20);
        mBox.AddCell(new CNaturalCell(30, 20), CLayoutOptions(), 1);
        mLeafOptions = mBox.AddCell(mLeaf, CLayoutOptions(), 1);
        mBox.SetLayoutEnabled(true, true);
    }

    // The box takes over both leaves, so mLeaf and mLeafOptions are plain views that are valid
    // while the box holds the leaf.
    CGroupLayoutCell mBox;
    CNaturalCell* mLeaf;
    ILayoutOptions* mLeafOptions;
};

TEST_F(PublishedLayout, WidthFixesTheTruncatedValueAndKeepsTheHeight)
{
    auto width = CreateCellParam(*mLeaf, "width");
    ASSERT_NE(width, nullptr);
    EXPECT_STREQ(width->GetInfo().GetName(), "Width");
    EXPECT_EQ(width->GetInfo().GetMaxValue(), std::numeric_limits<int>::max());
    SCount heard;
    Core::TCommand<SCount> listener(&heard, &SCount::Count);
    width->GetValueChangedEventProvider()->AddListener(listener);
    width->SetValue(150.7);
    EXPECT_EQ(mLeaf->GetSize(), C2DSize(150, 20));
    // Reads back the stored whole number, not the 150.7 that was written.
    EXPECT_EQ(width->GetValue(), 150.0);
    EXPECT_EQ(heard.count, 1) << "heard through the cell's size-changed event";
    mLeaf->SetSize({70, 30});
    EXPECT_EQ(mLeaf->GetSize(), C2DSize(150, 30)) << "the width stays fixed";
    // Not a number has no integer value, so the write must leave the width at 150.
    width->SetValue(std::nan(""));
    EXPECT_EQ(mLeaf->GetSize().width, 150);
    EXPECT_EQ(mBox.GetSize().width, 5 + 30 + 4 + 150 + 5) << "the group followed";
}

TEST_F(PublishedLayout, OffsetsWriteBelowTheirRangeAndPositionsAreReadOnly)
{
    auto offset = CreateCellParam(*mLeaf, "h_offset");
    // The minimum of 0 in the info describes the parameter but does not clamp a write.
    offset->SetValue(-5);
    EXPECT_EQ(mLeaf->GetOffset().dx, -5);
    EXPECT_EQ(offset->GetInfo().GetMinValue(), 0.0);

    auto position = CreateCellPositionParam(*mLeaf, "h_position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetValue(), 34.0);
    EXPECT_EQ(dynamic_cast<ILayoutParam*>(position.get()), nullptr) << "read-only";
    auto spacing = CreateGroupLayoutParam(mBox, "spacing");
    spacing->SetValue(10);
    // The leaf comes second in the row, so raising the spacing from 4 to 10 moves it by 6, and the
    // same wrapper reports it.
    EXPECT_EQ(position->GetValue(), 40.0);
    // Positions come from CreateCellPositionParam alone; the factory for writable values does not
    // know the name.
    EXPECT_EQ(CreateCellParam(*mLeaf, "h_position"), nullptr);
}

TEST_F(PublishedLayout, EveryPublishedValueReadsAndWritesItsOwner)
{
    struct SCase
    {
        const char* attribute;
        double written;
    };
    // Fractions such as 2.5 are exact in float and double, so the values can be compared with
    // EXPECT_EQ after the round trip.
    const SCase cellCases[] = {{"display", 0}, {"scaling", 2.5}, {"height", 33}, {"min_width", 12},
                               {"min_height", 7}, {"max_width", 300}, {"max_height", 200}, {"v_offset", 3}};
    for (const SCase& c : cellCases)
    {
        auto param = CreateCellParam(*mLeaf, c.attribute);
        ASSERT_NE(param, nullptr) << c.attribute;
        param->SetValue(c.written);
        EXPECT_EQ(param->GetValue(), c.written) << c.attribute;
    }
    const SCase optionCases[] = {{"h_align", 2}, {"v_align", 0}, {"flex", 1.5}};
    for (const SCase& c : optionCases)
    {
        auto param = CreateOptionsParam(*mLeafOptions, c.attribute);
        param->SetValue(c.written);
        EXPECT_EQ(param->GetValue(), c.written) << c.attribute;
    }
    const SCase groupCases[] = {{"h_margin", 7}, {"v_margin", -2}, {"internal_h_align", 1}, {"internal_v_align", 2}};
    for (const SCase& c : groupCases)
    {
        auto param = CreateGroupParam(mBox, c.attribute);
        param->SetValue(c.written);
        EXPECT_EQ(param->GetValue(), c.written) << c.attribute;
    }
    // The layout type and the reflow switch travel as numbers too, since a parameter carries
    // nothing but a double.
    const SCase layoutCases[] = {{"layout_type", 2}, {"spacing", 9}, {"reflow", 1}};
    for (const SCase& c : layoutCases)
    {
        auto param = CreateGroupLayoutParam(mBox, c.attribute);
        param->SetValue(c.written);
        EXPECT_EQ(param->GetValue(), c.written) << c.attribute;
    }
    EXPECT_EQ(CreateOptionsParam(*mLeafOptions, "spacing"), nullptr);
}

TEST_F(PublishedLayout, ValuesThatAreNotFiniteChangeNothing)
{
    auto scaling = CreateCellParam(*mLeaf, "scaling");
    auto flex = CreateOptionsParam(*mLeafOptions, "flex");
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    {
        scaling->SetValue(bad);
        flex->SetValue(bad);
    }
    // The value is finite as a double, so a check before the conversion would let it through; the
    // converted float has to be checked as well.
    flex->SetValue(1e300); // beyond a float: infinite
    EXPECT_EQ(mLeaf->GetScaling(), 1.0);
    EXPECT_EQ(mLeafOptions->GetFlex(), 0.0f);
    auto spacing = CreateGroupLayoutParam(mBox, "spacing");
    SCount heard;
    Core::TCommand<SCount> listener(&heard, &SCount::Count);
    spacing->GetValueChangedEventProvider()->AddListener(listener);
    // The spacing is 4 already from the fixture.
    spacing->SetValue(4);
    EXPECT_EQ(heard.count, 1) << "a write through the parameter notifies even without a change";
}

} // namespace
} // namespace Velmor::Layout
