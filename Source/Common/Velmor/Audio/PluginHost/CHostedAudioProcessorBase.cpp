/*
 * Wraps a format's hooks in the locking, bypass, MIDI and idle handling common to hosted
 * processors. Setup and Process raise mProcessCalled and mProcessing, and Tick, on the timer's
 * thread, lowers them to detect that the host has gone quiet. Parameter values are handed over
 * outside a block only under the processing lock.
 */
#include "Velmor/Audio/PluginHost/CHostedAudioProcessorBase.h"

#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <algorithm>

namespace Velmor::Audio::PluginHost
{

// Tick calls virtual hooks, so a derived class has to stop the tick in its own destructor, before
// its part of the object is gone.
CHostedAudioProcessorBase::~CHostedAudioProcessorBase()
{
    StopIdleTick();
}

void CHostedAudioProcessorBase::StartIdleTick(System::ITimerProvider* timer)
{
    mTimer = timer != nullptr ? timer : &mSharedLoop.Acquire();
    mTimer->StartTimer(kTickPeriodMs, &mTickCommand);
}

void CHostedAudioProcessorBase::StopIdleTick()
{
    // Before the processing lock: a running tick only tries it, but is waited for here.
    if (mTimer != nullptr)
        mTimer->StopTimer(&mTickCommand, false);
    // The shared loop may be the timer itself, so it is released only after the command has been
    // stopped on it.
    mTimer = nullptr;
    mSharedLoop.Release();
}

void CHostedAudioProcessorBase::Setup(const DSP::CProcessSetup& setup, double sampleRate)
{
    // Raised before waiting for the lock, so a tick arriving meanwhile counts this as host
    // activity.
    mProcessCalled.store(true);
    Core::CAutoLock lock(mProcessLock);
    mProcessing.store(true);
    if (!IsOpen() || !SetupPlugin(setup, sampleRate))
        return;
    mSetUp.store(true);
    // Raised again because ticks during a long setup may have cleared it.
    mProcessCalled.store(true);
}

void CHostedAudioProcessorBase::Start()
{
    Core::CAutoLock lock(mProcessLock);
    if (mStarted || !IsOpen())
        return;
    // Set before the hook runs, so IsStarted already gives the new state there; a repeated Start
    // does nothing.
    mStarted = true;
    SetPluginProcessing(true);
}

void CHostedAudioProcessorBase::Stop()
{
    Core::CAutoLock lock(mProcessLock);
    if (!mStarted || !IsOpen())
        return;
    mStarted = false;
    SetPluginProcessing(false);
}

void CHostedAudioProcessorBase::BeginMIDIOutput(MIDI::IMIDITarget* target) noexcept
{
    Core::CAutoLock lock(mMIDILock);
    mMIDITarget = target;
    // Events kept since the last block go out before any new ones; without a target they stay
    // buffered.
    if (mMIDITarget != nullptr && mMIDIOutput.GetCount() > 0)
    {
        mMIDITarget->ReceiveEvents(mMIDIOutput.GetEvents());
        mMIDIOutput.Clear();
    }
}

void CHostedAudioProcessorBase::EndMIDIOutput() noexcept
{
    Core::CAutoLock lock(mMIDILock);
    mMIDITarget = nullptr;
}

int CHostedAudioProcessorBase::Process(const DSP::CProcessContext& context)
{
    mProcessCalled.store(true);
    Core::CAutoLock lock(mProcessLock);
    mProcessing.store(true);
    if (!IsOpen() || context.samplesCount <= 0 || !BeginBlock(context))
        return 0;
    BeginMIDIOutput(context.midiTarget);
    if (!BypassesItself())
    {
        mDelayLine.SetDelay(GetAlignmentLatency());
        if (mBypassed.load())
        {
            mDelayLine.Process(context);
            ProcessBypassed();
            EndMIDIOutput();
            return 0;
        }
        // Feeds the delay line while the plug-in runs too, so switching the bypass on continues
        // from recent input instead of an empty line.
        mDelayLine.Write(context);
    }
    // Never more per call than the plug-in was told to expect.
    const int slice = GetSliceSize();
    // With 1000 samples and a slice of 256, the calls start at 0, 256, 512 and 768, the last with
    // 232 samples. The slice must be at least 1 or the loop would not advance.
    for (int start = 0; start < context.samplesCount; start += slice)
        ProcessSlice(context, start, std::min(slice, context.samplesCount - start));
    EndBlock(context);
    EndMIDIOutput();
    return 0;
}

void CHostedAudioProcessorBase::Tick()
{
    if (!mSetUp.load())
        return;
    // Reading and clearing in one step means a call made between two ticks is counted once and not
    // lost.
    if (mProcessCalled.exchange(false))
    {
        mIdleTicks.store(0);
        if (mProcessing.load())
            return;
    }
    else if (mProcessing.load())
    {
        // Ten ticks without Process: the host has stopped processing.
        if (mIdleTicks.fetch_add(1) + 1 >= 10 && mProcessLock.TryLock())
        {
            // Cleared under the lock, so no block is running. The same tick then goes on to the
            // hand-over, about 1.5 seconds after the last call at 150 ms a tick.
            mIdleTicks.store(0);
            mProcessing.store(false);
            mProcessLock.Unlock();
        }
        if (mProcessing.load())
            return;
    }
    else
    {
        mIdleTicks.store(0);
    }
    if (!mProcessLock.TryLock())
        return;
    // Checked again under the lock, since Process may have started after the tests above.
    if (!mProcessing.load() && IsOpen())
        HandOverParameters();
    mProcessLock.Unlock();
}

void CHostedAudioProcessorBase::FlushParameters()
{
    // Waits for the lock where Tick only tries it, and does not wait for idle ticks.
    Core::CAutoLock lock(mProcessLock);
    if (IsOpen() && mStarted)
        HandOverParameters();
}

} // namespace Velmor::Audio::PluginHost
