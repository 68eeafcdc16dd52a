/*
 * Assigns plug-in parameters to a slot's controls by editing a table in which an entry's index is
 * also the index of its control. Single toggles, mapping everything and pasting all go through
 * ToggleParamAssignment on a copy of the table, which is then set on the property between a begin
 * and an end of its capture. Occupied entries of other slots are left as they are. A new
 * assignment also moves its control to the parameter's current position, so both start out in
 * agreement.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CSlotParamsMapping.h"

#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Velmor/Serialization/IObjectClipboard.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Velmor::Audio::PluginHost
{

double ParamValueToPosition(const DataModel::Objects::IConstParamInfo& info, double value)
{
    if (const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper(); mapper != nullptr)
        return mapper->ValueToPosition(value);
    const double span = info.GetMaxValue() - info.GetMinValue();
    // Written as a negation so that a NaN span is caught along with an empty or reversed range,
    // before the division.
    if (!(span > 0.0))
        return 0.0;
    // In a range of 20 to 220 the value 70 gives 50 / 200 = 0.25, and values outside the range end
    // at 0 or 1.
    return std::clamp((value - info.GetMinValue()) / span, 0.0, 1.0);
}

double ParamPositionToValue(const DataModel::Objects::IConstParamInfo& info, double position)
{
    if (const DataModel::Objects::IParamPositionMapper* mapper = info.GetPositionMapper(); mapper != nullptr)
        return mapper->PositionToValue(position);
    // The inverse of the linear case above: position 0.25 in a range of 20 to 220 gives 20 + 0.25
    // * 200 = 70.
    return info.GetMinValue() + std::clamp(position, 0.0, 1.0) * (info.GetMaxValue() - info.GetMinValue());
}

CParamsMappingTable CSlotParamsMapping::GetTable() const
{
    if (mProperty == nullptr)
        return {};
    const CParamsMappingTable* table = CParamsMappingTable::From(&mProperty->GetValue());
    return table != nullptr ? *table : CParamsMappingTable();
}

bool CSlotParamsMapping::IsParam(int paramIndex) const
{
    return mProcessor != nullptr && paramIndex >= 0 && paramIndex < mProcessor->GetParamsCount();
}

void CSlotParamsMapping::WriteMessage(const char* text) const
{
    if (mMessage == nullptr)
        return;
    mMessage->BeginCapture();
    mMessage->SetValue(text);
    mMessage->EndCapture();
}

void CSlotParamsMapping::MoveControlToParam(int control, int paramIndex) const
{
    // The table entry is already written when this runs, so an unbound control or an absent
    // parameter skips only the move and the message, not the assignment.
    if (control < 0 || control >= static_cast<int>(mControls.size()) || mControls[control] == nullptr ||
        !IsParam(paramIndex))
        return;
    ICaptureParam& target = *mControls[control];
    const ICaptureParam& source = mProcessor->GetParams().GetItem(paramIndex);
    // The value travels as a position because the two ranges may differ. With linear ranges, a
    // parameter at 5 of 0 to 10 has position 0.5 and sets a control of 0 to 100 to 50.
    const double position = ParamValueToPosition(source.GetInfo(), source.GetValue());
    target.BeginCapture();
    target.SetValue(ParamPositionToValue(target.GetInfo(), position));
    target.EndCapture();
    if (mMessage != nullptr)
    {
        const char* paramName = source.GetObjectInfo().GetName();
        const char* controlName = target.GetObjectInfo().GetName();
        const std::string text = std::string(paramName != nullptr ? paramName : "") + " mapped to " +
                                 (controlName != nullptr ? controlName : "");
        WriteMessage(text.c_str());
    }
}

bool CSlotParamsMapping::ToggleParamAssignment(CParamsMappingTable& table, int paramIndex) const
{
    CParamsMappingTable::CEntries& entries = table.GetEntries();
    if (paramIndex == -1)
    {
        for (CParamsMappingTable::PluginParamIndex& entry : entries)
            if (entry.pluginPropIndex == mSlotIndex)
                entry.Clear();
        return true;
    }
    // One pass both looks for the parameter and notes the lowest free entry. For slot 2 and the
    // entries {slot 2, parameter 5}, free, {slot 1, parameter 3}, toggling 5 clears entry 0, while
    // toggling 7 fills entry 1.
    bool removed = false;
    int target = -1;
    for (int k = 0; k < static_cast<int>(entries.size()); ++k)
    {
        CParamsMappingTable::PluginParamIndex& entry = entries[k];
        if (entry.pluginPropIndex == mSlotIndex && !entry.IsFree())
        {
            // The loop goes on after a match, so that a parameter entered more than once loses all
            // its entries in this slot.
            if (entry.paramIndex == paramIndex)
            {
                entry.Clear();
                removed = true;
            }
            continue;
        }
        if (target < 0 && entry.IsFree())
            target = k;
    }
    // Must come before the search result is used, or switching a parameter off would assign it
    // again at once.
    if (removed)
        return true;
    if (target < 0)
    {
        // The table grows only while it has fewer entries than there are controls. With 8 controls
        // and 8 occupied entries the toggle fails and nothing has been changed.
        if (static_cast<int>(entries.size()) >= static_cast<int>(mControls.size()))
            return false;
        entries.emplace_back();
        target = static_cast<int>(entries.size()) - 1;
    }
    entries[target] = CParamsMappingTable::PluginParamIndex(mSlotIndex, paramIndex);
    MoveControlToParam(target, paramIndex);
    return true;
}

bool CSlotParamsMapping::ToggleMappedParam(int paramIndex)
{
    if (mProperty == nullptr)
        return false;
    CParamsMappingTable copy = GetTable();
    mProperty->BeginCapture();
    const bool toggled = ToggleParamAssignment(copy, paramIndex);
    if (toggled)
        mProperty->SetValue(copy);
    // Reached after a failed toggle too, so each begin has its end.
    mProperty->EndCapture();
    return toggled;
}

bool CSlotParamsMapping::MapAllParams()
{
    // Nothing to map onto counts as success, because false is kept for running out of controls.
    if (mProperty == nullptr)
        return true;
    // This slot's entries are freed in the copy before the loop. Otherwise the toggles would
    // switch off the parameters that were already mapped.
    CParamsMappingTable copy = GetTable();
    mProperty->BeginCapture();
    (void)ToggleParamAssignment(copy, -1);
    bool complete = true;
    if (mProcessor != nullptr && mSlotIndex != -1)
    {
        const int count = mProcessor->GetParamsCount();
        // Stops at the first failure and keeps what was assigned: with 3 available controls and 5
        // parameters, 0 to 2 are mapped and the toggle of 3 ends the loop.
        for (int i = 0; i < count && complete; ++i)
            complete = ToggleParamAssignment(copy, i);
    }
    // Written after the loop, so the shortage replaces the last "mapped to" text.
    if (!complete)
        WriteMessage(kNotEnoughControlsText);
    mProperty->SetValue(copy);
    mProperty->EndCapture();
    return complete;
}

bool CSlotParamsMapping::CopyParamsMap(Serialization::IObjectClipboard& clipboard) const
{
    if (mProperty == nullptr)
        return false;
    const CParamsMappingTable* table = CParamsMappingTable::From(&mProperty->GetValue());
    if (table == nullptr)
        return false;
    std::vector<int> params = table->GetSlotParams(mSlotIndex);
    // Leaves the clipboard's present content alone when the slot has nothing to copy.
    if (params.empty())
        return false;
    return clipboard.Copy(CParamIndexList(std::move(params)), nullptr, CParamsMappingTable::kClipboardDataType);
}

CSlotParamsMapping::EPasteResult CSlotParamsMapping::PasteParamsMap(const Serialization::IObjectClipboard& clipboard)
{
    if (mProperty == nullptr)
        return EPasteResult::NoList;
    CParamIndexList list;
    if (!clipboard.Paste(list, nullptr, CParamsMappingTable::kClipboardDataType))
        return EPasteResult::NoList;
    mProperty->BeginCapture();
    CParamsMappingTable copy = GetTable();
    bool changed = false;
    bool complete = true;
    // Items are toggled rather than added, so a listed parameter that this slot already maps is
    // freed by the paste.
    for (const int param : list.GetItems())
    {
        if (!IsParam(param))
            continue;
        if (!ToggleParamAssignment(copy, param))
        {
            complete = false;
            break;
        }
        changed = true;
    }
    // Assignments made before the controls ran out are kept. A list whose items were all skipped
    // leaves the property unset and still counts as complete.
    if (changed)
        mProperty->SetValue(copy);
    mProperty->EndCapture();
    return complete ? EPasteResult::Complete : EPasteResult::Incomplete;
}

std::vector<std::pair<int, int>> CSlotParamsMapping::GetFollowedAssignments() const
{
    std::vector<std::pair<int, int>> followed;
    const CParamsMappingTable table = GetTable();
    const int controls = static_cast<int>(mControls.size());
    // The table may be longer than the list of controls, and entries beyond the last control have
    // nothing to follow.
    for (int k = 0; k < std::min(table.GetCount(), controls); ++k)
    {
        const CParamsMappingTable::PluginParamIndex& entry = table.GetEntries()[k];
        if (entry.IsFree() || entry.pluginPropIndex != mSlotIndex || mControls[k] == nullptr ||
            !IsParam(entry.paramIndex))
            continue;
        followed.emplace_back(k, entry.paramIndex);
    }
    return followed;
}

} // namespace Velmor::Audio::PluginHost
