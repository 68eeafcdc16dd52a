/*
 * Carries a VST3 host's calls over to the plug-in's internals and brings latency, tail, output
 * values and MIDI back. Setup calls collect the host's wishes in the mRequested members;
 * ApplyProcessingSetup brings them to the DSP and then rereads the stream counts and bus layout,
 * on which process relies without checking again. A block runs in a fixed order: host parameter
 * points, MIDI events, stream views, DSP or bypass, output values. The audio thread and the others
 * meet in the atomics mTail and mLatency, in the mLatencyChanged flag and in the held notices,
 * which a periodic task delivers.
 */
#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Ext/VST3Plugin/HostBoundary.h"

#include "Ext/VST3Plugin/CVST3Controller.h"
#include "Ext/VST3Plugin/CVST3MIDITarget.h"
#include "Ext/VST3Plugin/CVST3TransportInfo.h"
#include "Ext/VST3Plugin/VST3EventConversion.h"
#include "Ext/VST3Plugin/VST3StateFraming.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"
#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/IBusInfo.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/DSP/IOutputDataSync.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"
#include "Velmor/Audio/MIDI/MIDIEventFunctions.h"
#include "Velmor/Audio/Plugin/CAudioPluginInternals.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCMessage.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Presets/IPluginStateSerializer.h"
#include "Velmor/Core/IRefreshTime.h"

#include <algorithm>
#include <cstring>

