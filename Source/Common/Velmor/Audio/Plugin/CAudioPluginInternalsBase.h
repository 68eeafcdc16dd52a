#pragma once

#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/COutputDataSync.h"
#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/IAudioInit.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Audio/Plugin/CAudioPluginCreationInfo.h"
#include "Velmor/Audio/Plugin/Model/CAudioPluginModel.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDIController.h"
#include "Velmor/Audio/Plugin/Package/CPackageInfo.h"
#include "Velmor/Audio/Plugin/Detail/CInputHandOver.h"
#include "Velmor/Audio/Plugin/Detail/CLearnedControllers.h"
#include "Velmor/Audio/Plugin/Detail/COutputPublisher.h"
#include "Velmor/Audio/Plugin/Detail/CPeriodicTasks.h"
#include "Velmor/Audio/Plugin/Detail/CPresetStore.h"
#include "Velmor/Audio/Plugin/Detail/CProgramChangeTracker.h"
#include "Velmor/Audio/Plugin/Detail/CStateSerializer.h"
#include "Velmor/Audio/Plugin/Detail/IPresetFileLoader.h"
#include "Velmor/Audio/Plugin/Package/Folder.h"
#include "Velmor/Audio/Plugin/Model/ICustomPropertyFactory.h"
#include "Velmor/Audio/Plugin/Presets/IPresetsManager.h"
#include "Velmor/Audio/Plugin/Model/TConstMTCaptureObjectFactories.h"
#include "Velmor/Audio/Plugin/Model/TMTRefCountCaptureObjectFactories.h"
#include "Velmor/Containers/TConstVectorMux.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Properties/ICustomPropertyInitFactory.h"
#include "Velmor/Serialization/History/CIncrementalHistoryManager.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/CLockableBool.h"
#include "Velmor/System/Sync/CMTEventProvider.h"
#include "Velmor/System/Threads/CMessageLoop.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDIEvent;
} // namespace Velmor::Audio::MIDI

