/*
 * Joins a processor, its GUI object, the model, presets, MIDI control and saved state into one
 * plug-in instance that a format wrapper drives. The constructor wires the parts,
 * SetHostConnections hands them to the host side, SetupProcessing prepares the processor, and
 * Shutdown takes it all apart. Input values reach the processor first, and output parameters and
 * objects are then refreshed from it, either for the wrapper or from the idle task. Processor
 * access from several threads goes through one lock, which is active only when the processor has
 * an internal state.
 */
#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"

#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/MIDI/IMIDIEvent.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/Model/CAudioPluginCustomPropertyInit.h"
#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Model/CDSPStateProperty.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUI.h"
#include "Velmor/Audio/Plugin/ProcessorHostContext.h"
#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <algorithm>

namespace Velmor::Audio::Plugin
{

namespace
{
constexpr int kReleasePeriodMs = 100;
constexpr int kProgramChangePeriodMs = 50;

// A periodic task of the loop: a command calling one method of the internals.
Core::ICommand* MakeTask(CAudioPluginInternalsBase* owner, void (CAudioPluginInternalsBase::*method)())
{
    return new Core::TCommand<CAudioPluginInternalsBase>(owner, method);
}
} // namespace

// Several initializers dereference mDSP or use other members, and members are initialized in the
// order of their declaration, so mDSP must stay declared ahead of those that use it.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(const CAudioPluginCreationInfo& info, const char* formatName,
                                                     IStaticSettings& config)
    : mDSP(info.filter),
      mGUI(info.gui),
      mInputParamsInfo(mBypassList, mDSP->GetInputParamsInfo()),
      mDSPOutputParamsInfo(mDSP->GetOutputParamsInfo()),
      mModel(info.registerModelObjects),
      mMIDIController(mInputParamsInfo.GetCount(), mDSP->GetOutputParamsInfo().GetCount()),
      mControllers(mInputParamsInfo.GetCount(), mDSP->GetOutputParamsInfo().GetCount()),
      mHistory(this),
      mConfig(config),
      mInputs(*mDSP),
      mPresets(config.GetPaths(), *this, mProgramChanges),
      mOutputs(*mDSP),
      mState({GetInputStrings(), GetInputCurves(), GetInputSurfaces(), GetInputProperties(), mMIDIController, mUseGlobalInputCC,
              mUseGlobalOutputCC, mProgramChangeChannel, config.GetSettings(), mPresets, mModel}),
      mInputCCListener(this, &CAudioPluginInternalsBase::OnInputCCSettingsChanged),
      mOutputCCListener(this, &CAudioPluginInternalsBase::OnOutputCCSettingsChanged),
      mRefreshRateListener(this, &CAudioPluginInternalsBase::OnRefreshRateChanged),
      mOptions(info.options),
      mDeferredCheck(this, &CAudioPluginInternalsBase::RunDeferredCheck),
      mStateChangedCommand(this, &CAudioPluginInternalsBase::NotifyStateChanged),
      mInitFactory(*this),
      mFormatName(formatName)
{
    // The bypass parameter; its "locked" metadata keeps it out of preset loads.
    {
        using namespace DataModel::Objects;
        // The range is 0 to 1 with default 0, so bypass starts as "Off".
        CParamInfo bypass(EParamType::Boolean, "Bypass", "", "", new CEnumToText("Off;On", 0), 0.0, 1.0, 0.0);
        CMTSharedMetadata metadata;
        metadata.AddConstLockedParam();
        bypass.SetMetadata(&metadata);
        // mInputParamsInfo was built over mBypassList together with the processor's own
        // parameters, so the description is filled in here, before the configuration is
        // initialized with that list.
        mBypassList.info = bypass;
    }

    mUseGlobalInputCC.SetValue(true);
    mUseGlobalOutputCC.SetValue(true);
    // Stays -1 for the "SelfBuiltin" format; other formats take the global channel at the end of
    // this constructor.
    mProgramChangeChannel.SetValue(-1);
    mInputChannels.SetValue(0);
    mOutputChannels.SetValue(0);
    mInputBusses.SetValue(0);
    mOutputBusses.SetValue(0);
    // The rate and block size stay 0 until SetupProcessing succeeds; the channel counts are
    // replaced further down from the current configuration.
    mSampleRate.SetValue(0.0);
    mMaxBlockSize.SetValue(0.0);

    if (info.packageInfo != nullptr)
        mPackageInfo = std::make_unique<CPackageInfo>(*info.packageInfo);
    mConnections.SetFormatName(formatName);

    // Every copy a custom property factory makes gets the processing context; so does the
    // value it holds now (no model is loaded yet, and no setup has run).
    CInputProperties& properties = GetInputProperties();
    for (int i = 0; i < properties.GetCount(); ++i)
    {
        auto& factory = properties.GetFactory(i);
        factory.SetPostCreateCallback(new CAudioPluginCustomPropertyInit(*this, &factory.GetInfo()));
        // The context goes into a fresh value that the factory then adopts, as the callback set
        // just above did not exist when the present value was made.
        DataModel::Objects::IDynamicPropertyValue* copy = factory.CreateValue();
        PluginHost::SetProcessorHostContextFromModel(copy, &factory.GetInfo(), mModel.GetGlobalModel(), nullptr);
        factory.AdoptValue(copy);
    }

    CAudioPluginDefaultSettings& settings = mConfig.GetSettings();
    // The settings belong to a configuration that is only referenced here, so the destructor has
    // to take these three listeners off again.
    settings.GetInputCCSettingsChangedEvent().AddListener(&mInputCCListener);
    settings.GetOutputCCSettingsChangedEvent().AddListener(&mOutputCCListener);
    settings.GetOutputRefreshRateChangedEvent().AddListener(&mRefreshRateListener);

    if (info.productInfo != nullptr)
        mProductInfo = std::make_unique<DSP::CFilterProductInfo>(*info.productInfo);

    mHistory.SetMaxDepth(mOptions.undoHistoryDepth);
    mHistory.SetIncrementalRestore(true);

    // The default goes in before Init and before the refresh rate is first read below.
    settings.SetDefaultOutputRefreshRate(info.defaultRefreshRate);
    mConfig.Init(mInputParamsInfo, mDSPOutputParamsInfo);
    // Copies the current global controller settings; later changes arrive through the listeners,
    // as long as this instance still uses the global ones.
    settings.GetInputCCSettings(mMIDIController.GetInputCCSettings());
    settings.GetOutputCCSettings(mMIDIController.GetOutputCCSettings());
    // Both the fallback sync and the processor's own, if it has one, get the rate, because
    // GetOutputDataSync chooses between them on each call.
    mOutputs.GetOwnSync().SetRefreshRate(settings.GetOutputRefreshRate());
    if (DSP::IOutputDataSync* own = mDSP->GetOutputDataSync())
        own->SetRefreshRate(settings.GetOutputRefreshRate());

    mPresets.ScanFactory();
    // The resolved mode replaces the requested one, and MakeStateCall later tests it against 0. It
    // is resolved after the factory scan and before the full rescan.
    mOptions.startPresetMode = mPresets.ResolveStartPresetMode(mOptions.startPresetMode);
    mPresets.Rescan();

    // Decided before the tasks start and not changed afterwards: LockProcessing and
    // UnlockProcessing each test the flag, so a change between them would leave the lock
    // unbalanced.
    mMultiThreadProtection = mDSP->GetInternalState() != nullptr;
    mTasks.Start();
    if (mInputs.HasObjects())
    {
        // When the editor does the releasing, the factories are bound to the constructing thread
        // for now; RunDeferredCheck binds them again to the thread it is called on.
        if (mOptions.customPropertiesRefreshedByEditor)
            for (int i = 0; i < properties.GetCount(); ++i)
                properties.GetFactory(i).BindReleaseThread(System::GetCurrentThreadHandle());
        mTasks.Add(kReleasePeriodMs, MakeTask(this, &CAudioPluginInternalsBase::RunReleaseTask));
    }

    // Gives the counts a usable value before the first setup, which replaces them.
    const DSP::IIOConfiguration& configuration = DSP::GetCurrentIOConfiguration(mDSP->GetProcessInfo());
    mInputChannels.SetValue(configuration.GetInputs().GetCount());
    mOutputChannels.SetValue(configuration.GetOutputs().GetCount());

    // Attached only now, so that the values adopted and settings read above do not reach
    // NotifyStateChanged through this command.
    mInputs.ForEachFactoryEvent(&mStateChangedCommand, true);
    if (mGUI)
        mGUI->GetStateChangedEventProvider().AddListener(&mStateChangedCommand);
    mModel.GetStateChangedEvent().AddListener(&mStateChangedCommand);

    mTasks.AddIdle(MakeTask(this, &CAudioPluginInternalsBase::RunIdleTask));
    // With the option set, RunDeferredCheck applies program changes instead, when the editor runs
    // its periodic command.
    if (!mOptions.programChangesAppliedByEditor)
    {
        mTasks.Add(kProgramChangePeriodMs, MakeTask(this, &CAudioPluginInternalsBase::RunProgramChangeTask));
    }

    if (!Core::AreStringsEqual(formatName, "SelfBuiltin"))
        mProgramChangeChannel.SetValue(settings.GetProgramChangeChannel());
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    // Does nothing if the owner has already called it. The GUI object goes before mProductInfo,
    // because the connections it was given can point there.
    Shutdown();
    mGUI.reset();
    mDSP.reset();
    mProductInfo.reset();
    CAudioPluginDefaultSettings& settings = mConfig.GetSettings();
    settings.GetInputCCSettingsChangedEvent().PurgeListener(&mInputCCListener);
    settings.GetOutputCCSettingsChangedEvent().PurgeListener(&mOutputCCListener);
    settings.GetOutputRefreshRateChangedEvent().PurgeListener(&mRefreshRateListener);
}