namespace VelmorExt::VST3Plugin
{

using namespace Velmor::Platform::VST3;
namespace DSP = Velmor::Audio::DSP;
namespace MIDI = Velmor::Audio::MIDI;
using Velmor::Audio::Plugin::CAudioPluginInternalsBase;

namespace
{

// The loop's delivery: what the blocks held back from the adapters' listeners (CVST3NoticeHold),
// the outputs' and the last control change's, and a latency change to the host, once a refresh
// period. An open editor's proxies take what it delivers on that delivery.
constexpr int kDeliveryPeriodMs = Velmor::Core::kDefaultRefreshPeriodMs;

// Decides in ApplyProcessingSetup whether the DSP must be set up again. A field added to
// CProcessSetup has to be compared here too, or a change of it alone would never reach the DSP.
bool operator==(const DSP::CProcessSetup& a, const DSP::CProcessSetup& b) noexcept
{
    return a.resetToDefaults == b.resetToDefaults && a.maxBlockSize == b.maxBlockSize &&
           a.variationsCount == b.variationsCount && a.ioConfigurationIndex == b.ioConfigurationIndex &&
           a.inputChannelsCount == b.inputChannelsCount && a.outputChannelsCount == b.outputChannelsCount;
}

} // namespace

/** The internals' state as the framing reads and writes it. */
class CVST3Plug::CStateSerializer final : public Velmor::Audio::Plugin::IPluginStateSerializer
{
public:
    // Keeps references only, so it must not outlive the plug-in; getState and setState each create
    // one on the stack for a single call.
    CStateSerializer(CAudioPluginInternalsBase& internals, CVST3ParamsAdapter& params)
        : mInternals(internals), mParams(params)
    {
    }
    bool SerializeState(Velmor::Serialization::IWriteDataStream& stream) override
    {
        // A host may set a value and save before the block that brings it: the state holds it.
        CVST3StateParams params(mParams);
        return mInternals.SerializeState(stream, params);
    }
    // Restoring needs no view of the adapters' values, unlike saving, so the stream goes straight
    // to the internals.
    bool DeSerializeState(const Velmor::Serialization::IReadDataStream& stream) override
    {
        return mInternals.DeSerializeState(stream);
    }

private:
    CAudioPluginInternalsBase& mInternals;
    CVST3ParamsAdapter& mParams;
};

CVST3Plug::CVST3Plug(const Velmor::Audio::Plugin::CAudioPluginCreationInfo& info)
    : mLatencyCheck(this, &CVST3Plug::CheckLatency),
      mDelivery(this, &CVST3Plug::DeliverNoticesAndLatency),
      mInternals(std::make_unique<Velmor::Audio::Plugin::CAudioPluginInternals>(info, "VST3"))
{
    Construct();
}

CVST3Plug::CVST3Plug(const Velmor::Audio::Plugin::CAudioPluginCreationInfo& info,
                     CAudioPluginInternalsBase::IStaticSettings& config)
    : mLatencyCheck(this, &CVST3Plug::CheckLatency),
      mDelivery(this, &CVST3Plug::DeliverNoticesAndLatency),
      mInternals(std::make_unique<CAudioPluginInternalsBase>(info, "VST3", config))
{
    Construct();
}

// The shared part of both constructors. The order matters: the DSP comes from the internals, the
// buses and the controller are built on it, and the setup runs before its results are read. The
// delivery task is added last, since it uses the controller from its first run on.
void CVST3Plug::Construct()
{
    mRequestedSetup.variationsCount = 2;
    mRequestedSetup.resetToDefaults = true;
    DSP::IFilter& dsp = *mInternals->GetDSP();
    mBuses = std::make_unique<CVST3Buses>(dsp.GetProcessInfo());
    // Starts with one reference, which belongs to this component and is given back in the
    // destructor.
    mController = new CVST3Controller(*mInternals, &mLatencyCheck);
    mController->SetComponent(static_cast<IComponent*>(this));
    // Read before the setup, so that the DSP is set up in the configuration it already has and not
    // in the setup's default one.
    mRequestedSetup.ioConfigurationIndex = dsp.GetProcessInfo().GetConfigurationIndex();
    (void)mInternals->SetupProcessing(mRequestedSetup, mAppliedSampleRate);
    // The initial state is what the host reads from the controller anyway: sent back as output
    // changes it would overwrite what a host sets before the first block.
    mController->GetInputAdapters().DropPendingEdits();
    ReadTailAndLatency();
    ReadConfiguration();
    // Marks the 44100 Hz setup as the applied one: a first setupProcessing with that rate and the
    // same block size then finds nothing to change.
    mAppliedSetup = mRequestedSetup;
    // Stopped by the internals' shutdown, before the command goes.
    mInternals->AddPeriodicTask(kDeliveryPeriodMs, &mDelivery);
}

CVST3Plug::~CVST3Plug()
{
    // The shutdown frees the processor's descriptions, which the adapters read until then.
    mController->KeepDescriptions();
    // After this the delivery task no longer runs, so nothing calls into the controller from it
    // while the controller is detached below.
    mInternals->Shutdown();
    // The host may still hold references to the controller, so the release below need not be its
    // end. It has to let go of the internals first, because they are destroyed with this
    // component.
    mController->DetachInternals();
    mController->release();
    mController = nullptr;
}

// The two interfaces of this object are separate bases, so each needs its own cast before it is
// stored as void*. A successful query adds a reference that the caller must release.
tresult CVST3Plug::queryInterface(const TUID iid, void** obj)
{
    if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IPluginBase::iid) || IsSameId(iid, IComponent::iid))
    {
        *obj = static_cast<IComponent*>(this);
        addRef();
        return kResultOk;
    }
    if (IsSameId(iid, IAudioProcessor::iid))
    {
        *obj = static_cast<IAudioProcessor*>(this);
        addRef();
        return kResultOk;
    }
    // The controller is an object of its own with its own reference count, so it answers and
    // counts this query itself.
    if (IsSameId(iid, IEditController::iid))
        return mController->queryInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
}

uint32 CVST3Plug::addRef()
{
    // fetch_add gives the value before the addition: the first addRef after construction reads 1
    // and returns 2.
    return static_cast<uint32>(mRefCount.fetch_add(1) + 1);
}

uint32 CVST3Plug::release()
{
    // The count is kept in a local because the members are gone once the object has deleted
    // itself. With one reference left fetch_sub returns 1, count becomes 0 and the component is
    // destroyed.
    const int32 count = mRefCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return static_cast<uint32>(count);
}

