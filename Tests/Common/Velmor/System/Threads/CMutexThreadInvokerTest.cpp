/*
 * Tests an invoker that has no thread of its own: Invoke and Post both run the command on the
 * calling thread before they return, under a lock that GetLock also hands out. The first test goes
 * through ownership and null commands. The second lets four threads increment a plain counter,
 * where a gap in the locking could show as a lost increment.
 */
#include "Velmor/System/Threads/CMutexThreadInvoker.h"

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Velmor::Core::ICommand;
using Velmor::System::CMutexThreadInvoker;

namespace
{

class CCountingCommand : public ICommand
{
public:
    CCountingCommand(int& runs, bool& destroyed) : mRuns(runs), mDestroyed(destroyed) {}
    ~CCountingCommand() override { mDestroyed = true; }
    void Execute() override { ++mRuns; }

private:
    int& mRuns;
    bool& mDestroyed;
};

struct SCounter
{
    int value = 0; // plain on purpose: only the invoker's lock protects it
    void Increment() { ++value; }
};

} // namespace

TEST(CMutexThreadInvoker, RunsAtOnceOnTheCallingThreadAndDestroysWhenAsked)
{
    CMutexThreadInvoker invoker;
    EXPECT_TRUE(invoker.IsCurrentThread());
    for (bool post : {false, true})
    {
        for (bool destroyAfter : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "post " << post << " destroyAfter " << destroyAfter);
            int runs = 0;
            bool destroyed = false;
            auto* command = new CCountingCommand(runs, destroyed);
            EXPECT_TRUE(post ? invoker.Post(command, destroyAfter) : invoker.Invoke(command, destroyAfter));
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(destroyed, destroyAfter);
            if (!destroyAfter)
                delete command;
        }
    }
    // A null command is refused by both calls, even when destruction is asked for.
    EXPECT_FALSE(invoker.Invoke(nullptr, true));
    EXPECT_FALSE(invoker.Post(nullptr, true));
}

TEST(CMutexThreadInvoker, SerialisesCommandsFromManyThreadsWithHoldersOfItsLock)
{
    CMutexThreadInvoker invoker;
    SCounter counter;
    Velmor::Core::TCommand<SCounter> increment(&counter, &SCounter::Increment);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back([&, t] {
            // Threads 0 and 2 use Invoke and thread 1 uses Post. They share one command object on
            // the test's stack, hence false for destroyAfter.
            for (int i = 0; i < 2000; ++i)
                (t % 2 == 0) ? invoker.Invoke(&increment, false) : invoker.Post(&increment, false);
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i)
        {
            // This thread goes round the invoker and takes its lock directly; the total of 8000
            // comes out only if commands run under that same lock.
            Velmor::Core::CAutoLock guard(invoker.GetLock());
            counter.Increment();
        }
    });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter.value, 4 * 2000);
}
