#pragma once

#include "Velmor/System/Timers/ITimerProvider.h"
#include "Velmor/System/Timers/IWokenTimers.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Velmor::GUI::Private
{

class CGUIRunLoop;

/** The timer provider of a native widget or window: one repeating timer per command on the run
    loop of the object's thread, so they also fire inside modal loops, menus and drags, which run
    that same loop. Timers started before a loop is bound are kept and scheduled when one is.
    Woken timers run once a post to the loop after a Wake, which any thread but the audio
    thread may call; a wake before a loop is bound runs them when one is. [main thread] only,
    Wake aside. */
class CGUITimerProvider : public System::ITimerProvider, public System::IWokenTimers
{
public:
    CGUITimerProvider() { mWakeState->owner = this; }
    /** Unschedules every timer; the commands are not destroyed. */
    ~CGUITimerProvider() override;
    CGUITimerProvider(const CGUITimerProvider&) = delete;
    CGUITimerProvider& operator=(const CGUITimerProvider&) = delete;

    /** A command that has a timer already gets a new one with the new period. */
    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroy) override;
    void StartWokenTimer(Core::ICommand* command) override;
    void Wake() override;

    /** Moves every timer to another loop (null: keeps them unscheduled). */
    void SetRunLoop(CGUIRunLoop* loop);
    bool HasTimer(Core::ICommand* command) const;
    int GetTimerCount() const { return static_cast<int>(mTimers.size()); }

private:
    struct CTimer
    {
        int period = 0;
        int id = 0; // in the bound loop; 0 while unscheduled
    };
    /** What a posted run reaches: the provider until it goes. */
    struct SWakeState
    {
        std::mutex lock; // the loop, for wakes from other threads
        CGUIRunLoop* loop = nullptr;
        std::atomic<bool> pending{false};
        CGUITimerProvider* owner = nullptr; // the loop's thread only
    };
    class CWokenRun;
    void RunWoken();

    CGUIRunLoop* mLoop = nullptr;
    std::unordered_map<Core::ICommand*, CTimer> mTimers{16};
    std::vector<Core::ICommand*> mWoken;
    std::vector<Core::ICommand*> mWokenRunning;
    std::shared_ptr<SWakeState> mWakeState = std::make_shared<SWakeState>();
};

} // namespace Velmor::GUI::Private
