#pragma once

#include "Velmor/System/Threads/IThreadInvoker.h"

#include <memory>

namespace Velmor::GUI::Private
{

class CGUIRunLoop;

/** The thread invoker of a native widget or window: runs commands on the run loop of the thread
    that created the native object. Without a bound loop (before creation, after destruction)
    Invoke and Post fail and destroy an owned command at once. Invoke answers whether the command
    ran: a command discarded before its turn answers false. Pending commands run in posting order.
    Invoke waits for that thread: if it meanwhile waits on the invoking thread, that
    stops both. */
class CGUIThreadInvoker : public System::IThreadInvoker
{
public:
    CGUIThreadInvoker();
    /** Discards what is pending. */
    ~CGUIThreadInvoker() override;
    CGUIThreadInvoker(const CGUIThreadInvoker&) = delete;
    CGUIThreadInvoker& operator=(const CGUIThreadInvoker&) = delete;

    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    bool Post(Core::ICommand* command, bool destroyAfter) override;
    bool IsCurrentThread() override;

    /** Binds the loop of the native object's thread (null: none). Call on that thread. */
    void SetRunLoop(CGUIRunLoop* loop);
    /** The native object is going away: forgets the loop, then runs every pending command on the
        calling thread in posting order; later posts fail. */
    void RunPendingNow();
    /** Drops every pending command unrun (owned ones destroyed); waiting Invoke callers answer
        false. */
    void DiscardPending();
    int GetPendingCount() const;

    class CState;

private:
    bool Hand(Core::ICommand* command, bool destroyAfter, bool wait);

    std::shared_ptr<CState> mState;
};

} // namespace Velmor::GUI::Private
