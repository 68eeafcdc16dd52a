/*
 * Ties a slot's assigned plug-in parameters to the host's controls, and runs learn mode and the
 * mapping menu. Bind copies the slot's current state into the shared mMapping, and the methods
 * that need the table or change it go through Bind first. Update begins with Release, then builds
 * one mapped parameter per usable table entry and disarms the learners of those parameters.
 * Listeners taken out of use are disconnected at once but deleted by a posted command when the
 * slot has a thread invoker.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CPluginSlotParamsMapping.h"

#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotMenu.h"
#include "Velmor/Containers/IVector.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <algorithm>
#include <functional>
#include <string>

namespace Velmor::Audio::PluginHost
{

namespace
{

/** Deletes a retired listener once the posts before it have run. */
class CRetiredListener final : public Core::ICommand
{
public:
    // The command owns the listener, so deleting the command without running it frees the listener
    // as well.
    explicit CRetiredListener(std::unique_ptr<CParameterListener> listener) : mListener(std::move(listener)) {}
    void Execute() override { mListener.reset(); }

private:
    std::unique_ptr<CParameterListener> mListener;
};

class CMapMenuCommand final : public Core::ICommand
{
public:
    explicit CMapMenuCommand(std::function<void()> function) : mFunction(std::move(function)) {}
    void Execute() override { mFunction(); }

private:
    std::function<void()> mFunction;
};

DataModel::Objects::CAction* MakeMapAction(const std::string& name, std::function<void()> function)
{
    auto* action = new DataModel::Objects::CAction(new CMapMenuCommand(std::move(function)), true);
    action->GetInfo().SetName(name.c_str());
    return action;
}

// A null parameter is skipped, so callers can pass the result of ItemOf unchecked.
void WriteParamInCapture(DataModel::ICaptureParam* param, double value)
{
    if (param == nullptr)
        return;
    param->BeginCapture();
    param->SetValue(value);
    param->EndCapture();
}

// Null strings are skipped as above, and a null text is written as an empty one.
void WriteStringInCapture(DataModel::ICaptureString* string, const char* text)
{
    if (string == nullptr)
        return;
    string->BeginCapture();
    string->SetValue(text != nullptr ? text : "");
    string->EndCapture();
}

// Answers null for an index outside the list: with 8 items, -1 and 8 give null and 7 gives the
// last item. This lets the name, enabled and control lists differ in length.
template <class T>
T* ItemOf(const std::vector<T*>& items, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

} // namespace

CPluginSlotParamsMapping::~CPluginSlotParamsMapping()
{
    // Learners go first, so Release finds none to arm again. Both calls use mSlot, so the binding
    // must still be alive here.
    StopLearning();
    Release();
}

// mMapping works on what it was last given, so it is refreshed before use; a slot whose plug-in
// was unloaded passes a null processor instead of a stale one. The result refers to the shared
// member, not to a copy.
CSlotParamsMapping& CPluginSlotParamsMapping::Bind()
{
    mMapping.SetSlotIndex(mSlot.GetSlotIndex());
    mMapping.SetControls(mSlot.GetMappingControls());
    mMapping.SetMappingProperty(mSlot.GetMappingProperty());
    mMapping.SetMessageString(mSlot.GetMessageString());
    mMapping.SetProcessor(mSlot.GetPlugin() != nullptr ? &mSlot.GetPlugin()->GetProcessor() : nullptr);
    return mMapping;
}

void CPluginSlotParamsMapping::Retire(std::unique_ptr<CParameterListener> listener)
{
    // Disconnected before the deletion is posted, so that no new posts queue up behind it.
    listener->Disconnect();
    System::IThreadInvoker* invoker = mSlot.GetThreadInvoker();
    // Without an invoker the listener is deleted right here, when the parameter goes out of scope.
    if (invoker == nullptr)
        return;
    auto* retired = new CRetiredListener(std::move(listener));
    // A refused post leaves the command in our hands; deleting it deletes the listener too.
    if (!invoker->Post(retired, true))
        delete retired;
}