void CAudioPluginInternalsBase::OnInputCCSettingsChanged()
{
    // An instance with its own controller settings ignores changes to the global ones.
    if (mUseGlobalInputCC.GetValue())
        mConfig.GetSettings().GetInputCCSettings(mMIDIController.GetInputCCSettings());
}

void CAudioPluginInternalsBase::OnOutputCCSettingsChanged()
{
    if (mUseGlobalOutputCC.GetValue())
        mConfig.GetSettings().GetOutputCCSettings(mMIDIController.GetOutputCCSettings());
}

void CAudioPluginInternalsBase::OnRefreshRateChanged()
{
    GetOutputDataSync().SetRefreshRate(mConfig.GetSettings().GetOutputRefreshRate());
}

DSP::IOutputDataSync& CAudioPluginInternalsBase::GetOutputDataSync() noexcept
{
    // The processor can be gone already: Shutdown drops it, while the refresh rate listener stays
    // attached until the destructor purges it. The fallback sync then takes the call.
    DSP::IOutputDataSync* own = mDSP ? mDSP->GetOutputDataSync() : nullptr;
    return own != nullptr ? *own : mOutputs.GetOwnSync();
}

const DSP::IConstFilterProductInfo& CAudioPluginInternalsBase::GetProductInfo() const
{
    // A product's explicit description wins over the processor's own. The static empty one serves
    // calls after Shutdown, when there is no processor left to ask.
    if (mProductInfo)
        return *mProductInfo;
    if (mDSP)
        return mDSP->GetProductInfo();
    static const DSP::CFilterProductInfo empty("", "", "", "", "", 13, "");
    return empty;
}

