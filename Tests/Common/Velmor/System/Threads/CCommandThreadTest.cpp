/*
 * Checks CCommandThread over the four combinations of ownership and immediate start. A recording
 * command counts its runs and reports its destruction through references to locals of the test, so
 * both can be read after the command is gone.
 */
#include "Velmor/System/Threads/CCommandThread.h"

#include <gtest/gtest.h>

using Velmor::Core::ICommand;
using Velmor::System::CCommandThread;

namespace
{

class CRecordingCommand : public ICommand
{
public:
    CRecordingCommand(int& runs, bool& destroyed) : mRuns(runs), mDestroyed(destroyed) {}
    ~CRecordingCommand() override { mDestroyed = true; }
    void Execute() override { ++mRuns; }

private:
    int& mRuns;
    bool& mDestroyed;
};

} // namespace

TEST(CCommandThread, RunsTheCommandOnceAndDestroysItOnlyWhenOwned)
{
    for (bool owned : {false, true})
    {
        for (bool startNow : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "owned " << owned << " startNow " << startNow);
            int runs = 0;
            bool destroyed = false;
            auto* command = new CRecordingCommand(runs, destroyed);
            {
                // The inner scope ends the thread object before the last check: an owned command
                // goes with that object, not at the end of its run.
                CCommandThread thread(command, owned, startNow);
                if (!startNow)
                {
                    EXPECT_EQ(thread.Start(-1.0f), 0);
                }
                EXPECT_EQ(thread.WaitForEnd(-1), 0);
                EXPECT_EQ(runs, 1);
                EXPECT_FALSE(destroyed);
            }
            EXPECT_EQ(destroyed, owned);
            if (!owned)
                delete command;
        }
    }
}
