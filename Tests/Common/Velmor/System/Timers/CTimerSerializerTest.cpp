/*
 * Tests a timer that serves many commands from one underlying timer. Periods are rounded up to
 * multiples of 10 ms, the provider is asked for their greatest common divisor as base period, and
 * a tick runs those commands whose period has elapsed. Woken commands follow another path: Wake
 * posts a run to an invoker, apart from the ticks. The serializer is itself the command registered
 * with the provider, so it has to be withdrawn when disabled, moved or destroyed.
 */
#include "Velmor/System/Timers/CTimerSerializer.h"

#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Velmor::System;
using namespace Velmor::Testing;

namespace
{
// Ticks the serializer n times through the provider and records, per tick, which commands ran.
std::vector<std::vector<int>> TickAndRecord(CManualTimerProvider& provider, CTimerSerializer& serializer,
                                            std::vector<CFunctionCommand*> commands, int ticks)
{
    // Ticks are numbered from 1 in each call. A command that ran twice within one tick is listed
    // once.
    std::vector<std::vector<int>> ranAt(commands.size());
    for (int tick = 1; tick <= ticks; ++tick)
    {
        std::vector<int> before;
        for (auto* command : commands)
            before.push_back(command->runs);
        provider.Tick(&serializer);
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i]->runs != before[i])
                ranAt[i].push_back(tick);
    }
    return ranAt;
}
} // namespace

TEST(CTimerSerializer, RunsEachTimerOncePerPeriodOnTheCommonBase)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CFunctionCommand every30, every50;
    serializer.StartTimer(30, &every30);
    serializer.StartTimer(50, &every50);

    // The greatest common divisor of 30 and 50 is 10, so one tick stands for 10 ms: every30 is due
    // on each third tick and every50 on each fifth. On tick 15 both run.
    EXPECT_EQ(serializer.GetBasePeriod(), 10);
    EXPECT_EQ(provider.PeriodOf(&serializer), 10);
    const auto ranAt = TickAndRecord(provider, serializer, {&every30, &every50}, 15);
    EXPECT_EQ(ranAt[0], (std::vector<int>{3, 6, 9, 12, 15}));
    EXPECT_EQ(ranAt[1], (std::vector<int>{5, 10, 15}));

    serializer.StopTimer(&every30, false);
    // With every30 gone the base is the remaining period itself, so one tick now makes every50
    // due.
    EXPECT_EQ(serializer.GetBasePeriod(), 50);
    EXPECT_EQ(provider.PeriodOf(&serializer), 50);
    const auto after = TickAndRecord(provider, serializer, {&every30, &every50}, 2);
    EXPECT_TRUE(after[0].empty());
    EXPECT_EQ(after[1], (std::vector<int>{1, 2}));

    serializer.StopTimer(&every50, false);
    EXPECT_EQ(serializer.GetBasePeriod(), -1);
    EXPECT_FALSE(provider.Has(&serializer));
}

TEST(CTimerSerializer, RoundsPeriodsUpToMultiplesOfTenMilliseconds)
{
    // Rounding goes up, not to the nearest: 11 becomes 20. Zero and negative requests get the
    // smallest period, 10.
    const struct
    {
        int requested;
        int period;
    } cases[] = {{-5, 10}, {0, 10}, {5, 10}, {10, 10}, {11, 20}, {15, 20}, {50, 50}, {100, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        CManualTimerProvider provider;
        CTimerSerializer serializer(&provider, true);
        CFunctionCommand command;
        serializer.StartTimer(c.requested, &command);
        EXPECT_EQ(serializer.GetBasePeriod(), c.period);
        EXPECT_EQ(provider.PeriodOf(&serializer), c.period);
        serializer.StopTimer(&command, false);
    }
}

TEST(CTimerSerializer, CommandsStoppingTimersDuringATickDoNotDisturbTheWalk)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CFunctionCommand last, second;
    CFunctionCommand stopsItself;
    // The lambda may name first in its own initialiser because it runs no earlier than the first
    // tick.
    CFunctionCommand first([&] {
        serializer.StopTimer(&first, false);
        serializer.StopTimer(&second, false); // the entry under the cursor
    });
    stopsItself = CFunctionCommand([&] { serializer.StopTimer(&stopsItself, false); });
    // The order of starting is the order of the walk: first has to run before second to remove it
    // before its turn, and last shows that the walk goes on to the end.
    serializer.StartTimer(10, &first);
    serializer.StartTimer(10, &second);
    serializer.StartTimer(10, &stopsItself);
    serializer.StartTimer(10, &last);

    provider.Tick(&serializer);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 0);
    EXPECT_EQ(stopsItself.runs, 1);
    EXPECT_EQ(last.runs, 1);

    provider.Tick(&serializer);
    // One run each of first and stopsItself, both from the first tick; the second tick adds none.
    EXPECT_EQ(first.runs + second.runs + stopsItself.runs, 2);
    EXPECT_EQ(last.runs, 2);
}

