/*
 * Unloads a skin over and over while a second thread keeps reporting model changes, and checks
 * that no change reaches the host once the skin is gone. Changes are queued in an invoker tied to
 * the test's thread and are delivered when RunAll is called there.
 */
#include "Velmor/AppEngine/SkinUI/CGUISkinWidget.h"

#include "SkinWidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Velmor::AppEngine::Testing
{
namespace
{

/** The queued invoker whose thread is the one that made it. */
class CThreadQueuedInvoker final : public Velmor::Testing::CQueuedInvoker
{
public:
    bool IsCurrentThread() override { return std::this_thread::get_id() == mThread; }

private:
    std::thread::id mThread = std::this_thread::get_id();
};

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
        if (!widget.HasView())
        {
            ASSERT_TRUE(widget.CreateView({0, 0}));
        }
        guiInvoker.RunAll();
        host.stateChanged.count = 0;

        std::atomic<bool> stop{false};
        // What the model does when a persistent object changes on a thread of its own.
        std::thread changes([&] {
            while (!stop.load())
                widget.GetModelStateChangedListener().Execute();
        });
        // Makes sure that a change is already queued when the unload starts; otherwise a round
        // could pass without the two ever meeting.
        ASSERT_TRUE(guiInvoker.WaitForPost());
        widget.UnloadSkin();
        // The other thread is still posting here, so changes made after the unload are run as
        // well. The last RunAll, after the join, takes what is left.
        guiInvoker.RunAll();
        stop = true;
        changes.join();
        guiInvoker.RunAll();
        EXPECT_EQ(host.stateChanged.count, 0) << "round " << round;
    }
    host.widget.reset();
    guiInvoker.RunAll();
}

} // namespace
} // namespace Velmor::AppEngine::Testing
