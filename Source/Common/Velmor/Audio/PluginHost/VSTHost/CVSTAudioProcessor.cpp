/*
 * Runs one VST2 effect as an audio processor. SetupPlugin stops the effect, gives it rate, block
 * size and channel arrangements, and starts it again. For audio, BeginBlock makes the channel
 * arrays fit and refreshes the time info, ProcessSlice passes events and samples through the
 * effect, and EndBlock marks the outputs as sounding. The arrays mInputs and mOutputs point
 * straight into the host's streams where possible and into mBuffers elsewhere. BeginBlock must
 * have answered true before a slice is processed.
 */
#include "Velmor/Audio/PluginHost/VSTHost/CVSTAudioProcessor.h"

#include "Velmor/Audio/PluginHost/VSTHost/VSTLimits.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Setup/CInputInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Streams/IAudioStream.h"
#include "Velmor/Audio/DSP/Setup/ITransportInfo.h"
#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Audio/MIDI/IConstMIDIEvent.h"

#include "Platform/VST2/Opcodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace Velmor::Audio::VSTHost
{

namespace
{

// Room reserved once in the constructor, so sending events allocates nothing. Events of a block
// past this number are not looked at.
constexpr int kMaxEvents = 2048;

VST2::VstInt32 ArrangementType(int channels) noexcept
{
    switch (channels)
    {
    case 0: return VST2::kSpeakerArrEmpty;
    case 1: return VST2::kSpeakerArrMono;
    case 2: return VST2::kSpeakerArrStereo;
    default: return VST2::kSpeakerArrUserDefined;
    }
}

/** Room for at least the declared eight speakers, 112 bytes more for each beyond. */
std::vector<std::max_align_t> MakeArrangement(int channels)
{
    // The struct already holds eight speakers, so 10 channels add the size of two more.
    const std::size_t bytes = sizeof(VST2::VstSpeakerArrangement) +
                              sizeof(VST2::VstSpeakerProperties) * static_cast<std::size_t>(std::max(channels - 8, 0));
    // Rounded up to whole max_align_t units: the storage is then both large enough and aligned for
    // the struct laid over it.
    std::vector<std::max_align_t> storage((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    auto* arrangement = reinterpret_cast<VST2::VstSpeakerArrangement*>(storage.data());
    std::memset(arrangement, 0, bytes);
    arrangement->type = ArrangementType(channels);
    arrangement->numChannels = channels;
    for (int i = 0; i < channels; ++i)
        arrangement->speakers[i].type = VST2::kSpeakerUndefined;
    return storage;
}

// The code is the index into the table; codes outside 0 ... 10 give 0.
VST2::VstInt32 SMPTERate(int code) noexcept
{
    static const VST2::VstInt32 kRates[] = {0, VST2::kVstSmpte24fps, VST2::kVstSmpte25fps, VST2::kVstSmpte2997fps,
                                            VST2::kVstSmpte2997dfps, VST2::kVstSmpte30fps, VST2::kVstSmpte30dfps,
                                            VST2::kVstSmpte239fps, VST2::kVstSmpte249fps, VST2::kVstSmpte599fps,
                                            VST2::kVstSmpte60fps};
    return code >= 0 && code <= 10 ? kRates[code] : 0;
}

} // namespace

CVSTAudioProcessor::CVSTAudioProcessor(VST2::AEffect* effect, VST2::audioMasterCallback callback, double openSampleRate,
                                       int openBlockSize)
    : mEffect(effect),
      mProcessInfo(BoundedInputsCount(*effect), BoundedOutputsCount(*effect)),
      mParams(effect, callback)
{
    // Taken only when both are positive; otherwise the members keep the values they were
    // initialised with.
    if (openSampleRate > 0.0 && openBlockSize > 0)
    {
        mOpenSampleRate = openSampleRate;
        mOpenBlockSize = openBlockSize;
        SetSampleRate(openSampleRate);
        mMaxBlockSize = openBlockSize;
        mBufferSize = openBlockSize;
    }
    // Laid out as VST2 wants it: the header, then one pointer per event. The pointers are set once
    // and lead into mEvents, which must therefore never be resized: moving its elements would
    // leave them dangling.
    mEventsBlock.assign(VST2::kVstEventsHeaderSize + sizeof(VST2::VstEvent*) * kMaxEvents, 0);
    mEvents.assign(kMaxEvents, VST2::VstMidiEvent{});
    auto* block = reinterpret_cast<VST2::VstEvents*>(mEventsBlock.data());
    for (int i = 0; i < kMaxEvents; ++i)
        block->events[i] = reinterpret_cast<VST2::VstEvent*>(&mEvents[static_cast<size_t>(i)]);
    // Gives the time info usable values before the first block, with the rate set above, tempo 100
    // and a 4/4 bar.
    UpdateTimeInfo(nullptr);
    VST2::VstPinProperties pin{};
    for (int i = 0; i < BoundedInputsCount(*mEffect); ++i)
        if (Dispatch(VST2::effGetInputProperties, i, 0, &pin) != 0)
        {
            // The label is written by the plug-in, which may fill it to the last byte; it is ended
            // here before being read as a string.
            pin.label[sizeof(pin.label) - 1] = '\0';
            if (auto* info = dynamic_cast<DSP::CInputInfo*>(&mProcessInfo.GetInputInfos().GetItem(i)))
                info->SetName(pin.label);
        }
    mCurrent = DSP::CIOConfiguration(mProcessInfo);
    UpdateBuffers();
    // Opened on the answers given during effOpen: what processing will use instead is told now,
    // while the plug-in is still suspended.
    if (GetSampleRate() != mOpenSampleRate)
        Dispatch(VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(GetSampleRate()));
    if (mBufferSize != mOpenBlockSize)
        Dispatch(VST2::effSetBlockSize, 0, mBufferSize);
    // Only the answer 1 means yes; 0 (unknown) and -1 (no) both leave the bypass to the host's
    // side.
    mSoftBypass = Dispatch(VST2::effCanDo, 0, 0, const_cast<char*>("bypass")) == 1;
    // The standard string; a plug-in that calls audioMasterGetTime is served from then on anyway.
    mTimeInfoWanted = Dispatch(VST2::effCanDo, 0, 0, const_cast<char*>("receiveVstTimeInfo")) == 1;
}

void CVSTAudioProcessor::UpdateBuffers()
{
    const int inputs = BoundedInputsCount(*mEffect);
    const int outputs = BoundedOutputsCount(*mEffect);
    // The pointers are cleared only when the count changes, and ProcessSlice sets each one anew. A
    // count of zero leaves the array at its former size.
    if (inputs > 0 && inputs != static_cast<int>(mInputs.size()))
        mInputs.assign(static_cast<size_t>(inputs), nullptr);
    if (outputs > 0 && outputs != static_cast<int>(mOutputs.size()))
        mOutputs.assign(static_cast<size_t>(outputs), nullptr);
    // One buffer per channel number, shared by the input and the output of that number: when both
    // need one, the effect works in place on it.
    mBuffers.resize(std::max(mInputs.size(), mOutputs.size()));
    // Each buffer holds mBufferSize samples, and ProcessSlice writes count of them, so a slice
    // must not be longer than that.
    for (DSP::CDynamicAudioStream& buffer : mBuffers)
        buffer.SetSize(mBufferSize, true);
    // Only channels with both an input and an output get a delay, hence the smaller count: 2 in
    // and 6 out make 2.
    GetDelayLine().Resize(GetLatencySamples(), static_cast<int>(std::min(mInputs.size(), mOutputs.size())));
}

int CVSTAudioProcessor::GetTailSamples()
{
    // In VST2 a tail of 0 means the plug-in does not say and 1 means no tail, so these become -1
    // and 0. Other values pass as samples, negative ones as -1 and those too large for an int as
    // its maximum.
    const VST2::VstIntPtr tail = Dispatch(VST2::effGetTailSize);
    if (tail == 0)
        return -1;
    if (tail == 1)
        return 0;
    return static_cast<int>(std::clamp<VST2::VstIntPtr>(tail, -1, INT32_MAX));
}

int CVSTAudioProcessor::GetLatencySamples()
{
    return BoundedLatency(*mEffect);
}

// Puts another instance behind the same processor and asks again what depends on the instance.
// Rate, block size and buffers are not touched here; SetupPlugin sets them after its call of
// Reopen.
void CVSTAudioProcessor::ReplaceEffect(VST2::AEffect* effect, double openSampleRate, int openBlockSize)
{
    mEffect = effect;
    mOpenSampleRate = openSampleRate;
    mOpenBlockSize = openBlockSize;
    mParams.ReplaceEffect(effect);
    mSoftBypass = Dispatch(VST2::effCanDo, 0, 0, const_cast<char*>("bypass")) == 1;
    // Once wanted, the time info stays wanted: the earlier instance may have shown the need by
    // asking for it rather than by this answer.
    mTimeInfoWanted = mTimeInfoWanted || Dispatch(VST2::effCanDo, 0, 0, const_cast<char*>("receiveVstTimeInfo")) == 1;
    // The new instance knows nothing of a bypass set on the old one, so an effect that bypasses
    // itself is told again.
    if (mSoftBypass && IsBypassed())
        Dispatch(VST2::effSetBypass, 0, 1);
}

bool CVSTAudioProcessor::SetupPlugin(const DSP::CProcessSetup& setup, double sampleRate)
{
    // VST2 wants rate, block size and arrangements changed only while the effect is suspended;
    // Start below ends that.
    Stop();
    const int maxBlockSize = std::max(setup.maxBlockSize, 0);
    // Without a stated maximum the effect and the buffers still need a size, so 1024 is used,
    // while mMaxBlockSize stays 0.
    const int bufferSize = maxBlockSize > 0 ? maxBlockSize : 1024;
    // Suspended: a new instance opened at this setup takes the place of one opened at another.
    if (mReopener != nullptr && (sampleRate != mOpenSampleRate || bufferSize != mOpenBlockSize))
        mReopener->Reopen(sampleRate, bufferSize);
    // Everything from here on follows Reopen, since the rate, the block size and the channel
    // counts must belong to the effect now in place.
    SetSampleRate(sampleRate);
    Dispatch(VST2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    mMaxBlockSize = maxBlockSize;
    mBufferSize = bufferSize;
    Dispatch(VST2::effSetBlockSize, 0, mBufferSize);
    // A negative count is the default: all the plug-in's channels, its only configuration.
    const int pluginInputs = BoundedInputsCount(*mEffect);
    const int pluginOutputs = BoundedOutputsCount(*mEffect);
    // A request is cut to what the effect has: 6 inputs asked of a stereo effect become 2.
    const int inputs = setup.inputChannelsCount < 0 ? pluginInputs : std::min(setup.inputChannelsCount, pluginInputs);
    const int outputs =
        setup.outputChannelsCount < 0 ? pluginOutputs : std::min(setup.outputChannelsCount, pluginOutputs);
    auto inputArrangement = MakeArrangement(inputs);
    auto outputArrangement = MakeArrangement(outputs);
    // VST2 takes the input arrangement in the value argument and the output one in the pointer. A
    // nonzero answer means accepted, and the requested counts become current; otherwise the
    // plug-in's full counts do.
    if (Dispatch(VST2::effSetSpeakerArrangement, 0, reinterpret_cast<VST2::VstIntPtr>(inputArrangement.data()),
                 outputArrangement.data()) != 0)
        mCurrent = DSP::CIOConfiguration(inputs, outputs, mProcessInfo.GetName());
    else
        mCurrent = DSP::CIOConfiguration(mProcessInfo);
    Start();
    // After Start, because an effect may settle its latency only when it is resumed, and the delay
    // line is sized by it.
    UpdateBuffers();
    return true;
}

void CVSTAudioProcessor::SetPluginProcessing(bool processing)
{
    // 1 resumes the effect, 0 suspends it.
    Dispatch(VST2::effMainsChanged, 0, processing ? 1 : 0);
}

void CVSTAudioProcessor::UpdateTimeInfo(const DSP::ITransportInfo* transport) noexcept
{
    // Started from blank for each update, so no flag or cycle position of an earlier block
    // lingers.
    mTimeInfo = VST2::VstTimeInfo{};
    mTimeInfo.sampleRate = GetSampleRate();
    bool playing = false;
    bool recording = false;
    if (transport != nullptr)
    {
        mTimeInfo.samplePos = static_cast<double>(transport->GetPositionInSamples());
        mTimeInfo.tempo = transport->GetTempo();
        mTimeInfo.timeSigNumerator = transport->GetTimeSignatureNumerator();
        mTimeInfo.timeSigDenominator = transport->GetTimeSignatureDenominator();
        mTimeInfo.ppqPos = transport->GetPositionInQuarterNotes();
        mTimeInfo.barStartPos = transport->GetBarStartPosition();
        playing = transport->IsPlaying();
        recording = transport->IsRecording();
        if (playing)
            mTimeInfo.flags |= VST2::kVstTransportPlaying;
        if (recording)
            mTimeInfo.flags |= VST2::kVstTransportRecording;
        // Compared with the previous update, so the flag is up only in the first block after a
        // start, a stop or a change of recording.
        if (playing != mWasPlaying || recording != mWasRecording)
            mTimeInfo.flags |= VST2::kVstTransportChanged;
        if (transport->IsCycleActive())
        {
            mTimeInfo.cycleStartPos = transport->GetCycleStart();
            mTimeInfo.cycleEndPos = transport->GetCycleEnd();
            mTimeInfo.flags |= VST2::kVstTransportCycleActive | VST2::kVstCyclePosValid;
        }
        // VST2 counts this offset in 80ths of a frame: 1.5 becomes 120. The bound of 2e9 stays
        // inside 32 bits, and a value that is not finite becomes 0, as converting it would be
        // undefined.
        const double offset = transport->GetSMPTEOffset() * 80.0;
        mTimeInfo.smpteOffset = std::isfinite(offset) ? static_cast<VST2::VstInt32>(std::clamp(offset, -2e9, 2e9)) : 0;
        const int code = transport->GetSMPTEFrameRate();
        mTimeInfo.smpteFrameRate = SMPTERate(code);
        if (code != 0)
            mTimeInfo.flags |= VST2::kVstSmpteValid;
    }
    // Without a transport both are false, so one that is already playing when it appears is
    // reported as a change.
    mWasPlaying = playing;
    mWasRecording = recording;
    timespec now{};
    // A clock that is not set back when the system time is, so the differences a plug-in takes
    // between blocks stay meaningful.
    clock_gettime(CLOCK_MONOTONIC, &now);
    mTimeInfo.nanoSeconds = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    mTimeInfo.flags |= VST2::kVstNanosValid;
    if (mTimeInfo.tempo == 0.0)
        mTimeInfo.tempo = 100.0;
    else
        mTimeInfo.flags |= VST2::kVstTempoValid;
    // If either part is zero both are replaced, so 3/0 becomes 4/4 rather than 3/4, with the flag
    // left down.
    if (mTimeInfo.timeSigNumerator != 0 && mTimeInfo.timeSigDenominator != 0)
    {
        mTimeInfo.flags |= VST2::kVstTimeSigValid;
    }
    else
    {
        mTimeInfo.timeSigNumerator = 4;
        mTimeInfo.timeSigDenominator = 4;
    }
    mTimeInfo.flags |= VST2::kVstPpqPosValid | VST2::kVstBarsValid;
}

// Answers whether the effect may process this block. When it may not, the outputs have already
// been silenced.
bool CVSTAudioProcessor::BeginBlock(const DSP::CProcessContext& context) noexcept
{
    // Only growth matters here: arrays longer than the effect's counts do no harm, shorter ones
    // would be overrun.
    if (BoundedInputsCount(*mEffect) > static_cast<int>(mInputs.size()) ||
        BoundedOutputsCount(*mEffect) > static_cast<int>(mOutputs.size()))
        UpdateBuffers();
    // Counts grown past the bounds since: the plug-in would read past the channel arrays.
    if (mEffect->numInputs > static_cast<int>(mInputs.size()) || mEffect->numOutputs > static_cast<int>(mOutputs.size()))
    {
        for (int k = 0; context.outputs != nullptr && k < context.outputs->GetCount(); ++k)
            DSP::SilenceAudioStream(context.outputs->GetItem(k));
        return false;
    }
    // Skipped for plug-ins that have shown no interest, which saves the transport queries and the
    // clock call in each block.
    if (mTimeInfoWanted)
        UpdateTimeInfo(context.transportInfo);
    return true;
}

// Handles count samples from start on. Pointers given to the effect are moved forward by start,
// while mBuffers is filled from its beginning for each slice.
void CVSTAudioProcessor::ProcessSlice(const DSP::CProcessContext& context, int start, int count) noexcept
{
    // Counts the block's events, not the slice's; SendEvents picks out those that fall in the
    // slice.
    const int eventsCount = context.midiEvents != nullptr ? std::min(context.midiEvents->GetCount(), kMaxEvents) : 0;
    const int inputStreams = context.inputs != nullptr ? context.inputs->GetCount() : 0;
    const int outputStreams = context.outputs != nullptr ? context.outputs->GetCount() : 0;
    if (eventsCount > 0)
        SendEvents(*context.midiEvents, eventsCount, start, count, context.samplesCount);
    for (int i = 0; i < static_cast<int>(mInputs.size()); ++i)
    {
        // A single input stream feeds every input of the effect; with several streams, inputs
        // beyond them get silence.
        DSP::IAudioStream* source = i < inputStreams ? &context.inputs->GetItem(i)
                                    : inputStreams == 1 ? &context.inputs->GetItem(0)
                                                        : nullptr;
        const float* samples = source != nullptr ? source->GetData() : nullptr;
        // Contiguous samples are passed without a copy. A mono stream spread over further inputs
        // is copied instead, so those inputs do not share one pointer.
        if (i < inputStreams && samples != nullptr && source->GetStride() == 1)
        {
            mInputs[static_cast<size_t>(i)] = const_cast<float*>(samples) + start;
            continue;
        }
        float* buffer = mBuffers[static_cast<size_t>(i)].GetDataForWriting();
        const int stride = source != nullptr ? source->GetStride() : 0;
        for (int k = 0; k < count; ++k)
            buffer[k] = samples != nullptr ? samples[static_cast<long>(start + k) * stride] : 0.0f;
        mInputs[static_cast<size_t>(i)] = buffer;
    }
    for (int j = 0; j < static_cast<int>(mOutputs.size()); ++j)
    {
        DSP::IAudioStream* target = j < outputStreams ? &context.outputs->GetItem(j) : nullptr;
        float* samples = target != nullptr && target->GetStride() == 1 ? target->GetDataForWriting() : nullptr;
        // An output without a contiguous stream is written to its buffer. For a strided stream it
        // is copied on below; for an output with no stream it is dropped.
        mOutputs[static_cast<size_t>(j)] =
            samples != nullptr ? samples + start : mBuffers[static_cast<size_t>(j)].GetDataForWriting();
    }
    mEffect->processReplacing(mEffect, mInputs.data(), mOutputs.data(), count);
    // Streams with stride 1 were written in place, so only the others are copied, and none beyond
    // the outputs of the current configuration.
    const int written = std::min(outputStreams, mCurrent.GetOutputs().GetCount());
    for (int k = 0; k < std::min(written, static_cast<int>(mOutputs.size())); ++k)
    {
        DSP::IAudioStream& target = context.outputs->GetItem(k);
        if (target.GetStride() == 1)
            continue;
        float* samples = target.GetDataForWriting();
        if (samples == nullptr)
            continue;
        const int stride = target.GetStride();
        for (int i = 0; i < count; ++i)
            samples[static_cast<long>(start + i) * stride] = mOutputs[static_cast<size_t>(k)][i];
    }
}

void CVSTAudioProcessor::EndBlock(const DSP::CProcessContext& context) noexcept
{
    const int outputStreams = context.outputs != nullptr ? context.outputs->GetCount() : 0;
    // Streams beyond the effect's outputs keep their silent mark as it was.
    for (int k = 0; k < std::min(outputStreams, static_cast<int>(mOutputs.size())); ++k)
        context.outputs->GetItem(k).SetSilent(false);
}

void CVSTAudioProcessor::SendEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>& events, int eventsCount,
                                    int start, int count, int blockSize) noexcept
{
    // Each event goes with the slice it falls in, its time counted from the slice's start.
    auto* block = reinterpret_cast<VST2::VstEvents*>(mEventsBlock.data());
    int sent = 0;
    for (int i = 0; i < eventsCount; ++i)
    {
        const MIDI::IConstMIDIEvent& source = events.GetItem(i);
        const double time = source.GetTime();
        // Held to the block, so an event timed past its end still goes out with the last frame;
        // fractions are cut off, and times that are not finite count as 0.
        const int frame = std::isfinite(time) ? static_cast<int>(std::clamp(time, 0.0, blockSize - 1.0)) : 0;
        if (frame < start || frame >= start + count)
            continue;
        // Chosen events are packed from the front, matching the pointers the constructor set.
        // Since eventsCount is at most kMaxEvents, sent stays in range.
        VST2::VstMidiEvent& event = mEvents[static_cast<size_t>(sent++)];
        event = VST2::VstMidiEvent{};
        event.type = VST2::kVstMidiType;
        event.byteSize = sizeof(VST2::VstMidiEvent);
        // In the slice of 64 frames starting at 64, an event at frame 70 gets 6.
        event.deltaFrames = frame - start;
        // At most four bytes fit in midiData; those a shorter message does not use stay zero from
        // the reset above.
        const int size = std::clamp(source.GetSize(), 0, 4);
        if (source.GetData() != nullptr)
            std::memcpy(event.midiData, source.GetData(), static_cast<size_t>(size));
    }
    if (sent == 0)
        return;
    // The block and its events are members rather than locals because VST2 lets a plug-in keep
    // these pointers until the processing call that follows.
    block->numEvents = sent;
    Dispatch(VST2::effProcessEvents, 0, 0, block);
}

// Answers false when there is nothing to pass on. Otherwise the events are converted inside the
// callback, directly into the target that WriteMIDIOutput supplies.
bool CVSTAudioProcessor::ReceivePluginEvents(const VST2::VstEvents* events)
{
    if (events == nullptr || events->numEvents < 1)
        return false;
    return WriteMIDIOutput([events](MIDI::IMIDITarget& target) {
        bool ok = true;
        for (int i = 0; i < events->numEvents; ++i)
        {
            const VST2::VstEvent* event = events->events[i];
            // Other kinds, such as system exclusive, have a different layout behind the shared
            // header and must not be read as MIDI events.
            if (event == nullptr || event->type != VST2::kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VST2::VstMidiEvent*>(event);
            MIDI::CMIDIEvent converted;
            std::memcpy(converted.GetData(), midi->midiData, 4);
            converted.SetSize(3);
            converted.SetTime(midi->deltaFrames);
            // The target is called before ok is tested, so one refused event does not keep the
            // later ones from being delivered.
            ok = target.ReceiveEvent(converted) && ok;
        }
        return ok;
    });
}

void CVSTAudioProcessor::SetBypass(bool bypass)
{
    if (mSoftBypass)
        Dispatch(VST2::effSetBypass, 0, bypass ? 1 : 0);
    // StoreBypass stands first so that the state is kept in both cases; ReplaceEffect needs it for
    // an effect that bypasses itself. Only the host's own bypass is announced.
    if (StoreBypass(bypass) && !mSoftBypass)
        NotifyBypassChanged();
}

Core::IEventProvider* CVSTAudioProcessor::GetBypassChangedEvent()
{
    // No event is offered when the effect bypasses itself, in line with SetBypass, which then
    // sends no notice.
    if (mSoftBypass)
        return nullptr;
    return CHostedAudioProcessorBase::GetBypassChangedEvent();
}

void CVSTAudioProcessor::SetParamValue(int index, double value)
{
    // An index out of range is ignored, since the effect would get it unchecked.
    if (index >= 0 && index < GetParamsCount())
        SendParamValue(mEffect, index, value);
}

double CVSTAudioProcessor::GetParamValue(int index) const
{
    if (index < 0 || index >= GetParamsCount())
        return 0.0;
    // Asked of the effect each time rather than remembered, so changes the plug-in made itself are
    // seen.
    return mEffect->getParameter(mEffect, index);
}

const char* CVSTAudioProcessor::GetParamName(int index) const
{
    // Out of range gives an empty string instead of null, so it can be used as text without a
    // check.
    return index >= 0 && index < GetParamsCount() ? mParams.GetItem(index).GetInfo().GetName() : "";
}

const char* CVSTAudioProcessor::GetParamLabel(int index) const
{
    return index >= 0 && index < GetParamsCount() ? mParams.GetItem(index).GetInfo().GetUnit() : "";
}

} // namespace Velmor::Audio::VSTHost