TEST(CTimerSerializer, ACommandStartedTwiceHasTwoTimersAndStopRemovesTheFirst)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CFunctionCommand command;
    serializer.StartTimer(10, &command);
    serializer.StartTimer(20, &command);
    provider.Tick(&serializer);
    provider.Tick(&serializer);
    // Two ticks of 10 ms: the 10 ms timer runs twice and the 20 ms timer once, 3 in all.
    EXPECT_EQ(command.runs, 3);

    serializer.StopTimer(&command, false); // the 10 ms one
    EXPECT_EQ(serializer.GetBasePeriod(), 20);
    provider.Tick(&serializer);
    provider.Tick(&serializer);
    // The base is now 20, so both ticks run the remaining timer: 3 + 2.
    EXPECT_EQ(command.runs, 5);
}

TEST(CTimerSerializer, RegistersWithItsProviderOnlyWhileEnabledWithTimers)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, false);
    int enabledChanges = 0;
    CFunctionCommand onEnabledChanged([&] { ++enabledChanges; });
    serializer.GetEnabledChangedEventProvider()->AddListener(&onEnabledChanged);

    CFunctionCommand command;
    serializer.StartTimer(40, &command);
    // A timer started while disabled is kept by the serializer and reaches the provider once it is
    // enabled.
    EXPECT_FALSE(provider.Has(&serializer));
    EXPECT_EQ(enabledChanges, 0);

    serializer.SetEnabled(true);
    EXPECT_TRUE(serializer.IsEnabled());
    EXPECT_EQ(provider.PeriodOf(&serializer), 40);
    EXPECT_EQ(enabledChanges, 1);
    serializer.SetEnabled(true);
    EXPECT_EQ(enabledChanges, 1);

    // A new base re-arms by disabling and enabling again.
    CFunctionCommand other;
    serializer.StartTimer(30, &other);
    // 40 and 30 have 10 as greatest common divisor. The listener hears both halves of the
    // re-arming: 1 + 2 = 3.
    EXPECT_EQ(provider.PeriodOf(&serializer), 10);
    EXPECT_EQ(enabledChanges, 3);

    serializer.SetEnabled(false);
    EXPECT_FALSE(provider.Has(&serializer));
    EXPECT_EQ(enabledChanges, 4);
    // The listener is declared after the serializer and so destroyed first; it must not stay
    // registered.
    serializer.GetEnabledChangedEventProvider()->PurgeListener(&onEnabledChanged);
    serializer.StopTimer(&command, false);
    serializer.StopTimer(&other, false);
}

TEST(CTimerSerializer, MovesItsRegistrationToAnotherProvider)
{
    CManualTimerProvider first, second;
    CFunctionCommand command;
    {
        CTimerSerializer serializer(&first, true);
        serializer.StartTimer(20, &command);
        serializer.SetTimerProvider(&second);
        // Left at the old provider, the registration would let both providers tick the same
        // commands.
        EXPECT_FALSE(first.Has(&serializer));
        EXPECT_EQ(second.PeriodOf(&serializer), 20);
        EXPECT_TRUE(serializer.IsEnabled());
    }
    // Teardown leaves nothing registered that could tick a dead object.
    EXPECT_TRUE(second.timers.empty());
}

TEST(CTimerSerializer, ResetElapsedTimesMakesEveryTimerWaitAFullPeriod)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CFunctionCommand every10, every30;
    serializer.StartTimer(10, &every10);
    serializer.StartTimer(30, &every30);
    provider.Tick(&serializer);
    provider.Tick(&serializer);
    // Drops the 20 ms that every30 has gathered. Without it the next tick would make 30 ms; now
    // three more ticks are needed, five in all, while every10 with its period of one tick loses
    // nothing.
    serializer.ResetElapsedTimes();
    provider.Tick(&serializer);
    provider.Tick(&serializer);
    EXPECT_EQ(every30.runs, 0);
    provider.Tick(&serializer);
    EXPECT_EQ(every30.runs, 1);
    EXPECT_EQ(every10.runs, 5);
    serializer.StopTimer(&every30, false);
    serializer.StopTimer(&every10, false);
}

TEST(CTimerSerializer, StopWithDestroyDestroysTheCommandEvenWithoutATimer)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    bool destroyed = false;
    serializer.StopTimer(new CFunctionCommand({}, &destroyed), true);
    EXPECT_TRUE(destroyed);
    // The provider was not touched, as no timer went away.
    EXPECT_EQ(provider.starts + provider.stops, 0);
    // Null is accepted, even with the request to destroy.
    serializer.StopTimer(nullptr, true);
}

