#include "Velmor/Audio/DSP/CFilterBypassManager.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/CDummyMidiTarget.h"
#include "Velmor/Audio/DSP/Streams/CEmptyStreams.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/DSP/Setup/IInputInfo.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/DSP/Setup/IOutputInfo.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Velmor::Audio::DSP
{

namespace
{

// The reciprocal of 0.001f: milliseconds times the sample rate, so a fade lasts its fade time.
constexpr double kStepScale = 999.999952502551;

/** Sample k of a stream for reading; silence and missing data read as 0. */
float ReadSample(IAudioStream& stream, const float* data, int k) noexcept
{
    if (data == nullptr || k >= stream.GetSize())
        return 0.0f;
    return data[static_cast<std::ptrdiff_t>(k) * stream.GetStride()];
}

} // namespace

CFilterBypassManager::CFilterBypassManager(const CFilterBypassManager& other)
    : mSampleRate(other.mSampleRate),
      mState(other.mState),
      mMix(other.mMix),
      mStep(other.mStep),
      mFadeTime(other.mFadeTime),
      mActive(other.mActive),
      mProcessor(other.mProcessor),
      mModule(other.mModule),
      mHandlesBypass(other.mHandlesBypass),
      mLatency(other.mLatency),
      mProcessed(other.mProcessed),
      mParked(other.mParked),
      mParkedSamples(other.GetParkedSamples()),
      mParkedLatency(other.mParkedLatency),
      mChannels(other.mChannels),
      mDryLines(other.mDryLines),
      mDryMap(other.mDryMap)
{
    UpdateInLine();
}

void CFilterBypassManager::ReadChannels() noexcept
{
    mChannels = SChannels();
    if (mProcessor == nullptr)
        return;
    const IIOConfiguration& configuration = mProcessor->GetCurrentIOConfiguration();
    mChannels.inputs = mChannels.dryInputs = configuration.GetInputs().GetCount();
    mChannels.outputs = mChannels.dryOutputs = configuration.GetOutputs().GetCount();
    mChannels.inputBusses = configuration.GetInputBusses().GetCount() > 0;
    mChannels.outputBusses = configuration.GetOutputBusses().GetCount() > 0;
    if (mChannels.inputBusses)
        mChannels.dryInputs = GetInputBusChannelsCount(configuration, 0);
    if (mChannels.outputBusses)
        mChannels.dryOutputs = GetOutputBusChannelsCount(configuration, 0);
    mChannels.spread = mChannels.dryInputs == 1 && mChannels.dryOutputs > 1;
    mChannels.dryLimit = INT_MAX;
    if (mChannels.inputBusses)
        mChannels.dryLimit = std::min(mChannels.dryLimit, mChannels.dryInputs);
    if (mChannels.outputBusses)
        mChannels.dryLimit = std::min(mChannels.dryLimit, mChannels.dryOutputs);
}

void CFilterBypassManager::SetProcessor(IFilter* processor) noexcept
{
    mProcessor = processor;
    mModule = dynamic_cast<CBaseCoreDSPFilter*>(processor);
    mHandlesBypass = processor != nullptr && processor->HandlesBypass();
    UpdateInLine();
}

void CFilterBypassManager::HandOverParkedBlocks() noexcept
{
    SetParked(false, mParkedLatency);
    std::int64_t pending = mParkedSamples; // with what the clock counted, folded in on leaving
    mParkedSamples = 0;
    while (mProcessor != nullptr && pending > 0)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(pending, INT_MAX));
        CEmptyStreams silence(GetInputsCount(), n);
        CProcessContext idle;
        idle.inputs = &silence;
        idle.samplesCount = n;
        // It promised to take them: only the silence count moves.
        (void)mProcessor->SkipIdleBlock(idle);
        pending -= n;
    }
}

