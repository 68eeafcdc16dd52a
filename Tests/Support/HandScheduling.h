#pragma once

// A timer provider and a thread invoker driven by their one thread itself (a fuzz harness, a
// benchmark), which decides when timers tick and posts run. Without locks, unlike SchedulingFakes.h.
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace Velmor::Testing
{

class CHandTimer final : public System::ITimerProvider
{
public:
    void StartTimer(int periodMs, Core::ICommand* command) override { mTimers[command] = periodMs; }
    void StopTimer(Core::ICommand* command, bool destroy) override
    {
        mTimers.erase(command);
        if (destroy)
            delete command;
    }
    bool HasTimers() const { return !mTimers.empty(); }
    void TickAll()
    {
        std::vector<Core::ICommand*> commands;
        for (const auto& [command, period] : mTimers)
            commands.push_back(command);
        for (Core::ICommand* command : commands)
            if (mTimers.count(command) != 0) // an earlier tick may have stopped it
                command->Execute();
    }

private:
    std::map<Core::ICommand*, int> mTimers;
};

class CHandQueue final : public System::IThreadInvoker
{
public:
    ~CHandQueue() override { Drop(); }
    bool Invoke(Core::ICommand* command, bool destroyAfter) override
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool Post(Core::ICommand* command, bool destroyAfter) override
    {
        mQueue.emplace_back(command, destroyAfter);
        return true;
    }
    bool IsCurrentThread() override { return true; }
    /** Runs what is posted, also what the runs post, up to a budget. */
    void RunAll()
    {
        for (int budget = 1000; budget > 0 && !mQueue.empty(); --budget)
        {
            const auto [command, destroy] = mQueue.front();
            mQueue.pop_front();
            command->Execute();
            if (destroy)
                delete command;
        }
    }
    void Drop()
    {
        for (const auto& [command, destroy] : mQueue)
            if (destroy)
                delete command;
        mQueue.clear();
    }

private:
    std::deque<std::pair<Core::ICommand*, bool>> mQueue;
};

} // namespace Velmor::Testing
