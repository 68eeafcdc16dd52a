/*
 * Drives a link that combines the values of its source parameters with a mux function and writes
 * the result to its targets, working on positions in normalized mode and on plain values
 * otherwise. Enabling the link updates the targets at once unless it is set to update only on
 * source changes. Gestures travel from sources to targets beside the values. The parameters here
 * outlive the link, so it has to stop listening to them on Disconnect and on destruction.
 */
#include "Velmor/DataModel/Objects/Params/CMultipleCaptureParamLink.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using DataModel::Testing::CCallback;
using DataModel::Testing::CTestParam;

namespace
{

/** Adds the sources, then the targets, then enables the link. */
void WireAndEnable(CMultipleCaptureParamLink& link, std::initializer_list<CTestParam*> sources,
                   std::initializer_list<CTestParam*> targets)
{
    for (CTestParam* source : sources)
        link.AddSource(source);
    for (CTestParam* target : targets)
        link.AddTarget(target);
    link.SetEnabled(true);
}

} // namespace

TEST(CMultipleCaptureParamLink, CombinesNormalizedSourcesIntoEveryTargetsRange)
{
    const struct
    {
        const char* mux;
        bool reverse;
        // The mean of 0.2 and 0.8 is 0.5, the maximum is 0.8, and the reversed maximum is 1 - 0.8
        // = 0.2. The wide target shows the same position as ten times the value.
        double expected; // as a position
    } cases[] = {{"mean", false, 0.5}, {"max", false, 0.8}, {"-max", false, 0.0}, {"max", true, 0.2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mux << " reverse " << c.reverse);
        CTestParam first(0.0, 1.0, 0.2);
        CTestParam second(0.0, 1.0, 0.8);
        CTestParam unitTarget(0.0, 1.0, 0.0);
        CTestParam wideTarget(0.0, 10.0, 0.0);
        CMultipleCaptureParamLink link;
        link.SetNormalized(true);
        link.SetMuxFunction(ParseMuxFunction(c.mux));
        link.SetReverse(c.reverse);
        WireAndEnable(link, {&first, &second}, {&unitTarget, &wideTarget});
        EXPECT_DOUBLE_EQ(unitTarget.GetValue(), c.expected);
        EXPECT_DOUBLE_EQ(wideTarget.GetValue(), 10.0 * c.expected);
    }
}

