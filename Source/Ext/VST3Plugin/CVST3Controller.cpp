/*
 * Answers a VST3 host's questions about parameters, units, factory presets and the editor view, on
 * top of the plug-in's internals. Parameter ids are positions in one run: inputs, outputs, the
 * factory preset selector, one program change per MIDI channel, then the MIDI controllers. Calls
 * on the first two groups go to the adapters in mInputs and mOutputs; the later groups are worked
 * out here from the preset list, mProgramChangeValues and a controller table made on demand. In
 * the other direction, the internals report output refreshes and dirty state through commands,
 * which reach the host through the handlers it set. The internals can be detached while the host
 * still holds the controller, so code that uses them has to allow for a null mInternals.
 */
#include "Ext/VST3Plugin/CVST3Controller.h"
#include "Ext/VST3Plugin/HostBoundary.h"
#include "Ext/VST3Plugin/IVST3EditorView.h"

#include "Ext/VST3Plugin/VST3Strings.h"
#include "Platform/VST3/ComponentTypes.h"
#include "Platform/VST3/IComponentHandler.h"
#include "Platform/VST3/IComponentHandler2.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Velmor/Audio/Plugin/EditorLibrary.h"
#include "Velmor/Core/Text/AbbreviateString.h"
#include "Velmor/DataModel/Objects/ValueText/IParamValueToText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace VelmorExt::VST3Plugin
{

using namespace Velmor::Platform::VST3;
using Velmor::DataModel::Objects::EParamType;
using Velmor::DataModel::Objects::IConstParamInfo;

namespace
{

// Gives text within maxLength for the VST3 title fields; null counts as an empty string.
std::string Fitted(const char* text, int maxLength)
{
    Velmor::Core::CCharString result;
    Velmor::Core::AbbreviateString(result, Velmor::Core::CCharString(text != nullptr ? text : ""), maxLength, nullptr,
                                   false);
    return result.GetString();
}

// VST3 counts steps, not values, so an integer running from -3 to 4 gives 7 steps for its eight
// values, and a Boolean gives 1. Zero tells the host that the parameter is continuous.
int32 StepCount(const IConstParamInfo& info) noexcept
{
    switch (info.GetType())
    {
    case EParamType::Boolean:
    case EParamType::Trigger: return 1;
    case EParamType::Integer: return static_cast<int32>(info.GetMaxValue() - info.GetMinValue());
    default: return 0;
    }
}

} // namespace

// The output adapters get the input count as their second id argument, so their ids follow
// straight on from the inputs. Both sets share mNoticeHold, which is why DeliverHeldNotices serves
// them together.
CVST3Controller::CVST3Controller(Velmor::Audio::Plugin::CAudioPluginInternalsBase& internals,
                                 Velmor::Core::ICommand* latencyCheck)
    : mProgramChangeValues(kChannels, 0.0),
      mInternals(&internals),
      mInputs(internals.GetInputParamsInfo(), &internals.GetMIDIController().GetInputCCSettings(), 0, &mNoticeHold),
      mOutputs(internals.GetOutputParamsInfo(), &internals.GetMIDIController().GetOutputCCSettings(),
               static_cast<ParamID>(internals.GetInputParamsInfo().GetCount()), &mNoticeHold),
      mOutputsRefreshed(this, &CVST3Controller::OnOutputsRefreshed),
      mDirty(this, &CVST3Controller::MarkDirty),
      mLatencyCheck(latencyCheck)
{
    // The internals receive the addresses of members of this controller, so it has to stay at one
    // address and must not be destroyed while they still use those connections.
    mInternals->SetHostConnections(&mInputs, nullptr, &mDirty, &mOutputsRefreshed);
    const int32 io = mInputs.GetCount() + mOutputs.GetCount();
    // With 10 inputs and 4 outputs, io is 14: ids 0 to 9 are inputs, 10 to 13 outputs, 14 the
    // factory preset selector, 15 the first program change, and 15 + kChannels the first
    // controller. The selector has no field of its own; other methods find it as
    // mFirstProgramChangeId - 1.
    mFirstControllerId = io + 1 + kChannels;
    mFirstProgramChangeId = io + 1;
}

CVST3Controller::~CVST3Controller()
{
    // Gives back the references to both handler interfaces if terminate has not already done so.
    // When the handler is already null the call returns early.
    setComponentHandler(nullptr);
    delete[] mControllerValues.load(std::memory_order_acquire);
}

void CVST3Controller::KeepDescriptions()
{
    mInputs.KeepDescriptions();
    mOutputs.KeepDescriptions();
}

// Cuts the tie to the internals while the host may still hold references to the controller.
// Afterwards FactoryPresetCount reads 0, createView refuses, and parameter queries are still
// answered through the adapters.
void CVST3Controller::DetachInternals() noexcept
{
    // The view goes first, so that it lets go of the GUI, which came from the internals, before
    // they are dropped.
    if (mView != nullptr)
        mView->DetachGUI();
    mInternals = nullptr;
    mInputs.DetachSettings();
    mOutputs.DetachSettings();
}

tresult CVST3Controller::queryInterface(const TUID iid, void** obj)
{
    // FUnknown is answered with the IEditController base each time, because one object has to give
    // the same FUnknown pointer on every query for hosts to compare identities.
    if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IEditController::iid))
        *obj = static_cast<IEditController*>(this);
    else if (IsSameId(iid, IMidiMapping::iid))
        *obj = static_cast<IMidiMapping*>(this);
    else if (IsSameId(iid, IUnitInfo::iid))
        *obj = static_cast<IUnitInfo*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The pointer handed out carries a reference that the caller must release.
    addRef();
    return kResultOk;
}

