/*
 * Keeps two sets of borrowed commands for one native object, periodic ones in mTimers and woken
 * ones in mWoken, and drives both from whichever run loop is bound. A periodic command becomes a
 * loop timer at once, or when SetRunLoop binds a loop. Wake posts a CWokenRun that holds only the
 * shared wake state, and RunWoken then executes the registered woken commands on the loop. The
 * wake state's lock guards its loop pointer between waking threads and SetRunLoop.
 */
#include "Velmor/GUI/Private/CGUITimerProvider.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/System/Timers/TWokenRun.h"

#include <algorithm>

namespace Velmor::GUI::Private
{

class CGUITimerProvider::CWokenRun final : public System::TWokenRun<CRunLoopItem, SWakeState>
{
public:
    using TWokenRun::TWokenRun;
    void Run() override
    {
        if (CGUITimerProvider* owner = Take())
            owner->RunWoken();
    }
};

CGUITimerProvider::~CGUITimerProvider()
{
    // Unbinding removes the loop's timers while mTimers still holds their ids, and leaves later
    // wakes no loop to post to.
    SetRunLoop(nullptr);
    mWakeState->owner = nullptr;
}

void CGUITimerProvider::StartWokenTimer(Core::ICommand* command)
{
    if (command == nullptr)
        return;
    // Clears either kind of registration first, so a command is held once and is periodic or
    // woken, not both.
    StopTimer(command, false);
    mWoken.push_back(command);
}

void CGUITimerProvider::Wake()
{
    // Wakes coalesce: while the flag is set, further calls return without posting a second run.
    if (mWakeState->pending.exchange(true, std::memory_order_seq_cst))
        return;
    // SetRunLoop swaps the pointer under this same lock, so the loop cannot be unbound between the
    // null test and the Post.
    std::lock_guard<std::mutex> lock(mWakeState->lock);
    if (mWakeState->loop == nullptr || !mWakeState->loop->Post(std::make_unique<CWokenRun>(mWakeState)))
        mWakeState->pending.store(false, std::memory_order_seq_cst); // the binding wakes them
}

void CGUITimerProvider::RunWoken()
{
    // A command may stop itself or another: each runs only while it is still registered.
    mWokenRunning = mWoken;
    for (Core::ICommand* command : mWokenRunning)
        if (std::find(mWoken.begin(), mWoken.end(), command) != mWoken.end())
            command->Execute();
    mWokenRunning.clear();
}

void CGUITimerProvider::StartTimer(int periodMs, Core::ICommand* command)
{
    if (command == nullptr)
        return;
    // The old loop timer has to go before its entry is overwritten, because its id would be lost
    // and it would go on firing.
    StopTimer(command, false);
    CTimer timer;
    timer.period = periodMs;
    if (mLoop != nullptr)
        timer.id = mLoop->AddTimer(periodMs, command);
    mTimers[command] = timer;
}

void CGUITimerProvider::StopTimer(Core::ICommand* command, bool destroy)
{
    if (const auto woken = std::find(mWoken.begin(), mWoken.end(), command); woken != mWoken.end())
        mWoken.erase(woken);
    auto found = mTimers.find(command);
    if (found != mTimers.end())
    {
        // Id 0 marks a timer that was never scheduled, so the loop has nothing to remove.
        if (mLoop != nullptr && found->second.id != 0)
            mLoop->RemoveTimer(found->second.id);
        mTimers.erase(found);
    }
    if (destroy && command != nullptr)
        delete command;
}

void CGUITimerProvider::SetRunLoop(CGUIRunLoop* loop)
{
    if (loop == mLoop)
        return;
    for (auto& entry : mTimers)
    {
        // An id means something only in the loop that issued it, so it is removed from the old
        // loop before the new one supplies another.
        if (mLoop != nullptr && entry.second.id != 0)
            mLoop->RemoveTimer(entry.second.id);
        entry.second.id = loop != nullptr ? loop->AddTimer(entry.second.period, entry.first) : 0;
    }
    mLoop = loop;
    {
        std::lock_guard<std::mutex> lock(mWakeState->lock);
        mWakeState->loop = loop;
    }
    if (loop != nullptr && !mWoken.empty())
        Wake();
}

bool CGUITimerProvider::HasTimer(Core::ICommand* command) const
{
    return mTimers.count(command) != 0;
}

} // namespace Velmor::GUI::Private