tresult CVST3Plug::initialize(FUnknown*)
{
    return kResultOk; // the host context is not kept
}

tresult CVST3Plug::terminate()
{
    return AtHostBoundary([&]() -> tresult {
        // A single-component host may never terminate the controller on its own.
        return mController->terminate();
    });
}

tresult CVST3Plug::getControllerClassId(TUID)
{
    // Tells the host that there is no separate controller class; it then asks this component for
    // IEditController through queryInterface.
    return kNotImplemented;
}

tresult CVST3Plug::setIoMode(IoMode)
{
    return kNotImplemented;
}

int32 CVST3Plug::getBusCount(MediaType type, BusDirection dir)
{
    return mBuses->GetBusCount(type, dir);
}

tresult CVST3Plug::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    return mBuses->GetBusInfo(type, dir, index, bus);
}

tresult CVST3Plug::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult CVST3Plug::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    // PointStreams looks at the active flag of the input buses and feeds the DSP silence for an
    // inactive one.
    return mBuses->ActivateBus(type, dir, index, state != 0);
}

tresult CVST3Plug::setActive(TBool state)
{
    return AtHostBoundary([&]() -> tresult {
        mActive = state != 0;
        // Blocks count as running only while the component is both active and processing, so
        // setActive and setProcessing each pass on the combination of the two flags.
        mController->SetBlocksRunning(mActive && mProcessing);
        if (mActive)
        {
            // Brings in a bus arrangement chosen while inactive, which setBusArrangements only
            // recorded. It precedes the reset so that the reset meets the new configuration.
            ApplyProcessingSetup();
            // Activation starts the processing afresh: nothing of an earlier signal stays.
            mInternals->GetDSP()->Reset();
        }
        return kResultOk;
    });
}

tresult CVST3Plug::setState(IBStream* state)
{
    return AtHostBoundary([&]() -> tresult {
        // What the blocks changed is told before the restore, never after it as if it came later.
        DeliverHeldNotices();
        CStateSerializer serializer(*mInternals, mController->GetInputAdapters());
        return ReadVST3State(state, serializer);
    });
}

tresult CVST3Plug::getState(IBStream* state)
{
    return AtHostBoundary([&]() -> tresult {
        // The state saved right after the blocks knows what they changed (the preset's edited mark).
        DeliverHeldNotices();
        CStateSerializer serializer(*mInternals, mController->GetInputAdapters());
        return WriteVST3State(state, serializer);
    });
}

tresult CVST3Plug::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                      int32 numOuts)
{
    return AtHostBoundary([&]() -> tresult {
        // A null array is accepted only together with a count of 0.
        if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
            return kInvalidArgument;
        // The chosen configuration is written to mRequestedSetup, not to the DSP; an active
        // component applies it at once below, an inactive one at its next activation or
        // setupProcessing.
        const CVST3Buses::EArrangementFit fit =
            mBuses->SetBusArrangements(inputs, numIns, outputs, numOuts, mRequestedSetup);
        if (fit == CVST3Buses::EArrangementFit::None)
            return kResultFalse;
        if (mActive)
            ApplyProcessingSetup();
        // A near fit is kept although the answer is kResultFalse: the host is expected to read the
        // arrangement actually taken with getBusArrangement.
        return fit == CVST3Buses::EArrangementFit::Exact ? kResultOk : kResultFalse;
    });
}

tresult CVST3Plug::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    return mBuses->GetBusArrangement(dir, index, arr);
}

tresult CVST3Plug::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 CVST3Plug::getLatencySamples()
{
    // Returns the stored value without asking the DSP, so it can be called while a block is being
    // processed.
    return static_cast<uint32>(mLatency.load());
}

uint32 CVST3Plug::getTailSamples()
{
    return static_cast<uint32>(mTail.load());
}

