#pragma once

// A host's UI loop as a VST3 host lends it to a plug-in's editor: the plug-in's descriptors and
// timers beside the host's own (its X connection, its refresh tick), all run on the calling
// thread, waiting in poll between them as a host's loop waits. Counts what it ran, so that a
// benchmark can tell an idle editor's wake-ups from a busy one's.
#include "Platform/VST3/IRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace VelmorBench
{

class CHostRunLoop final : public Velmor::Platform::VST3::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;
    using tresult = Velmor::Platform::VST3::tresult;

    struct SCounts
    {
        std::int64_t plugTimers = 0;      // plug-in timer calls
        std::int64_t plugDescriptors = 0; // plug-in descriptor calls
        std::int64_t hostTicks = 0;       // the host's own tick
    };

    tresult queryInterface(const Velmor::Platform::VST3::TUID iid, void** obj) override
    {
        using namespace Velmor::Platform::VST3;
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IRunLoop::iid))
        {
            *obj = static_cast<IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    Velmor::Platform::VST3::uint32 addRef() override { return 1; }
    Velmor::Platform::VST3::uint32 release() override { return 1; }

    tresult registerEventHandler(Velmor::Platform::VST3::IEventHandler* handler,
                                 Velmor::Platform::VST3::FileDescriptor fd) override
    {
        if (handler == nullptr || fd < 0 || mEvents.count(fd) != 0)
            return Velmor::Platform::VST3::kInvalidArgument;
        mEvents[fd] = handler;
        return Velmor::Platform::VST3::kResultOk;
    }
    tresult unregisterEventHandler(Velmor::Platform::VST3::IEventHandler* handler) override
    {
        bool found = false;
        for (auto entry = mEvents.begin(); entry != mEvents.end();)
            if (entry->second == handler)
            {
                entry = mEvents.erase(entry);
                found = true;
            }
            else
                ++entry;
        return found ? Velmor::Platform::VST3::kResultOk : Velmor::Platform::VST3::kResultFalse;
    }
    tresult registerTimer(Velmor::Platform::VST3::ITimerHandler* handler,
                          Velmor::Platform::VST3::TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return Velmor::Platform::VST3::kInvalidArgument;
        const auto period = std::chrono::milliseconds(std::min<Velmor::Platform::VST3::TimerInterval>(milliseconds, 60000));
        mTimers[handler] = {period, Clock::now() + period};
        return Velmor::Platform::VST3::kResultOk;
    }
    tresult unregisterTimer(Velmor::Platform::VST3::ITimerHandler* handler) override
    {
        return mTimers.erase(handler) != 0 ? Velmor::Platform::VST3::kResultOk : Velmor::Platform::VST3::kResultFalse;
    }

    /** The host's own descriptor (its display connection), read whenever it is readable. */
    void WatchOwnDescriptor(int fd, std::function<void()> onReadable)
    {
        mOwnFd = fd;
        mOwnReadable = std::move(onReadable);
    }
    /** The host's own tick every period; an empty function stops it. */
    void SetOwnTick(std::chrono::milliseconds period, std::function<void()> onTick)
    {
        mOwnTick = std::move(onTick);
        mOwnPeriod = period;
        mOwnDue = Clock::now() + period;
    }

    /** Runs turns until done() answers true (checked after every turn) or the deadline passes;
        true when done() did. */
    template <class TDone>
    bool RunUntil(Clock::time_point deadline, TDone&& done)
    {
        while (!done())
        {
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                return false;
            Turn(std::min(deadline, NextDue()));
        }
        return true;
    }
    /** Runs turns for the given time. */
    void RunFor(Clock::duration duration)
    {
        (void)RunUntil(Clock::now() + duration, [] { return false; });
    }

    SCounts counts;

private:
    struct STimer
    {
        std::chrono::milliseconds period;
        Clock::time_point due;
    };

    Clock::time_point NextDue() const
    {
        Clock::time_point next = Clock::time_point::max();
        for (const auto& timer : mTimers)
            next = std::min(next, timer.second.due);
        if (mOwnTick)
            next = std::min(next, mOwnDue);
        return next;
    }

    static Clock::time_point Next(Clock::time_point due, std::chrono::milliseconds period, Clock::time_point now)
    {
        const Clock::time_point next = due + period;
        return next > now ? next : now + period;
    }

    /** Waits until a descriptor is readable or until, then runs what is ready and due. */
    void Turn(Clock::time_point until)
    {
        mFds.clear();
        for (const auto& entry : mEvents)
            mFds.push_back(pollfd{entry.first, POLLIN, 0});
        if (mOwnFd >= 0)
            mFds.push_back(pollfd{mOwnFd, POLLIN, 0});
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // Rounded up: a timer due in 0.4 ms is waited for, not spun on.
        const int timeout = static_cast<int>(std::clamp<std::int64_t>(wait + 1, 0, 60000));
        if (poll(mFds.data(), mFds.size(), until == Clock::time_point::max() ? -1 : timeout) > 0)
            for (const pollfd& fd : mFds)
            {
                if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                if (fd.fd == mOwnFd)
                {
                    mOwnReadable();
                    continue;
                }
                // A handler may have unregistered another meanwhile.
                const auto found = mEvents.find(fd.fd);
                if (found != mEvents.end())
                {
                    ++counts.plugDescriptors;
                    found->second->onFDIsSet(fd.fd);
                }
            }
        const Clock::time_point now = Clock::now();
        mDue.clear();
        for (auto& timer : mTimers)
            if (timer.second.due <= now)
            {
                // A loop that fell behind does not catch up in a burst.
                timer.second.due = Next(timer.second.due, timer.second.period, now);
                mDue.push_back(timer.first);
            }
        for (Velmor::Platform::VST3::ITimerHandler* handler : mDue)
            if (mTimers.count(handler) != 0)
            {
                ++counts.plugTimers;
                handler->onTimer();
            }
        if (mOwnTick && mOwnDue <= Clock::now())
        {
            mOwnDue = Next(mOwnDue, mOwnPeriod, Clock::now());
            ++counts.hostTicks;
            mOwnTick();
        }
    }

    std::map<int, Velmor::Platform::VST3::IEventHandler*> mEvents;
    std::map<Velmor::Platform::VST3::ITimerHandler*, STimer> mTimers;
    std::vector<pollfd> mFds;
    std::vector<Velmor::Platform::VST3::ITimerHandler*> mDue;
    int mOwnFd = -1;
    std::function<void()> mOwnReadable;
    std::function<void()> mOwnTick;
    std::chrono::milliseconds mOwnPeriod{0};
    Clock::time_point mOwnDue{};
};

} // namespace VelmorBench
