/*
 * Tests a serializer that gathers posted commands and has them run in batches, against a fake
 * target that keeps its posts until the test calls RunAll. Without a timer provider, the first
 * post of a burst puts one batch on the target and later posts join it. With a provider and a
 * refresh time above 0, a timer runs the batches instead and the target receives no posts. While
 * the serializer is stopped, posts are kept for the next Start unless Flush or Clear drops them.
 */
#include "Velmor/System/Threads/CThreadInvokerSerializer.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velmor::System;
using namespace Velmor::Testing;

namespace
{
CFunctionCommand* TrackedAppender(CLog& log, std::string text, bool* destroyed = nullptr)
{
    return new CFunctionCommand([&log, text] { log.Add(text); }, destroyed);
}
} // namespace

TEST(CThreadInvokerSerializer, HandsPostsToTheTargetInOneBatchInPostingOrder)
{
    CQueuedInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 50);
    serializer.Start();
    CLog log;
    EXPECT_TRUE(serializer.Post(TrackedAppender(log, "a"), true));
    EXPECT_TRUE(serializer.Post(TrackedAppender(log, "b"), true));
    EXPECT_TRUE(serializer.Post(TrackedAppender(log, "c"), true));
    // Three posts but one batch: the first put it on the target, and the other two found it still
    // waiting there.
    EXPECT_EQ(target.posts, 1);
    EXPECT_TRUE(log.Items().empty());

    target.RunAll();
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"a", "b", "c"}));

    // A command posted from inside a batch joins that batch.
    serializer.Post(new CFunctionCommand([&] {
                        // "e" is posted before "d" is logged, yet runs after it, because the batch
                        // finishes the current command first. One RunAll then covers both.
                        serializer.Post(TrackedAppender(log, "e"), true);
                        log.Add("d");
                    }),
                    true);
    target.RunAll();
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST(CThreadInvokerSerializer, PostsWaitWhileStoppedAndRunAfterStart)
{
    CQueuedInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 50);
    CLog log;
    serializer.Post(TrackedAppender(log, "early"), true);
    target.RunAll();
    EXPECT_TRUE(log.Items().empty());

    // No post follows, so Start itself must schedule what was kept while the serializer was
    // stopped.
    serializer.Start();
    target.RunAll();
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"early"}));

    serializer.Stop();
    serializer.Post(TrackedAppender(log, "kept"), true);
    target.RunAll();
    EXPECT_EQ(log.Items().size(), 1u);
    serializer.Start();
    target.RunAll();
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"early", "kept"}));
}

TEST(CThreadInvokerSerializer, FlushRefusesPostsRunsWhatIsPendingAndDropsTheRest)
{
    CQueuedInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 50);
    CLog log;
    bool refused = false;
    CFunctionCommand lateCommand;
    serializer.Post(new CFunctionCommand([&] { refused = !serializer.Post(&lateCommand, false); }), true);
    serializer.Start();
    // RunAll is not called before refused is checked, so the flush has to get the pending command
    // run by itself. That command tries to post while the flush is under way and is turned away.
    serializer.Flush();
    EXPECT_TRUE(refused);
    EXPECT_EQ(lateCommand.runs, 0);
    // The refusal ends with the flush, so this post is accepted again.
    EXPECT_TRUE(serializer.Post(TrackedAppender(log, "after"), true));

    // Stopped, a flush runs nothing and drops what waits; owned commands are destroyed.
    serializer.Stop();
    bool destroyed = false;
    serializer.Post(TrackedAppender(log, "dropped", &destroyed), true);
    // Neither "after" nor "dropped" has run by now and this flush drops both, which is why the log
    // is still empty at the end.
    serializer.Flush();
    EXPECT_TRUE(destroyed);
    target.DropAll();
    serializer.Start();
    target.RunAll();
    EXPECT_TRUE(log.Items().empty());
}

TEST(CThreadInvokerSerializer, ClearDestroysOwnedCommandsWithoutRunningThem)
{
    CQueuedInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 50);
    bool ownedDestroyed = false;
    bool borrowedDestroyed = false;
    CFunctionCommand borrowed({}, &borrowedDestroyed);
    auto* owned = new CFunctionCommand({}, &ownedDestroyed);
    serializer.Post(owned, true);
    // Posted with false, this command stays with the test: Clear forgets it without destroying it.
    serializer.Post(&borrowed, false);
    serializer.Clear();
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_FALSE(borrowedDestroyed);
    EXPECT_EQ(borrowed.runs, 0);
}

TEST(CThreadInvokerSerializer, InPeriodicModeTheTimerRunsTheBatches)
{
    CQueuedInvoker target;
    CManualTimerProvider provider;
    CThreadInvokerSerializer serializer(&target, &provider, 40);
    CLog log;
    serializer.Post(TrackedAppender(log, "a"), true);
    serializer.Start();
    EXPECT_EQ(provider.PeriodOf(&serializer), 40);
    serializer.Post(TrackedAppender(log, "b"), true);
    EXPECT_EQ(target.posts, 0);
    // One tick runs both "a", posted before Start, and "b", posted after it.
    provider.Tick(&serializer);
    EXPECT_EQ(log.Items(), (std::vector<std::string>{"a", "b"}));

    // A new refresh time reaches the running timer at once, with no Stop and Start in between.
    serializer.SetRefreshTime(80);
    EXPECT_EQ(serializer.GetRefreshTime(), 80);
    EXPECT_EQ(provider.PeriodOf(&serializer), 80);

    // A refresh time of 0 leaves the timer for one posted batch per burst.
    serializer.SetRefreshTime(0);
    EXPECT_FALSE(provider.Has(&serializer));
    serializer.Post(TrackedAppender(log, "c"), true);
    EXPECT_EQ(target.posts, 1);
    target.RunAll();
    EXPECT_EQ(log.Items().back(), "c");

    // Back to periodic mode first, so that Stop has a timer to take away.
    serializer.SetRefreshTime(40);
    serializer.Stop();
    EXPECT_FALSE(provider.Has(&serializer));
}

TEST(CThreadInvokerSerializer, InvokeGoesStraightToTheTarget)
{
    CQueuedInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 50);
    CFunctionCommand pending, invoked;
    serializer.Start();
    serializer.Post(&pending, false);
    // The invoked command runs at once, while the one posted before it still waits for its batch.
    EXPECT_TRUE(serializer.Invoke(&invoked, false));
    EXPECT_EQ(invoked.runs, 1);
    EXPECT_EQ(pending.runs, 0);
    EXPECT_TRUE(serializer.IsCurrentThread());
    target.RunAll();

    CThreadInvokerSerializer withoutTarget(nullptr, nullptr, 50);
    // With no target there is no thread to compare with and nothing to run a command on, so both
    // calls answer false.
    EXPECT_FALSE(withoutTarget.IsCurrentThread());
    EXPECT_FALSE(withoutTarget.Invoke(&invoked, false));
}

TEST(CThreadInvokerSerializer, ABatchStillQueuedOnTheTargetOutlivesTheSerializerHarmlessly)
{
    CQueuedInvoker target;
    bool destroyed = false;
    {
        CThreadInvokerSerializer serializer(&target, nullptr, 50);
        serializer.Start();
        serializer.Post(new CFunctionCommand({}, &destroyed), true);
        EXPECT_EQ(target.Pending(), 1u);
    }
    EXPECT_TRUE(destroyed);
    // The batch still queued here belongs to a serializer that is gone, so running it must not
    // reach for that object.
    target.RunAll();
}
