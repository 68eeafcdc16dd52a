/*
 * Runs a hosted VST3 plug-in behind the host's own processor interface. The constructor takes
 * references, probes the bus layouts and seeds the parameter bookkeeping; SetupPlugin then sizes
 * the buffers and activates the plug-in. For a block, BeginBlock must come first: it gathers
 * changed parameters in mInputChanges and fills mTransport, and ProcessSlice then consumes both
 * slice by slice, mixing in MIDI input and moving the transport on. ProcessBypassed and
 * HandOverParameters deliver parameter changes without audio, through a process call of zero
 * samples. Release drops every interface under the process lock, and a null mProcessor then marks
 * the object as closed.
 */
#include "Velmor/Audio/PluginHost/VST3Host/CVST3AudioProcessor.h"

#include "Velmor/Audio/DSP/Setup/CBusInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/DSP/Setup/ITransportInfo.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/IConstMIDIEvent.h"
#include "Velmor/Audio/MIDI/IMIDITarget.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3Limits.h"
#include "Velmor/Audio/VST3Events/VST3EventConversion.h"
#include "Platform/VST3Hosting/HostObjects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>

namespace Velmor::Audio::VST3Host
{

namespace
{

// The monotonic clock does not jump when the wall clock is set. The seconds are widened to 64 bits
// before the multiplication, so the product cannot overflow a narrower time type.
std::int64_t NowNanoseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The same number that mInputEvents is constructed with. It also bounds the scan of the block's
// events that TakeMIDIInput makes for each slice.
constexpr int kMaxInputEvents = 2048;

} // namespace

void AdvanceTransport(VST3::ProcessContext& transport, int samples) noexcept
{
    // A stopped transport keeps its musical and sample positions; only the system time at the end
    // moves on.
    const bool rolling = (transport.state & (VST3::ProcessContext::kPlaying | VST3::ProcessContext::kRecording)) != 0;
    const double rate = transport.sampleRate;
    if (rolling)
    {
        transport.projectTimeSamples += samples;
        // The guard keeps an unset rate of 0 from dividing. Example: 24000 samples at 48000 Hz and
        // tempo 120 are 0.5 s, so the position grows by 1 quarter note.
        if (rate > 1.0)
            transport.projectTimeMusic += samples / rate * transport.tempo / 60.0;
        const int numerator = transport.timeSigNumerator;
        const int denominator = transport.timeSigDenominator;
        // Bar length in quarter notes: 6/8 gives 6 * 4 / 8 = 3. A zero denominator falls back to
        // the numerator, as if the beat were a quarter note.
        const double barLength = denominator != 0 ? numerator * 4.0 / denominator : numerator;
        // A bar length of zero would divide by zero below, and an infinite or NaN position would
        // spread into the bar start for good.
        if (barLength > 0.0 && std::isfinite(transport.projectTimeMusic))
        {
            // Whole bars at once: a far position must not loop bar by bar.
            const double behind = transport.projectTimeMusic - transport.barPositionMusic;
            // With bars of 3 quarter notes and a position 7.5 past the bar start, floor(2.5) = 2
            // bars are added, so the start moves by 6 and the position lies 1.5 into its bar.
            if (behind >= barLength)
                transport.barPositionMusic += std::floor(behind / barLength) * barLength;
        }
    }
    if (rate > 1.0)
        transport.systemTime += static_cast<std::int64_t>(samples / rate * 1e9);
}

CVST3AudioProcessor::CVST3AudioProcessor(VST3::IAudioProcessor* processor, VST3::IComponent* component,
                                         VST3::IEditController* controller, System::ITimerProvider* timer)
    : mProcessor(processor), mComponent(component), mController(controller), mParams(controller)
{
    // These references are the object's own and are given back in Release; the caller keeps the
    // ones it had.
    for (VST3::FUnknown* object : {static_cast<VST3::FUnknown*>(mProcessor), static_cast<VST3::FUnknown*>(mComponent),
                                   static_cast<VST3::FUnknown*>(mController)})
        if (object != nullptr)
            object->addRef();
    if (mComponent != nullptr && mProcessor != nullptr)
        ProbeIOConfigurations(*mComponent, *mProcessor, mProcessInfo, mArrangementSets);
    // Without an event input bus the mapping stays null, and AddControllerPoint then turns no
    // controller or pitch bend into parameter points.
    if (mComponent != nullptr && mComponent->getBusCount(VST3::kEvent, VST3::kInput) > 0)
        mMidiMapping = Platform::VST3Hosting::QueryInterface<VST3::IMidiMapping>(mController);
    mUnitInfo = Platform::VST3Hosting::QueryInterface<VST3::IUnitInfo>(mController);

    std::vector<VST3::ParamID> ids;
    const int values = mParams.GetValueCount();
    // Seeded with the values the controller starts with, so the first block sends only what has
    // changed since construction.
    mLastSent.resize(static_cast<std::size_t>(values));
    for (int i = 0; i < values; ++i)
    {
        mLastSent[static_cast<std::size_t>(i)] = mParams.GetNormalized(i);
        // A NaN marks a value cell that is not sent: it gets no change queue here, and
        // TakeParameterChanges skips it as well. The test there is needed because NaN equals
        // nothing, so such a cell would look changed in each block.
        if (std::isnan(mLastSent[static_cast<std::size_t>(i)]))
            continue;
        // The first bypass parameter wins. mBypassParam is an index of value cells, and a value of
        // 0 or more makes BypassesItself answer true.
        if ((mParams.GetFlags(i) & VST3::ParameterInfo::kIsBypass) != 0 && mBypassParam < 0)
            mBypassParam = i;
        ids.push_back(mParams.GetId(i));
    }
    mInputChanges.Prepare(ids, 16);
    mOutputChanges.Prepare(ids, 16);
    // Takes over the state the plug-in starts in, so the host's bypass flag and the parameter
    // agree from the beginning.
    if (mBypassParam >= 0)
        StoreBypass(mParams.GetNormalized(mBypassParam) > 0.5);
    // Comes last, when the value cells, the change queues and the bypass state that
    // HandOverParameters and SetBypass work with are ready.
    StartIdleTick(timer);
}

CVST3AudioProcessor::~CVST3AudioProcessor()
{
    // Does no harm after an explicit Release, since that leaves each interface pointer null.
    Release();
}

void CVST3AudioProcessor::Release()
{
    // The tick is stopped before the process lock is taken, so stopping it never happens with the
    // lock held. The lock then keeps the interfaces from vanishing under a method that holds it,
    // such as GetTailSamples.
    StopIdleTick();
    Core::CAutoLock lock(GetProcessLock());
    // The collection was built on the controller, so it is cleared while the controller's
    // reference is still held.
    mParams.Clear();
    for (VST3::FUnknown** object : {reinterpret_cast<VST3::FUnknown**>(&mMidiMapping),
                                    reinterpret_cast<VST3::FUnknown**>(&mUnitInfo),
                                    reinterpret_cast<VST3::FUnknown**>(&mProcessor),
                                    reinterpret_cast<VST3::FUnknown**>(&mComponent),
                                    reinterpret_cast<VST3::FUnknown**>(&mController)})
    {
        if (*object != nullptr)
            (*object)->release();
        *object = nullptr;
    }
}

// SetupPlugin leaves mCurrentConfiguration at -1 when the setup names no valid configuration, even
// though it then picks one by best fit. In that case, and before any setup, the answer is the
// plug-in's general process info.
const DSP::IIOConfiguration& CVST3AudioProcessor::GetCurrentIOConfiguration() const
{
    const Containers::IVector<DSP::IIOConfiguration>& configurations = mProcessInfo.GetIOConfigurations();
    if (mCurrentConfiguration >= 0 && mCurrentConfiguration < configurations.GetCount())
        return configurations.GetItem(mCurrentConfiguration);
    return mProcessInfo;
}

int CVST3AudioProcessor::GetTailSamples()
{
    Core::CAutoLock lock(GetProcessLock());
    if (mProcessor == nullptr)
        return 0;
    const VST3::uint32 tail = mProcessor->getTailSamples();
    // A tail that does not fit an int, which includes VST3's infinite tail of all bits set, is
    // answered as -1.
    return tail > static_cast<VST3::uint32>(INT32_MAX) ? -1 : static_cast<int>(tail);
}

int CVST3AudioProcessor::GetLatencySamples()
{
    Core::CAutoLock lock(GetProcessLock());
    if (mProcessor == nullptr)
        return 0;
    // The cap is applied while the value is still unsigned, so a huge reported latency cannot turn
    // negative in the cast.
    return static_cast<int>(std::min(mProcessor->getLatencySamples(), kMaxLatencySamples));
}

bool CVST3AudioProcessor::SetupPlugin(const DSP::CProcessSetup& setup, double sampleRate)
{
    if (mComponent == nullptr)
        return false;
    // VST3 allows processing setup, bus arrangements and bus activation to change only while the
    // component is inactive. Everything up to setActive(1) therefore has to stay between these two
    // calls.
    Stop();
    mComponent->setActive(0);
    SetSampleRate(sampleRate);
    mBlockSize = std::max(setup.maxBlockSize, 0);
    // The plug-in needs a positive maximum even when the host gives no block size. mBlockSize
    // keeps the 0 for GetBlockSize, while mPluginBlockSize sets the scratch length and the slice
    // size.
    mPluginBlockSize = mBlockSize > 0 ? mBlockSize : 1024;
    VST3::ProcessSetup processSetup{VST3::kRealtime, VST3::kSample32, mPluginBlockSize, sampleRate};
    mProcessor->setupProcessing(processSetup);

    // The configuration the setup names, else the one that best fits the plug-in's own counts.
    const int configurations = static_cast<int>(mArrangementSets.size());
    int chosen = setup.ioConfigurationIndex;
    mCurrentConfiguration = chosen >= 0 && chosen < configurations ? chosen : -1;
    if (mCurrentConfiguration < 0)
    {
        chosen = DSP::FindClosestIOConfiguration(mProcessInfo, mProcessInfo.GetInputs().GetCount(),
                                                 mProcessInfo.GetOutputs().GetCount(),
                                                 mProcessInfo.GetInputBusses().GetCount(),
                                                 mProcessInfo.GetOutputBusses().GetCount());
        if (chosen < 0 || chosen >= configurations)
            chosen = 0;
    }
    // Probing always lists configuration 0, the plug-in's default.
    SArrangementSet& set = mArrangementSets[static_cast<std::size_t>(chosen)];
    mProcessor->setBusArrangements(set.inputs.data(), static_cast<VST3::int32>(set.inputs.size()), set.outputs.data(),
                                   static_cast<VST3::int32>(set.outputs.size()));

    // Lays the channels of all busses of one direction end to end in a flat pointer array and lets
    // each bus point at its own part. ProcessSlice can then fill the pointers by channel number
    // without looking at busses.
    auto bind = [this](VST3::BusDirection direction, const std::vector<VST3::SpeakerArrangement>& arrangements,
                       const std::vector<bool>& activeFlags, int wanted, std::vector<VST3::AudioBusBuffers>& buffers,
                       std::vector<VST3::AudioBusBuffers>& flush, std::vector<float*>& pointers) {
        // Each set bit of an arrangement is one speaker and so one channel: a stereo mask of 0x3
        // counts 2.
        int total = 0;
        for (VST3::SpeakerArrangement arrangement : arrangements)
            total += std::popcount(arrangement);
        // The array gets its full size before a bus takes an address in it. Resizing it later
        // would leave channelBuffers32 dangling.
        pointers.assign(static_cast<size_t>(total), nullptr);
        // Grows only, because both directions share this array and the second must not shorten the
        // part the first uses.
        mNullPointers.resize(std::max(mNullPointers.size(), static_cast<size_t>(total)), nullptr);
        buffers.assign(arrangements.size(), VST3::AudioBusBuffers{});
        flush.assign(arrangements.size(), VST3::AudioBusBuffers{});
        int before = 0;
        for (size_t b = 0; b < arrangements.size(); ++b)
        {
            const int channels = std::popcount(arrangements[b]);
            // A bus is switched on when its first channel lies below the wanted count; a negative
            // count sets no limit. With three stereo busses and 3 channels wanted, the busses
            // starting at 0 and 2 are on and the one starting at 4 is off. A bus that is off still
            // keeps its channel count and pointers, so the numbering does not shift.
            const bool active = activeFlags[b] && (wanted < 0 || before < wanted);
            mComponent->activateBus(VST3::kAudio, direction, static_cast<VST3::int32>(b), active ? 1 : 0);
            buffers[b].numChannels = channels;
            buffers[b].channelBuffers32 = pointers.data() + before;
            flush[b].numChannels = channels;
            flush[b].channelBuffers32 = mNullPointers.data() + before;
            before += channels;
        }
        return total;
    };
    mInputChannels = bind(VST3::kInput, set.inputs, set.inputsActive, setup.inputChannelsCount, mInputBuffers,
                          mInputFlush, mInputPointers);
    mOutputChannels = bind(VST3::kOutput, set.outputs, set.outputsActive, setup.outputChannelsCount, mOutputBuffers,
                           mOutputFlush, mOutputPointers);
    // Flush sets point into mNullPointers, which may have grown after the inputs were bound.
    for (auto* flush : {&mInputFlush, &mOutputFlush})
    {
        int before = 0;
        for (VST3::AudioBusBuffers& buffers : *flush)
        {
            buffers.channelBuffers32 = mNullPointers.data() + before;
            before += buffers.numChannels;
        }
    }

    // Inputs come first, outputs after them: output channel g uses stream mInputChannels + g. Each
    // stream holds one slice, so ProcessSlice must not be given more than mPluginBlockSize
    // samples.
    mScratch.resize(static_cast<size_t>(mInputChannels + mOutputChannels));
    for (DSP::CDynamicAudioStream& stream : mScratch)
        stream.SetSize(mPluginBlockSize, true);
    GetDelayLine().Resize(0, std::min(mInputChannels, mOutputChannels));
    mComponent->setActive(1);
    Start();
    // The delay is sized from the latency the plug-in reports once it is active with the new rate,
    // block size and busses, so this cannot move ahead of setActive.
    GetDelayLine().Resize(GetAlignmentLatency(), -1);
    return true;
}

void CVST3AudioProcessor::SetPluginProcessing(bool processing)
{
    mProcessor->setProcessing(processing ? 1 : 0);
}

int CVST3AudioProcessor::GetAlignmentLatency() noexcept
{
    // Unlike GetLatencySamples, this takes no lock and does not test mProcessor, so it may only be
    // called while the plug-in is open.
    return static_cast<int>(std::min(mProcessor->getLatencySamples(), kMaxLatencySamples));
}

// Compares each value cell with the value last sent and queues the differences at sample offset 0.
// Several writes between two calls collapse into the latest one. It clears mInputChanges first, so
// anything still queued there is lost.
bool CVST3AudioProcessor::TakeParameterChanges() noexcept
{
    mInputChanges.Clear();
    bool any = false;
    const int values = mParams.GetValueCount();
    for (int i = 0; i < values; ++i)
    {
        // The model side may write the cell at the same time. Relaxed order is enough, since no
        // other data depends on the value, and a write that comes too late is found by the next
        // call.
        const double value = mParams.GetCell(i).load(std::memory_order_relaxed);
        double& lastSent = mLastSent[static_cast<std::size_t>(i)];
        if (std::isnan(value) || value == lastSent)
            continue;
        lastSent = value;
        VST3::int32 index = 0;
        VST3::IParamValueQueue* queue = mInputChanges.addParameterData(mParams.GetId(i), index);
        if (queue != nullptr)
        {
            VST3::int32 point = 0;
            queue->addPoint(0, value, point);
            any = true;
        }
    }
    return any;
}

void CVST3AudioProcessor::FillTransport(const DSP::CProcessContext& context) noexcept
{
    // Starting from an empty record keeps flags and cycle bounds of the previous block out.
    // Without transport info only the sample rate and the system time are filled in.
    mTransport = VST3::ProcessContext{};
    mTransport.sampleRate = GetSampleRate();
    if (const DSP::ITransportInfo* info = context.transportInfo)
    {
        mTransport.state = VST3::ProcessContext::kTempoValid | VST3::ProcessContext::kTimeSigValid |
                           VST3::ProcessContext::kProjectTimeMusicValid | VST3::ProcessContext::kBarPositionValid;
        mTransport.projectTimeSamples = info->GetPositionInSamples();
        mTransport.tempo = info->GetTempo();
        mTransport.timeSigNumerator = info->GetTimeSignatureNumerator();
        mTransport.timeSigDenominator = info->GetTimeSignatureDenominator();
        mTransport.projectTimeMusic = info->GetPositionInQuarterNotes();
        mTransport.barPositionMusic = info->GetBarStartPosition();
        if (info->IsPlaying())
            mTransport.state |= VST3::ProcessContext::kPlaying;
        if (info->IsRecording())
            mTransport.state |= VST3::ProcessContext::kRecording;
        if (info->IsCycleActive())
        {
            mTransport.state |= VST3::ProcessContext::kCycleActive | VST3::ProcessContext::kCycleValid;
            mTransport.cycleStartMusic = info->GetCycleStart();
            mTransport.cycleEndMusic = info->GetCycleEnd();
        }
    }
    mTransport.systemTime = NowNanoseconds();
    mTransport.state |= VST3::ProcessContext::kSystemTimeValid;
}

// A process call of zero samples, the VST3 way to hand over parameters without audio. The flush
// busses keep the real channel counts but hold null channel pointers. The transport is a local
// record, so mTransport keeps its position.
void CVST3AudioProcessor::ProcessEmpty(bool withChanges) noexcept
{
    VST3::ProcessContext transport{};
    transport.sampleRate = GetSampleRate();
    transport.systemTime = NowNanoseconds();
    transport.state = VST3::ProcessContext::kSystemTimeValid;
    VST3::ProcessData data;
    data.numSamples = 0;
    data.numInputs = static_cast<VST3::int32>(mInputFlush.size());
    data.numOutputs = static_cast<VST3::int32>(mOutputFlush.size());
    data.inputs = mInputFlush.data();
    data.outputs = mOutputFlush.data();
    data.inputParameterChanges = withChanges ? &mInputChanges : nullptr;
    data.inputEvents = &mInputEvents;
    data.processContext = &transport;
    mProcessor->process(data);
}

bool CVST3AudioProcessor::BeginBlock(const DSP::CProcessContext& context) noexcept
{
    mChangesPending = TakeParameterChanges();
    FillTransport(context);
    return true;
}

void CVST3AudioProcessor::ProcessBypassed() noexcept
{
    // The host's delay line makes the sound here, but the plug-in still gets its parameter
    // changes, so it is up to date when the bypass ends.
    if (mChangesPending)
        ProcessEmpty(true);
    mChangesPending = false;
}

void CVST3AudioProcessor::ProcessSlice(const DSP::CProcessContext& context, int start, int count) noexcept
{
    const int inputStreams = context.inputs != nullptr ? context.inputs->GetCount() : 0;
    const int outputStreams = context.outputs != nullptr ? context.outputs->GetCount() : 0;
    for (int g = 0; g < mInputChannels; ++g)
    {
        // A single input stream feeds all the plug-in's input channels. With several streams,
        // channels beyond the last one get silence.
        DSP::IAudioStream* source = g < inputStreams ? &context.inputs->GetItem(g)
                                    : inputStreams == 1 ? &context.inputs->GetItem(0)
                                                        : nullptr;
        const float* samples = source != nullptr ? source->GetData() : nullptr;
        // A contiguous stream is read in place, offset to the slice. The cast is needed because
        // VST3 takes inputs and outputs through the same non-const pointer type. A stream with
        // another stride, or without data, goes through the scratch buffer.
        if (samples != nullptr && source->GetStride() == 1)
        {
            mInputPointers[static_cast<size_t>(g)] = const_cast<float*>(samples) + start;
            continue;
        }
        float* scratch = mScratch[static_cast<size_t>(g)].GetDataForWriting();
        const int stride = source != nullptr ? source->GetStride() : 0;
        for (int i = 0; i < count; ++i)
            scratch[i] = samples != nullptr ? samples[static_cast<long>(start + i) * stride] : 0.0f;
        mInputPointers[static_cast<size_t>(g)] = scratch;
    }
    // The plug-in writes straight into contiguous output streams. Channels with no stream, with
    // another stride or without data write to scratch, so each one has a valid buffer.
    for (int g = 0; g < mOutputChannels; ++g)
    {
        DSP::IAudioStream* target = g < outputStreams ? &context.outputs->GetItem(g) : nullptr;
        float* samples = target != nullptr && target->GetStride() == 1 ? target->GetDataForWriting() : nullptr;
        mOutputPointers[static_cast<size_t>(g)] =
            samples != nullptr ? samples + start : mScratch[static_cast<size_t>(mInputChannels + g)].GetDataForWriting();
    }
    // TakeMIDIInput stands on the left of the || on purpose: with changes already pending, the
    // short circuit would otherwise skip it and drop the slice's MIDI events.
    if (context.midiEvents != nullptr)
        mChangesPending = TakeMIDIInput(context, start, count) || mChangesPending;
    VST3::ProcessData data;
    data.numInputs = static_cast<VST3::int32>(mInputBuffers.size());
    data.numOutputs = static_cast<VST3::int32>(mOutputBuffers.size());
    data.inputs = mInputBuffers.data();
    data.outputs = mOutputBuffers.data();
    data.outputParameterChanges = &mOutputChanges;
    data.inputEvents = &mInputEvents;
    data.outputEvents = &mOutputEvents;
    data.processContext = &mTransport;
    data.numSamples = count;
    data.inputParameterChanges = mChangesPending ? &mInputChanges : nullptr;
    mProcessor->process(data);
    // The changes went out with this slice. Clearing them keeps the next slice of the block from
    // applying the same points and events again; it gets only its own MIDI.
    mChangesPending = false;
    mInputChanges.Clear();
    mInputEvents.Clear();
    if (context.midiTarget != nullptr)
        SendMIDIOutput(start);
    mOutputEvents.Clear();
    mOutputChanges.Clear();

    // Serves the streams the plug-in did not write itself: those with another stride get their
    // channel from scratch, a mono plug-in's channel is copied to the extra streams, and other
    // extra streams are zeroed.
    for (int k = 0; k < outputStreams; ++k)
    {
        DSP::IAudioStream& target = context.outputs->GetItem(k);
        if (k < mOutputChannels && target.GetStride() == 1 && target.GetDataForWriting() != nullptr)
            continue; // written in place
        const float* produced = k < mOutputChannels ? mOutputPointers[static_cast<size_t>(k)]
                                : mOutputChannels == 1 ? mOutputPointers[0]
                                                       : nullptr;
        float* samples = target.GetDataForWriting();
        if (samples == nullptr)
            continue;
        const int stride = target.GetStride();
        for (int i = 0; i < count; ++i)
            samples[static_cast<long>(start + i) * stride] = produced != nullptr ? produced[i] : 0.0f;
    }
    // BeginBlock fills the record only once per block, so it is moved on here to give the next
    // slice its own start position.
    AdvanceTransport(mTransport, count);
}

void CVST3AudioProcessor::EndBlock(const DSP::CProcessContext& context) noexcept
{
    const int outputStreams = context.outputs != nullptr ? context.outputs->GetCount() : 0;
    // Clears the silent mark on each output stream, whatever the block produced.
    for (int k = 0; k < outputStreams; ++k)
        context.outputs->GetItem(k).SetSilent(false);
}

bool CVST3AudioProcessor::TakeMIDIInput(const DSP::CProcessContext& context, int start, int count) noexcept
{
    bool points = false;
    const int events = std::min(context.midiEvents->GetCount(), kMaxInputEvents);
    for (int i = 0; i < events; ++i)
    {
        const MIDI::IConstMIDIEvent& source = context.midiEvents->GetItem(i);
        const double time = source.GetTime();
        // Written as a negated range test so that a NaN time is rejected too. Events of other
        // slices are left for the call that covers them.
        if (!(time >= start && time < start + count))
            continue;
        VST3::Event event{};
        if (!VST3Events::ConvertMIDIEventToVST3(source, event))
            continue;
        // Event times count from the start of the block, VST3 offsets from the start of the slice:
        // time 1030.7 in a slice starting at 1024 gives 1030 - 1024 = 6.
        const int offset = static_cast<int>(time) - start;
        event.sampleOffset = offset;
        if (event.type == VST3::Event::kNoteOnEvent || event.type == VST3::Event::kNoteOffEvent ||
            event.type == VST3::Event::kPolyPressureEvent)
            mInputEvents.addEvent(event);
        else if (event.type == VST3::Event::kLegacyMIDICCOutEvent)
            AddControllerPoint(event, offset, points);
    }
    return points;
}

// Turns a program change, controller or pitch bend into parameter points for this slice. They go
// straight into mInputChanges and leave the value cells and mLastSent as they are.
void CVST3AudioProcessor::AddControllerPoint(const VST3::Event& event, int offset, bool& points) noexcept
{
    const auto addPoint = [this, offset, &points](VST3::ParamID id, double value) {
        VST3::int32 index = 0;
        if (VST3::IParamValueQueue* queue = mInputChanges.addParameterData(id, index))
        {
            VST3::int32 point = 0;
            // Set only when the queue took the point, so a refused one does not make ProcessSlice
            // pass on the changes by itself.
            if (queue->addPoint(offset, value, point) == VST3::kResultOk)
                points = true;
        }
    };
    const VST3::LegacyMIDICCOutEvent& cc = event.midiCCOut;
    if (cc.controlNumber == VST3::kCtrlProgramChange)
    {
        // A program change selects the program of every program-change parameter of the unit
        // the channel plays.
        VST3::UnitID unit = 0;
        if (mUnitInfo == nullptr || mUnitInfo->getUnitByBus(VST3::kEvent, VST3::kInput, 0, cc.channel, unit) != VST3::kResultOk)
            return;
        const int program = cc.value;
        for (int i = 0; i < mParams.GetValueCount(); ++i)
        {
            // A parameter with n steps has the values 0 to n, so program 64 of 127 steps becomes
            // 64 / 127, about 0.504. Programs above the step count are ignored, and the test for
            // more than 0 steps prevents a division by zero.
            const VST3::int32 steps = mParams.GetStepCount(i);
            if ((mParams.GetFlags(i) & VST3::ParameterInfo::kIsProgramChange) != 0 && mParams.GetUnitId(i) == unit &&
                steps >= program && steps > 0)
                addPoint(mParams.GetId(i), static_cast<double>(program) / steps);
        }
        return;
    }
    if (mMidiMapping == nullptr)
        return;
    double value = 0.0;
    // Pitch bend has 14 bits, with the high seven in value2: the centre, value2 = 64 and value =
    // 0, gives 64 * 128 / 16384 = 0.5. Other controllers have 7 bits, and 127 maps to exactly 1.0.
    if (cc.controlNumber == VST3::kPitchBend)
        value = ((static_cast<int>(cc.value2) & 0x7F) * 128 + (static_cast<int>(cc.value) & 0x7F)) / 16384.0;
    else
        value = (static_cast<int>(cc.value) & 0x7F) / 127.0;
    VST3::ParamID id = 0;
    if (mMidiMapping->getMidiControllerAssignment(0, cc.channel, cc.controlNumber, id) == VST3::kResultOk)
        addPoint(id, value);
}

void CVST3AudioProcessor::SendMIDIOutput(int start) noexcept
{
    const VST3::int32 count = mOutputEvents.getEventCount();
    // Without events WriteMIDIOutput is not entered at all.
    if (count <= 0)
        return;
    WriteMIDIOutput([this, count, start](MIDI::IMIDITarget& target) {
        for (VST3::int32 i = 0; i < count; ++i)
        {
            VST3::Event event{};
            MIDI::CMIDIEvent converted;
            if (mOutputEvents.getEvent(i, event) == VST3::kResultOk &&
                VST3Events::ConvertVST3EventToMIDI(event, converted))
            {
                // The plug-in's times count from the slice, the target's from the block, so the
                // slice start is added back.
                converted.SetTime(converted.GetTime() + start);
                target.ReceiveEvent(converted);
            }
        }
        return true;
    });
}

void CVST3AudioProcessor::HandOverParameters() noexcept
{
    if (TakeParameterChanges())
        ProcessEmpty(true);
}

void CVST3AudioProcessor::SetBypass(bool bypass)
{
    // The parameter is written even when the stored flag did not change, which brings a differing
    // parameter back in line. The plug-in receives it through the value cell like any other
    // change, and listeners are told only after it is set.
    const bool changed = StoreBypass(bypass);
    if (mBypassParam >= 0)
        SetNormalizedParam(mBypassParam, bypass ? 1.0 : 0.0);
    if (changed)
        NotifyBypassChanged();
}

// valueIndex counts value cells, as mBypassParam does. GetParamValue, SetParamValue and
// GetParamName instead take an index into GetParams, so the two kinds must not be mixed.
double CVST3AudioProcessor::GetNormalizedParam(int valueIndex) const
{
    if (valueIndex < 0 || valueIndex >= mParams.GetValueCount())
        return 0.0;
    return mParams.GetNormalized(valueIndex);
}

void CVST3AudioProcessor::SetNormalizedParam(int valueIndex, double normalized)
{
    mParams.SetNormalized(valueIndex, normalized);
}

void CVST3AudioProcessor::SetParamValue(int index, double value)
{
    // An index without an adapter is ignored.
    if (CVST3HostParamAdapter* param = mParams.GetAdapter(index))
        param->WriteDirect(value);
}

double CVST3AudioProcessor::GetParamValue(int index) const
{
    if (index < 0 || index >= GetParamsCount())
        return 0.0;
    return mParams.GetParams().GetItem(index).GetValue();
}

const char* CVST3AudioProcessor::GetParamName(int index) const
{
    if (index < 0 || index >= GetParamsCount())
        return "";
    return mParams.GetParams().GetItem(index).GetInfo().GetName();
}

} // namespace Velmor::Audio::VST3Host
