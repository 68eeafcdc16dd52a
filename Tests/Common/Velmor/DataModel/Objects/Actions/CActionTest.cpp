#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/Core/Commands/TCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Velmor::Core::ICommand;
using Velmor::Core::TCommand;
using Velmor::DataModel::Objects::CAction;

namespace
{

/** A command that logs its runs and its own destruction, and runs a hook from inside. */
class CProbeCommand : public ICommand
{
public:
    CProbeCommand(std::string& log, char mark) : mLog(log), mMark(mark) {}
    ~CProbeCommand() override { mLog += 'x'; }
    void Execute() override
    {
        mLog += mMark;
        if (hook)
            hook();
        // Touches itself after the hook, as a real command would.
        mLog += mMark;
    }
    std::function<void()> hook;

private:
    std::string& mLog;
    char mMark;
};

/** Logs running events as '[' when the action reads running, ']' otherwise. */
class CRunningLog
{
public:
    CRunningLog(CAction& action, std::string& log) : mAction(action), mLog(log)
    {
        mAction.GetRunningEventProvider()->AddListener(&mListener);
        mAction.GetEnabledChangedEventProvider()->AddListener(&mEnabled);
    }

private:
    void Running() { mLog += mAction.IsRunning() ? '[' : ']'; }
    void Enabled() { mLog += mAction.IsEnabled() ? '+' : '-'; }
    CAction& mAction;
    std::string& mLog;
    TCommand<CRunningLog> mListener{this, &CRunningLog::Running};
    TCommand<CRunningLog> mEnabled{this, &CRunningLog::Enabled};
};

} // namespace

TEST(CAction, RunsItsCommandBetweenRunningEvents)
{
    std::string log;
    CAction action(new CProbeCommand(log, 'r'), true);
    CRunningLog running(action, log);
    EXPECT_TRUE(action.IsEnabled());
    EXPECT_FALSE(action.IsRunning());
    action.Execute();
    EXPECT_EQ(log, "[rr]");
    EXPECT_FALSE(action.IsRunning());
}

TEST(CAction, DoesNothingWhenDisabledOrWithoutCommand)
{
    std::string log;
    {
        CAction action(new CProbeCommand(log, 'r'), true);
        CRunningLog running(action, log);
        action.SetEnabled(true);
        action.SetEnabled(false);
        action.SetEnabled(false);
        action.Execute();
        action.SetEnabled(true);
        EXPECT_EQ(log, "-+");
    }
    EXPECT_EQ(log, "-+x");

    log.clear();
    CAction empty;
    CRunningLog running(empty, log);
    empty.Execute();
    EXPECT_EQ(log, "");
}

TEST(CAction, NestedRunsRaiseRunningEventsOnlyAroundTheOutermost)
{
    std::string log;
    CProbeCommand command(log, 'r');
    CAction action(&command, false);
    CRunningLog running(action, log);
    int depth = 0;
    command.hook = [&] {
        if (++depth < 2)
            action.Execute();
    };
    action.Execute();
    EXPECT_EQ(log, "[rrrr]");
}

TEST(CAction, DisconnectReleasesOnlyAnOwnedCommand)
{
    std::string log;
    {
        CProbeCommand borrowed(log, 'b');
        CAction action(&borrowed, false);
        action.Disconnect();
        action.Execute();
        EXPECT_EQ(log, "");
    }
    EXPECT_EQ(log, "x");

    log.clear();
    CAction action(new CProbeCommand(log, 'o'), true);
    action.Disconnect();
    EXPECT_EQ(log, "x");
    action.Execute();
    EXPECT_EQ(log, "x");
}

TEST(CAction, SetCommandReleasesTheOldOwnedCommand)
{
    std::string log;
    CAction action(new CProbeCommand(log, 'a'), true);
    CProbeCommand second(log, 'b');
    action.SetCommand(&second, false);
    EXPECT_EQ(log, "x");
    action.Execute();
    EXPECT_EQ(log, "xbb");
}

TEST(CAction, ACommandDroppedDuringItsOwnRunLivesUntilTheRunEnds)
{
    const struct
    {
        const char* name;
        bool replace;
    } cases[] = {{"disconnect", false}, {"replace", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string log;
        std::string otherLog;
        CProbeCommand other(otherLog, 'o');
        CAction action;
        CRunningLog running(action, log);
        auto* command = new CProbeCommand(log, 'r');
        command->hook = [&] {
            if (c.replace)
                action.SetCommand(&other, false);
            else
                action.Disconnect();
        };
        action.SetCommand(command, true);
        action.Execute();
        // Both halves of the run happen before the release.
        EXPECT_EQ(log, "[rr]x");
        action.Execute();
        EXPECT_EQ(otherLog, c.replace ? "oo" : "");
    }
}

// The owner of an action may destroy it from inside its run (a script that removes the item the
// action belongs to): the command it owned finishes and goes once the outermost run returns, and
// no run touches the action again. An action it only borrows leaves its command alone.
TEST(CAction, AnActionDestroyedByItsOwnCommandFinishesOnTheCommandItKept)
{
    const struct
    {
        const char* name;
        bool owned;
        bool nested; // destroyed from a run inside a run
        const char* log;
    } cases[] = {
        {"owned", true, false, "rrx"},
        {"borrowed", false, false, "rr"},
        {"owned, from a nested run", true, true, "rrrrx"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string log;
        auto* action = new CAction();
        auto* command = new CProbeCommand(log, 'r');
        int depth = 0;
        command->hook = [&] {
            if (c.nested && depth++ == 0)
                action->Execute();
            else
                delete action;
        };
        action->SetCommand(command, c.owned);
        action->Execute();
        EXPECT_EQ(log, c.log);
        if (!c.owned)
            delete command;
    }
}