// Host connections and shutdown.

void CAudioPluginInternalsBase::SetHostConnections(IParamAdapters* inputParams, IParamAdapters* outputParams,
                                                   Core::ICommand* dirtyListener, Core::ICommand* outputsRefreshed)
{
    // The fields are filled in place and point at members of this object, so they are valid only
    // while it lives. They must be complete before the model and the GUI receive the address of
    // mConnections below.
    CGUIConnections::CFields& fields = mConnections.Edit();
    fields.productInfo = &GetProductInfo();
    fields.packageInfo = mPackageInfo.get();
    // Dereferences the processor, so this method must run before Shutdown.
    fields.processInfo = &mDSP->GetProcessInfo();
    fields.connectedInputsCount = &mInputChannels;
    fields.connectedOutputsCount = &mOutputChannels;
    fields.inputBussesCount = &mInputBusses;
    fields.outputBussesCount = &mOutputBusses;
    mInputs.HandOut(fields, inputParams);
    mOutputs.HandOut(fields, outputParams);
    fields.pluginModel = &mModel;
    fields.pluginSerializable = this;
    fields.historyManager = &mHistory;
    fields.midiController = &mMIDIController;
    fields.defaultSettings = &mConfig.GetSettings();
    fields.inputMIDIUseDefault = &mUseGlobalInputCC;
    fields.outputMIDIUseDefault = &mUseGlobalOutputCC;
    fields.programChangeChannel = &mProgramChangeChannel;
    fields.presetsManager = this;
    fields.dataPath = &mConfig.GetPaths();
    fields.sampleRate = &mSampleRate;
    fields.maxBlockSize = &mMaxBlockSize;
    fields.options = mOptions;
    // Given out only when an option moves work to the editor; otherwise the periodic tasks do that
    // work and there is nothing to call.
    fields.periodicCommand = mOptions.customPropertiesRefreshedByEditor || mOptions.programChangesAppliedByEditor
                                 ? &mDeferredCheck
                                 : nullptr;
    fields.customPropertyInitFactory = &mInitFactory;
    // Only a processor with an internal state has something for CreateCustomProperty to capture.
    fields.customPropertyFactory =
        mDSP->GetInternalState() != nullptr ? static_cast<ICustomPropertyFactory*>(this) : nullptr;
    mInputs.SetAdapters(inputParams);

    // A model file that fails to load leaves the plug-in without that model.
    mModel.SetConnections(&mConnections);
    if (mGUI)
        mGUI->SetConnections(&mConnections);
    // Kept so that Shutdown can detach it and DeSerializeFrom can run it after reading the
    // processor's internal state.
    mDirtyListener = dirtyListener;
    if (dirtyListener != nullptr)
        mInputs.ForEachFactoryEvent(dirtyListener, true);
    // Stored last, because a non-null command lets RunIdleTask past its first check and start
    // using the adapters set above. The release pairs with the acquire loads in RunIdleTask and
    // RefreshOutputs.
    mOutputsRefreshed.store(outputsRefreshed, std::memory_order_release);
}