uint32 CVST3Controller::addRef()
{
    return static_cast<uint32>(mRefCount.fetch_add(1) + 1);
}

uint32 CVST3Controller::release()
{
    // The count is kept in a local because the object, and mRefCount with it, is gone after the
    // delete. Only the caller that takes the count to exactly zero deletes.
    const int32 count = mRefCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return static_cast<uint32>(count);
}

// The host context is neither used nor kept, so terminate has no reference to it to give back.
tresult CVST3Controller::initialize(FUnknown*)
{
    return kResultOk;
}

tresult CVST3Controller::terminate()
{
    return AtHostBoundary([&]() -> tresult {
        // The handlers are released here and not left to the destructor, since a host may keep
        // references to the controller after terminating it.
        setComponentHandler(nullptr);
        return kResultOk;
    });
}

tresult CVST3Controller::setComponentState(IBStream*)
{
    return AtHostBoundary([&]() -> tresult {
        return kNotImplemented;
    });
}

tresult CVST3Controller::setState(IBStream*)
{
    return AtHostBoundary([&]() -> tresult {
        return kNotImplemented;
    });
}

tresult CVST3Controller::getState(IBStream*)
{
    return AtHostBoundary([&]() -> tresult {
        return kNotImplemented;
    });
}

int32 CVST3Controller::getParameterCount()
{
    return mInputs.GetCount() + mOutputs.GetCount() + kMappingParams;
}

