#pragma once

#include "Velmor/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/IFilter.h"
#include "Velmor/Containers/TVectorMapper.h"
#include "Velmor/CoreUtilities/TDynamicCollection.h"

#include <cstdint>

namespace Velmor::Audio::DSP
{

class CDummyMidiTarget;

/** Switches one processor between processing and bypass without clicks. The caller runs the
    manager instead of the processor; per block the output is the processor's, the input
    delayed by the processor's latency (dry), or a cross-fade between them. Switching on first
    fades the processor's input in while the output stays dry, then cross-fades the output;
    switching off runs the same phases backwards. A bypassed processor keeps running on silence
    so its state decays, until it takes its blocks as idle (SkipIdleBlock). The processor is
    borrowed. Everything but construction runs on the
    audio thread or under the owner's processing lock; no lock inside. Buffers are sized by
    Init; blocks up to its maximum size allocate nothing, nor does a latency that grows after
    Init by up to that size. */
class CFilterBypassManager
{
public:
    /** Steady (processing or bypassed), processor input fading, output cross-fading. */
    enum EState
    {
        kInputFade = 0,
        kOutputFade = 1,
        kSteady = 2,
    };

    CFilterBypassManager() = default;
    /** Copies the state and the dry history; the scratch streams start empty and the processor
        is the same until Init or SetProcessor names another. */
    CFilterBypassManager(const CFilterBypassManager& other);
    CFilterBypassManager& operator=(const CFilterBypassManager&) = delete;

    /** Takes the processor (may be null), tells it the bypass state and sizes the buffers for
        blocks of up to maxBlockSize samples (below 1: unknown). Ends any fade. */
    void Init(IFilter* processor, int maxBlockSize, double sampleRate);
    /** A copy's manager follows the copied processor. */
    void SetProcessor(IFilter* processor) noexcept;

    /** The fades' scratch streams, shared by managers that never run at the same time (the
        siblings of one aggregate, which it runs one after another): they hold nothing from one
        block to the next. Given before Init, which sizes them to this manager's needs too;
        null (a copy's start): its own. Borrowed. */
    using CStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;
    void SetSharedScratch(CStreams* scratch) noexcept { mSharedScratch = scratch; }
    /** Fade time in milliseconds; 0 switches at once. A running fade goes on at the new speed. */
    void SetFadeTime(double milliseconds) noexcept;
    /** Always forwarded to the processor; a change starts a fade once a block was processed. */
    void SetBypass(bool bypass) noexcept;
    void Reset() noexcept;

    /** [audio thread] inPlace: the caller's inputs and outputs name the same streams, entry by
        entry, so the dry signal, when it is the inputs themselves, is already in the outputs. */
    void Process(const CProcessContext& context, bool inPlace = false) noexcept
    {
        // Steady, on and without latency (still none this block), the processor runs on the
        // caller's streams: in line, as every block of every switched module passes here.
        if (mInLine && GetFilterLatency(*mProcessor, mModule) <= 0)
        {
            if (context.samplesCount > 0 && !mProcessed)
            {
                mProcessed = true;
                UpdateInLine();
            }
            ProcessFilter(*mProcessor, mModule, context);
            return;
        }
        ProcessBlock(context, inPlace);
    }
    /** [audio thread] A block of silent input; answers what the processor's ProcessIfActive did. */
    bool ProcessIfActive(const CProcessContext& context) noexcept;

    /** Parked: steady and bypassed, its processor idle for good (IFilter::StaysIdle), on
        in-place streams whose outputs already are the dry signal. A caller that would hand it
        a block of the same kind (in place, no variations, no MIDI to pass on) may count the
        block with AddParkedBlock instead of processing it. */
    bool IsParked() const noexcept { return mParked; }
    /** [audio thread] */
    void AddParkedBlock(int samplesCount) noexcept { mParkedSamples += samplesCount; }
    /** True when a block carries nothing but audio (no parameter changes, no events to deliver):
        only such blocks may pass a parked processor by. A host hands an event list every block,
        mostly empty: an empty one delivers nothing either. */
    static bool CarriesOnlyAudio(const CProcessContext& context) noexcept
    {
        return context.samplesCount > 0 && context.variations == nullptr &&
               (context.midiTarget == nullptr || context.midiEvents == nullptr ||
                context.midiEvents->GetCount() == 0);
    }
    /** While parked: the processor's latency, read when it parked (nothing reaches it since). */
    int GetParkedLatency() const noexcept { return mParkedLatency; }
    /** In line and past its first block since Init or Reset: until the watch's count moves,
        Process of a block does nothing here but call the processor, so an owner may call the
        processor itself (when its latency is none) without reading this manager. */
    bool RunsInLine() const noexcept { return mDirect; }
    /** A count the owner keeps (null: none), raised whenever this manager parks, leaves the
        parked state, parks with another latency or starts or stops running in line: what the
        owner derived from these states holds while the count stays. clock (null: none) is a
        sum of samples the owner advances instead of calling AddParkedBlock on each of its
        parked managers: while parked, what it advanced by counts as passed blocks. A copy
        starts without either. */
    void SetParkingWatch(std::uint64_t* watch, const std::int64_t* clock = nullptr) noexcept
    {
        mParkedSamples = GetParkedSamples();
        mParkingWatch = watch;
        mParkingClock = clock;
        mClockBase = clock != nullptr ? *clock : 0;
    }
    /** The samples of the blocks passed by while parked, not yet handed to the processor. */
    std::int64_t GetParkedSamples() const noexcept
    {
        return mParkedSamples + (mParked && mParkingClock != nullptr ? *mParkingClock - mClockBase : 0);
    }
    /** [audio thread] Hands the counted blocks to the processor as silent blocks (what it would
        have taken one by one) and leaves the parked state. Every other call does this first;
        an owner that calls the processor itself does it before. */
    void Unpark() noexcept
    {
        if (mParked)
            HandOverParkedBlocks();
    }

