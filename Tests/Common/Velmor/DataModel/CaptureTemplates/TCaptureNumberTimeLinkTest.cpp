/*
 * Drives a link that moves a destination number towards its source over time, with a timer fired
 * by hand and a manual clock in place of real waiting. A test changes the source, advances the
 * clock, fires the timer and looks at the value written to the destination. The clock is reached
 * through static functions, so its time runs on from test to test and only differences in time
 * matter. Gestures are followed as well: the end raised by the source is held back until the
 * animation is over.
 */
#include "Velmor/DataModel/CaptureTemplates/TCaptureNumberTimeLink.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Velmor;
using namespace Velmor::DataModel;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CManualTimer;
using Velmor::DataModel::Testing::CTestNumber;
using Velmor::DataModel::Testing::SManualClock;

namespace
{
using CNumberTimeLink = TCaptureNumberTimeLink<TIConstCaptureValue<double>, TICaptureValue<double>>;

// The link stops its timer when destroyed, so the tests declare the timer and both numbers before
// it. The tick source is set before enabling, so the link reads the manual clock from the start.
std::unique_ptr<CNumberTimeLink> MakeLink(CManualTimer& timer, CTestNumber& source, CTestNumber& destination)
{
    auto link = std::make_unique<CNumberTimeLink>(&timer, &source, &destination);
    link->SetTickSource(&SManualClock::Now);
    link->SetEnabled(true);
    return link;
}

// The clock moves first because the step depends on the time that has passed when the timer fires.
void AdvanceTimeAndFire(CManualTimer& timer, double ms)
{
    SManualClock::Advance(ms);
    timer.Fire();
}
} // namespace

TEST(TCaptureNumberTimeLink, MovesTheDestinationInStepsAndEndsTheGestureAfterTheLast)
{
    CManualTimer timer;
    CTestNumber source;
    CTestNumber destination;
    auto link = MakeLink(timer, source, destination);
    // MakeLink sets neither number, so these are the defaults: 250 / 50 gives five steps for a
    // full move.
    EXPECT_EQ(timer.period, 50);
    EXPECT_EQ(link->GetDuration(), 250.0);

    std::vector<double> seen;
    CCallback record([&] { seen.push_back(destination.GetValue()); });
    destination.GetValueChangedEventProvider()->AddListener(record);

    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    EXPECT_TRUE(link->IsAnimating());
    EXPECT_TRUE(destination.IsCapturing());
    EXPECT_TRUE(link->IsEndOfGesturePending());

    // The gesture is still open ahead of the fifth step, which is the one that closes it.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(destination.IsCapturing());
        AdvanceTimeAndFire(timer, 50.0);
    }
    ASSERT_EQ(seen.size(), 5u);
    // The values are 0.2, 0.4, 0.6, 0.8 and 1.0, compared with a tolerance because they are
    // computed in floating point.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], 0.2 * static_cast<double>(i + 1), 1e-9);
    EXPECT_FALSE(link->IsAnimating());
    EXPECT_FALSE(destination.IsCapturing());
    EXPECT_EQ(destination.ends, 1);

    AdvanceTimeAndFire(timer, 50.0);
    EXPECT_EQ(seen.size(), 5u);
}

TEST(TCaptureNumberTimeLink, EndsTheGestureWhenTheDestinationCannotReachTheTarget)
{
    CManualTimer timer;
    CTestNumber source;
    // This destination stops at 0.5 while the target is 1.0, so waiting for the two to be equal
    // would keep the gesture open for good.
    CTestNumber destination(0.0, 0.0, 0.5);
    auto link = MakeLink(timer, source, destination);

    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    // Six ticks make 300 ms, which is past the duration of 250 ms.
    for (int i = 0; i < 6; ++i)
        AdvanceTimeAndFire(timer, 50.0);

    EXPECT_EQ(destination.GetValue(), 0.5);
    EXPECT_FALSE(link->IsAnimating());
    EXPECT_FALSE(link->IsDestinationGestureOpen());
    EXPECT_FALSE(destination.IsCapturing());
}

