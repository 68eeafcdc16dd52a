/*
 * Checks how a slot's plug-in parameters are assigned to its controls by toggling, by mapping them
 * all, and by copy and paste. A table entry pairs a slot with a parameter, and its position in the
 * table is the index of the control it uses, so {{0, 3}} puts parameter 3 of slot 0 on control 0.
 * Parameterized cases cover the bare assignment rules and pasting. The other tests mostly seed the
 * property directly, act through the mapping, then read the table back and count change
 * notifications.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CSlotParamsMapping.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomProperty.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/System/Clipboard/CMemoryClipboard.h"

#include "Common/Velmor/Audio/PluginHost/FakeHostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{
namespace
{

using Entry = CParamsMappingTable::PluginParamIndex;
using Testing::CFakeProcessor;

/** A slot with its controls, mapping property, message string and plug-in. */
struct CSlotRig
{
    explicit CSlotRig(int controls, int slotIndex = 0, int params = 10)
        : processor([params] {
              std::vector<std::string> names;
              for (int i = 0; i < params; ++i)
                  names.push_back("P" + std::to_string(i));
              return names;
          }())
    {
        std::vector<DataModel::ICaptureParam*> bound;
        for (int k = 0; k < controls; ++k)
        {
            // The constructor parameter hides the member of the same name, so this-> is needed.
            // With a range of 0 to 100, a parameter value of 0.25 shows up in the control as 25.
            this->controls.push_back(Testing::MakeNamedParam(("C" + std::to_string(k)).c_str(), 0.0, 100.0));
            bound.push_back(this->controls.back().get());
        }
        mapping.SetSlotIndex(slotIndex);
        mapping.SetControls(bound);
        mapping.SetMappingProperty(&property);
        mapping.SetProcessor(&processor);
        // Attached last, so nothing the setup above does is counted.
        property.GetValueChangedEventProvider()->AddListener(countChanges);
    }
    // countChanges is declared after property and is therefore destroyed first; removing it here
    // keeps property from holding a listener that no longer exists.
    ~CSlotRig() { property.GetValueChangedEventProvider()->PurgeListener(&countChanges); }

    // Writes the property without going through the mapping and then zeroes the count, so a test
    // sees only the changes its own later calls cause.
    void SetTable(const std::vector<Entry>& entries)
    {
        CParamsMappingTable table;
        table.GetEntries() = entries;
        property.SetValue(table);
        changes = 0;
    }
    std::vector<Entry> Table() const { return mapping.GetTable().GetEntries(); }

    CFakeProcessor processor;
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> controls;
    DataModel::Objects::CCaptureCustomProperty property;
    DataModel::Objects::CCaptureString message;
    CSlotParamsMapping mapping;
    int changes = 0;
    // Counts into the rig's own changes by reference, so a copied rig would still count into the
    // one it was copied from.
    struct CCount final : Core::ICommand
    {
        explicit CCount(int& n) : count(n) {}
        void Execute() override { ++count; }
        int& count;
    } countChanges{changes};
};

// One call on a given table: the slot making the call, the parameter toggled, the expected answer
// and the table expected afterwards. A param of -1 clears the whole slot.
struct SToggleCase
{
    const char* name;
    int controls;
    int slot;
    std::vector<Entry> before;
    int param;
    bool answer;
    std::vector<Entry> after;
};

class CToggleParamAssignmentTest : public ::testing::TestWithParam<SToggleCase>
{
};

TEST_P(CToggleParamAssignmentTest, FollowsTheAssignmentRules)
{
    const SToggleCase& c = GetParam();
    CSlotRig rig(c.controls, c.slot);
    CParamsMappingTable table;
    table.GetEntries() = c.before;
    // The call edits the table passed in, so the property plays no part here; the rig supplies
    // only the slot index and the number of controls.
    EXPECT_EQ(rig.mapping.ToggleParamAssignment(table, c.param), c.answer);
    EXPECT_EQ(table.GetEntries(), c.after);
}

// What a cleared position holds. Entries are blanked and not erased, because erasing one would
// shift the later entries onto other controls.
const Entry kFree;

