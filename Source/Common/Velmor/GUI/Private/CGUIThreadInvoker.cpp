#include "Velmor/GUI/Private/CGUIThreadInvoker.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <condition_variable>
#include <list>
#include <mutex>

namespace Velmor::GUI::Private
{

namespace InvokerDetail
{

/** The answer a waiting Invoke caller gets: whether its command ran. */
struct CInvokeWaiter
{
    std::mutex lock;
    std::condition_variable signal;
    bool done = false;
    bool ran = false;

    void Finish(bool hasRun)
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        ran = hasRun;
        signal.notify_all();
    }
    bool Wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        signal.wait(guard, [this] { return done; });
        return ran;
    }
};

struct CInvokeRecord
{
    std::uint64_t serial;
    Core::ICommand* command;
    bool owned;
    std::shared_ptr<CInvokeWaiter> waiter;
};

void Retire(CInvokeRecord& record, bool hasRun)
{
    if (record.owned)
        delete record.command;
    record.command = nullptr;
    if (record.waiter)
        record.waiter->Finish(hasRun);
}

} // namespace InvokerDetail

using namespace InvokerDetail;

class CGUIThreadInvoker::CState
{
public:
    // The run lock is taken before the set lock everywhere; it is recursive so that a running
    // command may invoke on its own thread.
    std::recursive_mutex runLock;
    std::mutex setLock;
    std::list<CInvokeRecord> pending; // posting order
    std::uint64_t lastSerial = 0;
    CGUIRunLoop* loop = nullptr;

    /** Runs the record with that serial if it is still pending; without run, only retires it
        (the loop went away with its callback unrun). */
    void Finish(std::uint64_t serial, bool run)
    {
        std::lock_guard<std::recursive_mutex> running(runLock);
        CInvokeRecord record{};
        {
            std::lock_guard<std::mutex> set(setLock);
            auto found = pending.begin();
            while (found != pending.end() && found->serial != serial)
                ++found;
            if (found == pending.end())
                return;
            record = *found;
            pending.erase(found);
        }
        if (run)
            record.command->Execute();
        Retire(record, run);
    }
};

namespace
{

/** Carries one record to the loop; it keeps the invoker's state alive, so a callback that comes
    after the invoker was destroyed finds nothing pending and does nothing. */
class CInvokeCallback : public CRunLoopItem
{
public:
    CInvokeCallback(std::shared_ptr<CGUIThreadInvoker::CState> state, std::uint64_t serial)
        : mState(std::move(state)), mSerial(serial)
    {
    }
    ~CInvokeCallback() override
    {
        if (!mRan)
            mState->Finish(mSerial, false);
    }
    void Run() override
    {
        mRan = true;
        mState->Finish(mSerial, true);
    }

private:
    std::shared_ptr<CGUIThreadInvoker::CState> mState;
    std::uint64_t mSerial;
    bool mRan = false;
};

} // namespace

CGUIThreadInvoker::CGUIThreadInvoker() : mState(std::make_shared<CState>()) {}

CGUIThreadInvoker::~CGUIThreadInvoker()
{
    DiscardPending();
    std::lock_guard<std::mutex> set(mState->setLock);
    mState->loop = nullptr;
}

void CGUIThreadInvoker::SetRunLoop(CGUIRunLoop* loop)
{
    std::lock_guard<std::mutex> set(mState->setLock);
    mState->loop = loop;
}

bool CGUIThreadInvoker::IsCurrentThread()
{
    std::lock_guard<std::mutex> set(mState->setLock);
    return mState->loop != nullptr && mState->loop->IsLoopThread();
}

bool CGUIThreadInvoker::Invoke(Core::ICommand* command, bool destroyAfter)
{
    return Hand(command, destroyAfter, true);
}

bool CGUIThreadInvoker::Post(Core::ICommand* command, bool destroyAfter)
{
    return Hand(command, destroyAfter, false);
}

bool CGUIThreadInvoker::Hand(Core::ICommand* command, bool destroyAfter, bool wait)
{
    if (command == nullptr)
        return false;
    CGUIRunLoop* loop = nullptr;
    std::uint64_t serial = 0;
    std::shared_ptr<CInvokeWaiter> waiter;
    {
        std::lock_guard<std::mutex> set(mState->setLock);
        loop = mState->loop;
        if (loop != nullptr && wait && loop->IsLoopThread())
        {
            // On the invoker's own thread: at once, ahead of anything queued.
            loop = nullptr;
            serial = 0;
        }
        else if (loop != nullptr)
        {
            serial = ++mState->lastSerial;
            if (wait)
                waiter = std::make_shared<CInvokeWaiter>();
            mState->pending.push_back(CInvokeRecord{serial, command, destroyAfter, waiter});
        }
        else if (mState->loop == nullptr)
            return false; // refused: the caller keeps the command
    }
    if (serial == 0)
    {
        std::lock_guard<std::recursive_mutex> run(mState->runLock);
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    // A loop that is closing destroys the callback unrun, which retires the record as not run.
    loop->Post(std::make_unique<CInvokeCallback>(mState, serial));
    if (waiter)
        return waiter->Wait();
    return true;
}

void CGUIThreadInvoker::RunPendingNow()
{
    std::lock_guard<std::recursive_mutex> run(mState->runLock);
    std::list<CInvokeRecord> records;
    {
        std::lock_guard<std::mutex> set(mState->setLock);
        mState->loop = nullptr;
        records.swap(mState->pending);
    }
    for (CInvokeRecord& record : records)
    {
        record.command->Execute();
        Retire(record, true);
    }
}

void CGUIThreadInvoker::DiscardPending()
{
    std::lock_guard<std::recursive_mutex> run(mState->runLock);
    std::list<CInvokeRecord> records;
    {
        std::lock_guard<std::mutex> set(mState->setLock);
        records.swap(mState->pending);
    }
    for (CInvokeRecord& record : records)
        Retire(record, false);
}

int CGUIThreadInvoker::GetPendingCount() const
{
    std::lock_guard<std::mutex> set(mState->setLock);
    return static_cast<int>(mState->pending.size());
}

} // namespace Velmor::GUI::Private