// Woken commands run only from the runs wakes post, once however many wakes came before a run,
// and never on the ticks; with nothing periodic left the underlying timer stops.
TEST(CTimerSerializer, WokenCommandsRunOncePerPostedRunAndNeverOnTicks)
{
    CManualTimerProvider provider;
    CQueuedInvoker invoker;
    CTimerSerializer serializer(&provider, true);
    serializer.SetWakeInvoker(&invoker);
    CFunctionCommand periodic, woken;
    serializer.StartTimer(50, &periodic);
    serializer.StartWokenTimer(&woken);
    EXPECT_EQ(provider.PeriodOf(&serializer), 50) << "the woken command takes no part in the base";

    provider.Tick(&serializer);
    EXPECT_EQ(periodic.runs, 1);
    EXPECT_EQ(woken.runs, 0);
    EXPECT_EQ(invoker.Pending(), 0u);

    for (int i = 0; i < 5; ++i)
        serializer.Wake();
    EXPECT_EQ(invoker.Pending(), 1u) << "wakes before the run share it";
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 1);
    EXPECT_EQ(serializer.GetWokenRunCount(), 1);
    serializer.Wake();
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 2) << "a wake after a run posts the next";

    serializer.StopTimer(&periodic, false);
    EXPECT_FALSE(provider.Has(&serializer)) << "nothing periodic: nothing ticks";
    serializer.Wake();
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 3);

    serializer.StopTimer(&woken, false);
    // With the command removed, a wake finds nothing to run.
    serializer.Wake();
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 3);
}

// A run that comes sooner after the last than the spacing waits for the rest of it on a one-shot
// timer of the provider, and takes every wake that came meanwhile.
TEST(CTimerSerializer, WokenRunsKeepTheirSpacingThroughAOneShotTimer)
{
    CManualTimerProvider provider;
    CQueuedInvoker invoker;
    CTimerSerializer serializer(&provider, true);
    constexpr int kSpacingMs = 60000; // every wake of the test falls within it
    serializer.SetWakeInvoker(&invoker, kSpacingMs);
    CFunctionCommand woken;
    serializer.StartWokenTimer(&woken);

    serializer.Wake();
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 1) << "the first run waits for nothing";
    EXPECT_TRUE(provider.timers.empty());

    // The spacing of 60 s has not passed since the first run, so draining the invoker sets up the
    // one-shot instead of running the command.
    serializer.Wake();
    invoker.RunAll();
    serializer.Wake();
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 1);
    ASSERT_EQ(provider.timers.size(), 1u) << "one one-shot for both wakes";
    Velmor::Core::ICommand* oneShot = provider.Only();
    // The period is the rest of the spacing, so above 0 and at most the full 60000.
    EXPECT_GT(provider.PeriodOf(oneShot), 0);
    EXPECT_LE(provider.PeriodOf(oneShot), kSpacingMs);
    // Almost no real time has passed; the tick of the one-shot itself counts as the end of the
    // wait.
    provider.Tick(oneShot);
    EXPECT_EQ(woken.runs, 2);
    EXPECT_TRUE(provider.timers.empty()) << "the one-shot went with its run";
}

// A run the invoker drops unrun, or refuses, leaves no wake stuck: the next one posts again.
// Without an invoker the woken commands fall back to a periodic tick.
TEST(CTimerSerializer, DroppedOrRefusedRunsLeaveTheNextWakeFreeAndNoInvokerFallsBackToTicks)
{
    CManualTimerProvider provider;
    CQueuedInvoker invoker;
    CTimerSerializer serializer(&provider, true);
    serializer.SetWakeInvoker(&invoker);
    CFunctionCommand woken;
    serializer.StartWokenTimer(&woken);
    serializer.Wake();
    // Had the dropped run still counted as posted, the next wake would share it and post nothing;
    // the same goes for the refused one below.
    invoker.DropAll();
    invoker.refusePosts = true;
    serializer.Wake();
    invoker.refusePosts = false;
    serializer.Wake();
    EXPECT_EQ(invoker.Pending(), 1u);
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 1);

    CManualTimerProvider fallbackProvider;
    // No SetWakeInvoker here, so the serializer registers a periodic timer for the woken command,
    // and a tick runs it without a Wake.
    CTimerSerializer fallback(&fallbackProvider, true);
    CFunctionCommand polled;
    fallback.StartWokenTimer(&polled);
    EXPECT_EQ(fallbackProvider.PeriodOf(&fallback), CTimerSerializer::kWokenFallbackPeriodMs);
    fallbackProvider.Tick(&fallback);
    EXPECT_EQ(polled.runs, 1);
}

// Disabled, the woken commands wait; enabling runs them once for what came meanwhile.
TEST(CTimerSerializer, WokenCommandsWaitWhileDisabledAndRunOnceEnabled)
{
    CManualTimerProvider provider;
    CQueuedInvoker invoker;
    CTimerSerializer serializer(&provider, false);
    serializer.SetWakeInvoker(&invoker);
    CFunctionCommand woken;
    serializer.StartWokenTimer(&woken);
    serializer.Wake();
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 0);
    // Enabling is enough to get a run to the invoker; no second Wake is needed.
    serializer.SetEnabled(true);
    invoker.RunAll();
    EXPECT_EQ(woken.runs, 1);
}