DataModel::Objects::ICustomPropertyInit* CAudioPluginInternalsBase::CAudioCustomPropInitFactory::CreateInit()
{
    return new CAudioPluginCustomPropertyInit(mInternals);
}

DataModel::Objects::CCaptureCustomProperty* CAudioPluginInternalsBase::CreateCustomProperty()
{
    // The property works on the processor under mProcessingLock; after Shutdown there is no
    // processor and the result is null.
    return mDSP ? new CDSPStateProperty(*mDSP, mProcessingLock) : nullptr;
}

void CAudioPluginInternalsBase::Shutdown()
{
    if (mShutDown)
        return;
    // Comes before anything is taken apart, because the tasks use the processor, the outputs and
    // the input values.
    mTasks.Stop();

    // Undoes the attachment made in SetHostConnections; a null listener was never attached.
    if (mDirtyListener != nullptr)
        mInputs.ForEachFactoryEvent(mDirtyListener, false);
    mInputs.ForEachFactoryEvent(&mStateChangedCommand, false);
    // Values hosting a plug-in let go of the model's objects and their info's metadata before
    // the models go.
    mInputs.DisconnectHostedValues();
    mOutputs.DisconnectPreferences();
    // With null here, RunIdleTask returns at once and RefreshOutputs skips the notification.
    mOutputsRefreshed.store(nullptr, std::memory_order_release);
    if (mGUI)
    {
        mGUI->GetStateChangedEventProvider().PurgeListener(&mStateChangedCommand);
        mGUI->SetConnections(nullptr);
    }
    // SetupProcessing gave the bypass manager a raw pointer to the processor, so it is cleared
    // before the processor is destroyed.
    mBypassManager.SetProcessor(nullptr);
    mDSP.reset();
    mInputs.GetVariations().ReleaseValues();

    // RunReleaseTask passes on the negated option, so with the editor in charge it would call
    // ReleaseUnusedValues with false. Clearing the option and unbinding the threads makes this
    // last pass run with true on the calling thread; the option is then put back.
    const bool bound = mOptions.customPropertiesRefreshedByEditor;
    mOptions.customPropertiesRefreshedByEditor = false;
    for (int i = 0; i < GetInputProperties().GetCount(); ++i)
        GetInputProperties().GetFactory(i).UnbindReleaseThread();
    RunReleaseTask();
    mOptions.customPropertiesRefreshedByEditor = bound;

    mModel.GetStateChangedEvent().PurgeListener(&mStateChangedCommand);
    // The model loses its connections only after the hosted values were disconnected and released
    // above, since those refer to its objects.
    mModel.SetConnections(nullptr);
    mShutDown = true;
}

