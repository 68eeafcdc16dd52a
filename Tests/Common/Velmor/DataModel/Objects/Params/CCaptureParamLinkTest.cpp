/*
 * Checks the one-way link that writes a source parameter's mapped value into a destination.
 * Enabling the link transfers at once, and so does a later change of mapping or destination range,
 * unless transfers are limited to source changes. Tests therefore often read the destination
 * without writing the source first. The cases work through plain, normalized, reversed,
 * difference, curve and custom function mappings.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamLink.h"

#include "Common/Velmor/DataModel/LinkTestObjects.h"
#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/Math/CConstantFunction.h"

#include <gtest/gtest.h>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CCallback;
using Velmor::DataModel::Testing::CTestParam;

TEST(CCaptureParamLink, MapsPlainOrNormalizedValuesAndMirrorsWhenReversed)
{
    const struct
    {
        // Normalized values map by their share of the range: 2 of 10 is 0.2, mirrored to 0.8,
        // which is 180 in 100 to 200. Plain values are copied, and mirrored inside the destination
        // range: 100 + 200 - 120 = 180. A normalized 5 is the midpoint, so reversing leaves it at
        // 150.
        bool normalized;
        bool reverse;
        double sourceValue;
        double expected;
    } cases[] = {
        {true, false, 5.0, 150.0},  {true, true, 5.0, 150.0},     {true, true, 2.0, 180.0},
        {true, false, 10.0, 200.0}, {false, false, 120.0, 120.0}, {false, true, 120.0, 180.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.normalized << c.reverse << " " << c.sourceValue);
        // The plain cases need a source range wide enough to hold 120 unclamped.
        CTestParam source(0.0, c.normalized ? 10.0 : 200.0, c.sourceValue);
        CTestParam destination(100.0, 200.0, 100.0);
        CCaptureParamLink link(&source, &destination);
        link.SetNormalized(c.normalized);
        link.SetReverse(c.reverse);
        link.SetEnabled(true);
        EXPECT_DOUBLE_EQ(destination.GetValue(), c.expected);
    }
}

TEST(CCaptureParamLink, DifferenceModeAddsTheMappedChangeWithinTheDestinationRange)
{
    CTestParam source(0.0, 10.0, 5.0);
    CTestParam destination(100.0, 200.0, 150.0);
    CCaptureParamLink link(&source, &destination);
    link.SetDiffMode(true);
    link.SetEnabled(true);
    EXPECT_EQ(destination.GetValue(), 150.0);

    // The change of 2 is added as it stands, since the link is not normalized: 150 + 2 = 152.
    source.SetValue(7.0);
    EXPECT_DOUBLE_EQ(destination.GetValue(), 152.0);
    // The wider range lets the source jump by 893, far past what the destination can take, so the
    // sum stops at 200.
    source.GetInfoObject().SetMaxValue(1000.0);
    source.SetValue(900.0);
    EXPECT_EQ(destination.GetValue(), 200.0);

    link.SetDiffMode(false); // back to plain mapping at once
    EXPECT_EQ(destination.GetValue(), 200.0);
    source.SetValue(120.0);
    EXPECT_EQ(destination.GetValue(), 120.0);
}

TEST(CCaptureParamLink, ResponseCurveAndOwnedMappingFunctionsApply)
{
    CTestParam source(0.0, 10.0, 5.0);
    CTestParam destination(0.0, 1.0, 0.0);
    CCaptureParamLink link(&source, &destination);
    link.SetNormalized(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(destination.GetValue(), 0.5);

    link.SetResponseCurve(EParamValueCurve::Square);
    const Math::IFunction* square = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetParamValueCurveFunctions(EParamValueCurve::Square, square, inverse);
    EXPECT_DOUBLE_EQ(destination.GetValue(), square->Evaluate(0.5));

    // Passing true hands the function over to the link, so the test never deletes it.
    link.SetMappingFunction(new Math::CConstantFunction(0.25), true);
    EXPECT_DOUBLE_EQ(destination.GetValue(), 0.25);
    link.SetMappingFunction(new Math::CConstantFunction(0.75), true); // the first is released
    EXPECT_DOUBLE_EQ(destination.GetValue(), 0.75);
    // Removing the custom function leaves the straight mapping, 5 of 10 = 0.5; the square curve
    // chosen earlier does not come back.
    link.SetMappingFunction(nullptr, false);
    EXPECT_DOUBLE_EQ(destination.GetValue(), 0.5);
}

TEST(CCaptureParamLink, ChangedDestinationRangeAppliesTheMappingAgain)
{
    CTestParam source(0.0, 1.0, 0.5);
    CTestParam destination(0.0, 10.0, 0.0);
    CCaptureParamLink link(&source, &destination);
    link.SetNormalized(true);
    link.SetEnabled(true);
    EXPECT_DOUBLE_EQ(destination.GetValue(), 5.0);

    // The source stays at 0.5; only the range has doubled, so half of it is now 10.
    destination.SetRange(0.0, 20.0);
    EXPECT_DOUBLE_EQ(destination.GetValue(), 10.0);

    link.SetDestination(nullptr); // no longer watched
    // Half of the new range would be 20, so an unchanged 10 shows that the link has let go.
    destination.SetRange(0.0, 40.0);
    EXPECT_DOUBLE_EQ(destination.GetValue(), 10.0);
}

TEST(CCaptureParamLink, ModifyOnlyWritesOnlyWhenTheSourceValueMoves)
{
    CTestParam source(0.0, 10.0, 5.0);
    CTestParam destination(0.0, 10.0, 1.0);
    CCaptureParamLink link(nullptr, nullptr);
    // Set before the parameters are attached, so that attaching, enabling and reversing all pass
    // without a transfer. Any of them writing would replace the 1 with 5, reversed or not.
    link.SetTransferOnModifyOnly(true);
    link.SetSource(&source);
    link.SetDestination(&destination);
    link.SetEnabled(true);
    link.SetReverse(true);
    EXPECT_EQ(destination.GetValue(), 1.0);

    source.SetValue(3.0);
    // The first real source change uses the current settings: 10 - 3 = 7.
    EXPECT_EQ(destination.GetValue(), 7.0);
}

TEST(CCaptureParamLink, ReverseNotifiesOnlyRealChanges)
{
    CTestParam source(0.0, 1.0, 0.3);
    CTestParam destination(0.0, 1.0, 0.0);
    // Declared before the link, so it outlives the provider it is added to.
    CCallback reversed;
    CCaptureParamLink link(&source, &destination);
    link.GetReverseEventProvider()->AddListener(reversed);
    // The link starts unreversed, so this call changes nothing and must not notify.
    link.SetReverse(false);
    link.SetReverse(true);
    link.SetReverse(true);
    EXPECT_EQ(reversed.count, 1);
    EXPECT_TRUE(link.IsReverse());
}