// A toggle first looks for the parameter in its own slot and clears every match; otherwise it
// fills the first free entry, and only then appends. Appending needs a control for the new
// position: three entries with four controls leave position 3 open, while with three controls the
// answer is false and the table stays as it was. A free entry is used even beyond the controls, as
// in the last case, where position 2 is filled with one control.
INSTANTIATE_TEST_SUITE_P(
    Cases, CToggleParamAssignmentTest,
    ::testing::Values(
        SToggleCase{"FirstIntoEmpty", 2, 0, {}, 3, true, {{0, 3}}},
        SToggleCase{"AssignedIsUnassigned", 2, 0, {{0, 3}, {0, 4}}, 3, true, {kFree, {0, 4}}},
        SToggleCase{"ReassignTakesFirstFree", 3, 0, {kFree, {0, 4}, kFree}, 3, true, {{0, 3}, {0, 4}, kFree}},
        SToggleCase{"DuplicatesAllCleared", 3, 1, {{1, 2}, {0, 2}, {1, 2}}, 2, true, {kFree, {0, 2}, kFree}},
        SToggleCase{"TakesFreeEntryAmongOtherSlots", 3, 0, {{0, 5}, kFree, {1, 2}}, 7, true, {{0, 5}, {0, 7}, {1, 2}}},
        SToggleCase{"AppendsWhileControlsRemain", 4, 0, {{0, 5}, {0, 7}, {1, 2}}, 8, true, {{0, 5}, {0, 7}, {1, 2}, {0, 8}}},
        SToggleCase{"FailsWhenNoControlLeft", 3, 0, {{0, 5}, {0, 7}, {1, 2}}, 8, false, {{0, 5}, {0, 7}, {1, 2}}},
        SToggleCase{"ClearSlotKeepsLengthAndOthers", 3, 0, {{0, 5}, {1, 5}, {0, 1}}, -1, true, {kFree, {1, 5}, kFree}},
        SToggleCase{"OtherSlotsSameParamUntouched", 2, 1, {{0, 5}}, 5, true, {{0, 5}, {1, 5}}},
        SToggleCase{"LongerTableThanControlsUsed", 1, 0, {{1, 1}, {1, 2}, kFree}, 4, true, {{1, 1}, {1, 2}, {0, 4}}}),
    [](const ::testing::TestParamInfo<SToggleCase>& info) { return std::string(info.param.name); });

TEST(CSlotParamsMappingTest, AssignmentMovesItsControlToTheParameterAndNamesIt)
{
    CSlotRig rig(2);
    rig.mapping.SetMessageString(&rig.message);
    // Set before the toggle, so the control has a value to pick up: 0.25 of the range 0 to 100
    // gives 25.
    rig.processor.Param(3).SetValue(0.25);
    EXPECT_TRUE(rig.mapping.ToggleMappedParam(3));
    EXPECT_DOUBLE_EQ(rig.controls[0]->GetValue(), 25.0);
    EXPECT_STREQ(rig.message.GetValue(), "P3 mapped to C0");
    EXPECT_EQ(rig.Table(), (std::vector<Entry>{{0, 3}}));
    EXPECT_EQ(rig.changes, 1);
}

TEST(CSlotParamsMappingTest, AssignmentBeyondControlsOrParametersMovesNothing)
{
    CSlotRig rig(1, 0, 4);
    rig.mapping.SetMessageString(&rig.message);
    // Slot 1 holds positions 0 and 1, which leaves only position 2 for slot 0.
    rig.SetTable({{1, 0}, {1, 1}, kFree});
    rig.processor.Param(2).SetValue(1.0);
    // Entry 2 lies beyond the one control: assigned, silently.
    EXPECT_TRUE(rig.mapping.ToggleMappedParam(2));
    EXPECT_EQ(rig.Table(), (std::vector<Entry>{{1, 0}, {1, 1}, {0, 2}}));
    EXPECT_DOUBLE_EQ(rig.controls[0]->GetValue(), 0.0);
    EXPECT_STREQ(rig.message.GetValue(), "");

    CSlotRig unloaded(1);
    // Without a processor there is no value to fetch, yet the assignment is still stored.
    unloaded.mapping.SetProcessor(nullptr);
    EXPECT_TRUE(unloaded.mapping.ToggleMappedParam(2));
    EXPECT_EQ(unloaded.Table(), (std::vector<Entry>{{0, 2}}));
}

TEST(CSlotParamsMappingTest, ToggleWithoutPropertyOrTableAnswers)
{
    CSlotRig rig(1);
    rig.mapping.SetMappingProperty(nullptr);
    EXPECT_FALSE(rig.mapping.ToggleMappedParam(1));
    // A property holding something else counts as an empty table.
    CSlotRig other(1);
    EXPECT_TRUE(other.mapping.ToggleMappedParam(1));
    // One control is now taken, so the next toggle has no free entry and no room to append.
    EXPECT_EQ(other.Table(), (std::vector<Entry>{{0, 1}}));
    // A failed toggle sets nothing.
    EXPECT_FALSE(other.mapping.ToggleMappedParam(2));
    EXPECT_EQ(other.changes, 1);
}