// Processing.

void CAudioPluginInternalsBase::LockProcessing() noexcept
{
    if (mMultiThreadProtection)
        mProcessingLock.Lock();
}

void CAudioPluginInternalsBase::UnlockProcessing() noexcept
{
    if (mMultiThreadProtection)
        mProcessingLock.Unlock();
}

void CAudioPluginInternalsBase::SetDSPValues(const DSP::IConstFilterProperties& values) noexcept
{
    // Uses the same lock as Init and UpdateOutputParams, so a value change cannot overlap either
    // of them when the protection is on.
    LockProcessing();
    mDSP->SetInputParamsValues(values);
    UnlockProcessing();
}

void CAudioPluginInternalsBase::UpdateDSPOutputParams() noexcept
{
    LockProcessing();
    mDSP->UpdateOutputParams();
    UnlockProcessing();
}

DSP::CAudioInitSetup CAudioPluginInternalsBase::GetProcessingContext() const noexcept
{
    DSP::CAudioInitSetup context;
    context.sampleRate = mSampleRate.GetValue();
    // The size is held as a floating-point value and the cast truncates, so adding 0.5 rounds:
    // 511.9999 becomes 512.
    context.maxBlockSize = static_cast<int>(mMaxBlockSize.GetValue() + 0.5);
    context.inputChannelsCount = mInputChannels.GetValue();
    context.outputChannelsCount = mOutputChannels.GetValue();
    context.inputBussesCount = mInputBusses.GetValue();
    context.outputBussesCount = mOutputBusses.GetValue();
    return context;
}

bool CAudioPluginInternalsBase::SetupProcessing(const DSP::CProcessSetup& setup, double sampleRate)
{
    // Refused before any state changes and before BeginActivity, so the activity calls stay
    // paired.
    if (!IsSampleRateSupported(sampleRate))
        return false;
    // The whole setup counts as activity, as a process call does, and must be closed by
    // EndActivity at the bottom. The idle task asks BeginIdle before it touches the same objects.
    mTasks.BeginActivity(std::memory_order_seq_cst);

    mSampleRate.SetValue(sampleRate);
    const int maxBlockSize = std::max(setup.maxBlockSize, 0);
    mMaxBlockSize.SetValue(maxBlockSize);
    // Half a second plus one block, in samples: at 48000 Hz with blocks of 512 this is 24000 + 512
    // = 24512.
    mControllers.SetGestureLength(static_cast<int>(0.5 * sampleRate + maxBlockSize));
    mInputs.Resize(*mDSP, setup.variationsCount);
    mOutputs.GetOwnSync().SetSampleRate(sampleRate);

    // Runs before Init, so that the processor starts from the default preset or the reset values.
    if (setup.resetToDefaults)
        LoadInitState();

    DSP::CProcessSetup copy = setup;
    // The defaults were loaded just above, possibly from a preset, so Init must not be asked to
    // reset over them.
    copy.resetToDefaults = false;
    LockProcessing();
    mDSP->Init(copy, sampleRate);
    UnlockProcessing();
    const DSP::IIOConfiguration& configuration = mDSP->GetCurrentIOConfiguration();
    // A count of -1 means the caller leaves the choice to the configuration, which is read after
    // Init because Init may select another one.
    mInputChannels.SetValue(setup.inputChannelsCount != -1 ? setup.inputChannelsCount
                                                           : configuration.GetInputs().GetCount());
    mOutputChannels.SetValue(setup.outputChannelsCount != -1 ? setup.outputChannelsCount
                                                             : configuration.GetOutputs().GetCount());
    mInputBusses.SetValue(DSP::GetInputBussesCount(configuration));
    mOutputBusses.SetValue(DSP::GetOutputBussesCount(configuration));

    mInputs.Prepare(mDSP->GetInputParamsInfo(), sampleRate);
    mBypassManager.Init(mDSP.get(), setup.maxBlockSize, sampleRate);
    mBypassManager.SetFadeTime(10.0);

    // GetProcessingContext reads the rate, block size, channel and bus counts stored above, so
    // this cannot move ahead of them.
    mInputs.PrepareProperties(sampleRate, GetProcessingContext());

    // Brings the processor level with the inputs before the first block: direct values, then the
    // variations, then the output parameters that depend on both.
    if (DSP::CFilterProperties* values = mInputs.CollectForDirectSet())
        SetDSPValues(*values);
    mInputs.GetVariations().ApplyChanges(true);
    // The publishing that follows passes true to wait, while the periodic refresh passes false and
    // tries again later.
    UpdateDSPOutputParams();
    (void)PublishOutputObjects(true);
    mControllers.ForgetSentOutputs();
    // Set once everything is prepared, as it lets RunIdleTask start refreshing.
    mSetupDone.store(true);
    mTasks.EndActivity(std::memory_order_seq_cst);
    return true;
}

