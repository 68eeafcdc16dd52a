#pragma once

#include "Velmor/System/Timers/ITimerProvider.h"

#include <unordered_map>

namespace Velmor::GUI::Private
{

class CGUIRunLoop;

/** The timer provider of a native widget or window: one repeating timer per command on the run
    loop of the object's thread, so they also fire inside modal loops, menus and drags, which run
    that same loop. Timers started before a loop is bound are kept and scheduled when one is.
    [main thread] only. */
class CGUITimerProvider : public System::ITimerProvider
{
public:
    CGUITimerProvider() = default;
    /** Unschedules every timer; the commands are not destroyed. */
    ~CGUITimerProvider() override;
    CGUITimerProvider(const CGUITimerProvider&) = delete;
    CGUITimerProvider& operator=(const CGUITimerProvider&) = delete;

    /** A command that has a timer already gets a new one with the new period. */
    void StartTimer(int periodMs, Core::ICommand* command) override;
    void StopTimer(Core::ICommand* command, bool destroy) override;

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

    CGUIRunLoop* mLoop = nullptr;
    std::unordered_map<Core::ICommand*, CTimer> mTimers{16};
};

} // namespace Velmor::GUI::Private