void CFilterBypassManager::Init(IFilter* processor, int maxBlockSize, double sampleRate)
{
    // The processor's Init already started its count anew: the parked blocks go with it.
    SetParked(false, mParkedLatency);
    mParkedSamples = 0;
    SetProcessor(processor);
    if (mProcessor != nullptr)
        mProcessor->SetBypass(!mActive);
    mSampleRate = sampleRate;
    mLatency = mProcessor != nullptr ? std::max(mProcessor->GetLatency(), 0) : 0;
    // The configuration is chosen at the processor's Init, which comes before this one: read
    // once here instead of through its process information on every block.
    ReadChannels();

    const int inputs = GetInputsCount();
    const int outputs = GetOutputsCount();
    const int channels = std::max(inputs, outputs);
    // A processor that switches itself only runs on the caller's streams (ForwardBlock): with
    // nothing to fade or delay here, it takes neither scratch nor dry lines.
    const bool passesThrough = mHandlesBypass;
    CStreams& scratch = GetScratch();
    if (!passesThrough && channels > scratch.GetCount())
        scratch.SetSize(channels, false);
    mDryLines.SetSize(passesThrough ? 0 : inputs, true);
    mDryMap.SetSize(channels, true);

    if (maxBlockSize < 1)
    {
        for (int i = 0; i < mDryLines.GetCount(); ++i)
            mDryLines[i].SetSize(mLatency, true);
    }
    else
    {
        for (int i = 0; !passesThrough && i < scratch.GetCount(); ++i)
            scratch[i].SetSize(maxBlockSize, false);
        // A block's worth beyond the latency: a latency that shows or grows later within it
        // (a hosted processor's report) takes no allocation on the audio thread.
        for (int i = 0; i < mDryLines.GetCount(); ++i)
            mDryLines[i].SetSize(maxBlockSize + mLatency, false);
    }
    SilenceAudioStreams(mDryLines);

    UpdateStep();
    mState = kSteady;
    mMix = mActive ? 1.0f : 0.0f;
    mProcessed = false;
    UpdateInLine();
}

void CFilterBypassManager::UpdateStep() noexcept
{
    if (mFadeTime <= 0.0 || mSampleRate <= 0.0)
    {
        mStep = 0.0f;
        mState = kSteady;
        return;
    }
    double step = kStepScale / (mSampleRate * mFadeTime);
    if (mLatency >= 1 && 1.0 / mLatency < step)
        step = 1.0 / mLatency;
    const float magnitude = static_cast<float>(step);
    mStep = mActive ? magnitude : -magnitude;
    if (mStep == 0.0f)
        mState = kSteady;
}

void CFilterBypassManager::SetFadeTime(double milliseconds) noexcept
{
    Unpark();
    mFadeTime = milliseconds;
    UpdateStep();
    UpdateInLine();
}

void CFilterBypassManager::SetBypass(bool bypass) noexcept
{
    Unpark();
    if (mProcessor != nullptr)
        mProcessor->SetBypass(bypass);
    if (mActive == !bypass)
        return;
    mActive = !bypass;
    SwitchFade(bypass);
    UpdateInLine();
}

void CFilterBypassManager::SwitchFade(bool bypass) noexcept
{
    mStep = -mStep;
    if (mStep == 0.0f || mState != kSteady || !mProcessed)
        return;
    if (bypass)
    {
        mState = kOutputFade;
        mMix = 1.0f;
    }
    else
    {
        mState = kInputFade;
        mMix = 0.0f;
    }
}

void CFilterBypassManager::Reset() noexcept
{
    Unpark();
    mState = kSteady;
    mMix = mActive ? 1.0f : 0.0f;
    mProcessed = false;
    UpdateInLine();
}

void CFilterBypassManager::CheckLatency() noexcept
{
    const int latency = std::max(mProcessor->GetLatency(), 0);
    if (latency == mLatency)
        return;
    mLatency = latency;
    UpdateStep();
    UpdateInLine();
}