TEST(CSlotParamsMappingTest, MapAllAssignsTheFirstParametersAndReportsTheShortageOnce)
{
    CSlotRig rig(3, 0, 5);
    rig.mapping.SetMessageString(&rig.message);
    // The slot's old assignment of parameter 4 is dropped. Parameter 0 takes the freed position 0,
    // parameter 1 is appended at position 2, and parameter 2 finds no control left, so the answer
    // is false. The table is still written, in a single change.
    rig.SetTable({{0, 4}, {1, 0}});
    EXPECT_FALSE(rig.mapping.MapAllParams());
    EXPECT_EQ(rig.Table(), (std::vector<Entry>{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_STREQ(rig.message.GetValue(), CSlotParamsMapping::kNotEnoughControlsText);
    EXPECT_EQ(rig.changes, 1);

    CSlotRig enough(6, 0, 5);
    EXPECT_TRUE(enough.mapping.MapAllParams());
    EXPECT_EQ(enough.Table(), (std::vector<Entry>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
}

// The list is toggled into the source slot before the copy; controls, result and after describe
// the target.
struct SPasteCase
{
    const char* name;
    int controls;
    std::vector<int> list;
    CSlotParamsMapping::EPasteResult result;
    std::vector<Entry> after;
};

class CPasteParamsMapTest : public ::testing::TestWithParam<SPasteCase>
{
};

TEST_P(CPasteParamsMapTest, TogglesTheListedParameters)
{
    const SPasteCase& c = GetParam();
    System::CMemoryClipboard platform;
    Serialization::CObjectClipboard clipboard(platform);
    // The source is slot 2 and the target slot 0: the clipboard carries parameter indices only,
    // and the target enters them under its own slot.
    CSlotRig source(8, 2);
    // Entry {1, 5} belongs to another slot and must not be copied.
    source.SetTable({{2, 0}, {1, 5}});
    for (const int param : c.list)
        (void)source.mapping.ToggleMappedParam(param);
    ASSERT_TRUE(source.mapping.CopyParamsMap(clipboard));

    CSlotRig target(c.controls, 0, 4);
    // Position 0 is taken by slot 1. Four controls therefore leave room for three parameters, and
    // two controls for just one, so pasting 0, 3, 1 stops at 3.
    target.SetTable({{1, 5}});
    // The copy lists the slot's parameters in table order: 0, then the toggled ones.
    EXPECT_EQ(target.mapping.PasteParamsMap(clipboard), c.result);
    EXPECT_EQ(target.Table(), c.after);
}

// A parameter the target plug-in lacks is skipped without making the result Incomplete: 7 is
// passed over in a plug-in of four, and 2 still follows 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CPasteParamsMapTest,
    ::testing::Values(
        SPasteCase{"AssignsInListOrder", 4, {3, 1}, CSlotParamsMapping::EPasteResult::Complete, {{1, 5}, {0, 0}, {0, 3}, {0, 1}}},
        SPasteCase{"StopsWhenControlsRunOut", 2, {3, 1}, CSlotParamsMapping::EPasteResult::Incomplete, {{1, 5}, {0, 0}}},
        SPasteCase{"SkipsParametersThePluginLacks", 4, {7, 2}, CSlotParamsMapping::EPasteResult::Complete, {{1, 5}, {0, 0}, {0, 2}}}),
    [](const ::testing::TestParamInfo<SPasteCase>& info) { return std::string(info.param.name); });

TEST(CSlotParamsMappingTest, PastedListNamingAParameterTwiceLeavesItUnassigned)
{
    System::CMemoryClipboard platform;
    Serialization::CObjectClipboard clipboard(platform);
    // Put on the clipboard directly, because a list copied from a slot would not hold -1. Each
    // item is toggled in turn, so the second 1 undoes the first.
    ASSERT_TRUE(clipboard.Copy(CParamIndexList({1, 1, -1}), nullptr, CParamsMappingTable::kClipboardDataType));
    CSlotRig rig(3);
    rig.SetTable({{1, 0}});
    EXPECT_EQ(rig.mapping.PasteParamsMap(clipboard), CSlotParamsMapping::EPasteResult::Complete);
    // The -1 item is no parameter: it does not clear the slot.
    EXPECT_EQ(rig.Table(), (std::vector<Entry>{{1, 0}, kFree}));
}

TEST(CSlotParamsMappingTest, NothingToCopyOrPaste)
{
    System::CMemoryClipboard platform;
    Serialization::CObjectClipboard clipboard(platform);
    CSlotRig rig(2);
    // The only entry is slot 1's, so slot 0 has nothing to copy. The failed copy leaves no list
    // for the paste to find.
    rig.SetTable({{1, 0}});
    EXPECT_FALSE(rig.mapping.CopyParamsMap(clipboard));
    EXPECT_EQ(rig.mapping.PasteParamsMap(clipboard), CSlotParamsMapping::EPasteResult::NoList);
    EXPECT_EQ(rig.changes, 0);
}

TEST(CSlotParamsMappingTest, FollowedAssignmentsAreThoseWithControlAndParameter)
{
    CSlotRig rig(3, 0, 4);
    // Replaces the controls bound by the rig, leaving a gap at position 1; the rig still owns
    // them.
    rig.mapping.SetControls({rig.controls[0].get(), nullptr, rig.controls[2].get()});
    // Position 0 alone passes. Position 1 has a null control, position 2 names parameter 9 of a
    // plug-in with four, and position 3 lies past the three controls.
    rig.SetTable({{0, 1}, {0, 2}, {0, 9}, {0, 3}});
    EXPECT_EQ(rig.mapping.GetFollowedAssignments(), (std::vector<std::pair<int, int>>{{0, 1}}));
}

} // namespace
} // namespace Velmor::Audio::PluginHost