// The index doubles as the parameter id, so this order must match the id layout set in the
// constructor and the ranges in FindAdapter. The structure is cleared before the range check, so a
// refused index still overwrites info.
tresult CVST3Controller::getParameterInfo(int32 index, ParameterInfo& info)
{
    return AtHostBoundary([&]() -> tresult {
        std::memset(&info, 0, sizeof(info));
        info.id = static_cast<ParamID>(index);
        info.flags = ParameterInfo::kCanAutomate;
        const int32 inputs = mInputs.GetCount();
        const int32 outputs = mOutputs.GetCount();
        if (index < 0)
            return kResultFalse;
        if (index < inputs + outputs)
        {
            const bool isOutput = index >= inputs;
            const CVST3ParamAdapter& adapter = isOutput ? mOutputs.GetAdapter(index - inputs) : mInputs.GetAdapter(index);
            const IConstParamInfo& param = adapter.GetInfo();
            const std::string name = param.GetName() != nullptr ? param.GetName() : "";
            // Outputs carry a prefix in the long title only; the short title has just 8 characters
            // to spend, so it uses the bare name.
            CopyToVST3String(info.title, Fitted((isOutput ? "OUT:" + name : name).c_str(), 128).c_str());
            CopyToVST3String(info.shortTitle, Fitted(name.c_str(), 8).c_str());
            CopyToVST3String(info.units, param.GetUnit());
            info.stepCount = StepCount(param);
            info.defaultNormalizedValue = adapter.GetDefaultNormalizedValue();
            if (isOutput)
                info.flags = ParameterInfo::kIsReadOnly; // values come from the plug-in, never from automation
            else if (index == 0)
                info.flags |= ParameterInfo::kIsBypass;
            return kResultOk;
        }
        // Position within the parameters that follow the plug-in's own: 0 is the factory preset
        // selector, 1 to kChannels the program changes, and the rest the controllers.
        const int32 m = index - inputs - outputs;
        if (m == 0)
        {
            CopyToVST3String(info.title, "Factory Preset");
            CopyToVST3String(info.shortTitle, "Preset");
            // Assigned, not added, so the selector loses the kCanAutomate flag set at the top.
            info.flags = ParameterInfo::kIsProgramChange;
            // One step per factory preset, in the program list's order, so a host can name each.
            if (const int32 presets = FactoryPresetCount(); presets > 0)
            {
                // Five presets give a step count of 4, so the host's normalized positions are 0,
                // 0.25, 0.5, 0.75 and 1.
                info.stepCount = presets - 1;
                info.flags |= ParameterInfo::kIsList;
            }
        }
        else if (m <= kChannels)
        {
            CopyToVST3String(info.title, "MIDI Program Change");
            CopyToVST3String(info.shortTitle, "MIDI PC");
            info.stepCount = 127;
            // Since m starts at 1 for the first channel, it equals the unit id that getUnitInfo
            // and getUnitByBus give that channel; unit 0 stays the main unit.
            info.unitId = m;
            info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
        }
        else if (m < kMappingParams)
        {
            CopyToVST3String(info.title, "MIDI Controller");
            CopyToVST3String(info.shortTitle, "MIDI Ctrl");
            // Without flags these are not offered for automation. They exist so that
            // getMidiControllerAssignment has a parameter id to give for each channel and
            // controller.
            info.flags = ParameterInfo::kNoFlags;
        }
        else
            return kResultFalse;
        return kResultOk;
    });
}

// Maps an id to its input or output adapter, or to null for the selector, program changes and
// controllers, which callers then handle themselves. With 10 inputs and 4 outputs, id 12 is output
// 2 and id 14 gives null.
CVST3ParamAdapter* CVST3Controller::FindAdapter(ParamID id) noexcept
{
    const auto inputs = static_cast<ParamID>(mInputs.GetCount());
    if (id < inputs)
        return &mInputs.GetAdapter(static_cast<int>(id));
    // The subtraction is unsigned and cannot wrap, because ids below the input count have already
    // returned.
    if (id - inputs < static_cast<ParamID>(mOutputs.GetCount()))
        return &mOutputs.GetAdapter(static_cast<int>(id - inputs));
    return nullptr;
}

tresult CVST3Controller::getParamStringByValue(ParamID id, ParamValue normalized, String128 string)
{
    return AtHostBoundary([&]() -> tresult {
        if (id == static_cast<ParamID>(mFirstProgramChangeId - 1))
        {
            // An index of 0 or more implies that presets exist and so that mInternals is not null,
            // which the name lookup below relies on. With no presets, or a value outside 0 to 1 or
            // NaN, the call is refused.
            const int32 index = FactoryPresetOfValue(normalized);
            if (index < 0 && (FactoryPresetCount() == 0 || !(normalized >= 0.0 && normalized <= 1.0)))
                return kResultFalse;
            // Between two presets' values, what the parameter reads while no factory preset is current: none.
            CopyToVST3String(string, index < 0 ? "" : mInternals->GetFactoryPresets().GetItem(index).GetName());
            return kResultOk;
        }
        CVST3ParamAdapter* adapter = FindAdapter(id);
        if (adapter == nullptr || adapter->GetInfo().GetValueToText() == nullptr)
            return kResultFalse;
        char* text = nullptr;
        adapter->GetInfo().GetValueToText()->ValueToText(text, adapter->ToPlain(normalized));
        // The converter hands over an array that the caller must free; taking ownership before the
        // copy frees it on every way out.
        std::unique_ptr<char[]> owned(text);
        CopyToVST3String(string, text);
        return kResultOk;
    });
}