tresult CVST3Plug::setupProcessing(ProcessSetup& setup)
{
    return AtHostBoundary([&]() -> tresult {
        // Checked before anything is stored, so a refused rate leaves the requested block size
        // untouched as well.
        if (!CAudioPluginInternalsBase::IsSampleRateSupported(setup.sampleRate))
            return kResultFalse; // the last good setup stays
        mRequestedSetup.maxBlockSize = setup.maxSamplesPerBlock;
        mRequestedSampleRate = setup.sampleRate;
        ApplyProcessingSetup();
        return setup.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
    });
}

tresult CVST3Plug::setProcessing(TBool state)
{
    return AtHostBoundary([&]() -> tresult {
        mProcessing = state != 0;
        // Told while stopping, so that listeners need not wait for the next run of the periodic
        // task to hear of the last blocks.
        if (state == 0)
            DeliverHeldNotices();
        mController->SetBlocksRunning(mActive && mProcessing);
        if (state != 0)
            mInternals->GetDSP()->Reset();
        return kResultOk;
    });
}

// Stores the latency without raising mLatencyChanged: it runs only in construction and in setups
// the host itself caused, where no restart request is wanted. CheckLatency is the variant that
// reports a change.
void CVST3Plug::ReadTailAndLatency() noexcept
{
    const DSP::IFilter& dsp = *mInternals->GetDSP();
    mTail.store(dsp.GetAudibleTailSize());
    mLatency.store(dsp.GetLatency());
}

void CVST3Plug::ApplyProcessingSetup()
{
    // 0.0 means that setupProcessing has not accepted a rate yet. An activation or bus arrangement
    // before that leaves the DSP in the setup made by Construct.
    if (mRequestedSampleRate == 0.0)
        return;
    if (mRequestedSampleRate == mAppliedSampleRate && mRequestedSetup == mAppliedSetup)
        return;
    mAppliedSampleRate = mRequestedSampleRate;
    mAppliedSetup = mRequestedSetup;
    // Only the setup in Construct starts from the defaults. Later ones pass false, so that a new
    // rate or block size does not throw away the current values.
    mRequestedSetup.resetToDefaults = false;
    (void)mInternals->SetupProcessing(mRequestedSetup, mRequestedSampleRate); // a rate setupProcessing took
    ReadTailAndLatency();
    ReadConfiguration();
}

// All resizing happens here, so that PointStreams can fill the lists without allocating on the
// audio thread. It must not overlap with process, which hands out pointers to the vectors'
// storage.
void CVST3Plug::ReadConfiguration()
{
    const DSP::IIOConfiguration& configuration = mInternals->GetDSP()->GetCurrentIOConfiguration();
    mInputStreams.resize(static_cast<std::size_t>(configuration.GetInputs().GetCount()));
    mOutputStreams.resize(static_cast<std::size_t>(configuration.GetOutputs().GetCount()));
    const auto read = [](const auto& buses, std::vector<int>& channels) {
        channels.resize(static_cast<std::size_t>(buses.GetCount()));
        for (int b = 0; b < buses.GetCount(); ++b)
            channels[static_cast<std::size_t>(b)] = buses.GetItem(b).GetChannelsCount();
    };
    read(configuration.GetInputBusses(), mInputBusChannels);
    read(configuration.GetOutputBusses(), mOutputBusChannels);
}

void CVST3Plug::CheckLatency()
{
    const DSP::IFilter& dsp = *mInternals->GetDSP();
    mTail.store(dsp.GetAudibleTailSize());
    const int32 latency = dsp.GetLatency();
    // The exchange compares and stores in one step, so a change seen by this check and by a block
    // at the same time is reported by one of them only.
    if (mLatency.exchange(latency) != latency)
        mLatencyChanged.Set();
}

void CVST3Plug::DeliverHeldNotices()
{
    mController->DeliverHeldNotices();
    mInternals->DeliverHeldNotices();
}

void CVST3Plug::DeliverNoticesAndLatency()
{
    DeliverHeldNotices();
    // However many latency changes came since the last run, the host gets one restart request, and
    // it gets it here rather than on the audio thread.
    if (mLatencyChanged.Take() != 0)
        mController->RestartComponent();
}