void CAudioPluginInternalsBase::BeginProcessCall() noexcept
{
    // Needs a matching EndProcessCall on every path out of the wrapper's process function.
    mTasks.BeginActivity();
}

void CAudioPluginInternalsBase::EndProcessCall() noexcept
{
    mTasks.EndActivity();
}

DSP::CFilterPropertiesVariations* CAudioPluginInternalsBase::UpdateInputs(int samplesCount) noexcept
{
    return mInputs.Update(samplesCount);
}

void CAudioPluginInternalsBase::AdvanceOutputSync(int samplesCount) noexcept
{
    // A processor with its own sync is expected to move it along itself; only the fallback is
    // counted here. Edit gestures advance in both cases.
    if (mDSP->GetOutputDataSync() == nullptr)
        mOutputs.GetOwnSync().Advance(samplesCount);
    AdvanceEditGestures(samplesCount);
}

void CAudioPluginInternalsBase::RefreshOutputs()
{
    DSP::IOutputDataSync& sync = GetOutputDataSync();
    // Between refreshes, the only work is to retry objects that an earlier publish could not
    // deliver.
    if (!sync.IsDue())
    {
        if (IsOutputObjectsPending())
            SetOutputObjectsPending(!PublishOutputObjects(false));
        return;
    }
    // From here the order matters: inputs reach the processor before its outputs are updated, and
    // the command runs only once the new output parameters are there.
    sync.Reset();
    if (DSP::CFilterProperties* values = mInputs.CollectForDirectSet())
        SetDSPValues(*values);
    mInputs.GetVariations().ApplyChanges(true);
    UpdateDSPOutputParams();
    // Loaded once into a local, so that Shutdown storing null in between cannot turn the call into
    // a null dereference.
    if (Core::ICommand* refreshed = mOutputsRefreshed.load(std::memory_order_acquire))
        refreshed->Execute();
    SetOutputObjectsPending(!PublishOutputObjects(false));
    // A failed publish gets one immediate second try; if that fails too, the flag stays set for
    // the next call.
    if (IsOutputObjectsPending())
        SetOutputObjectsPending(!PublishOutputObjects(false));
}

bool CAudioPluginInternalsBase::PublishOutputObjects(bool wait) noexcept
{
    return mOutputs.Publish(*mDSP, ProcessingLock(), wait);
}

bool CAudioPluginInternalsBase::PublishOutputObjectsHeld() noexcept
{
    // Copying curves and waveforms nobody draws costs every instance's blocks cache lines.
    return mOutputs.PublishHeld(*mDSP, ProcessingLock(), mTasks.GetReaderCount() > 0);
}

void CAudioPluginInternalsBase::DeliverHeldNotices()
{
    mOutputs.DeliverHeldNotices();
    mMIDIController.GetLastMessage().DeliverHeldNotices();
}

// MIDI.

bool CAudioPluginInternalsBase::ReceiveMIDIEvent(const MIDI::IConstMIDIEvent& event, CCCRecord& record) noexcept
{
    const int type = MIDI::GetMessageType(event);
    const int channel = MIDI::GetChannel(event);
    // Comes before the early return, so program changes are recorded even without adapters. Only
    // the request is stored; RunProgramChangeTask loads the preset later, outside this call.
    mProgramChanges.Receive(event, mProgramChangeChannel.GetValue());
    IParamAdapters* adapters = mInputs.GetAdapters();
    // On false the record is left untouched, so the caller may read it only after true.
    if (adapters == nullptr || type != MIDI::kMIDIControlChange)
        return false;

    record.channel = channel;
    record.number = MIDI::GetControllerNumber(event);
    record.value = MIDI::GetControllerValue(event);
    mControllers.Receive(channel, record.number, record.value, mMIDIController.GetInputCCSettings(), mInputParamsInfo,
                         *adapters);
    return true;
}