// Works for inputs and outputs that have a text converter; the selector, program changes and
// controllers are refused. The output value is written only after the text has been parsed, so a
// refusal leaves it as it was.
tresult CVST3Controller::getParamValueByString(ParamID id, TChar* string, ParamValue& normalized)
{
    return AtHostBoundary([&]() -> tresult {
        CVST3ParamAdapter* adapter = FindAdapter(id);
        std::string text;
        if (adapter == nullptr || string == nullptr || adapter->GetInfo().GetValueToText() == nullptr ||
            !VST3StringToUTF8(string, text) || text.empty())
            return kResultFalse;
        double plain = 0.0;
        if (!adapter->GetInfo().GetValueToText()->TextToValue(text.c_str(), plain))
            return kResultFalse;
        normalized = adapter->ToNormalized(plain);
        return kResultOk;
    });
}

ParamValue CVST3Controller::normalizedParamToPlain(ParamID id, ParamValue normalized)
{
    if (CVST3ParamAdapter* adapter = FindAdapter(id))
        return adapter->ToPlain(normalized);
    normalized = LimitNormalized(normalized, getParamNormalized(id));
    if (id == static_cast<ParamID>(mFirstProgramChangeId - 1))
    {
        const int32 presets = FactoryPresetCount();
        const int32 index = FactoryPresetOfValue(normalized);
        // A value close to a preset snaps to its whole index: with five presets, 0.76 is position
        // 3.04 and gives 3. A value between presets stays fractional, so 0.125 gives 0.5. Without
        // presets the plain range is 0 to 127.
        return presets == 0 ? normalized * 127.0 : index >= 0 ? index : normalized * (presets - 1);
    }
    return normalized;
}

ParamValue CVST3Controller::plainParamToNormalized(ParamID id, ParamValue plain)
{
    if (CVST3ParamAdapter* adapter = FindAdapter(id))
        return adapter->ToNormalized(plain);
    if (id == static_cast<ParamID>(mFirstProgramChangeId - 1))
    {
        const int32 presets = FactoryPresetCount();
        // The factor is 1/127, which undoes the multiplication by 127 in normalizedParamToPlain
        // when there are no presets.
        if (presets == 0)
            return plain * 0.007874015748031496;
        // With five presets, index 3 becomes 0.75. A single preset has no steps to divide by and
        // maps to 0.
        return presets > 1 ? std::clamp(plain / (presets - 1), 0.0, 1.0) : 0.0;
    }
    return plain;
}

ParamValue CVST3Controller::getParamNormalized(ParamID id)
{
    if (CVST3ParamAdapter* adapter = FindAdapter(id))
        return adapter->GetHostValue();
    int channel = 0;
    int controller = 0;
    if (id == static_cast<ParamID>(mFirstProgramChangeId - 1))
    {
        // The current preset, when it is a factory one; otherwise a value between the first two
        // presets', which names none, so that a host that echoes it loads nothing over the sound.
        const int32 presets = FactoryPresetCount();
        const int current = mInternals != nullptr ? mInternals->GetCurrentPresetIndex() : -1;
        // Leaves at least one step for the division below; with fewer than two presets it would
        // divide by zero or less.
        if (presets < 2)
            return 0.0;
        // With five presets, current preset 3 reads as 0.75. With none current the result is
        // 0.125, which FactoryPresetOfValue turns into position 0.5, too far from 0 and 1 to name
        // either, and so into -1.
        return (current >= 0 && current < presets ? current : 0.5) / (presets - 1);
    }
    if (GetProgramChangeChannelOfParam(id, channel))
        return mProgramChangeValues[static_cast<std::size_t>(channel)];
    if (GetMIDIControllerOfParam(id, channel, controller))
    {
        // A null table means that no controller has been given a nonzero value yet, so all of them
        // read as 0. The acquire pairs with the release in setParamNormalized, so a reader that
        // sees the table also sees its zeroed contents.
        const double* values = mControllerValues.load(std::memory_order_acquire);
        return values != nullptr ? values[channel * kControllersPerChannel + controller] : 0.0;
    }
    return 0.0;
}

