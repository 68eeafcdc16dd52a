/*
 * Checks a link that copies a source number to a destination and repeats the source's gestures
 * there. While the link is enabled and not paused, events of the source lead to writes, begins and
 * ends on the destination. Enabling, resuming and re-targeting also copy the current value, unless
 * the link transfers on modification only. The test numbers count writes, begins and ends, which
 * tells an untouched destination from one that was given the same value again. The last test takes
 * the links for other kinds of object through their enabled state.
 */
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectLink.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureCurveLink.h"
#include "Velmor/DataModel/Objects/Properties/CCaptureCustomPropertyLink.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureStringLink.h"
#include "Velmor/DataModel/Objects/Curves/CCaptureSurfaceLink.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velmor;
using namespace Velmor::DataModel;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CTestNumber;

namespace
{
using CNumberLink = TCaptureObjectLink<TIConstCaptureValue<double>, TICaptureValue<double>>;
}

TEST(TCaptureObjectLink, CopiesNothingUntilEnabledThenFollowsTheSource)
{
    CTestNumber source(5.0);
    CTestNumber destination(1.0);
    // Declared ahead of the link that refers to it as a listener, so it is destroyed after it.
    CCallback enabledChanged;
    CNumberLink link(&source, &destination);
    link.GetEnabledChangedEventProvider()->AddListener(enabledChanged);

    // Both ends are set, but a new link starts disabled, so the change goes unheard.
    source.SetValue(6.0);
    EXPECT_EQ(destination.GetValue(), 1.0);
    EXPECT_EQ(destination.writes, 0);

    // Enabling copies the current 6.0 without waiting for the next change.
    link.SetEnabled(true);
    EXPECT_EQ(destination.GetValue(), 6.0);
    EXPECT_EQ(enabledChanged.count, 1);
    // The link is on already, so there is neither an event nor a second write.
    link.SetEnabled(true);
    EXPECT_EQ(enabledChanged.count, 1);
    EXPECT_EQ(destination.writes, 1);

    source.SetValue(7.0);
    EXPECT_EQ(destination.GetValue(), 7.0);

    link.SetEnabled(false);
    source.SetValue(8.0);
    EXPECT_EQ(destination.GetValue(), 7.0);
    EXPECT_EQ(enabledChanged.count, 2);
}

TEST(TCaptureObjectLink, TransferOnModifyOnlyCopiesOnlySourceChanges)
{
    CTestNumber source(5.0);
    CTestNumber other(9.0);
    CTestNumber destination(1.0);
    // Built without ends so that the option is in force before a source or a destination is set.
    CNumberLink link(nullptr, nullptr);
    link.SetTransferOnModifyOnly(true);
    link.SetSource(&source);
    link.SetDestination(&destination);
    link.SetEnabled(true);
    // Without the option, enabling, resuming and setting another source would each copy the
    // current value.
    link.Pause(true);
    link.Pause(false);
    link.SetSource(&other);
    EXPECT_EQ(destination.GetValue(), 1.0);
    EXPECT_EQ(destination.writes, 0);

    other.SetValue(3.0);
    EXPECT_EQ(destination.GetValue(), 3.0);
}

TEST(TCaptureObjectLink, RetargetingAnEnabledLinkCopiesTheNewSourceAndDetachesTheOld)
{
    CTestNumber first(5.0);
    CTestNumber second(9.0);
    CTestNumber destination;
    CCallback enabledChanged;
    CNumberLink link(&first, &destination);
    link.SetEnabled(true);
    link.GetEnabledChangedEventProvider()->AddListener(enabledChanged);

    link.SetSource(&second);
    EXPECT_EQ(destination.GetValue(), 9.0);
    EXPECT_EQ(enabledChanged.count, 2); // off while re-targeting, then on again
    first.SetValue(1.0);
    EXPECT_EQ(destination.GetValue(), 9.0);

    // The link stays enabled with nothing to follow, and the destination keeps its last value.
    link.SetSource(nullptr);
    EXPECT_TRUE(link.IsEnabled());
    second.SetValue(2.0);
    EXPECT_EQ(destination.GetValue(), 9.0);

    CTestNumber newDestination(4.0);
    // The number first was set to 1.0 while it was not linked. The new destination gets that value
    // on being set, with no further change of the source.
    link.SetSource(&first);
    link.SetDestination(&newDestination);
    EXPECT_EQ(newDestination.GetValue(), 1.0);
}

TEST(TCaptureObjectLink, PausedLinkIgnoresTheSourceAndResumingCatchesUp)
{
    CTestNumber source(5.0);
    CTestNumber destination;
    CCallback enabledChanged;
    CNumberLink link(&source, &destination);
    link.SetEnabled(true);
    link.GetEnabledChangedEventProvider()->AddListener(enabledChanged);

    // A pause cuts off values and gestures alike, but the link still counts as enabled and raises
    // no enabled event.
    link.Pause(true);
    source.SetValue(6.0);
    source.BeginCapture();
    EXPECT_EQ(destination.GetValue(), 5.0);
    EXPECT_FALSE(destination.IsCapturing());

    // Resuming takes over what was missed: the value 6.0 and the gesture begun during the pause.
    link.Pause(false);
    EXPECT_EQ(destination.GetValue(), 6.0);
    EXPECT_TRUE(destination.IsCapturing()); // the source is still in its gesture
    EXPECT_EQ(enabledChanged.count, 0);

    source.EndCapture();
    EXPECT_FALSE(destination.IsCapturing());
}