void CAudioPluginInternalsBase::AdvanceEditGestures(int samplesCount) noexcept
{
    mControllers.Advance(samplesCount, mInputs.GetAdapters());
}

bool CAudioPluginInternalsBase::MakeOutputCCEvent(int outputIndex, MIDI::IMIDIEvent& event) noexcept
{
    const Containers::IVector<IMIDICCSetting>& settings = mMIDIController.GetOutputCCSettings();
    // The index is used on both the settings and the parameter list, so it has to fit each of
    // them.
    if (outputIndex < 0 || outputIndex >= settings.GetCount() || outputIndex >= mDSPOutputParamsInfo.GetCount())
        return false;
    return mControllers.MakeOutputEvent(outputIndex, settings, mDSPOutputParamsInfo.GetItem(outputIndex),
                                        mDSP->GetOutputParamsValues().GetValue(outputIndex), event);
}

void CAudioPluginInternalsBase::LoadProgram(int bank, int program)
{
    const int index = mPresets.FindProgram(bank, program);
    // A negative index means that no preset matches the bank and program, and the current one
    // stays.
    if (index >= 0)
        LoadPresetAtIndex(index);
}

// Periodic tasks.

void CAudioPluginInternalsBase::RunIdleTask()
{
    // Idle work needs a connected host side and a finished setup, and it keeps out while
    // DeSerializeFrom is replacing the state.
    if (mOutputsRefreshed.load(std::memory_order_acquire) == nullptr || !mSetupDone.load() || mRestoring.load())
        return;
    // Once BeginIdle has agreed, the code must reach EndIdle, so no early return may be added
    // below.
    if (!mTasks.BeginIdle())
        return;
    // Stands in for 50 ms of audio when no blocks arrive: 2400 samples at 48000 Hz.
    const int n = static_cast<int>(mSampleRate.GetValue() * 0.05);
    if (mDSP->GetOutputDataSync() == nullptr)
        mOutputs.GetOwnSync().Advance(n);
    AdvanceEditGestures(n);
    RefreshOutputs();
    // Open gestures need further advances before they end, and pending objects need another
    // publish, so the loop must not go to sleep yet.
    if (mControllers.HasOpenGestures() || IsOutputObjectsPending())
        mTasks.KeepAwake();
    mTasks.EndIdle();
}

void CAudioPluginInternalsBase::RunProgramChangeTask()
{
    int bank = 0;
    int program = 0;
    // Both the periodic task and RunDeferredCheck come through here, depending on the option, to
    // apply what ReceiveMIDIEvent recorded.
    if (mProgramChanges.TakePending(bank, program))
        LoadProgram(bank, program);
}

void CAudioPluginInternalsBase::RunReleaseTask()
{
    // Passes false when the editor is in charge; RunDeferredCheck then releases the values on the
    // editor's thread.
    mInputs.ReleaseUnusedValues(!mOptions.customPropertiesRefreshedByEditor);
}

void CAudioPluginInternalsBase::RunDeferredCheck()
{
    if (mOptions.customPropertiesRefreshedByEditor)
        for (int i = 0; i < GetInputProperties().GetCount(); ++i)
        {
            // Bound again on each call, since the constructor bound the factories to the thread
            // that built the plug-in, which need not be the one running the editor.
            GetInputProperties().GetFactory(i).BindReleaseThread(System::GetCurrentThreadHandle());
            GetInputProperties().GetFactory(i).ReleaseUnusedValues();
        }
    if (mOptions.programChangesAppliedByEditor)
        RunProgramChangeTask();
}

// Resets.

void CAudioPluginInternalsBase::ResetToInitState()
{
    // As a state read does it: the model is off while the defaults are written and its links
    // apply again after, so the values it links are those a saved state holds and a restore of
    // that state gives back.
    const bool enabled = mModel.IsEnabled();
    mModel.SetEnabled(false);
    // Parameters are reset through the host's adapters, if there are any; strings, curves,
    // surfaces and properties follow through mState.
    if (IParamAdapters* adapters = mInputs.GetAdapters())
        for (int i = 0; i < adapters->GetCount(); ++i)
        {
            auto& adapter = adapters->GetItem(i);
            adapter.SetValue(adapter.GetInfo().GetDefaultValue());
        }
    ResetInputObjectsToDefaults();
    // Restores the earlier setting instead of forcing true, so a model that was off stays off.
    mModel.SetEnabled(enabled);
}

