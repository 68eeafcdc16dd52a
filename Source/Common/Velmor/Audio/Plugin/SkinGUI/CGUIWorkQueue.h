#pragma once

#include "Velmor/GUI/GUIBackendFwd.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Velmor::Audio::Plugin
{

/** The work an editor posts to the [main thread]: owned by the editor, kept while no run loop is
    bound (a host without a run loop, a closed editor) and run by the owner's next RunPending, or
    handed to the bound loop. Disarm drops what is pending and cuts every item already handed to
    the loop, so nothing runs after the owner is gone. Post from [any thread]. */
class CGUIWorkQueue final : public System::IThreadInvoker
{
public:
    CGUIWorkQueue();
    ~CGUIWorkQueue() override;
    CGUIWorkQueue(const CGUIWorkQueue&) = delete;
    CGUIWorkQueue& operator=(const CGUIWorkQueue&) = delete;

    /** Runs at once on the bound loop's thread; elsewhere posts without waiting and answers as
        Post does. */
    bool Invoke(Core::ICommand* command, bool destroyAfter) override;
    /** Always queued; false only after Disarm (the command then stays the caller's). */
    bool Post(Core::ICommand* command, bool destroyAfter) override;
    /** On the bound loop's thread, or on the thread that bound a null loop. */
    bool IsCurrentThread() override;

    /** The calling thread becomes the queue's thread; its loop (null: none) runs the work from now
        on. [main thread] */
    void Bind(GUI::CGUIRunLoop* loop);
    /** Runs what is pending, in posting order. [main thread] */
    void RunPending();
    int GetPendingCount() const;
    void Disarm();

private:
    struct SItem
    {
        Core::ICommand* command;
        bool owned;
    };
    struct SLifeline
    {
        std::recursive_mutex lock;
        CGUIWorkQueue* queue;
    };
    class CDrainItem;

    void HandToLoop();
    static void Release(std::vector<SItem>& items);

    mutable std::mutex mLock;
    std::vector<SItem> mPending;
    GUI::CGUIRunLoop* mLoop = nullptr;
    std::thread::id mThread;
    bool mBound = false;
    bool mDisarmed = false;
    std::shared_ptr<SLifeline> mLifeline;
};

} // namespace Velmor::Audio::Plugin