TEST(TCaptureNumberTimeLink, ZeroDurationMovesAtOnceAndShorteningFinishesARunningAnimation)
{
    CManualTimer timer;
    CTestNumber source;
    CTestNumber destination;
    auto link = MakeLink(timer, source, destination);

    source.SetValue(1.0);
    AdvanceTimeAndFire(timer, 50.0);
    EXPECT_NEAR(destination.GetValue(), 0.2, 1e-9);
    // One step has been made, so the value is 0.2. The call itself writes the target, without
    // waiting for a tick.
    link->SetDuration(0);
    EXPECT_EQ(destination.GetValue(), 1.0);
    EXPECT_FALSE(link->IsAnimating());

    // With no duration the destination follows inside SetValue; the timer is not fired here.
    source.SetValue(-2.0);
    EXPECT_EQ(destination.GetValue(), -2.0);
}

TEST(TCaptureNumberTimeLink, RestartsItsTimerOnANewRefreshTimeAndStopsItWhenDestroyed)
{
    CManualTimer timer;
    CTestNumber source;
    CTestNumber destination;
    auto link = MakeLink(timer, source, destination);
    Core::ICommand* command = timer.running;
    ASSERT_NE(command, nullptr);

    // This is the period already in use, so the running timer is left alone.
    link->SetRefreshTime(50);
    EXPECT_EQ(timer.starts, 1);
    link->SetRefreshTime(20);
    EXPECT_EQ(link->GetRefreshTime(), 20);
    EXPECT_EQ(timer.period, 20);
    EXPECT_EQ(timer.running, command);
    EXPECT_EQ(timer.stops, 1);

    // The timer outlives the link, so a command left running in it would call into a destroyed
    // object.
    link.reset();
    EXPECT_EQ(timer.running, nullptr);
}

TEST(TCaptureNumberTimeLink, OwnWritesAreMarkedAsStepping)
{
    CManualTimer timer;
    CTestNumber source;
    CTestNumber destination;
    auto link = MakeLink(timer, source, destination);
    int stepping = 0;
    int others = 0;
    // The question is asked inside the change event, where a listener can tell the link's writes
    // from those of others.
    CCallback check([&] { (link->IsStepping() ? stepping : others) += 1; });
    destination.GetValueChangedEventProvider()->AddListener(check);

    source.SetValue(1.0);
    // A single tick makes a single write by the link; the direct write of 0.1 is counted under
    // others.
    AdvanceTimeAndFire(timer, 125.0);
    destination.SetValue(0.1);
    EXPECT_EQ(stepping, 1);
    EXPECT_EQ(others, 1);
}

TEST(TCaptureNumberTimeLink, GestureBegunDuringTheAnimationLeavesBeginsAndEndsBalanced)
{
    CManualTimer timer;
    CTestNumber source;
    CTestNumber destination;
    auto link = MakeLink(timer, source, destination);

    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    AdvanceTimeAndFire(timer, 50.0);
    source.BeginCapture(); // the destination is still in the first gesture
    EXPECT_EQ(destination.begins, 1);
    // That makes 300 ms in total, so the animation is over before the second gesture ends. The two
    // source gestures show up as one begin and one end.
    AdvanceTimeAndFire(timer, 250.0);
    source.EndCapture();
    EXPECT_FALSE(destination.IsCapturing());
    EXPECT_EQ(destination.begins, 1);
    EXPECT_EQ(destination.ends, 1);
}

TEST(TCaptureNumberTimeLink, DisablingEndsTheGestureAndDropsAPendingEnd)
{
    CManualTimer timer;
    CTestNumber source;
    CTestNumber destination;
    auto link = MakeLink(timer, source, destination);

    source.BeginCapture();
    source.SetValue(1.0);
    source.EndCapture();
    // No further step will come to close the gesture, so disabling has to end it at once, and just
    // once.
    link->SetEnabled(false);
    EXPECT_FALSE(destination.IsCapturing());
    EXPECT_FALSE(link->IsEndOfGesturePending());
    EXPECT_EQ(destination.ends, 1);
}