tresult CVST3Controller::setParamNormalized(ParamID id, ParamValue value)
{
    return AtHostBoundary([&]() -> tresult {
        // While blocks run, the host's view only: the processing takes the host's values from the
        // blocks, where the host sends them too, at their sample offsets. Without blocks no value
        // would ever arrive, and the plug-in (its editor among others) takes it at once.
        if (CVST3ParamAdapter* adapter = FindAdapter(id))
        {
            if (mBlocksRunning.load(std::memory_order_acquire))
                adapter->SetHostValue(value);
            else
            {
                adapter->SetNormalizedValue(value);
                if (mInternals != nullptr)
                    mInternals->WakeTasks();
            }
            return kResultOk;
        }
        int channel = 0;
        int controller = 0;
        if (id == static_cast<ParamID>(mFirstProgramChangeId - 1))
        {
            // A host's program change loads that factory preset. A host that only echoes the value it
            // read (after restoring a project, say) names the current preset, which is not loaded again.
            const int32 index = FactoryPresetOfValue(value);
            // An index of 0 or more also proves mInternals is set, because FactoryPresetOfValue
            // gives -1 when the preset count is 0, as it is after detaching.
            if (index >= 0 && index != mInternals->GetCurrentPresetIndex())
                mInternals->LoadPresetAtIndex(index);
            return kResultOk;
        }
        if (GetProgramChangeChannelOfParam(id, channel))
        {
            double& stored = mProgramChangeValues[static_cast<std::size_t>(channel)];
            stored = LimitNormalized(value, stored);
        }
        else if (GetMIDIControllerOfParam(id, channel, controller))
        {
            double* values = mControllerValues.load(std::memory_order_acquire);
            const int index = channel * kControllersPerChannel + controller;
            const double limited = LimitNormalized(value, values != nullptr ? values[index] : 0.0);
            if (values == nullptr && limited == 0.0)
                return kResultOk; // what every value reads as until one is set
            if (values == nullptr)
            {
                // A host calling from two threads at once must not leave two tables: the loser
                // takes the winner's.
                auto made = std::make_unique<double[]>(kChannels * kControllersPerChannel);
                // On failure the exchange writes the winner's pointer into values, and made frees
                // the table that lost. On success made must let go, because the member owns the
                // table from then on and the destructor deletes it. make_unique zeroes the array,
                // so controllers not yet set read as 0.
                if (mControllerValues.compare_exchange_strong(values, made.get(), std::memory_order_acq_rel,
                                                              std::memory_order_acquire))
                    values = made.release();
            }
            values[index] = limited;
        }
        else
            return kResultFalse;
        return kResultOk;
    });
}

// Swaps the host's handler and the optional IComponentHandler2 taken from it, holding one
// reference to each. Null clears both. Passing the current handler again changes nothing, so
// repeated clearing is harmless.
tresult CVST3Controller::setComponentHandler(IComponentHandler* handler)
{
    return AtHostBoundary([&]() -> tresult {
        if (handler == mHandler.load())
            return kResultOk;
        if (handler != nullptr)
            handler->addRef();
        // The inputs move to the new handler before the old one is released, so they are not left
        // with a pointer the host may already have destroyed.
        mInputs.SetComponentHandler(handler);
        IComponentHandler* old = mHandler.exchange(handler);
        if (old != nullptr)
            old->release();
        void* handler2 = nullptr;
        // A successful query already adds the reference that is released at the next swap. On
        // failure the pointer is reset, so whatever the host left in it is not stored.
        if (handler != nullptr && handler->queryInterface(IComponentHandler2::iid.data(), &handler2) != kResultOk)
            handler2 = nullptr;
        if (IComponentHandler2* old2 = mHandler2.exchange(static_cast<IComponentHandler2*>(handler2)))
            old2->release();
        return kResultOk;
    });
}

