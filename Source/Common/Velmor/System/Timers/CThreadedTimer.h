#pragma once

#include "Velmor/Core/IEnable.h"
#include "Velmor/System/Sync/CMTEventProvider.h"
#include "Velmor/System/Threads/CMessageLoop.h"
#include "Velmor/System/Timers/CTimerWithThreadSynchronization.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <atomic>

namespace Velmor::System
{

/** A timer provider that counts its periods on a loop of its own (a skin's [skin timer thread]) and runs the timer
    commands on the invoker's thread, one hand-over per timer at a time. Disabled, the loop thread
    is stopped and the timers stay registered. StartTimer, StopTimer, SetEnabled and teardown are
    called on the invoker's thread; the invoker is borrowed and must outlive it. */
class CThreadedTimer : public ITimerProvider, public virtual Core::IEnable
{
public:
    CThreadedTimer(IThreadInvoker* invoker, bool enabled);
    ~CThreadedTimer() override;

    CThreadedTimer(const CThreadedTimer&) = delete;
    CThreadedTimer& operator=(const CThreadedTimer&) = delete;

    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroy) override;

    void SetEnabled(bool enabled) override;
    /** The same as SetEnabled(true) and SetEnabled(false). */
    void Start() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }
    bool IsEnabled() const override;
    Core::IEventProvider* GetEnabledChangedEventProvider() override;

private:
    IThreadInvoker* mInvoker;
    CMessageLoop mLoop;
    CTimerWithThreadSynchronization mSynchronizedTimer;
    std::atomic<bool> mEnabled;
    CMTEventProvider mEnabledChanged;
};

} // namespace Velmor::System
