/*
 * Puts the descriptors and timers of hosted views on the GUI loop of the registering thread and
 * keeps its own maps of them, so that they can be taken off again. Ready descriptors come in
 * through OnReadable and timer ticks through a command per handler. Both count running handler
 * calls in mCalls, because a handler may unregister itself while it runs. Timer commands retired
 * during a call wait in mRetired until the count is back at zero. A static initializer registers
 * the maker through which hosted views get this loop.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CVST3RunLoop.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/GUIBackend.h"

#include <algorithm>

namespace Velmor::Audio::VST3Host
{

class CVST3RunLoop::CTimerCommand final : public Core::ICommand
{
public:
    CTimerCommand(CVST3RunLoop& owner, VST3::ITimerHandler* handler) : mOwner(owner), mHandler(handler) {}
    void Execute() override
    {
        // Null once the timer is retired, so a tick that still reaches the command does nothing.
        if (mHandler == nullptr)
            return;
        ++mOwner.mCalls;
        mHandler->onTimer();
        --mOwner.mCalls;
        // This can destroy the very command that is executing, so no member may be used after it.
        if (mOwner.mCalls == 0)
            mOwner.mRetired.clear();
    }
    void Forget() { mHandler = nullptr; }
    int id = 0;

private:
    CVST3RunLoop& mOwner;
    VST3::ITimerHandler* mHandler;
};

namespace
{
IHostedViewRunLoop* MakeRunLoop()
{
    return new CVST3RunLoop();
}
// Hosted views shown by this library's windows find our GUI loop through their frames.
[[maybe_unused]] const bool gMakerInstalled = (SetHostedViewRunLoopMaker(&MakeRunLoop), true);
} // namespace

CVST3RunLoop::CVST3RunLoop() = default;

CVST3RunLoop::~CVST3RunLoop()
{
    Clear();
}

VST3::tresult CVST3RunLoop::queryInterface(const VST3::TUID interfaceId, void** obj)
{
    if (obj != nullptr && VST3::IsSameId(interfaceId, VST3::IRunLoop::iid))
    {
        // The caller receives its own reference and must release it.
        addRef();
        *obj = static_cast<VST3::IRunLoop*>(this);
        return VST3::kResultOk;
    }
    return VST3FUnknown::queryInterface(interfaceId, obj);
}

GUI::CGUIRunLoop* CVST3RunLoop::GetLiveLoop() const
{
    // The stored pointer is only compared, never dereferenced, so a loop that has ended is not
    // touched. Null tells callers to drop just their own records.
    return mLoop != nullptr && GUI::CGUIRunLoop::GetCurrent() == mLoop ? mLoop : nullptr;
}

VST3::tresult CVST3RunLoop::registerEventHandler(VST3::IEventHandler* handler, VST3::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0 || mDescriptors.count(fd) != 0)
        return VST3::kInvalidArgument;
    GUI::CGUIRunLoop* current = GUI::CGUIRunLoop::GetCurrent();
    // All registrations share one loop. A different current loop is accepted only when no
    // descriptor and no timer is left on the old one.
    if (current == nullptr || mCleared || (mLoop != nullptr && current != mLoop && (!mDescriptors.empty() || !mTimers.empty())))
        return VST3::kResultFalse;
    mLoop = current;
    mDescriptors[fd] = handler;
    // The callback captures the descriptor rather than the handler, so the handler is looked up
    // anew at each call.
    mLoop->AddDescriptor(fd, [this, fd] { OnReadable(fd); });
    return VST3::kResultOk;
}

void CVST3RunLoop::OnReadable(VST3::FileDescriptor fd)
{
    auto found = mDescriptors.find(fd);
    if (found == mDescriptors.end())
        return;
    ++mCalls;
    // The handler may unregister itself here and erase this entry, so the iterator must not be
    // used after the call.
    found->second->onFDIsSet(fd);
    --mCalls;
    if (mCalls == 0)
        mRetired.clear();
}

VST3::tresult CVST3RunLoop::unregisterEventHandler(VST3::IEventHandler* handler)
{
    if (handler == nullptr)
        return VST3::kInvalidArgument;
    GUI::CGUIRunLoop* loop = GetLiveLoop();
    bool found = false;
    // One handler may serve several descriptors, so the scan covers the whole map instead of
    // ending at the first match.
    for (auto entry = mDescriptors.begin(); entry != mDescriptors.end();)
    {
        if (entry->second != handler)
        {
            ++entry;
            continue;
        }
        if (loop != nullptr)
            loop->RemoveDescriptor(entry->first);
        entry = mDescriptors.erase(entry);
        found = true;
    }
    return found ? VST3::kResultOk : VST3::kInvalidArgument;
}

VST3::tresult CVST3RunLoop::registerTimer(VST3::ITimerHandler* handler, VST3::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return VST3::kInvalidArgument;
    GUI::CGUIRunLoop* current = GUI::CGUIRunLoop::GetCurrent();
    if (current == nullptr || mCleared || (mLoop != nullptr && current != mLoop && (!mDescriptors.empty() || !mTimers.empty())))
        return VST3::kResultFalse;
    mLoop = current;
    auto existing = mTimers.find(handler);
    // The old command leaves the loop before its replacement is added, or the handler would be
    // called at both periods. This also works from inside the handler's own onTimer.
    if (existing != mTimers.end())
        RetireTimer(existing);
    auto command = std::make_unique<CTimerCommand>(*this, handler);
    // The limit is applied before the cast, which keeps the period within int: 90000 ms becomes
    // 60000.
    command->id = mLoop->AddTimer(static_cast<int>(std::min(milliseconds, kMaxTimerPeriodMs)), command.get());
    mTimers[handler] = std::move(command);
    return VST3::kResultOk;
}

void CVST3RunLoop::RetireTimer(std::map<VST3::ITimerHandler*, std::unique_ptr<CTimerCommand>>::iterator timer)
{
    if (GUI::CGUIRunLoop* loop = GetLiveLoop())
        loop->RemoveTimer(timer->second->id);
    timer->second->Forget();
    // During a call the command may be the one executing, so it is parked instead of destroyed.
    // Outside a call the erase below frees it.
    if (mCalls > 0)
        mRetired.push_back(std::move(timer->second));
    mTimers.erase(timer);
}

VST3::tresult CVST3RunLoop::unregisterTimer(VST3::ITimerHandler* handler)
{
    auto found = mTimers.find(handler);
    if (found == mTimers.end())
        return VST3::kInvalidArgument;
    RetireTimer(found);
    return VST3::kResultOk;
}

void CVST3RunLoop::Clear()
{
    // Set first and never reset, so both register methods refuse from here on.
    mCleared = true;
    GUI::CGUIRunLoop* loop = GetLiveLoop();
    for (const auto& entry : mDescriptors)
        if (loop != nullptr)
            loop->RemoveDescriptor(entry.first);
    mDescriptors.clear();
    // Takes the first entry anew each time, because RetireTimer erases the one it is given.
    while (!mTimers.empty())
        RetireTimer(mTimers.begin());
}

} // namespace Velmor::Audio::VST3Host
