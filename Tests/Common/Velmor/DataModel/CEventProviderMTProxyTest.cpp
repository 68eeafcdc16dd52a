#include "Velmor/DataModel/CEventProviderMTProxy.h"

#include "Support/SchedulingFakes.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/System/Sync/CEvent.h"
#include "Velmor/System/Sync/CMTEventProvider.h"
#include "Velmor/System/Threads/CMessageLoop.h"
#include "Velmor/System/Threads/CMessageLoopThread.h"
#include "Velmor/System/Threads/CMutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using Velmor::Core::CEventProvider;
using Velmor::Core::ICommand;
using Velmor::DataModel::CEventProviderMTProxy;
using Velmor::System::CMessageLoopThread;
using Velmor::System::CMTEventProvider;
using Velmor::System::CMutexThreadInvoker;
using Velmor::Testing::CFunctionCommand;
using Velmor::Testing::CQueuedInvoker;

namespace
{

/** Returns once the loop has run everything posted before: a post goes behind them, whereas an
    Invoke would jump the queue. */
void DrainPosts(CMessageLoopThread& loop)
{
    auto done = std::make_shared<Velmor::System::CEvent>(false);
    ASSERT_TRUE(loop.Post(new CFunctionCommand([done] { done->Set(); }), true));
    ASSERT_TRUE(done->Wait(10000));
}

/** A source that counts what reaches its listener list. */
class CCountingSource : public CEventProvider
{
public:
    using CEventProvider::AddListener; // the reference form lands in the pointer form
    void AddListener(ICommand* listener) override
    {
        ++listeners;
        CEventProvider::AddListener(listener);
    }
    void PurgeListener(ICommand* listener) override
    {
        listeners = 0;
        CEventProvider::PurgeListener(listener);
    }
    int listeners = 0;
};

} // namespace

TEST(CEventProviderMTProxy, WithoutATargetThreadListenersRunInsideTheSourceNotification)
{
    CCountingSource source;
    CMutexThreadInvoker sourceThread;
    int runs = 0;
    CFunctionCommand listener([&] { ++runs; });
    {
        CEventProviderMTProxy proxy(source, nullptr, sourceThread);
        EXPECT_EQ(source.listeners, 1); // attached before the constructor returned
        proxy.AddListener(listener);
        source.Notify();
        EXPECT_EQ(runs, 1);
        source.Notify();
        EXPECT_EQ(runs, 2);
    }
    EXPECT_EQ(source.listeners, 0);
    source.Notify(); // nothing of the released proxy is left in the source
    EXPECT_EQ(runs, 2);
}

TEST(CEventProviderMTProxy, ASourceThreadThatRefusesToRunLeavesNoListenerBehind)
{
    CCountingSource source;
    Velmor::System::CMessageLoop stoppedLoop; // never started: it refuses every Invoke
    int runs = 0;
    CFunctionCommand listener([&] { ++runs; });
    {
        CEventProviderMTProxy proxy(source, nullptr, stoppedLoop);
        EXPECT_EQ(source.listeners, 1);
        proxy.AddListener(listener);
        source.Notify();
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(source.listeners, 0);
    source.Notify(); // the sanitizers report any listener left of the released proxy
    EXPECT_EQ(runs, 1);
}

TEST(CEventProviderMTProxy, PostsOneNoticeAtATimeUnlessAlreadyOnTheTargetThread)
{
    CEventProvider source;
    CMutexThreadInvoker sourceThread;
    CQueuedInvoker target;
    target.current = false;
    int runs = 0;
    CFunctionCommand listener([&] { ++runs; });
    CEventProviderMTProxy proxy(source, &target, sourceThread);
    proxy.AddListener(listener);

    source.Notify();
    source.Notify();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(target.Pending(), 1u); // the waiting notice serves both
    target.RunAll();
    EXPECT_EQ(runs, 1);
    source.Notify(); // once run, the next notification posts again
    EXPECT_EQ(target.Pending(), 1u);
    target.RunAll();
    EXPECT_EQ(runs, 2);

    target.current = true;
    source.Notify();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(target.Pending(), 0u);

    target.current = false;
    target.refusePosts = true;
    source.Notify(); // a refused post is lost, not run later
    EXPECT_EQ(runs, 3);
    target.refusePosts = false;
    source.Notify(); // and blocks no later one
    EXPECT_EQ(target.Pending(), 1u);
    target.RunAll();
    EXPECT_EQ(runs, 4);
}

TEST(CEventProviderMTProxy, APostStillQueuedWhenTheProxyIsReleasedDoesNothing)
{
    CEventProvider source;
    CMutexThreadInvoker sourceThread;
    CQueuedInvoker target;
    target.current = false;
    int runs = 0;
    CFunctionCommand listener([&] { ++runs; });
    auto proxy = std::make_unique<CEventProviderMTProxy>(source, &target, sourceThread);
    proxy->AddListener(listener);
    source.Notify();
    source.Notify();
    proxy.reset();
    target.RunAll(); // the sanitizers report any touch of the released proxy
    EXPECT_EQ(runs, 0);
}

TEST(CEventProviderMTProxy, RelaysNotificationsOfAnotherThreadToTheTargetThread)
{
    CMTEventProvider source;
    CMessageLoopThread sourceThread;
    CMessageLoopThread targetThread;
    std::atomic<int> runs{0};
    std::atomic<int> offTarget{0};
    CFunctionCommand listener([&] {
        if (!targetThread.IsCurrentThread())
            ++offTarget;
        ++runs;
    });
    constexpr int notifications = 200;
    {
        CEventProviderMTProxy proxy(source, &targetThread, sourceThread);
        proxy.AddListener(listener);

        std::thread writer([&] {
            for (int i = 0; i < notifications; ++i)
                source.Notify();
        });
        // Meanwhile other proxies come and go on the same source.
        for (int i = 0; i < 20; ++i)
            CEventProviderMTProxy passing(source, &targetThread, sourceThread);
        writer.join();

        DrainPosts(targetThread);
        // Notifications that arrive while a notice waits are served by it.
        EXPECT_GE(runs.load(), 1);
        EXPECT_LE(runs.load(), notifications);
        EXPECT_EQ(offTarget.load(), 0);
    }
    const int runsOfTheProxy = runs.load();
    source.Notify();
    DrainPosts(targetThread);
    EXPECT_EQ(runs.load(), runsOfTheProxy);
}

TEST(CEventProviderMTProxy, ANoticeQueuedOnATargetLoopThatIsDestroyedIsReleased)
{
    CEventProvider source;
    CMutexThreadInvoker sourceThread;
    int runs = 0;
    CFunctionCommand listener([&] { ++runs; });
    {
        Velmor::System::CMessageLoop target; // not started: the notice stays queued
        {
            CEventProviderMTProxy proxy(source, &target, sourceThread);
            proxy.AddListener(listener);
            source.Notify();
            EXPECT_EQ(target.GetQueuedCommandCount(), 1);
        }
    }
    EXPECT_EQ(runs, 0); // the leak checker reports a notice left unreleased
}
