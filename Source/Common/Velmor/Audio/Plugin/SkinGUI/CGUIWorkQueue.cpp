/*
 * Carries commands from any thread to the thread that bound the queue. Post appends to a pending
 * list under a mutex, and a drain item given to the run loop later calls RunPending; without a
 * loop the list waits for Bind or a direct RunPending. Drain items share a lifeline instead of
 * holding the queue itself, so one that outlives the queue finds a null pointer and does nothing.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CGUIWorkQueue.h"

#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/GUIBackend.h"

namespace Velmor::Audio::Plugin
{

class CGUIWorkQueue::CDrainItem final : public GUI::CRunLoopItem
{
public:
    explicit CDrainItem(std::shared_ptr<SLifeline> lifeline) : mLifeline(std::move(lifeline)) {}
    void Run() override
    {
        // Held for the whole drain, so Disarm on another thread blocks until it ends; being
        // recursive, it lets a command run from here call Disarm without deadlock.
        std::lock_guard<std::recursive_mutex> lock(mLifeline->lock);
        if (mLifeline->queue != nullptr)
            mLifeline->queue->RunPending();
    }

private:
    std::shared_ptr<SLifeline> mLifeline;
};

CGUIWorkQueue::CGUIWorkQueue() : mLifeline(std::make_shared<SLifeline>())
{
    mLifeline->queue = this;
}

CGUIWorkQueue::~CGUIWorkQueue()
{
    Disarm();
}

void CGUIWorkQueue::Release(std::vector<SItem>& items)
{
    for (SItem& item : items)
        if (item.owned)
            delete item.command;
    items.clear();
}

bool CGUIWorkQueue::Invoke(Core::ICommand* command, bool destroyAfter)
{
    // An immediate command overtakes those still pending. A null one falls through to Post, which
    // answers false.
    if (command != nullptr && IsCurrentThread())
    {
        command->Execute();
        if (destroyAfter)
            delete command;
        return true;
    }
    // Queued, it runs later and is the queue's; refused, it stays the caller's.
    return Post(command, destroyAfter);
}

bool CGUIWorkQueue::Post(Core::ICommand* command, bool destroyAfter)
{
    if (command == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mDisarmed)
        {
            mPending.push_back({command, destroyAfter});
            // Only the post that makes the list non-empty asks for a drain: three posts in a row
            // give sizes 1, 2 and 3 but one item.
            if (mLoop != nullptr && mPending.size() == 1)
                HandToLoop();
            return true;
        }
    }
    return false;
}

void CGUIWorkQueue::HandToLoop()
{
    // One drain item per batch: it runs everything pending when its turn comes.
    (void)mLoop->Post(std::make_unique<CDrainItem>(mLifeline));
}

bool CGUIWorkQueue::IsCurrentThread()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mBound && mThread == std::this_thread::get_id();
}

void CGUIWorkQueue::Bind(GUI::CGUIRunLoop* loop)
{
    std::lock_guard<std::mutex> lock(mLock);
    mLoop = loop;
    mThread = std::this_thread::get_id();
    mBound = true;
    // Commands posted while there was no loop never got a drain item, so one is requested here.
    if (mLoop != nullptr && !mPending.empty() && !mDisarmed)
        HandToLoop();
}

void CGUIWorkQueue::RunPending()
{
    for (;;)
    {
        std::vector<SItem> batch;
        {
            std::lock_guard<std::mutex> lock(mLock);
            if (mDisarmed)
                return;
            // Taking the batch out lets commands run without the mutex, which is not recursive, so
            // they may post; the loop then picks up what they added.
            batch.swap(mPending);
        }
        if (batch.empty())
            return;
        for (SItem& item : batch)
        {
            item.command->Execute();
            if (item.owned)
                delete item.command;
        }
    }
}

int CGUIWorkQueue::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return static_cast<int>(mPending.size());
}

void CGUIWorkQueue::Disarm()
{
    std::vector<SItem> dropped;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mDisarmed = true;
        dropped.swap(mPending);
        mLoop = nullptr;
    }
    {
        // Waits for a drain that is running right now on the loop.
        std::lock_guard<std::recursive_mutex> lock(mLifeline->lock);
        mLifeline->queue = nullptr;
    }
    // Deleted with neither lock held, so a command's destructor may call back into the queue.
    Release(dropped);
}

} // namespace Velmor::Audio::Plugin