CFilterBypassManager::CStreams& CFilterBypassManager::PrepareScratch(int count, int n, bool silence) noexcept
{
    // Within the sizes Init gave nothing allocates; a larger block grows the streams here.
    CStreams& scratch = GetScratch();
    // Within the capacity a count is only set (what SetSize would do there, without its call).
    (void)scratch.GetVector().SetSizeWithinCapacity(count);
    for (int i = 0; i < count; ++i)
    {
        CDynamicAudioStream& stream = scratch[i];
        stream.SetSize(n, false);
        if (silence)
            SilenceAudioStream(stream);
        else if (stream.IsSilent())
            stream.SetSilent(false);
    }
    return scratch;
}

CFilterBypassManager::IStreams& CFilterBypassManager::ComputeDry(IStreams& inputs, int n) noexcept
{
    const int latency = mLatency;
    if (latency == 0 && !mChannels.spread && inputs.GetCount() <= mChannels.dryLimit)
        return inputs;
    IStreams* dry = &inputs;
    if (latency > 0)
    {
        const int inputsCount = inputs.GetCount();
        for (int d = 0; d < mDryLines.GetCount(); ++d)
        {
            CDynamicAudioStream& line = mDryLines[d];
            const int held = line.GetSize();
            if (held > latency)
            {
                float* data = line.GetDataForWriting();
                std::memmove(data, data + (held - latency), static_cast<std::size_t>(latency) * sizeof(float));
            }
            if (!line.SetSize(latency + n, false))
                continue;
            float* data = line.GetDataForWriting();
            if (held < latency)
            {
                // Too little history: what there is ends the first latency samples, zeros before.
                std::memmove(data + (latency - held), data, static_cast<std::size_t>(held) * sizeof(float));
                std::fill_n(data, latency - held, 0.0f);
            }
            float* block = data + latency;
            if (d < inputsCount && !inputs.GetItem(d).IsSilent())
            {
                IAudioStream& input = inputs.GetItem(d);
                const float* source = input.GetData();
                for (int k = 0; k < n; ++k)
                    block[k] = ReadSample(input, source, k);
            }
            else
            {
                std::fill_n(block, n, 0.0f);
            }
        }
        dry = &mDryLines;
    }
    const int dryCount = dry->GetCount();
    const int channels = std::min(dryCount, mChannels.dryLimit);
    if (mChannels.spread && dryCount > 0)
    {
        // A mono input spreads over every output.
        const int count = std::min(mChannels.dryOutputs, mDryMap.GetSize());
        for (int i = 0; i < count; ++i)
            mDryMap.SetEntry(i, *dry, 0);
        mDryMap.SetVisibleCount(count);
        return mDryMap;
    }
    if (channels == dryCount)
        return *dry;
    const int count = std::min(channels, mDryMap.GetSize());
    for (int i = 0; i < count; ++i)
        mDryMap.SetEntry(i, *dry, i);
    mDryMap.SetVisibleCount(count);
    return mDryMap;
}

void CFilterBypassManager::ProcessBlock(const CProcessContext& context, bool inPlace) noexcept
{
    // A processor that switches itself and is not parked only runs: nothing else can change.
    if (mHandlesBypass && !mParked && mProcessor != nullptr)
    {
        if (context.samplesCount > 0)
            mProcessed = true;
        ForwardBlock(context, inPlace);
        return;
    }
    RunBlock(context, inPlace);
    UpdateInLine();
}

void CFilterBypassManager::ForwardBlock(const CProcessContext& context, bool inPlace) noexcept
{
    mProcessor->Process(context);
    const bool parked = inPlace && CarriesOnlyAudio(context) && context.inputs != nullptr &&
                        context.outputs != nullptr && mProcessor->StaysIdle() &&
                        context.inputs->GetCount() >= context.outputs->GetCount();
    if (parked)
        SetParked(true, std::max(mProcessor->GetLatency(), 0));
}