// Sorts the host's parameter queues by identifier. Those below the input count set an adapter
// directly; those standing for MIDI controllers or program changes become events in mMIDIBuffer;
// others, such as the outputs' own, are skipped. The result tells process that the buffer needs
// sorting.
bool CVST3Plug::CollectParameterEvents(IParameterChanges* changes) noexcept
{
    bool added = false;
    const int32 queues = changes != nullptr ? changes->getParameterCount() : 0;
    CVST3ParamsAdapter& inputs = mController->GetInputAdapters();
    if (queues > 0) // a block without changes spares asking the hold
        inputs.BeginHostPoints();
    for (int32 q = 0; q < queues; ++q)
    {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr)
            continue;
        const ParamID id = queue->getParameterId();
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        if (id < static_cast<ParamID>(inputs.GetCount()))
        {
            // Only the queue's last point counts: of points at offsets 0, 128 and 511 the adapter
            // gets the value at 511. The identifier doubles as the adapter's index.
            if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk)
                inputs.GetAdapter(static_cast<int>(id)).SetBlockValue(value); // limits it
            continue; // the controllers' and program changes' identifiers follow the outputs'
        }

        int channel = 0;
        int controller = 0;
        const bool isController = mController->GetMIDIControllerOfParam(id, channel, controller);
        if (!isController && !mController->GetProgramChangeChannelOfParam(id, channel))
            continue;
        // Here each point matters, so each becomes an event of its own at its own offset.
        for (int32 p = 0; p < points; ++p)
        {
            if (queue->getPoint(p, offset, value) != kResultOk ||
                !ConvertParameterPointToMIDI(value, offset, channel, controller, !isController, mScratchEvent))
                continue;
            // Add stands first so that it runs for each point, even after an earlier one has
            // succeeded.
            added = mMIDIBuffer.Add(mScratchEvent) || added;
        }
    }
    // Runs for blocks without parameter queues too, for which BeginHostPoints was not called.
    inputs.EndHostPoints();
    return added;
}

// Lays the host's buses over the flat stream list of the configuration. With configured buses of 2
// and 1 channels and a host that passes only the first, entries 0 and 1 view the host's channels,
// and entry 2 views the dummy.
void CVST3Plug::PointStreams(AudioBusBuffers* buses, int32 busCount, bool input, int samplesCount) noexcept
{
    const std::vector<int>& configBuses = input ? mInputBusChannels : mOutputBusChannels;
    const auto& busEntries = input ? mBuses->GetInputBuses() : mBuses->GetOutputBuses();
    std::vector<DSP::CAudioStream>& streams = input ? mInputStreams : mOutputStreams;
    float* const dummy = input ? &mInputDummy : &mOutputDummy;
    const int count = static_cast<int>(streams.size());
    const int n = std::min(buses != nullptr ? busCount : 0, static_cast<int>(configBuses.size()));
    // Input views are writable, so the dummy is cleared again before each block; absent input
    // channels then read as zero.
    mInputDummy = 0.0f;
    // One view per entry, set in one place: a host channel where the bus is there, active and
    // has it, the dummy otherwise. The layout was read at setup.
    int e = 0;
    // Runs once past the last shared bus: the turn with b == n has no host bus and takes all the
    // entries left over, so that no stream keeps a pointer from an earlier block.
    for (int b = 0; b <= n && e < count; ++b)
    {
        const AudioBusBuffers* bus = b < n ? &buses[b] : nullptr;
        const int ch = b < n ? configBuses[static_cast<std::size_t>(b)] : count - e;
        // Only inputs ask for the active flag; an output bus is used whenever the host gave it
        // buffers.
        const bool active = bus != nullptr && bus->channelBuffers32 != nullptr &&
                            (!input || (b < static_cast<int>(busEntries.size()) &&
                                        busEntries[static_cast<std::size_t>(b)].active));
        const int available = active ? bus->numChannels : 0;
        for (int c = 0; c < ch && e < count; ++c, ++e)
        {
            float* data = c < available ? bus->channelBuffers32[c] : nullptr;
            // An absent input is silent, an absent output is not marked so. The host's flags have
            // 64 bits, hence the limit: shifting by 64 or more would be undefined.
            const bool silent = data == nullptr ? input : c < 64 && (bus->silenceFlags >> c & 1u) != 0;
            // A step of 0 keeps each sample of an absent channel on the one dummy float, so no
            // spare buffer of block length is needed.
            streams[static_cast<std::size_t>(e)].SetView(data != nullptr ? data : dummy, samplesCount, 0,
                                                         data != nullptr ? 1 : 0, silent);
        }
    }
}