namespace Velmor::Audio::Plugin
{

class CAudioPluginDefaultSettings;
class IAudioPluginDataPath;

/** The format-independent plug-in around one processor: its own "Bypass" parameter before the
    processor's inputs, the hand-over of input values and objects to the audio thread and of
    outputs back, MIDI program changes and learned controllers, the plug-in state, presets and
    a message loop with the periodic tasks, the plug-in's application models and an undo
    history. A format wrapper embeds it and drives it from the host's threads: SetupProcessing
    and the state and preset calls on the main thread, BeginProcessCall ... EndProcessCall on
    the audio thread. */
class CAudioPluginInternalsBase : public virtual Serialization::ISerializable,
                                  public virtual IPresetsManager,
                                  public virtual ICustomPropertyFactory,
                                  private Detail::IPresetFileLoader
{
public:
    /** Makes the initializers that hand new custom property values the plug-in's processing
        context; the plug-in model's states use it through the connections record. */
    class CAudioCustomPropInitFactory final : public DataModel::Objects::ICustomPropertyInitFactory
    {
    public:
        explicit CAudioCustomPropInitFactory(CAudioPluginInternalsBase& internals) : mInternals(internals) {}
        /** A new initializer without info, owned by the caller. */
        DataModel::Objects::ICustomPropertyInit* CreateInit() override;

    private:
        CAudioPluginInternalsBase& mInternals;
    };

    /** The process-wide package paths and global settings shared by every instance. */
    class IStaticSettings
    {
    public:
        /** Only the first call hands the lists to the global settings and loads them. */
        virtual void Init(const DSP::IFilter::IParamInfos& inputs, const DSP::IFilter::IParamInfos& outputs) = 0;
        virtual CAudioPluginDefaultSettings& GetSettings() = 0;
        virtual const IAudioPluginDataPath& GetPaths() const = 0;
        virtual ~IStaticSettings() = default;
    };

    using IParamAdapters = IPluginGUIConnections::IParams;
    template <class TKind>
    using TInputs = Detail::CInputHandOver::TFactories<TKind>;
    template <class TKind>
    using TOutputs = Detail::COutputPublisher::TFactories<TKind>;
    using CInputStrings = TInputs<DataModel::CStringKind>;
    using CInputCurves = TInputs<DataModel::CCurveKind>;
    using CInputSurfaces = TInputs<DataModel::CSurfaceKind>;
    using CInputProperties = TInputs<DataModel::CCustomPropertyKind>;
    using COutputStrings = TOutputs<DataModel::CStringKind>;
    using COutputCurves = TOutputs<DataModel::CCurveKind>;
    using COutputSurfaces = TOutputs<DataModel::CSurfaceKind>;
    using COutputProperties = TOutputs<DataModel::CCustomPropertyKind>;
    template <class T>
    using TCell = Detail::CStateSerializer::TCell<T>;

    /** The channel, number and value of a received control change. */
    struct CCCRecord
    {
        int channel = 0;
        int number = 0;
        int value = 0;
    };

    /** Takes over the processor and the GUI of the record; config must outlive the instance. */
    CAudioPluginInternalsBase(const CAudioPluginCreationInfo& info, const char* formatName, IStaticSettings& config);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
    ~CAudioPluginInternalsBase() override;

    // Host connections and lifetime.
    /** inputParams: the host's adapters, "Bypass" first. Every argument may be null. */
    void SetHostConnections(IParamAdapters* inputParams, IParamAdapters* outputParams, Core::ICommand* dirtyListener,
                            Core::ICommand* outputsRefreshed);
    /** Stops the loop and its tasks and releases the processor; idempotent. */
    void Shutdown();
    const DSP::IConstFilterProductInfo& GetProductInfo() const;
    System::ITimerProvider& GetTimerProvider() { return mTasks.GetLoop(); }
    const CGUIConnections& GetConnections() const noexcept { return mConnections; }

    // Processing.
    /** The sample rates a setup takes, in Hz: a NaN, an infinity, zero or a negative rate would
        reach integer conversions and the modules' allocations. */
    static constexpr double kMinSampleRate = 1.0;
    static constexpr double kMaxSampleRate = 1e6;
    static constexpr bool IsSampleRateSupported(double sampleRate) noexcept
    {
        return sampleRate >= kMinSampleRate && sampleRate <= kMaxSampleRate; // false for a NaN
    }
    /** False, changing nothing, for a rate outside kMinSampleRate ... kMaxSampleRate: the last
        good setup stays. */
    bool SetupProcessing(const DSP::CProcessSetup& setup, double sampleRate);
    /** [audio thread] */
    void BeginProcessCall() noexcept;
    void EndProcessCall() noexcept;
    void LockProcessing() noexcept;
    void UnlockProcessing() noexcept;
    /** [audio thread] The variations to hand to the processor with the block; null when no input
        changed. */
    DSP::CFilterPropertiesVariations* UpdateInputs(int samplesCount) noexcept;
    /** [audio thread] After the processor ran. */
    void AdvanceOutputSync(int samplesCount) noexcept;
    /** [not audio] False when the output-objects lock was busy and wait was false. */
    bool PublishOutputObjects(bool wait) noexcept;
    /** [audio thread] The same, only trying the lock; what changed is told by DeliverHeldNotices.
        While no editor reads the outputs, only the private outputs go: the objects wait, flagged,
        for the first refresh with a reader (the loop's idle refresh still shares them all). */
    bool PublishOutputObjectsHeld() noexcept;
    /** [audio thread] A reader came since the last call: the block refreshes the outputs at once,
        so that an opening editor does not show objects as old as the last one. */
    bool TakeOutputReaderAdded() noexcept
    {
        return mOutputReaderAdded.load(std::memory_order_relaxed) &&
               mOutputReaderAdded.exchange(false, std::memory_order_acquire);
    }
    /** [not audio] Tells the listeners what the blocks held back: the published outputs and the
        last control change. A format calls it from the loop, and before a state is saved or
        restored and when processing stops. */
    void DeliverHeldNotices();
    /** The idle refresh; the caller holds the activity lock. */
    void RefreshOutputs();
    /** [audio thread] True when the event was a control change taken for learned parameters;
        record is filled then. */
    bool ReceiveMIDIEvent(const MIDI::IConstMIDIEvent& event, CCCRecord& record) noexcept;
    /** [audio thread] */
    void AdvanceEditGestures(int samplesCount) noexcept;
    /** [audio thread] True when output i's controller value is to be sent; event is filled. */
    bool MakeOutputCCEvent(int outputIndex, MIDI::IMIDIEvent& event) noexcept;
    /** Loads the preset of a MIDI bank and program; nothing when it maps to none. */
    void LoadProgram(int bank, int program);

    [[nodiscard]] bool SerializeState(Serialization::IWriteDataStream& stream) const;
    /** The same with the parameters' values read from params, a format's view of the host's
        adapters in their order (values the host set that no block has brought yet). */
    [[nodiscard]] bool SerializeState(Serialization::IWriteDataStream& stream, IParamAdapters& params) const;
    [[nodiscard]] bool DeSerializeState(const Serialization::IReadDataStream& stream);
    void ResetToInitState();
    void ResetInputObjectsToDefaults();
    /** The processor's internal state as a new custom property owned by the caller. */
    DataModel::Objects::CCaptureCustomProperty* CreateCustomProperty() override;

    /** What a format drives around the processor. */
    DSP::IFilter* GetDSP() noexcept { return mDSP.get(); }
    /** The product's GUI object, null when it has none. */
    IPluginGUI* GetGUI() const noexcept { return mGUI.get(); }
    DSP::CFilterBypassManager& GetBypassManager() noexcept { return mBypassManager; }
    DSP::CFilterPropertiesVariations& GetPropertiesVariations() noexcept { return mInputs.GetVariations(); }
    /** The processor's own sync, or the internals' one. */
    DSP::IOutputDataSync& GetOutputDataSync() noexcept;
    bool IsOutputObjectsPending() const noexcept { return mOutputs.IsPending(); }
    void SetOutputObjectsPending(bool pending) noexcept { mOutputs.SetPending(pending); }
    CMIDIController& GetMIDIController() noexcept { return mMIDIController; }
    const DSP::IFilter::IParamInfos& GetInputParamsInfo() const noexcept { return mInputParamsInfo; }
    const DSP::IFilter::IParamInfos& GetOutputParamsInfo() const noexcept { return mDSPOutputParamsInfo; }
    CInputStrings& GetInputStrings() noexcept { return mInputs.GetObjects().Get<DataModel::CStringKind>(); }
    CInputCurves& GetInputCurves() noexcept { return mInputs.GetObjects().Get<DataModel::CCurveKind>(); }
    CInputSurfaces& GetInputSurfaces() noexcept { return mInputs.GetObjects().Get<DataModel::CSurfaceKind>(); }
    CInputProperties& GetInputProperties() noexcept
    {
        return mInputs.GetObjects().Get<DataModel::CCustomPropertyKind>();
    }
    COutputStrings& GetOutputStrings() noexcept { return mOutputs.GetObjects().Get<DataModel::CStringKind>(); }
    COutputCurves& GetOutputCurves() noexcept { return mOutputs.GetObjects().Get<DataModel::CCurveKind>(); }
    COutputSurfaces& GetOutputSurfaces() noexcept { return mOutputs.GetObjects().Get<DataModel::CSurfaceKind>(); }
    COutputProperties& GetOutputProperties() noexcept
    {
        return mOutputs.GetObjects().Get<DataModel::CCustomPropertyKind>();
    }
    CAudioPluginModel& GetPluginModel() noexcept { return mModel; }
    Serialization::CIncrementalHistoryManager& GetHistoryManager() noexcept { return mHistory; }
    DataModel::Objects::ICustomPropertyInitFactory& GetCustomPropertyInitFactory() noexcept { return mInitFactory; }
    /** The setup cells as a hosted processor gets them, integers rounded. */
    DSP::CAudioInitSetup GetProcessingContext() const noexcept;
    TCell<int>& GetProgramChangeChannel() noexcept { return mProgramChangeChannel; }
    TCell<bool>& GetUseGlobalInputCC() noexcept { return mUseGlobalInputCC; }
    TCell<bool>& GetUseGlobalOutputCC() noexcept { return mUseGlobalOutputCC; }
    const TCell<double>& GetSampleRate() const noexcept { return mSampleRate; }
    const TCell<double>& GetMaxBlockSize() const noexcept { return mMaxBlockSize; }
    const TCell<int>& GetInputChannels() const noexcept { return mInputChannels; }
    const TCell<int>& GetOutputChannels() const noexcept { return mOutputChannels; }
    const TCell<int>& GetInputBusses() const noexcept { return mInputBusses; }
    const TCell<int>& GetOutputBusses() const noexcept { return mOutputBusses; }
    double GetSlopeLimit(int index) const noexcept { return mInputs.GetSlopeLimit(index); }
    int GetCountdownStart() const noexcept { return mControllers.GetGestureLength(); }
    int GetCurrentMIDIBank() const noexcept { return mProgramChanges.GetBank(); }
    const CAudioPluginOptions& GetOptions() const noexcept { return mOptions; }
    int GetStartPresetMode() const noexcept { return mOptions.startPresetMode; }
    Core::IEventProvider& GetStateChangedEvent() noexcept { return mStateChanged; }
    /** The deferred check the GUI runs when the options ask for it. */
    Core::ICommand& GetDeferredCheck() noexcept { return mDeferredCheck; }
    bool IsShutDown() const noexcept { return mShutDown; }

    /** [main thread] An editor that shows the outputs opened or closed: while one is open, the
        loop refreshes them every idle period; with none and no blocks, the loop sleeps. */
    void AddOutputReader()
    {
        mTasks.AddReader();
        mOutputReaderAdded.store(true, std::memory_order_release);
    }
    void RemoveOutputReader() noexcept { mTasks.RemoveReader(); }
    /** [main thread] A host's change while no block comes: the idle refresh takes it. */
    void WakeTasks() { mTasks.Wake(); }
    bool AreTasksAsleep() const noexcept { return mTasks.IsAsleep(); }
    /** [main thread] A format's own periodic task on the loop, sleeping with the others; not
        owned, it runs until Shutdown. */
    void AddPeriodicTask(int periodMs, Core::ICommand* task) { mTasks.Add(periodMs, task, false); }
    long long GetLoopWakeUpCount() const noexcept { return mTasks.GetWakeUpCount(); }

    // Periodic tasks, public so a caller can run one tick at once.
    void RunIdleTask();
    void RunProgramChangeTask();
    void RunReleaseTask();
    void RunDeferredCheck();

    // The plug-in state.
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    /** Always true: a missing value takes its default (or stays, with the stream's mode flag). */
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    // Presets.
    const Containers::IConstVector<IPreset>& GetFactoryPresets() const override { return mPresets.GetFactoryPresets(); }
    const IFolder<int>& GetFactoryPresetsTree() const override { return mPresets.GetFactoryTree(); }
    const Containers::IConstVector<IPreset>& GetUserPresets() const override { return mPresets.GetUserPresets(); }
    const IFolder<int>& GetUserPresetsTree() const override { return mPresets.GetUserTree(); }
    void RescanPresets() override { mPresets.Rescan(); }
    char* GetCurrentPresetName() const override { return mPresets.GetCurrentName(); }
    char* GetCurrentPresetPath() const override { return mPresets.GetCurrentPath(); }
    int GetCurrentPresetIndex() const override { return mPresets.GetCurrentIndex(); }
    void LoadPreviousPreset() override { LoadPresetAtIndex(GetCurrentPresetIndex() - 1); }
    void LoadNextPreset() override { LoadPresetAtIndex(GetCurrentPresetIndex() + 1); }
    Core::IEventProvider& GetPresetChangedEvent() override { return mPresets.GetChangedEvent(); }
    void SetCurrentPresetPath(const char* path) override { mPresets.SetCurrentPath(path); }
    [[nodiscard]] bool SavePresetFile(const char* path, const char* context) override;
    [[nodiscard]] bool LoadPresetFile(const char* path, const char* context) override;
    [[nodiscard]] bool SaveDefaultPreset() override;
    bool LoadInitState() override;
    void DeleteDefaultPreset() override;

    bool LoadPresetFileAt(const char* path, const char* context, int index) override;
    void LoadPresetAtIndex(int index) { mPresets.LoadAtIndex(index); }
    void SetCurrentPresetIndex(int index) { mPresets.SetCurrentIndex(index); }
    void UpdateCurrentPresetIndex() { mPresets.UpdateCurrentIndex(); }
    const std::vector<int>& GetBankStarts() const noexcept { return mPresets.GetBankStarts(); }

private:
    class CBypassList final : public DSP::IFilter::IParamInfos
    {
    public:
        int GetCount() const override { return 1; }
        const DataModel::Objects::IConstParamInfo& GetItem(int) const override { return info; }
        DataModel::Objects::CParamInfo info;
    };

    void SetDSPValues(const DSP::IConstFilterProperties& values) noexcept;
    void UpdateDSPOutputParams() noexcept;
    /** The processing lock when the processor needs one. */
    System::CCriticalSection* ProcessingLock() noexcept { return mMultiThreadProtection ? &mProcessingLock : nullptr; }
    void NotifyStateChanged() { mStateChanged.Notify(); }
    void OnInputCCSettingsChanged();
    void OnOutputCCSettingsChanged();
    void OnRefreshRateChanged();
    Detail::CStateSerializer::CCall MakeStateCall() const;

    std::unique_ptr<DSP::IFilter> mDSP;
    std::unique_ptr<IPluginGUI> mGUI;
    DSP::CFilterBypassManager mBypassManager;
    CBypassList mBypassList;
    Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo> mInputParamsInfo;
    const DSP::IFilter::IParamInfos& mDSPOutputParamsInfo;
    CGUIConnections mConnections;
    CAudioPluginModel mModel;
    CMIDIController mMIDIController;
    TCell<bool> mUseGlobalInputCC;
    TCell<bool> mUseGlobalOutputCC;
    TCell<int> mProgramChangeChannel;
    TCell<int> mInputChannels;
    TCell<int> mOutputChannels;
    TCell<int> mInputBusses;
    TCell<int> mOutputBusses;
    TCell<double> mSampleRate;
    TCell<double> mMaxBlockSize;
    Detail::CLearnedControllers mControllers;
    Detail::CProgramChangeTracker mProgramChanges;
    Serialization::CIncrementalHistoryManager mHistory;
    IStaticSettings& mConfig;
    Detail::CInputHandOver mInputs;
    Detail::CPresetStore mPresets;
    std::unique_ptr<CPackageInfo> mPackageInfo;
    System::CCriticalSection mProcessingLock;
    bool mMultiThreadProtection = false;
    Detail::COutputPublisher mOutputs;
    Detail::CStateSerializer mState;
    Core::TCommand<CAudioPluginInternalsBase> mInputCCListener;
    Core::TCommand<CAudioPluginInternalsBase> mOutputCCListener;
    Core::TCommand<CAudioPluginInternalsBase> mRefreshRateListener;
    Core::ICommand* mDirtyListener = nullptr;
    CAudioPluginOptions mOptions;
    std::unique_ptr<DSP::CFilterProductInfo> mProductInfo;
    Detail::CPeriodicTasks mTasks;
    Core::TCommand<CAudioPluginInternalsBase> mDeferredCheck;
    Core::TCommand<CAudioPluginInternalsBase> mStateChangedCommand;
    System::CMTEventProvider mStateChanged;
    std::atomic<Core::ICommand*> mOutputsRefreshed{nullptr};
    bool mShutDown = false;
    std::atomic<bool> mRestoring{false};
    std::atomic<bool> mOutputReaderAdded{false};
    std::atomic<bool> mSetupDone{false};
    CAudioCustomPropInitFactory mInitFactory;
    Core::CCharString mFormatName;
};

} // namespace Velmor::Audio::Plugin