void CPluginSlotParamsMapping::Release()
{
    // With the mapped parameters going, each learner may react again; Update disarms those whose
    // parameter it connects.
    for (const auto& learner : mLearners)
        learner->SetArmed(true);
    for (auto& mapped : mMapped)
        Retire(std::move(mapped));
    // Retire has taken the listeners, so what remains to be cleared are null pointers.
    mMapped.clear();
    if (mSlot.GetMappingProperty() == nullptr)
        return;
    // Controls whose entry is free show nothing assigned; other slots' entries are theirs.
    const CParamsMappingTable table = Bind().GetTable();
    const auto& names = mSlot.GetMappingNameStrings();
    const auto& enabled = mSlot.GetMappingEnabledParams();
    // The longer list sets the range, and ItemOf answers null where the shorter one ends.
    const std::size_t controls = std::max(names.size(), enabled.size());
    for (std::size_t k = 0; k < controls; ++k)
    {
        // Controls beyond the table count as free: with 4 entries and 6 names, controls 4 and 5
        // are reset. An assigned entry of this slot is skipped too, so its name and enabled state
        // stay as they are.
        if (k < table.GetEntries().size() && !table.GetEntries()[k].IsFree())
            continue;
        if (DataModel::ICaptureString* name = ItemOf(names, static_cast<int>(k)))
            WriteStringInCapture(name, name->GetInfo().GetDefaultValue());
        WriteParamInCapture(ItemOf(enabled, static_cast<int>(k)), 0.0);
    }
}

void CPluginSlotParamsMapping::Update()
{
    // Comes before the checks, so a slot that has lost its plug-in or its table still drops its
    // old connections.
    Release();
    Plugin::IAudioPlugin* plugin = mSlot.GetPlugin();
    if (mSlot.GetSlotProperty() == nullptr || plugin == nullptr || mSlot.GetMappingProperty() == nullptr ||
        mSlot.GetSlotIndex() == -1)
        return;
    // A copy of the table, so the writes in the loop cannot shift the entries being walked.
    const CParamsMappingTable table = Bind().GetTable();
    auto& params = plugin->GetProcessor().GetParams();
    const auto& controls = mSlot.GetMappingControls();
    // Entry k belongs to control k, so entries without a control, and controls without an entry,
    // are left out.
    const std::size_t count = std::min(table.GetEntries().size(), controls.size());
    for (std::size_t k = 0; k < count; ++k)
    {
        const CParamsMappingTable::PluginParamIndex& entry = table.GetEntries()[k];
        DataModel::ICaptureParam* control = controls[k];
        // The table is shared between slots and may name parameters this plug-in lacks: index 12
        // with 10 parameters is skipped, while the entry stays in the table.
        if (entry.pluginPropIndex != mSlot.GetSlotIndex() || entry.paramIndex < 0 ||
            entry.paramIndex >= params.GetCount() || control == nullptr)
            continue;
        auto mapped = std::make_unique<CMappedParameter>();
        mapped->Connect(plugin->GetProcessor(), entry.paramIndex, *control, mSlot.GetThreadInvoker());
        mMapped.push_back(std::move(mapped));
        // An assigned parameter has nothing left to learn, so its learner is disarmed when learn
        // mode is on.
        for (const auto& learner : mLearners)
            if (learner->GetParamIndex() == entry.paramIndex)
                learner->SetArmed(false);
        WriteStringInCapture(ItemOf(mSlot.GetMappingNameStrings(), static_cast<int>(k)),
                             params.GetItem(entry.paramIndex).GetInfo().GetName());
        WriteParamInCapture(ItemOf(mSlot.GetMappingEnabledParams(), static_cast<int>(k)), 1.0);
    }
}

void CPluginSlotParamsMapping::StartLearning()
{
    Plugin::IAudioPlugin* plugin = mSlot.GetPlugin();
    // A second start keeps the learners already running instead of connecting each parameter
    // twice.
    if (!mLearners.empty() || plugin == nullptr)
        return;
    // Bind also brings mMapping up to date before the learners receive it.
    const std::vector<int> assigned = Bind().GetTable().GetSlotParams(mSlot.GetSlotIndex());
    auto& params = plugin->GetProcessor().GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
    {
        auto learner = std::make_unique<CParamLearner>(mMapping, i, mSlot.GetServices().capture);
        // Armed state is set before connecting, so the first change already meets the right one.
        // With parameter 2 of three assigned, learners 0 and 1 are armed and 2 is not.
        learner->SetArmed(std::find(assigned.begin(), assigned.end(), i) == assigned.end());
        learner->Connect(params.GetItem(i), mSlot.GetThreadInvoker());
        mLearners.push_back(std::move(learner));
    }
}

void CPluginSlotParamsMapping::StopLearning()
{
    for (auto& learner : mLearners)
        Retire(std::move(learner));
    // The loop has moved the learners out; clearing the null pointers lets StartLearning run
    // again, since it tests for an empty list.
    mLearners.clear();
}