TEST(CMultipleCaptureParamLink, NormalizedSourceWritesReachTheTargetsWithoutAllocating)
{
    // Sources may be written on the audio thread.
    CTestParam first(0.0, 10.0, 2.0);
    CTestParam second(0.0, 1.0, 0.8);
    CTestParam target(0.0, 100.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetNormalized(true);
    link.SetMuxFunction(&MuxMean);
    WireAndEnable(link, {&first, &second}, {&target});
    // 2 of 0..10 is position 0.2; its mean with 0.8 is 0.5, which is 50 in the target's 0..100.
    // The writes below give positions 0.6 and 0.2, so 0.4 and 40.
    EXPECT_DOUBLE_EQ(target.GetValue(), 50.0);

    Velmor::Testing::CAllocationCounter allocations;
    first.SetValue(6.0);
    second.SetValue(0.2);
    EXPECT_EQ(allocations.GetCount(), 0);
    EXPECT_DOUBLE_EQ(target.GetValue(), 40.0);
}

TEST(CMultipleCaptureParamLink, ComparisonMuxOnPlainValues)
{
    CTestParam a(0.0, 10.0, 1.0);
    CTestParam b(0.0, 10.0, 2.0);
    CTestParam c(0.0, 10.0, 3.0);
    CTestParam target(0.0, 10.0, 5.0);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(&MuxIncreasing);
    WireAndEnable(link, {&a, &b, &c}, {&target});
    // 1, 2, 3 rises, which yields a plain 1; with b at 4 the order breaks at c and yields 0. The
    // start value 5 shows that both results were written.
    EXPECT_EQ(target.GetValue(), 1.0);
    b.SetValue(4.0);
    EXPECT_EQ(target.GetValue(), 0.0);
}

TEST(CMultipleCaptureParamLink, TriggerWindowFiltersSourceChanges)
{
    CTestParam source(0.0, 1.0, 0.0);
    CTestParam target(0.0, 1.0, 0.1);
    CMultipleCaptureParamLink link;
    link.SetTriggerMin(0.5);
    link.SetTriggerMinEnabled(true);
    link.SetUpdateOnlyOnSourceChange(true);
    WireAndEnable(link, {&source}, {&target});
    // Enabling wrote nothing. Of the two changes below, 0.3 falls under the trigger minimum 0.5
    // and is dropped, while 0.7 passes.
    EXPECT_EQ(target.GetValue(), 0.1);

    source.SetValue(0.3);
    EXPECT_EQ(target.GetValue(), 0.1);
    source.SetValue(0.7);
    EXPECT_EQ(target.GetValue(), 0.7);
}

TEST(CMultipleCaptureParamLink, ATargetThatIsAlsoTheChangedSourceIsNotWritten)
{
    CTestParam first(0.0, 1.0, 0.2);
    CTestParam second(0.0, 1.0, 0.4);
    CMultipleCaptureParamLink link;
    link.SetMuxFunction(&MuxMean);
    link.SetUpdateOnlyOnSourceChange(true);
    WireAndEnable(link, {&first, &second}, {&first, &second});

    first.SetValue(0.8); // the mean 0.6 goes to the second only
    // Writing 0.6 to second, itself a source, must not start another round: that would put the
    // mean of 0.8 and 0.6, which is 0.7, into first.
    EXPECT_EQ(first.GetValue(), 0.8);
    EXPECT_DOUBLE_EQ(second.GetValue(), 0.6);
}

TEST(CMultipleCaptureParamLink, ForwardsGesturesFromAnySourceToTheTargets)
{
    CTestParam first(0.0, 1.0, 0.0);
    CTestParam second(0.0, 1.0, 0.0);
    CTestParam target(0.0, 1.0, 0.0);
    CTestParam other(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.AddSource(&first);
    link.AddSource(&second);
    link.AddTarget(&target);
    link.AddTarget(&other);
    // Begun before the link is enabled, so enabling has to pick up a gesture already in progress.
    second.BeginCapture();

    link.SetEnabled(true);
    EXPECT_TRUE(target.IsCapturing());
    EXPECT_TRUE(other.IsCapturing());
    EXPECT_TRUE(link.IsSourceCaptured());
    second.EndCapture();
    EXPECT_FALSE(target.IsCapturing());
    EXPECT_FALSE(other.IsCapturing());

    link.SetCaptureForwarding(false);
    first.BeginCapture();
    EXPECT_FALSE(target.IsCapturing());
    // Turning forwarding off stops the targets' gestures only; the link still tracks that a source
    // is held.
    EXPECT_TRUE(link.IsSourceCaptured());
}

TEST(CMultipleCaptureParamLink, UpdateOnlyOnSourceChangeLeavesTargetsUntilASourceMoves)
{
    CTestParam source(0.0, 1.0, 0.6);
    CTestParam target(0.0, 1.0, 0.0);
    CMultipleCaptureParamLink link;
    link.SetUpdateOnlyOnSourceChange(true);
    link.AddSource(&source);
    // Enabled before the target is added, so that adding a target and changing the reversal are
    // both tested on a live link.
    link.SetEnabled(true);
    link.AddTarget(&target);
    link.SetReverse(true);
    EXPECT_EQ(target.GetValue(), 0.0);
    source.SetValue(0.7);
    EXPECT_DOUBLE_EQ(target.GetValue(), 0.3);
}

TEST(CMultipleCaptureParamLink, PauseIgnoresSourcesAndResumingTogglesTheEnabledState)
{
    CTestParam source(0.0, 1.0, 0.6);
    CTestParam target(0.0, 1.0, 0.0);
    CCallback enabled;
    CMultipleCaptureParamLink link;
    link.GetEnabledChangedEventProvider()->AddListener(enabled);
    WireAndEnable(link, {&source}, {&target});
    EXPECT_EQ(enabled.count, 1);

    link.Pause(true);
    source.SetValue(0.2);
    EXPECT_EQ(target.GetValue(), 0.6);
    link.Pause(false);
    // Resuming applies the source's present value, so the 0.2 written during the pause is not
    // lost.
    EXPECT_EQ(target.GetValue(), 0.2);
    EXPECT_EQ(enabled.count, 3);
}

TEST(CMultipleCaptureParamLink, DisconnectedLinkNoLongerHearsItsSources)
{
    CTestParam source(0.0, 1.0, 0.6);
    CTestParam target(0.0, 1.0, 0.0);
    {
        CMultipleCaptureParamLink link;
        WireAndEnable(link, {&source}, {&target});
        link.Disconnect();
        EXPECT_EQ(link.GetSourceCount(), 0);
        EXPECT_EQ(link.GetTargetCount(), 0);
        source.SetValue(0.1);
        EXPECT_EQ(target.GetValue(), 0.6);
        link.AddSource(&source); // torn down while attached
    }
    // The link is gone but the source lives on. A listener left behind would be called on a
    // destroyed object here.
    source.SetValue(0.3);
    source.BeginCapture();
    EXPECT_EQ(target.GetValue(), 0.6);
}
