/*
 * Calls the handlers a view has registered for descriptors and timers, from RunOnce, which the
 * host has to keep calling for the editor to react. A view reaches the loop by asking the frame
 * for IRunLoop; the frame passes that query on to the loop it holds by reference, so the loop has
 * to outlive the frame. Resize requests go to the frame, which changes the X window first and then
 * tells the view. There is no locking, so registration and RunOnce belong on one thread.
 */
#pragma once

// The host's side of an editor on the X display: the run loop a host lends the view and the frame
// around it, shared by vst3-render's editor picture and the tests that open the product's editor.
#include "Platform/VST3/IPlugFrame.h"
#include "Platform/VST3/IPlugView.h"
#include "Platform/VST3/IRunLoop.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace VST3Render
{

using namespace Velmor::Platform::VST3;

inline std::int64_t NowMs()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, so a due time stored now stays
    // comparable later.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/** The host's UI loop lent to the plug-in: descriptors and timers run from Run. */
class CHostRunLoop final : public IRunLoop
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IRunLoop::iid))
        {
            *obj = static_cast<IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is fixed and release deletes nothing, so the creator must keep the loop alive
    // while a view may call it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) override
    {
        // A descriptor has one handler at most, while one handler may serve several descriptors.
        if (handler == nullptr || fd < 0 || mEvents.count(fd) != 0)
            return kInvalidArgument;
        mEvents[fd] = handler;
        return kResultOk;
    }
    tresult unregisterEventHandler(IEventHandler* handler) override
    {
        bool found = false;
        // Removes the handler from every descriptor it serves; erase returns the next entry, which
        // keeps the iteration valid.
        for (auto entry = mEvents.begin(); entry != mEvents.end();)
            if (entry->second == handler)
            {
                entry = mEvents.erase(entry);
                found = true;
            }
            else
                ++entry;
        return found ? kResultOk : kResultFalse;
    }
    tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override
    {
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        // Periods are capped at a minute. Registering a handler again replaces its period and
        // restarts its wait.
        const auto period = static_cast<std::int64_t>(std::min<TimerInterval>(milliseconds, 60000));
        mTimers[handler] = {period, NowMs() + period};
        return kResultOk;
    }
    tresult unregisterTimer(ITimerHandler* handler) override
    {
        return mTimers.erase(handler) != 0 ? kResultOk : kResultFalse;
    }

    /** One turn: waits at most maxWaitMs for a descriptor or a timer, then runs what is due. */
    void RunOnce(int maxWaitMs)
    {
        // The wait shrinks to the nearest timer: with maxWaitMs 50 and a timer due in 16 ms it is
        // 16, and an overdue timer makes it 0.
        std::int64_t wait = maxWaitMs;
        const std::int64_t now = NowMs();
        for (const auto& timer : mTimers)
            wait = std::min(wait, std::max<std::int64_t>(0, timer.second.due - now));
        std::vector<pollfd> fds;
        for (const auto& entry : mEvents)
            fds.push_back(pollfd{entry.first, POLLIN, 0});
        if (poll(fds.data(), fds.size(), static_cast<int>(wait)) > 0)
            for (const pollfd& fd : fds)
            {
                // A handler may have unregistered another meanwhile.
                auto found = mEvents.find(fd.fd);
                if ((fd.revents & POLLIN) != 0 && found != mEvents.end())
                    found->second->onFDIsSet(fd.fd);
            }
        // Due handlers are collected first because onTimer may register or unregister timers,
        // which would disturb a walk over the map. The second lookup skips a handler that an
        // earlier one has just removed.
        std::vector<ITimerHandler*> due;
        for (auto& timer : mTimers)
            if (timer.second.due <= NowMs())
            {
                // The next due time counts from now, so a timer of 16 ms that is 100 ms late fires
                // once and does not catch up.
                timer.second.due = NowMs() + timer.second.period;
                due.push_back(timer.first);
            }
        for (ITimerHandler* handler : due)
            if (mTimers.count(handler) != 0)
                handler->onTimer();
    }

private:
    struct STimer
    {
        std::int64_t period;
        std::int64_t due;
    };
    std::map<int, IEventHandler*> mEvents;
    std::map<ITimerHandler*, STimer> mTimers;
};

/** The host's frame around the view: follows the size the view asks for, offers the run loop. */
class CHostFrame final : public IPlugFrame
{
public:
    CHostFrame(xcb_connection_t* connection, xcb_window_t window, CHostRunLoop& loop)
        : mConnection(connection), mWindow(window), mLoop(loop)
    {
    }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (IsSameId(iid, FUnknown::iid) || IsSameId(iid, IPlugFrame::iid))
        {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        // The loop is a separate object and does not lead back: asked for IPlugFrame, it answers
        // kNoInterface.
        if (IsSameId(iid, IRunLoop::iid))
            return mLoop.queryInterface(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult resizeView(IPlugView* view, ViewRect* rect) override
    {
        // Empty or inverted rectangles are refused before anything changes.
        if (view == nullptr || rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
            return kInvalidArgument;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        const std::uint32_t size[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        // The window takes its new size, and the flush sends the request out, before the view is
        // told through onSize.
        xcb_configure_window(mConnection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(mConnection);
        (void)view->onSize(rect);
        return kResultOk;
    }

    // Both stay 0 until the first accepted resizeView.
    int width = 0;
    int height = 0;

private:
    xcb_connection_t* mConnection;
    xcb_window_t mWindow;
    CHostRunLoop& mLoop;
};

} // namespace VST3Render
