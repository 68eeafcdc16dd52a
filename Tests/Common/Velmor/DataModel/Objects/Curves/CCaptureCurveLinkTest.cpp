/*
 * Checks that an enabled link carries its source's value to its destination, both the value
 * present when the link is set up and those written later. In each case the destination must hold
 * a copy, not the source's own object or buffer.
 */
#include "Velmor/DataModel/Objects/Curves/CCaptureCurveLink.h"

#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureStringLink.h"
#include "Velmor/Math/CConstantFunction.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velmor;
using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CTestCurve;
using Velmor::DataModel::Testing::CTestString;

TEST(CCaptureCurveLink, DestinationKeepsItsOwnCopyOfTheSourceCurve)
{
    CTestCurve source;
    CTestCurve destination;
    // Written before the link exists, so the 2.0 read below can only come from the link passing on
    // the source's current value.
    source.SetValue(Math::CConstantFunction(2.0));
    CCaptureCurveLink link(&source, &destination);
    link.SetEnabled(true);
    EXPECT_EQ(destination.GetValue().Evaluate(0.0), 2.0);
    EXPECT_NE(&destination.GetValue(), &source.GetValue());

    source.SetValue(Math::CConstantFunction(3.0));
    EXPECT_EQ(destination.GetValue().Evaluate(5.0), 3.0);
}

TEST(CCaptureStringLink, DestinationKeepsItsOwnCopyOfTheSourceText)
{
    CTestString source;
    CTestString destination;
    CCaptureStringLink link(&source, &destination);
    link.SetEnabled(true);
    char text[] = "gain";
    source.SetValue(text);
    // Changing the caller's buffer after the write must not reach the stored text.
    text[0] = 'r';
    EXPECT_STREQ(destination.GetValue(), "gain");
    EXPECT_NE(destination.GetValue(), source.GetValue());
}
