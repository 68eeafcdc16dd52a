#pragma once

#include "Velmor/Audio/MIDI/CBufferMIDITarget.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/PluginHost/CMultiChannelDelayLine.h"
#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Ownership/TSingletonInstance.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/CMTEventProvider.h"
#include "Velmor/System/Threads/CMessageLoopThread.h"

#include <atomic>

namespace Velmor::System
{
class ITimerProvider;
}

namespace Velmor::Audio::PluginHost
{

/** What every hosted plug-in's processor shares, whatever its format: the processing lock that
    keeps setup, processing and the idle tick apart, a host-side bypass aligned with the plug-in's
    latency, the hand-over of the plug-in's MIDI output to the block's target, the idle tick that
    hands parameter changes over once the host stops processing, and the cutting of each block
    into slices no longer than the plug-in was told to expect. A format supplies the slice and its
    setup through the hooks below.

    Two locks, both held briefly: the processing lock (setup, processing, release; the idle tick
    only tries it) and the MIDI-output lock, which guards only the target and the kept events and
    is never held while calling into the plug-in, so a plug-in sending MIDI from its own thread
    while it holds a lock of its own cannot deadlock against processing. */
class CHostedAudioProcessorBase : public Plugin::IAudioProcessor
{
public:
    /** The idle tick's period. */
    static constexpr int kTickPeriodMs = 150;

    CHostedAudioProcessorBase() = default;
    CHostedAudioProcessorBase(const CHostedAudioProcessorBase&) = delete;
    CHostedAudioProcessorBase& operator=(const CHostedAudioProcessorBase&) = delete;
    ~CHostedAudioProcessorBase() override;

    void Setup(const DSP::CProcessSetup& setup, double sampleRate) final;
    void Start() final;
    void Stop() final;
    int Process(const DSP::CProcessContext& context) final; // [audio thread]
    bool IsBypassed() const override { return mBypassed.load(); }
    Core::IEventProvider* GetBypassChangedEvent() override { return &mBypassChanged; }

    double GetSampleRate() const noexcept { return mSampleRate; }
    /** Hands parameter values that changed since the last block to a started plug-in outside
        processing, so a state saved now holds them (what the idle tick does in a host). */
    void FlushParameters();
    /** The idle tick: once the host has not called Process for ten ticks, parameter values that
        changed reach the plug-in outside processing. Runs on the idle tick's timer (StartIdleTick). */
    void Tick();

protected:
    /** True while the plug-in's interfaces are held; setup and processing do nothing otherwise. */
    virtual bool IsOpen() const noexcept { return true; }
    /** The format's setup, under the processing lock, the plug-in open; false when it could not
        be set up. */
    virtual bool SetupPlugin(const DSP::CProcessSetup& setup, double sampleRate) = 0;
    /** Switches the plug-in's processing on or off, under the processing lock. */
    virtual void SetPluginProcessing(bool processing) = 0;
    /** Before the bypass: false skips the block (the format has then written its outputs). */
    virtual bool BeginBlock(const DSP::CProcessContext& context) noexcept = 0;
    /** True when the plug-in bypasses itself and no delay line is needed. */
    virtual bool BypassesItself() const noexcept = 0;
    /** The latency the host-side bypass aligns to, within the format's bounds. */
    virtual int GetAlignmentLatency() noexcept = 0;
    /** A block the host-side bypass has delayed instead of the plug-in processing it. */
    virtual void ProcessBypassed() noexcept {}
    /** The most samples one call of the plug-in may process. */
    virtual int GetSliceSize() const noexcept = 0;
    /** The format's processing of [start, start + count) of the block. */
    virtual void ProcessSlice(const DSP::CProcessContext& context, int start, int count) noexcept = 0;
    /** After the last slice. */
    virtual void EndBlock(const DSP::CProcessContext& context) noexcept = 0;
    /** Hands changed parameter values over outside processing, under the processing lock, the
        plug-in open. */
    virtual void HandOverParameters() noexcept {}

    System::CCriticalSection& GetProcessLock() noexcept { return mProcessLock; }
    PluginHost::CMultiChannelDelayLine& GetDelayLine() noexcept { return mDelayLine; }
    bool IsStarted() const noexcept { return mStarted; }
    void SetSampleRate(double sampleRate) noexcept { mSampleRate = sampleRate; }
    /** Stores the flag; true when it changed. */
    bool StoreBypass(bool bypass) noexcept { return mBypassed.exchange(bypass) != bypass; }
    void NotifyBypassChanged() { mBypassChanged.Notify(); }

    /** Runs the idle tick on the timer given, else on the process-wide message-loop thread. */
    void StartIdleTick(System::ITimerProvider* timer);
    /** Waits for a running tick; call before taking the processing lock to release. */
    void StopIdleTick();

    /** Calls write with the plug-in's MIDI output target under the MIDI-output lock: the
        block's target while processing, else the events kept for the next block. */
    template <class TWrite>
    bool WriteMIDIOutput(TWrite&& write)
    {
        Core::CAutoLock lock(mMIDILock);
        return write(mMIDITarget != nullptr ? *mMIDITarget : static_cast<MIDI::IMIDITarget&>(mMIDIOutput));
    }

private:
    void BeginMIDIOutput(MIDI::IMIDITarget* target) noexcept;
    void EndMIDIOutput() noexcept;

    System::CCriticalSection mProcessLock;
    double mSampleRate = 44100.0;
    bool mStarted = false;
    std::atomic<bool> mBypassed{false};
    System::CMTEventProvider mBypassChanged;
    PluginHost::CMultiChannelDelayLine mDelayLine{1};

    System::CCriticalSection mMIDILock;
    MIDI::CBufferMIDITarget mMIDIOutput{2048};
    MIDI::IMIDITarget* mMIDITarget = nullptr;

    class CTickCommand final : public Core::ICommand
    {
    public:
        explicit CTickCommand(CHostedAudioProcessorBase& owner) noexcept : mOwner(owner) {}
        void Execute() override { mOwner.Tick(); }

    private:
        CHostedAudioProcessorBase& mOwner;
    };
    using CSharedLoop = Core::TSingletonInstance<System::CMessageLoopThread, System::CCriticalSection>;
    CTickCommand mTickCommand{*this};
    CSharedLoop mSharedLoop;
    System::ITimerProvider* mTimer = nullptr;
    std::atomic<bool> mSetUp{false};
    std::atomic<bool> mProcessCalled{false}; // set by Setup and Process, cleared by the tick
    std::atomic<bool> mProcessing{false};    // cleared by the tick after ten ticks without Process
    std::atomic<int> mIdleTicks{0};
};

} // namespace Velmor::Audio::PluginHost