// Creates the editor view, or returns null when the name is not "editor", the internals are
// detached, a view exists, there is no GUI, or the editor cannot be loaded or built. mView blocks
// a second view until ForgetView clears it.
IPlugView* CVST3Controller::createView(FIDString name)
{
    // One view at a time: two would open one GUI object in two windows.
    if (name == nullptr || std::strcmp(name, "editor") != 0 || mInternals == nullptr || mView != nullptr)
        return nullptr;
    Velmor::Audio::Plugin::IPluginGUI* gui = mInternals->GetGUI();
    if (gui == nullptr)
        return nullptr;
    // The editor half of a bundle is loaded with the first view.
    if (!Velmor::Audio::Plugin::LoadEditorLibrary())
        return nullptr;
    // Read after the library load, so that a factory registered while loading is seen.
    const CreateVST3EditorView create = GetVST3EditorViewFactory();
    if (create == nullptr)
        return nullptr;
    try
    {
        mView = create(gui, mComponent, this);
    }
    catch (...)
    {
        mView = nullptr; // no memory for the editor: the host gets no view and keeps running
    }
    return mView;
}

namespace
{
// One factory for the whole process, null until SetVST3EditorViewFactory is called; until then
// createView gives no view. It is atomic because setting and reading may happen on different
// threads.
std::atomic<CreateVST3EditorView> gCreateEditorView{nullptr};
}

void SetVST3EditorViewFactory(CreateVST3EditorView create) noexcept
{
    gCreateEditorView.store(create);
}

CreateVST3EditorView GetVST3EditorViewFactory() noexcept
{
    return gCreateEditorView.load();
}

// Lets createView make a new view once the current one is finished. The comparison keeps a late
// call from an older view from clearing the pointer to a newer one.
void CVST3Controller::ForgetView(IVST3EditorView* view) noexcept
{
    if (mView == view)
        mView = nullptr;
}

// Each call with true adds an output reader and each call with false removes one, so the view has
// to report showing and hiding in pairs. After detaching there is nothing to count against.
void CVST3Controller::OnEditorShown(bool shown)
{
    if (mInternals == nullptr)
        return;
    if (shown)
        mInternals->AddOutputReader();
    else
        mInternals->RemoveOutputReader();
}

tresult CVST3Controller::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber controller, ParamID& id)
{
    if (busIndex != 0 || channel < 0 || channel >= kChannels || controller < 0 || controller >= kControllersPerChannel)
        return kResultFalse;
    // The offset from mFirstControllerId is the same channel-by-channel index that the value table
    // uses, so the two formulas must change together.
    id = static_cast<ParamID>(mFirstControllerId + kControllersPerChannel * channel + controller);
    return kResultOk;
}

tresult CVST3Controller::getUnitInfo(int32 index, UnitInfo& info)
{
    return AtHostBoundary([&]() -> tresult {
        // Valid indexes run from 0 to kChannels inclusive: the main unit, then one unit per MIDI
        // channel.
        if (index < 0 || index > kChannels)
            return kResultFalse;
        std::memset(&info, 0, sizeof(info));
        info.id = index;
        if (index == 0)
        {
            info.parentUnitId = kNoParentUnitId;
            CopyToVST3String(info.name, "Main Unit");
            info.programListId = kFactoryListId;
        }
        else
        {
            info.parentUnitId = kRootUnitId;
            CopyToVST3String(info.name, "MIDI Program Change");
            info.programListId = index;
        }
        return kResultOk;
    });
}

tresult CVST3Controller::getProgramListInfo(int32 index, ProgramListInfo& info)
{
    return AtHostBoundary([&]() -> tresult {
        if (index != 0)
            return kResultFalse;
        std::memset(&info, 0, sizeof(info));
        info.id = kFactoryListId;
        CopyToVST3String(info.name, "Factory Presets");
        // After the internals are detached the list is still described, with a count of 0.
        info.programCount = FactoryPresetCount();
        return kResultOk;
    });
}