tresult CVST3Plug::process(ProcessData& data)
{
    // Only 32-bit samples are processed: buffers of another size are neither read nor written.
    if (data.symbolicSampleSize != kSample32) [[unlikely]]
        return kInvalidArgument;
    // An empty block is valid: a host uses it to pass parameter changes without audio. A negative
    // count is treated the same way.
    const int samples = std::max(0, static_cast<int>(data.numSamples));
    CAudioPluginInternalsBase& internals = *mInternals;
    DSP::IFilter& dsp = *internals.GetDSP();
    internals.BeginProcessCall();
    // What the block changes is told to the listeners from the loop, never from here: the
    // adapters' (CVST3NoticeHold), the output objects' and the last control change's.
    CVST3NoticeHold& hold = mController->GetNoticeHold();
    // Opened before the first parameter point is taken and closed after the outputs, so that the
    // block's value changes in between all fall under the hold.
    hold.Begin();
    // The host's changes first: they overrule edits still waiting to go out, which would
    // otherwise reach the host as output changes ahead of its own values and come back.
    const bool parameterEvents = CollectParameterEvents(data.inputParameterChanges);
    // Edits made on this thread from here on (learned controllers) go out with this block.
    CVST3ParamsAdapter& inputAdapters = mController->GetInputAdapters();
    inputAdapters.BeginBlock(data.outputParameterChanges);
    internals.GetBypassManager().SetBypass(mController->IsBypassed());
    (void)mMIDIBuffer.AddHostEvents(data.inputEvents);
    if (parameterEvents)          // the host's own events come sorted
        mMIDIBuffer.SortByTime(); // stable: host events stay after the parameter events of their offset

    const auto& events = mMIDIBuffer.GetEvents();
    if (events.GetCount() > 0) [[unlikely]]
        ReceiveEvents(inputAdapters, samples);
    else
        inputAdapters.SetBlockOffset(std::max(samples - 1, 0));
    internals.AdvanceEditGestures(samples);

    // The configuration's layout was read at its setup: it never changes during a block.
    PointStreams(data.inputs, data.numInputs, true, samples);
    PointStreams(data.outputs, data.numOutputs, false, samples);
    // These only wrap the lists PointStreams has just filled; the samples stay in the host's
    // buffers.
    DSP::CAudioStreams inputs(static_cast<int>(mInputStreams.size()), mInputStreams.data());
    DSP::CAudioStreams outputs(static_cast<int>(mOutputStreams.size()), mOutputStreams.data());

    DSP::CFilterPropertiesVariations* variations = internals.UpdateInputs(samples);
    const bool silent = DSP::AreAudioStreamsSilent(inputs, 1e-10f);
    CVST3TransportInfo transport(data.processContext);
    CVST3MIDITarget target(data.outputEvents);
    DSP::CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = samples;
    context.variations = variations;
    context.midiEvents = &events;
    context.midiTarget = &target;
    // Stays null when the host gives no process context, so the DSP must check it before reading
    // transport data.
    context.transportInfo = data.processContext != nullptr ? &transport : nullptr;
    context.offline = data.processMode == kOffline;

    internals.LockProcessing();
    // Silence says something only where there are inputs: a configuration without input streams,
    // such as an instrument's, takes the full Process in each block.
    if (inputs.GetCount() > 0 && silent)
        (void)internals.GetBypassManager().ProcessIfActive(context);
    else
        internals.GetBypassManager().Process(context);
    internals.UnlockProcessing();
    internals.AdvanceOutputSync(samples);
    if (variations != nullptr)
        variations->ApplyChanges(true);
    // Not before this point: the context and the events reference above read the buffer's own list
    // during processing.
    mMIDIBuffer.Clear();

    // An empty block forces the refresh, so a host that only exchanges parameters still gets
    // current output values.
    ProcessOutputs(data.outputParameterChanges, samples == 0, &target);
    // Without audio outputs in the configuration the DSP writes no samples, so the host's output
    // buffers are filled here instead.
    if (mOutputStreams.empty())
        PassThroughAudio(data);
    // Written only when they change: an atomic exchange or ordered store every block costs as
    // much as a module's block.
    const int32 tail = dsp.GetAudibleTailSize();
    if (mTail.load(std::memory_order_relaxed) != tail)
        mTail.store(tail, std::memory_order_relaxed);
    inputAdapters.EndBlock();
    hold.End();
    internals.EndProcessCall();

    const int32 latency = internals.GetBypassManager().GetLatency();
    // The cheap load settles the usual block. The exchange then decides again, because
    // CheckLatency may have stored the same value in the meantime and raised the flag itself.
    if (mLatency.load(std::memory_order_relaxed) != latency && mLatency.exchange(latency) != latency)
        mLatencyChanged.Set();

    // Limited to the buses both sides know; null outputs give 0 and the loop does not run.
    const int n = std::min(data.outputs != nullptr ? data.numOutputs : 0, static_cast<int>(mOutputBusChannels.size()));
    for (int b = 0; b < n; ++b)
        if (data.outputs[b].numChannels > mOutputBusChannels[static_cast<std::size_t>(b)]) [[unlikely]]
            SilenceUnusedChannels(data.outputs[b], mOutputBusChannels[static_cast<std::size_t>(b)], samples);
    return kResultOk;
}