bool CPluginSlotParamsMapping::Toggle(int parameterIndex)
{
    return Bind().ToggleMappedParam(parameterIndex);
}

bool CPluginSlotParamsMapping::MapAll()
{
    return Bind().MapAllParams();
}

bool CPluginSlotParamsMapping::HasAssignments()
{
    // Counts this slot's entries alone; assignments of other slots in the shared table do not
    // matter.
    return !Bind().GetTable().GetSlotParams(mSlot.GetSlotIndex()).empty();
}

void CPluginSlotParamsMapping::Copy(Serialization::IObjectClipboard& clipboard)
{
    (void)Bind().CopyParamsMap(clipboard);
}

bool CPluginSlotParamsMapping::Paste(Serialization::IObjectClipboard& clipboard)
{
    // Any result other than Incomplete is reported as success.
    return Bind().PasteParamsMap(clipboard) != CSlotParamsMapping::EPasteResult::Incomplete;
}

GUI::CMenuBase* CPluginSlotParamsMapping::CreateMenu()
{
    Plugin::IAudioPlugin* plugin = mSlot.GetPlugin();
    if (plugin == nullptr)
        return nullptr;
    // The menu actions capture the binding, not this object, so they need the binding to be alive
    // when chosen.
    ISlotMappingBinding& slot = mSlot;
    auto* menu = new GUI::CMenu("Params Map");
    menu->AddItem(MakeMapAction("Map All Params", [&slot] { slot.MapAllParams(); }), true, "");
    const bool learning = slot.IsLearning();
    const int learn = menu->AddItem(
        MakeMapAction(learning ? "Learn Mode (On)" : "Learn Mode (Off)", [&slot] { slot.ToggleLearnMode(); }), true,
        "");
    menu->CheckItem(learn, learning);
    // -1 names no parameter and stands for the reset of the assignments.
    menu->AddItem(MakeMapAction("Reset All Assignments", [&slot] { slot.MapParam(-1); }), true, "");
    menu->AddSeparator();

    // The entry of the table that assigns each parameter; a later entry wins.
    auto& params = plugin->GetProcessor().GetParams();
    const int count = params.GetCount();
    // Inverts the table, from parameter to entry: if entries 3 and 7 both assign parameter 5,
    // entryOf[5] ends as 7. Parameters without an entry stay at -1.
    std::vector<int> entryOf(static_cast<std::size_t>(count), -1);
    const CParamsMappingTable table = Bind().GetTable();
    for (std::size_t k = 0; k < table.GetEntries().size(); ++k)
    {
        const CParamsMappingTable::PluginParamIndex& entry = table.GetEntries()[k];
        if (entry.pluginPropIndex == slot.GetSlotIndex() && entry.paramIndex >= 0 && entry.paramIndex < count)
            entryOf[static_cast<std::size_t>(entry.paramIndex)] = static_cast<int>(k);
    }
    GUI::IMenu* group = nullptr;
    // Up to 20 parameters give 0 and stay in the main menu; from 21 on they go into groups of 20.
    const int perGroup = count >= 21 ? 20 : 0;
    for (int i = 0; i < count; ++i)
    {
        std::string name =
            params.GetItem(i).GetInfo().GetName() != nullptr ? params.GetItem(i).GetInfo().GetName() : "";
        const int k = entryOf[static_cast<std::size_t>(i)];
        if (k >= 0)
        {
            const DataModel::ICaptureParam* control = ItemOf(slot.GetMappingControls(), k);
            // The label names the control, or the entry number when the control list has nothing
            // at k: entry 7 then reads " (Assign # 7)".
            name += control != nullptr ? std::string(" (") + control->GetInfo().GetName() + ")"
                                       : " (Assign # " + std::to_string(k) + ")";
        }
        // The call may set group to the submenu that received the item, and the index counts
        // within that menu.
        const int index =
            AddMenuItemInGroups(*menu, MakeMapAction(name, [&slot, i] { slot.MapParam(i); }), true, group, perGroup);
        GUI::IMenu* holder = group != nullptr ? group : menu;
        if (k >= 0)
        {
            holder->CheckItem(index, true);
            // The group being filled is the last item of the main menu, so this ticks the group's
            // own entry and shows from outside that it holds an assigned parameter.
            if (group != nullptr)
                menu->CheckItem(menu->GetItemsCount() - 1, true);
        }
    }
    return menu;
}

} // namespace Velmor::Audio::PluginHost