tresult CVST3Controller::getProgramName(ProgramListID listId, int32 index, String128 name)
{
    return AtHostBoundary([&]() -> tresult {
        if (listId != kFactoryListId || mInternals == nullptr || index < 0 ||
            index >= mInternals->GetFactoryPresets().GetCount())
            return kResultFalse; // no such program: the host gets no name to show
        CopyToVST3String(name, mInternals->GetFactoryPresets().GetItem(index).GetName());
        return kResultOk;
    });
}

tresult CVST3Controller::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kNotImplemented;
}

tresult CVST3Controller::hasProgramPitchNames(ProgramListID, int32)
{
    return kNotImplemented;
}

tresult CVST3Controller::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kNotImplemented;
}

tresult CVST3Controller::selectUnit(UnitID unitId)
{
    return AtHostBoundary([&]() -> tresult {
        // Only the main unit can be selected; the channel units exist to carry program changes.
        return unitId == 0 ? kResultOk : kResultFalse;
    });
}

tresult CVST3Controller::getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId)
{
    // Only the channels of the one event input bus have units: their program changes.
    if (type != kEvent || dir != kInput || busIndex != 0 || channel < 0 || channel >= kChannels)
        return kResultFalse;
    // Unit 0 is the main unit, so channel 0 belongs to unit 1, matching the ids from getUnitInfo.
    unitId = channel + 1;
    return kResultOk;
}

tresult CVST3Controller::setUnitProgramData(int32, int32, IBStream*)
{
    return kNotImplemented;
}

// Zero also stands for detached internals, so a positive count tells callers that mInternals can
// be used.
int32 CVST3Controller::FactoryPresetCount() const noexcept
{
    return mInternals != nullptr ? mInternals->GetFactoryPresets().GetCount() : 0;
}

// Gives the preset index a normalized value names, or -1 for none. With five presets, 0.76 is
// position 3.04, within a quarter step of 3, and gives 3; 0.65 is position 2.6, 0.4 away from 3,
// and gives -1.
int32 CVST3Controller::FactoryPresetOfValue(ParamValue normalized) const noexcept
{
    const int32 presets = FactoryPresetCount();
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (presets == 0 || !(normalized >= 0.0 && normalized <= 1.0))
        return -1;
    // A host's value lies on a preset's within float rounding; one a quarter step off or more names none.
    const double position = normalized * (presets - 1);
    const double nearest = std::round(position);
    return std::fabs(position - nearest) < 0.25 ? static_cast<int32>(nearest) : -1;
}

// Tells the host that the latency has changed, so that it asks for the new value. Without a
// handler the notice is dropped.
void CVST3Controller::RestartComponent()
{
    if (IComponentHandler* handler = mHandler.load())
        handler->restartComponent(kLatencyChanged);
}

void CVST3Controller::OnOutputsRefreshed()
{
    // Runs before the early return below, so the latency is checked even when there is no DSP to
    // read outputs from.
    if (mLatencyCheck != nullptr)
        mLatencyCheck->Execute();
    // Only stored: the host hears output values from the blocks' output parameter changes.
    auto* dsp = mInternals != nullptr ? mInternals->GetDSP() : nullptr;
    if (dsp == nullptr)
        return;
    const auto& values = dsp->GetOutputParamsValues();
    // Bounded by both counts, so a value list shorter than the adapters leaves the remaining
    // adapters at their last values.
    for (int i = 0; i < mOutputs.GetCount() && i < values.GetCount(); ++i)
        mOutputs.GetAdapter(i).SetPlainValue(values.GetValue(i));
}

void CVST3Controller::DeliverHeldNotices()
{
    // One hold covers both parameter sets, so it is asked once, and both sets have to deliver when
    // it says something was held.
    if (!mNoticeHold.TakeHeld())
        return;
    mInputs.DeliverHeldNotices();
    mOutputs.DeliverHeldNotices();
}

void CVST3Controller::MarkDirty()
{
    // setDirty belongs to the optional IComponentHandler2; a host that does not offer it gets no
    // dirty notice.
    if (IComponentHandler2* handler = mHandler2.load())
        handler->setDirty(true);
}

} // namespace VelmorExt::VST3Plugin
