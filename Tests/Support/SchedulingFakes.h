#pragma once

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/System/Threads/IThreadInvoker.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Velmor::Testing
{

/** A command that runs a function; counts its runs and its destruction. */
class CFunctionCommand : public Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function = {}, bool* destroyed = nullptr)
        : mFunction(std::move(function)), mDestroyed(destroyed)
    {
    }
    ~CFunctionCommand() override
    {
        if (mDestroyed)
            *mDestroyed = true;
    }
    void Execute() override
    {
        ++runs;
        if (mFunction)
            mFunction();
    }

    int runs = 0;

private:
    std::function<void()> mFunction;
    bool* mDestroyed;
};

/** A timer provider driven by hand: Tick runs a registered command once. Restarting a command
    replaces its period, as a message loop does; StopTimer with destroy deletes the command. */
class CManualTimerProvider : public System::ITimerProvider
{
public:
    void StartTimer(int periodMs, Core::ICommand* command) override
    {
        ++starts;
        timers[command] = periodMs;
    }
    void StopTimer(Core::ICommand* command, bool destroy) override
    {
        ++stops;
        timers.erase(command);
        if (destroy && command)
            delete command;
    }
    bool Has(Core::ICommand* command) const { return timers.count(command) != 0; }
    int PeriodOf(Core::ICommand* command) const { return Has(command) ? timers.at(command) : -1; }
    /** The one registered command (null when there is none or several). */
    Core::ICommand* Only() const { return timers.size() == 1 ? timers.begin()->first : nullptr; }
    void Tick(Core::ICommand* command)
    {
        if (Has(command))
            command->Execute();
    }

    std::map<Core::ICommand*, int> timers;
    int starts = 0;
    int stops = 0;
};

/** A thread invoker whose thread is the test itself: posts wait in a queue until RunAll. */
class CQueuedInvoker : public System::IThreadInvoker
{
public:
    ~CQueuedInvoker() override { DropAll(); }

    bool Invoke(Core::ICommand* command, bool destroyAfter) override
    {
        ++invokes;
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    bool Post(Core::ICommand* command, bool destroyAfter) override
    {
        if (refusePosts)
            return false;
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.emplace_back(command, destroyAfter);
        ++posts;
        mPosted.notify_all();
        return true;
    }
    bool IsCurrentThread() override { return current; }

    size_t Pending()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mQueue.size();
    }
    /** Waits until something is queued; the timeout only guards against a hang. */
    bool WaitForPost(int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mPosted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !mQueue.empty(); });
    }
    /** Runs what is queued now and what those commands post, in order. */
    void RunAll()
    {
        for (;;)
        {
            std::pair<Core::ICommand*, bool> next;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mQueue.empty())
                    return;
                next = mQueue.front();
                mQueue.erase(mQueue.begin());
            }
            next.first->Execute();
            if (next.second)
                delete next.first;
        }
    }
    void DropAll()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& [command, owned] : mQueue)
            if (owned)
                delete command;
        mQueue.clear();
    }

    std::atomic<int> posts{0};
    int invokes = 0;
    std::atomic<bool> refusePosts{false};
    /** Whether callers count as the invoker's thread. */
    std::atomic<bool> current{true};

private:
    std::mutex mMutex;
    std::condition_variable mPosted;
    std::vector<std::pair<Core::ICommand*, bool>> mQueue;
};

/** A one-shot flag another thread can wait for; the timeout only guards against a hang. */
class CSignal
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSet = true;
        mCondition.notify_all();
    }
    bool WaitFor(int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return mSet; });
    }
    bool IsSet()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSet;
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mSet = false;
};

/** Waits for a condition that another thread makes true; the deadline only guards against a hang. */
template <class Condition>
bool Eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

/** A list of strings appended from several threads. */
class CLog
{
public:
    void Add(std::string item)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mItems.push_back(std::move(item));
    }
    std::vector<std::string> Items()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mItems;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mItems;
};

} // namespace Velmor::Testing