TEST(TCaptureObjectLink, RepeatsGesturesOnTheDestination)
{
    CTestNumber source;
    CTestNumber destination;
    CNumberLink link(&source, &destination);

    source.BeginCapture();
    link.SetEnabled(true); // joins the running gesture
    EXPECT_TRUE(destination.IsCapturing());
    EXPECT_TRUE(link.IsDestinationGestureOpen());
    // The source is still in its gesture, but its end would no longer be heard, so disabling has
    // to close the gesture on the destination.
    link.SetEnabled(false);
    EXPECT_FALSE(destination.IsCapturing());
    EXPECT_FALSE(link.IsDestinationGestureOpen());
    source.EndCapture();

    link.SetEnabled(true);
    source.BeginCapture();
    source.SetValue(2.0);
    EXPECT_TRUE(destination.IsCapturing());
    EXPECT_EQ(destination.GetValue(), 2.0);
    source.EndCapture();
    EXPECT_FALSE(destination.IsCapturing());
}

TEST(TCaptureObjectLink, WithoutCaptureForwardingTracksGesturesButLeavesTheDestinationAlone)
{
    CTestNumber source;
    CTestNumber destination;
    CNumberLink link(&source, &destination);
    link.SetCaptureForwarding(false);
    link.SetEnabled(true);

    source.BeginCapture();
    // The link still records the source's gesture, although no begin or end reaches the
    // destination. Values pass as usual.
    EXPECT_TRUE(link.IsDestinationGestureOpen());
    EXPECT_EQ(destination.begins, 0);
    source.SetValue(3.0);
    EXPECT_EQ(destination.GetValue(), 3.0);
    source.EndCapture();
    EXPECT_FALSE(link.IsDestinationGestureOpen());
    EXPECT_EQ(destination.ends, 0);
}

TEST(TCaptureObjectLink, DisconnectEndsAForwardedGesture)
{
    // With forwarding the open gesture on the destination comes from the source; without it the
    // test opens one by hand.
    for (const bool forward : {true, false})
    {
        SCOPED_TRACE(forward);
        CTestNumber source;
        CTestNumber destination;
        CNumberLink link(&source, &destination);
        link.SetCaptureForwarding(forward);
        link.SetEnabled(true);
        source.BeginCapture();
        if (!forward)
            destination.BeginCapture(); // a gesture of its own: ended too, as disabling does

        link.Disconnect();
        EXPECT_FALSE(destination.IsCapturing());
        EXPECT_FALSE(link.IsDestinationGestureOpen());
        EXPECT_EQ(link.GetSource(), nullptr);
        EXPECT_EQ(link.GetDestination(), nullptr);
        EXPECT_TRUE(link.IsEnabled());
        // Taken after disconnecting, so the check below shows that the source's later end adds
        // nothing.
        const int ends = destination.ends;
        source.SetValue(4.0);
        source.EndCapture();
        EXPECT_EQ(destination.GetValue(), 0.0);
        EXPECT_EQ(destination.ends, ends);
    }
}

TEST(TCaptureObjectLink, GestureWithoutDestinationChangesNothing)
{
    CTestNumber source;
    CNumberLink link(&source, nullptr);
    link.SetEnabled(true);
    source.BeginCapture();
    source.SetValue(1.0);
    // A gesture counts as open only with a destination to hold it, so no end is owed later.
    EXPECT_FALSE(link.IsDestinationGestureOpen());
    source.EndCapture();
}

TEST(TCaptureObjectLink, DestroyedLinkNoLongerListensToItsSource)
{
    CTestNumber source;
    CTestNumber destination;
    {
        auto link = std::make_unique<CNumberLink>(&source, &destination);
        link->SetEnabled(true);
    }
    // The source outlives the link, so a listener left behind would be called on a destroyed
    // object.
    source.SetValue(1.0);
    source.BeginCapture();
    source.EndCapture();
    // Enabling copied 0.0, so this value shows that the 1.0 did not get through.
    EXPECT_EQ(destination.GetValue(), 0.0);
    EXPECT_EQ(destination.begins, 0);
}

TEST(TCaptureObjectLink, SameKindLinksStartDisabledWithoutEnds)
{
    Objects::CCaptureCurveLink curves(nullptr, nullptr);
    Objects::CCaptureSurfaceLink surfaces(nullptr, nullptr);
    Objects::CCaptureStringLink strings(nullptr, nullptr);
    Objects::CCaptureCustomPropertyLink properties(nullptr, nullptr);
    // The links are of different types, and the loop handles them through the IEnable interface
    // they share.
    Core::IEnable* links[] = {&curves, &surfaces, &strings, &properties};
    for (Core::IEnable* link : links)
    {
        CCallback changed;
        link->GetEnabledChangedEventProvider()->AddListener(changed);
        EXPECT_FALSE(link->IsEnabled());
        link->SetEnabled(true);
        EXPECT_TRUE(link->IsEnabled());
        EXPECT_EQ(changed.count, 1);
        // The listener dies at the end of this pass while the link lives on, so it has to be taken
        // off first.
        link->GetEnabledChangedEventProvider()->PurgeListener(&changed);
    }
}
