#pragma once

#include "Ext/VST3Plugin/CVST3ParamsAdapter.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IMidiMapping.h"
#include "Platform/VST3/IUnitInfo.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Velmor::Audio::Plugin
{
class CAudioPluginInternalsBase;
}

namespace Velmor::Platform::VST3
{
class IComponentHandler2;
}

namespace VelmorExt::VST3Plugin
{

class IVST3EditorView;

/** The plug-in's edit controller, handed out by the component: the host's parameter list (the
    internals' inputs, the read-only outputs, a "Factory Preset" program change, 16 "MIDI Program
    Change" and 2080 "MIDI Controller" parameters), the parameter adapters given to the internals,
    the MIDI-mapping values and the relay of dirty marks to the host. Output values reach the host
    only as the block's output parameter changes; the idle refresh stores them. The values the host
    sets here are its own view (getParamNormalized answers them): the processing hears only the
    blocks' parameter changes. A controller that outlives its component answers from what it holds.
    Main thread, except the marked calls. */
class CVST3Controller final : public Velmor::Platform::VST3::IEditController,
                              public Velmor::Platform::VST3::IMidiMapping,
                              public Velmor::Platform::VST3::IUnitInfo
{
public:
    using tresult = Velmor::Platform::VST3::tresult;
    using int32 = Velmor::Platform::VST3::int32;
    using ParamID = Velmor::Platform::VST3::ParamID;
    using ParamValue = Velmor::Platform::VST3::ParamValue;

    static constexpr int kChannels = 16;
    static constexpr int kControllersPerChannel = 130;
    static constexpr int kMappingParams = 1 + kChannels + kChannels * kControllersPerChannel;
    static constexpr Velmor::Platform::VST3::ProgramListID kFactoryListId = 0x66616374; // 'fact'

    /** latencyCheck (may be null) runs before every idle-time output refresh. One reference, the
        caller's. */
    CVST3Controller(Velmor::Audio::Plugin::CAudioPluginInternalsBase& internals, Velmor::Core::ICommand* latencyCheck);
    CVST3Controller(const CVST3Controller&) = delete;
    CVST3Controller& operator=(const CVST3Controller&) = delete;

    // FUnknown
    tresult queryInterface(const Velmor::Platform::VST3::TUID iid, void** obj) override;
    Velmor::Platform::VST3::uint32 addRef() override;
    Velmor::Platform::VST3::uint32 release() override;

    // IPluginBase
    tresult initialize(Velmor::Platform::VST3::FUnknown* context) override;
    tresult terminate() override;

    // IEditController
    tresult setComponentState(Velmor::Platform::VST3::IBStream* state) override;
    tresult setState(Velmor::Platform::VST3::IBStream* state) override;
    tresult getState(Velmor::Platform::VST3::IBStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, Velmor::Platform::VST3::ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                  Velmor::Platform::VST3::String128 string) override;
    tresult getParamValueByString(ParamID id, Velmor::Platform::VST3::TChar* string,
                                  ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(Velmor::Platform::VST3::IComponentHandler* handler) override;
    Velmor::Platform::VST3::IPlugView* createView(Velmor::Platform::VST3::FIDString name) override;

    // IMidiMapping
    tresult getMidiControllerAssignment(int32 busIndex, Velmor::Platform::VST3::int16 channel,
                                        Velmor::Platform::VST3::CtrlNumber midiControllerNumber, ParamID& id) override;

    // IUnitInfo
    int32 getUnitCount() override { return kChannels + 1; }
    tresult getUnitInfo(int32 unitIndex, Velmor::Platform::VST3::UnitInfo& info) override;
    int32 getProgramListCount() override { return 1; }
    tresult getProgramListInfo(int32 listIndex, Velmor::Platform::VST3::ProgramListInfo& info) override;
    tresult getProgramName(Velmor::Platform::VST3::ProgramListID listId, int32 programIndex,
                           Velmor::Platform::VST3::String128 name) override;
    tresult getProgramInfo(Velmor::Platform::VST3::ProgramListID listId, int32 programIndex,
                           Velmor::Platform::VST3::CString attributeId,
                           Velmor::Platform::VST3::String128 attributeValue) override;
    tresult hasProgramPitchNames(Velmor::Platform::VST3::ProgramListID listId, int32 programIndex) override;
    tresult getProgramPitchName(Velmor::Platform::VST3::ProgramListID listId, int32 programIndex,
                                Velmor::Platform::VST3::int16 midiPitch,
                                Velmor::Platform::VST3::String128 name) override;
    Velmor::Platform::VST3::UnitID getSelectedUnit() override { return 0; }
    tresult selectUnit(Velmor::Platform::VST3::UnitID unitId) override;
    tresult getUnitByBus(Velmor::Platform::VST3::MediaType type, Velmor::Platform::VST3::BusDirection dir,
                         int32 busIndex, int32 channel, Velmor::Platform::VST3::UnitID& unitId) override;
    tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, Velmor::Platform::VST3::IBStream* data) override;

    // What the component uses.
    /** Whether the host runs blocks (active and processing): only then do its changes reach the
        processing through them. */
    void SetBlocksRunning(bool running) noexcept { mBlocksRunning.store(running, std::memory_order_release); }
    /** [audio thread] */
    bool IsBypassed() const noexcept { return mInputs.GetAdapter(0).GetValue() > 0.5; }
    /** [audio thread] channel 0 ... 15, controller 0 ... 129. Inline: asked for every queue of
        every block. */
    bool GetMIDIControllerOfParam(ParamID id, int& channel, int& controller) const noexcept
    {
        const std::int64_t i = static_cast<std::int64_t>(id) - mFirstControllerId;
        if (i < 0 || i >= kChannels * kControllersPerChannel)
            return false;
        channel = static_cast<int>(i / kControllersPerChannel);
        controller = static_cast<int>(i % kControllersPerChannel);
        return true;
    }
    /** [audio thread] channel 0 ... 15. */
    bool GetProgramChangeChannelOfParam(ParamID id, int& channel) const noexcept
    {
        const std::int64_t i = static_cast<std::int64_t>(id) - mFirstProgramChangeId;
        if (i < 0 || i >= kChannels)
            return false;
        channel = static_cast<int>(i);
        return true;
    }
    /** Reports a latency change to the host's handler, when one is held. [main or loop thread] */
    void RestartComponent();
    CVST3ParamsAdapter& GetInputAdapters() noexcept { return mInputs; }
    /** Holds the adapters' notices on the audio thread around a block. */
    CVST3NoticeHold& GetNoticeHold() noexcept { return mNoticeHold; }
    /** The listeners of the input and output adapters hear what the blocks held back for them.
        [loop or main thread] */
    void DeliverHeldNotices();
    CConstVST3ParamsAdapter& GetOutputAdapters() noexcept { return mOutputs; }
    /** The adapters copy the descriptions they borrow from the internals, before the internals
        shut down: a controller the host still holds answers from its own. */
    void KeepDescriptions();
    /** The component's internals are going: later calls answer without them, and the adapters
        forget the CC settings the internals own. */
    void DetachInternals() noexcept;
    /** The component a view keeps alive while it exists (not held here). */
    void SetComponent(Velmor::Platform::VST3::FUnknown* component) noexcept { mComponent = component; }
    /** The view is going away: createView may make another. */
    void ForgetView(IVST3EditorView* view) noexcept;
    /** The view's GUI started or stopped showing: while it shows, the outputs are refreshed. */
    void OnEditorShown(bool shown);
    int GetInputCount() const noexcept { return mInputs.GetCount(); }
    int GetOutputCount() const noexcept { return mOutputs.GetCount(); }

private:
    ~CVST3Controller();
    void OnOutputsRefreshed();
    void MarkDirty();
    /** The adapter of an input or output identifier, null for any other. */
    CVST3ParamAdapter* FindAdapter(ParamID id) noexcept;
    /** The factory presets, the program list's programs; none without the internals. */
    int32 FactoryPresetCount() const noexcept;
    /** The factory preset a "Factory Preset" value names; -1 when there is none. */
    int32 FactoryPresetOfValue(ParamValue normalized) const noexcept;

    std::atomic<Velmor::Platform::VST3::IComponentHandler*> mHandler{nullptr};
    std::atomic<Velmor::Platform::VST3::IComponentHandler2*> mHandler2{nullptr};
    std::atomic<int32> mRefCount{1};
    std::atomic<bool> mBlocksRunning{false};
    /** The host's values of the "MIDI Controller" parameters (kChannels times
        kControllersPerChannel), made by the first that is not 0: most hosts never set one.
        [main thread; read on any] */
    std::atomic<double*> mControllerValues{nullptr};
    std::vector<double> mProgramChangeValues;
    Velmor::Audio::Plugin::CAudioPluginInternalsBase* mInternals;
    Velmor::Platform::VST3::FUnknown* mComponent = nullptr;
    /** The one view of the GUI object while it exists. */
    IVST3EditorView* mView = nullptr;
    CVST3NoticeHold mNoticeHold; // before the adapters, which borrow it
    CVST3ParamsAdapter mInputs;
    CConstVST3ParamsAdapter mOutputs;
    int32 mFirstProgramChangeId = 0;
    int32 mFirstControllerId = 0;
    Velmor::Core::TCommand<CVST3Controller> mOutputsRefreshed;
    Velmor::Core::TCommand<CVST3Controller> mDirty;
    Velmor::Core::ICommand* mLatencyCheck;
};

} // namespace VelmorExt::VST3Plugin