    /** The processor's latency seen at the last check. */
    int GetLatency() const noexcept { return mLatency; }
    bool IsActive() const noexcept { return mActive; }
    EState GetState() const noexcept { return static_cast<EState>(mState); }
    float GetMix() const noexcept { return mMix; }
    float GetStep() const noexcept { return mStep; }
    double GetFadeTime() const noexcept { return mFadeTime; }

private:
    using IStreams = Containers::IVector<IAudioStream>;

    /** Process's general case: fades, latency, bypass, a parked or bypass-handling processor. */
    void ProcessBlock(const CProcessContext& context, bool inPlace) noexcept;
    void RunBlock(const CProcessContext& context, bool inPlace) noexcept;
    /** RunBlock's output fade where one channel goes each way without latency; false, having
        done nothing, for any other layout. */
    bool RunOneChannelOutputFade(const CProcessContext& context) noexcept;
    /** The context the processor runs in: the caller's, with a bypassed processor's MIDI handed
        on to the caller's target and its own sent to dropEvents. */
    CProcessContext ProcessorContext(const CProcessContext& context, CDummyMidiTarget& dropEvents) const noexcept;
    bool RunIfActive(const CProcessContext& context) noexcept;
    /** A processor that handles its bypass runs every block (not parked); it parks once it stays
        idle on in-place streams. */
    void ForwardBlock(const CProcessContext& context, bool inPlace) noexcept;
    /** Every change of what mInLine sums up ends here. */
    void UpdateInLine() noexcept
    {
        mInLine = mState == kSteady && mActive && mLatency == 0 && !mParked && !mHandlesBypass && mProcessor != nullptr;
        const bool direct = mInLine && mProcessed;
        if (direct != mDirect)
        {
            mDirect = direct;
            if (mParkingWatch != nullptr)
                ++*mParkingWatch;
        }
    }
    void HandOverParkedBlocks() noexcept;
    /** Every change of the parked state goes through here, so the watch sees it. */
    void SetParked(bool parked, int latency) noexcept
    {
        if (parked == mParked && (!parked || latency == mParkedLatency))
        {
            mParkedLatency = latency;
            return;
        }
        if (parked != mParked)
        {
            // The clock counts from here; what it counted before is folded in.
            mParkedSamples = GetParkedSamples();
            mClockBase = mParkingClock != nullptr ? *mParkingClock : 0;
        }
        mParked = parked;
        mParkedLatency = latency;
        UpdateInLine();
        if (mParkingWatch != nullptr)
            ++*mParkingWatch;
    }
    void UpdateStep() noexcept;
    /** SetBypass's fade once the switch is taken. */
    void SwitchFade(bool bypass) noexcept;
    void CheckLatency() noexcept;
    /** count scratch streams of n samples each; silenced when asked. */
    CStreams& PrepareScratch(int count, int n, bool silence) noexcept;
    /** Feeds the delay lines with the block and answers the dry signal as the outputs see it. */
    IStreams& ComputeDry(IStreams& inputs, int n) noexcept;
    /** The processor's channels and its first busses', read at Init. */
    void ReadChannels() noexcept;
    int GetInputsCount() const noexcept { return mChannels.inputs; }
    int GetOutputsCount() const noexcept { return mChannels.outputs; }

    // The fields every block reads come first, together; the buffers follow.
    /** Steady, on, without latency, not parked, with a processor that leaves its bypass to
        this manager: Process runs it straight on the caller's streams. */
    bool mInLine = false;
    /** mInLine and mProcessed (RunsInLine). */
    bool mDirect = false;
    double mSampleRate = 0.0;
    int mState = kSteady;
    float mMix = 0.0f;
    float mStep = 0.0f;
    double mFadeTime = 0.0;
    bool mActive = true;
    IFilter* mProcessor = nullptr;
    /** The processor's module base when it has one: its block and latency are called directly. */
    CBaseCoreDSPFilter* mModule = nullptr;
    /** The processor's HandlesBypass, asked once when it is attached: it is a trait of its kind. */
    bool mHandlesBypass = false;
    int mLatency = 0;
    bool mProcessed = false;
    bool mParked = false;
    std::int64_t mParkedSamples = 0;
    int mParkedLatency = 0;
    std::uint64_t* mParkingWatch = nullptr;
    const std::int64_t* mParkingClock = nullptr;
    /** The clock's value when this manager parked. */
    std::int64_t mClockBase = 0;
    struct SChannels
    {
        int inputs = 0;
        int outputs = 0;
        /** What the dry signal spreads over: the first busses' channels, or all of them. */
        int dryInputs = 0;
        int dryOutputs = 0;
        bool inputBusses = false;
        bool outputBusses = false;
        /** A mono input spreads over every output. */
        bool spread = false;
        /** The most dry channels the busses let through; without latency or spread, inputs up to
            this many are the dry signal as they stand. */
        int dryLimit = 0;
    };
    SChannels mChannels;
    CStreams& GetScratch() noexcept { return mSharedScratch != nullptr ? *mSharedScratch : mScratch; }

    CStreams mScratch;
    CStreams* mSharedScratch = nullptr;
    CStreams mDryLines;
    Containers::TVectorMapper<IAudioStream> mDryMap;
};

} // namespace Velmor::Audio::DSP