void CAudioPluginInternalsBase::ResetInputObjectsToDefaults()
{
    mState.ResetInputObjects();
}

// The plug-in state.

Detail::CStateSerializer::CCall CAudioPluginInternalsBase::MakeStateCall() const
{
    // Collects per call what can change between calls, such as the adapters, the processor and the
    // processing context, while mState keeps references to the fixed parts.
    Detail::CStateSerializer::CCall call;
    call.adapters = mInputs.GetAdapters();
    call.gui = mGUI.get();
    // Null when there is no internal state or the processor is already gone.
    call.internalState = mMultiThreadProtection && mDSP ? mDSP->GetInternalState() : nullptr;
    // Locked only around the internal state, which is there only with the protection.
    call.processingLock = const_cast<System::CCriticalSection*>(&mProcessingLock);
    call.processing = GetProcessingContext();
    call.lookInFactory = mOptions.startPresetMode != 0;
    // Follows the same rule as the constructor: "SelfBuiltin" does not take the global program
    // change channel.
    call.takeGlobalChannel = !Core::AreStringsEqual(mFormatName.GetString(), "SelfBuiltin");
    return call;
}

bool CAudioPluginInternalsBase::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    return mState.Write(stream, MakeStateCall());
}

bool CAudioPluginInternalsBase::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Keeps RunIdleTask from starting a refresh on a half-read state.
    mRestoring.store(true);
    mControllers.ForgetSentOutputs();
    const bool internalRead = mState.Read(stream, MakeStateCall());
    // The host is told of a change only when the processor's internal state was read.
    if (internalRead && mDirtyListener != nullptr)
        mDirtyListener->Execute();
    // Must be cleared before Wake, or the woken idle task would return at its first check.
    mRestoring.store(false);
    mTasks.Wake(); // a sleeping loop refreshes the outputs from the new state
    return true;
}

bool CAudioPluginInternalsBase::SerializeState(Serialization::IWriteDataStream& stream) const
{
    // With saving turned off, nothing is written and the host still gets success.
    return mOptions.stateSavingEnabled ? SerializeTo(stream) : true;
}

bool CAudioPluginInternalsBase::SerializeState(Serialization::IWriteDataStream& stream, IParamAdapters& params) const
{
    if (!mOptions.stateSavingEnabled)
        return true;
    Detail::CStateSerializer::CCall call = MakeStateCall();
    // Writes the caller's parameter values in place of the live ones; the rest of the state comes
    // from this instance.
    call.adapters = &params;
    return mState.Write(stream, call);
}

bool CAudioPluginInternalsBase::DeSerializeState(const Serialization::IReadDataStream& stream)
{
    // The saving option does not apply to reading, so a stored state is still loaded with it off.
    return DeSerializeFrom(stream);
}

// Presets.

bool CAudioPluginInternalsBase::LoadPresetFileAt(const char* path, const char* context, int index)
{
    return mPresets.LoadFile(path, context, index, *this);
}

bool CAudioPluginInternalsBase::LoadPresetFile(const char* path, const char* context)
{
    // Passes -1 as the index, since a bare path names no entry of the preset list.
    return LoadPresetFileAt(path, context, -1);
}

bool CAudioPluginInternalsBase::SavePresetFile(const char* path, const char* context)
{
    // Follows the same option as SerializeState: this object is offered for writing only when
    // state saving is on.
    return mPresets.SaveFile(path, context, mOptions.stateSavingEnabled ? this : nullptr);
}

bool CAudioPluginInternalsBase::SaveDefaultPreset()
{
    return SavePresetFile(mPresets.GetUserDefaultPath().GetPath(), "Init");
}

bool CAudioPluginInternalsBase::LoadInitState()
{
    // Without a loadable default preset, the parameters' own defaults are used, so the caller gets
    // a defined starting state either way.
    if (!mPresets.LoadDefault())
        ResetToInitState();
    return true;
}

void CAudioPluginInternalsBase::DeleteDefaultPreset()
{
    mPresets.DeleteUserDefault();
}

} // namespace Velmor::Audio::Plugin