void CVST3Plug::ReceiveEvents(CVST3ParamsAdapter& inputAdapters, int samples) noexcept
{
    CAudioPluginInternalsBase& internals = *mInternals;
    CAudioPluginInternalsBase::CCCRecord record;
    bool learned = false;
    const auto& events = mMIDIBuffer.GetEvents();
    for (int i = 0; i < events.GetCount(); ++i)
    {
        const auto& event = events.GetItem(i);
        // Keeps the offset inside the block: in 512 samples a time of 600 becomes 511 and a
        // negative one 0. In an empty block the inner max keeps the upper bound at 0, as clamp
        // requires it not to lie below the lower one.
        inputAdapters.SetBlockOffset(std::clamp(static_cast<int32>(event.GetTime()), 0, std::max(samples - 1, 0)));
        // The call stands before the ||, so that events after a learned one are still received.
        learned = internals.ReceiveMIDIEvent(event, record) || learned;
    }
    inputAdapters.SetBlockOffset(std::max(samples - 1, 0));
    // Told once after the loop and only as held, so the listeners hear of it from the delivery
    // task and not from the audio thread.
    if (learned)
        internals.GetMIDIController().GetLastMessage().SetHeld({record.channel, record.number, record.value}, true);
}

void CVST3Plug::SilenceUnusedChannels(AudioBusBuffers& bus, int used, int samples) noexcept
{
    // With 2 used channels of 6, channels 2 to 5 are cleared and bits 2 to 5 are set, which adds
    // 0x3C to the flags.
    for (int j = std::max(used, 0); j < bus.numChannels; ++j)
    {
        if (bus.channelBuffers32 != nullptr && bus.channelBuffers32[j] != nullptr)
            std::fill_n(bus.channelBuffers32[j], samples, 0.0f);
        if (j < 64)
            bus.silenceFlags |= uint64{1} << j;
    }
}

