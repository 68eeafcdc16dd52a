#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace Velmor::System
{

/** One run of an owner's woken commands, posted to the owner's thread by a wake. TBase is what the
    thread's queue takes (a command, a run-loop item); TState holds the `pending` mark of a posted
    run and the `owner`, null once it went. The subclass's run method calls Take and runs the
    owner's commands when it gets one. A run dropped unrun (the queue went first) clears the mark,
    so the next wake posts again. */
template <class TBase, class TState>
class TWokenRun : public TBase
{
public:
    explicit TWokenRun(std::shared_ptr<TState> state) : mState(std::move(state)) {}
    ~TWokenRun() override
    {
        if (!mRan)
            mState->pending.store(false, std::memory_order_seq_cst);
    }

protected:
    /** Clears the mark first, so a change after this point posts the next run; the owner, or null. */
    auto* Take()
    {
        mRan = true;
        mState->pending.store(false, std::memory_order_seq_cst);
        return mState->owner;
    }

private:
    std::shared_ptr<TState> mState;
    bool mRan = false;
};

} // namespace Velmor::System