void CFilterBypassManager::RunBlock(const CProcessContext& context, bool inPlace) noexcept
{
    const int n = std::max(context.samplesCount, 0);
    if (n > 0)
        mProcessed = true;
    if (mProcessor == nullptr)
        return;
    Unpark();
    if (mHandlesBypass)
    {
        ForwardBlock(context, inPlace);
        return;
    }
    CheckLatency();
    if (mState == kSteady && mActive && mLatency == 0)
    {
        // Nothing to delay or fade: the processor runs on the caller's streams.
        mProcessor->Process(context);
        return;
    }
    if (mState == kOutputFade && RunOneChannelOutputFade(context))
        return;

    CDummyMidiTarget dropEvents;
    CProcessContext inner = ProcessorContext(context, dropEvents);

    const int inputsCount = GetInputsCount();
    const int outputsCount = GetOutputsCount();
    CEmptyStreams silence(inputsCount, n);
    IStreams& dry = ComputeDry(context.inputs != nullptr ? *context.inputs : silence, n);

    switch (mState)
    {
    case kInputFade:
    {
        // The fade below writes every sample of every scratch stream: silencing them first
        // would only be overwritten (an empty block leaves them silenced).
        CStreams& scratch = PrepareScratch(std::max(outputsCount, inputsCount), n, n <= 0);
        const bool running = context.inputs != nullptr
                                 ? CrossFadeAudioStreams(silence, *context.inputs, scratch, n, mMix, -1, mStep)
                                 : CrossFadeAudioStreams(silence, silence, scratch, n, mMix, -1, mStep);
        inner.inputs = &scratch;
        inner.outputs = &scratch;
        mProcessor->Process(inner);
        if (!running)
        {
            if (mStep >= 0.0f)
            {
                mState = kOutputFade;
                mMix = 0.0f;
            }
            else
            {
                mState = kSteady;
            }
        }
        if (context.outputs != nullptr)
            CopyOrClearAudioStreams(dry, *context.outputs, n);
        break;
    }
    case kOutputFade:
    {
        CStreams& scratch = PrepareScratch(outputsCount, n, false);
        inner.inputs = context.inputs != nullptr ? context.inputs : &silence;
        inner.outputs = &scratch;
        mProcessor->Process(inner);
        const bool running =
            context.outputs != nullptr && CrossFadeAudioStreams(dry, scratch, *context.outputs, n, mMix, -1, mStep);
        if (!running)
        {
            if (mStep >= 0.0f)
            {
                mState = kSteady;
            }
            else
            {
                mState = kInputFade;
                mMix = 1.0f;
            }
        }
        break;
    }
    default:
        if (mActive)
        {
            mProcessor->Process(inner);
        }
        else
        {
            inner.inputs = &silence;
            inner.outputs = nullptr;
            const bool skipped = mProcessor->SkipIdleBlock(inner);
            if (!skipped)
            {
                inner.outputs = &PrepareScratch(outputsCount, n, false);
                mProcessor->ProcessIfActive(inner);
            }
            if (context.outputs == nullptr)
                break;
            if (inPlace && &dry == context.inputs)
            {
                // Each output already is its dry input; only outputs beyond the inputs clear.
                const int outputs = context.outputs->GetCount();
                const int dryCount = dry.GetCount();
                for (int i = dryCount; i < outputs; ++i)
                    ClearAudioStream(context.outputs->GetItem(i), n);
                // Further blocks like this one change nothing but the processor's silence count.
                SetParked(skipped && CarriesOnlyAudio(context) && mProcessor->StaysIdle() && dryCount >= outputs,
                          mLatency);
            }
            else
            {
                CopyOrClearAudioStreams(dry, *context.outputs, n);
            }
        }
        break;
    }
}

CProcessContext CFilterBypassManager::ProcessorContext(const CProcessContext& context,
                                                       CDummyMidiTarget& dropEvents) const noexcept
{
    // A bypassed processor's MIDI goes on to the caller's target as it came; what it would send
    // itself is dropped.
    CProcessContext inner = context;
    if (context.midiTarget != nullptr && !mActive)
    {
        if (context.midiEvents != nullptr)
            context.midiTarget->ReceiveEvents(*context.midiEvents);
        inner.midiEvents = nullptr;
        inner.midiTarget = &dropEvents;
    }
    return inner;
}