// Sends the DSP's output values to the adapters, the host and the MIDI output, but only when a
// refresh is due, since most blocks are shorter than the refresh period. In between it only
// retries output objects that are still pending.
void CVST3Plug::ProcessOutputs(IParameterChanges* outputChanges, bool forceRefresh, MIDI::IMIDITarget* target) noexcept
{
    CAudioPluginInternalsBase& internals = *mInternals;
    DSP::IFilter& dsp = *internals.GetDSP();
    DSP::IOutputDataSync& sync = internals.GetOutputDataSync();
    if (sync.IsDue() || forceRefresh || internals.TakeOutputReaderAdded()) [[unlikely]] // once per refresh period
    {
        sync.Reset();
        // process has released the lock after the audio, so it is taken anew, and only for the
        // DSP's update; the values are passed on outside it.
        internals.LockProcessing();
        dsp.UpdateOutputParams();
        internals.UnlockProcessing();
        const auto& values = dsp.GetOutputParamsValues();
        CConstVST3ParamsAdapter& adapters = mController->GetOutputAdapters();
        // Adapters, values and the MIDI events made below share one index, so the shorter list
        // sets the limit.
        const int count = std::min(adapters.GetCount(), values.GetCount());
        for (int i = 0; i < count; ++i)
        {
            CVST3ParamAdapter& adapter = adapters.GetAdapter(i);
            // Set first, because the point sent to the host is read back from the adapter as a
            // normalized value.
            adapter.SetPlainValue(values.GetValue(i));
            // The host hears outputs only from the block's own output changes.
            int32 queueIndex = 0;
            int32 pointIndex = 0;
            if (outputChanges != nullptr)
                if (IParamValueQueue* queue = outputChanges->addParameterData(adapter.GetIdentifier(), queueIndex))
                    (void)queue->addPoint(0, adapter.GetNormalizedValue(), pointIndex);
            if (target != nullptr && internals.MakeOutputCCEvent(i, mScratchEvent))
                (void)target->ReceiveEvent(mScratchEvent);
        }
        // A publication that did not succeed leaves the pending mark, and the following blocks try
        // again without waiting for the next refresh.
        internals.SetOutputObjectsPending(!internals.PublishOutputObjectsHeld());
        if (internals.IsOutputObjectsPending())
            internals.SetOutputObjectsPending(!internals.PublishOutputObjectsHeld());
    }
    else if (internals.IsOutputObjectsPending())
        internals.SetOutputObjectsPending(!internals.PublishOutputObjectsHeld());
}

// Copies each input bus to the output bus of the same index and clears what has no counterpart:
// from mono into stereo, channel 0 is copied and channel 1 filled with zeros. An output bus
// without an input bus is cleared entirely.
void CVST3Plug::PassThroughAudio(ProcessData& data) noexcept
{
    const int samples = std::max(0, static_cast<int>(data.numSamples));
    if (data.outputs == nullptr)
        return;
    const int32 ins = data.inputs != nullptr ? data.numInputs : 0;
    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        AudioBusBuffers& out = data.outputs[b];
        if (out.channelBuffers32 == nullptr)
            continue;
        // Declared outside the branch because the clearing below starts where the copying ended,
        // or at 0 when there was no input.
        int copied = 0;
        if (b < ins && data.inputs[b].channelBuffers32 != nullptr)
        {
            const AudioBusBuffers& in = data.inputs[b];
            for (; copied < std::min(in.numChannels, out.numChannels); ++copied)
                if (out.channelBuffers32[copied] != nullptr && in.channelBuffers32[copied] != nullptr)
                    std::copy_n(in.channelBuffers32[copied], samples, out.channelBuffers32[copied]);
        }
        for (int j = copied; j < out.numChannels; ++j)
            if (out.channelBuffers32[j] != nullptr)
                std::fill_n(out.channelBuffers32[j], samples, 0.0f);
    }
}

} // namespace VelmorExt::VST3Plugin
