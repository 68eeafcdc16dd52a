/*
 * Checks what happens to calls that other threads post to a skin widget while it unloads or is
 * destroyed. The invoker queues those calls, and the tests run them on their own thread with
 * RunAll, so each test decides whether a call runs before or after the widget's teardown.
 * WaitForPost makes sure a call is already pending at that moment.
 */
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"

#include "SkinWidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Velmor::AppEngine::Testing
{
namespace
{

TEST(SkinWidgetThreads, ModelChangesOnAnotherThreadDuringAnUnloadNeverReachTheWidgetAfterIt)
{
    CThreadQueuedInvoker guiInvoker;
    CSkinWidgetHost host(&guiInvoker);
    CGUISkinWidget& widget = *host.widget;
    const std::string path =
        host.Write("<SKIN width='40' height='30'><PARAM id='gain' max='10' persistent='true'/><ROW/></SKIN>",
                   "skin.xml");
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
        // An unload need not take the view away, so a later round creates one only if it is gone.
        if (!widget.HasView())
        {
            ASSERT_TRUE(widget.CreateView({0, 0}));
        }
        // Calls queued by the load and the view creation run here, before the count is cleared, so
        // that they are not mistaken for late ones.
        guiInvoker.RunAll();
        host.stateChanged.count = 0;

        std::atomic<bool> stop{false};
        // What the model does when a persistent object changes on a thread of its own.
        std::thread changes([&] {
            while (!stop.load())
                widget.GetModelStateChangedListener().Execute();
        });
        // Nothing drains the queue between this post and the unload, so at least one change is
        // pending when the skin goes.
        ASSERT_TRUE(guiInvoker.WaitForPost());
        widget.UnloadSkin();
        guiInvoker.RunAll();
        stop = true;
        changes.join();
        // After the join no new post can arrive, so this run covers the changes made after the
        // previous one.
        guiInvoker.RunAll();
        EXPECT_EQ(host.stateChanged.count, 0) << "round " << round;
    }
    host.widget.reset();
    guiInvoker.RunAll();
}


TEST(SkinWidgetThreads, AHighRefreshPriorityTicksOnTheMainThreadAndStopsBeforeTheWidgetGoes)
{
    CThreadQueuedInvoker guiInvoker;
    CSkinWidgetHost host(&guiInvoker);
    const std::string path = host.Write("<SKIN width='40' height='30' refresh_priority='high'><ROW/></SKIN>", "skin.xml");
    ASSERT_TRUE(host.widget->LoadSkin(path.c_str(), 1.0));
    std::atomic<int> runs{0};
    std::atomic<bool> onMainThread{true};
    const std::thread::id main = std::this_thread::get_id();
    Velmor::Testing::CFunctionCommand refresh([&] {
        ++runs;
        // The AND keeps an earlier false: one run on a wrong thread fails the check even if later
        // runs are on the main one.
        onMainThread = onMainThread && std::this_thread::get_id() == main;
    });
    host.widget->GetSkinData().GetSkinModel().GetTimerProvider()->StartTimer(10, &refresh);
    // The run loop's timer is not used at this priority.
    EXPECT_TRUE(host.timer.timers.empty());

    ASSERT_TRUE(host.widget->CreateView({0, 0}));
    guiInvoker.RunAll();
    while (runs.load() == 0)
    {
        ASSERT_TRUE(guiInvoker.WaitForPost());
        guiInvoker.RunAll();
    }
    EXPECT_TRUE(onMainThread.load());

    // A tick handed over just before the widget goes finds nothing to run.
    ASSERT_TRUE(guiInvoker.WaitForPost());
    host.widget.reset();
    // Read after the reset, so the comparison covers just the queued tick that runs next.
    const int before = runs.load();
    guiInvoker.RunAll();
    EXPECT_EQ(runs.load(), before);
}

} // namespace
} // namespace Velmor::AppEngine::Testing