bool CFilterBypassManager::RunOneChannelOutputFade(const CProcessContext& context) noexcept
{
    // One channel each way without latency or spread: the dry signal is the caller's input as
    // it stands (what ComputeDry answers then) and the fade has one channel, from that input
    // to the processor's output; the general case's steps in its order, without its lists.
    IStreams* inputs = context.inputs;
    IStreams* outputs = context.outputs;
    if (mLatency != 0 || mChannels.spread || GetOutputsCount() != 1 || inputs == nullptr || outputs == nullptr)
        return false;
    const int inputsCount = inputs->GetCount();
    if (inputsCount < 1 || inputsCount > mChannels.dryLimit || outputs->GetCount() != 1)
        return false;
    const int n = std::max(context.samplesCount, 0);
    CDummyMidiTarget dropEvents;
    CProcessContext inner = ProcessorContext(context, dropEvents);
    CStreams& scratch = PrepareScratch(1, n, false);
    inner.outputs = &scratch;
    mProcessor->Process(inner);
    if (!CrossFadeAudioStream(inputs->GetItem(0), scratch[0], outputs->GetItem(0), n, mMix, mStep))
    {
        if (mStep >= 0.0f)
        {
            mState = kSteady;
        }
        else
        {
            mState = kInputFade;
            mMix = 1.0f;
        }
    }
    return true;
}

bool CFilterBypassManager::ProcessIfActive(const CProcessContext& context) noexcept
{
    const bool result = RunIfActive(context);
    UpdateInLine();
    return result;
}

bool CFilterBypassManager::RunIfActive(const CProcessContext& context) noexcept
{
    if (mProcessor == nullptr)
        return false;
    Unpark();
    if (mHandlesBypass)
        return mProcessor->ProcessIfActive(context);
    const int n = std::max(context.samplesCount, 0);
    CheckLatency();

    CDummyMidiTarget dropEvents;
    CProcessContext inner = ProcessorContext(context, dropEvents);

    const int outputsCount = GetOutputsCount();
    CEmptyStreams silence(GetInputsCount(), n);
    IStreams& dry = ComputeDry(silence, n);

    // After an input fade this block runs as in the steady state, whatever state it led to.
    const bool inputFade = mState == kInputFade;
    if (inputFade)
    {
        // The processor hears only silence, so its input fade passes at once.
        mMix = std::clamp(mMix + static_cast<float>(n) * mStep, 0.0f, 1.0f);
        if (mStep >= 0.0f && (mStep <= 0.0f || mMix >= 1.0f))
        {
            mState = kOutputFade;
            mMix = 0.0f;
        }
        else if (mStep < 0.0f && mMix <= 0.0f)
        {
            mState = kSteady;
        }
    }

    bool result = false;
    if (!inputFade && mState == kOutputFade)
    {
        CStreams& scratch = PrepareScratch(outputsCount, n, false);
        inner.outputs = &scratch;
        result = mProcessor->ProcessIfActive(inner);
        const bool running =
            context.outputs != nullptr && CrossFadeAudioStreams(dry, scratch, *context.outputs, n, mMix, -1, mStep);
        if (!running)
        {
            if (mStep >= 0.0f)
            {
                mState = kSteady;
            }
            else
            {
                mState = kInputFade;
                mMix = 1.0f;
            }
        }
    }
    else if (!mActive)
    {
        inner.outputs = nullptr;
        if (!mProcessor->SkipIdleBlock(inner))
        {
            inner.outputs = &PrepareScratch(outputsCount, n, false);
            result = mProcessor->ProcessIfActive(inner);
        }
        if (context.outputs != nullptr)
            CopyOrClearAudioStreams(dry, *context.outputs, n);
    }
    else
    {
        result = mProcessor->ProcessIfActive(inner);
    }
    return result;
}

} // namespace Velmor::Audio::DSP
