/*
 * Checks the link that writes a parameter's value and unit as text into a string parameter. It
 * writes when enabled and again on each value or unit change tested, until it is disabled or its
 * source is detached.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamToStringLink.h"

#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CTestParam;
using Velmor::DataModel::Testing::CTestString;
using Velmor::DataModel::Testing::TextOf;

TEST(CCaptureParamToStringLink, ShowsTheParameterTextWithItsUnitOnceEnabled)
{
    CTestParam param(0.0, 10.0, 3.5);
    param.GetInfoObject().SetUnit("dB");
    CTestString text;
    // Marks the string so that a write by the constructor would be noticed.
    text.SetValue("untouched");
    CCaptureParamToStringLink link(&param, &text);
    EXPECT_STREQ(text.GetValue(), "untouched");

    link.SetEnabled(true);
    EXPECT_EQ(std::string(text.GetValue()), TextOf(param) + " dB");
    param.SetValue(7.25);
    EXPECT_EQ(std::string(text.GetValue()), TextOf(param) + " dB");

    // The value stays the same here; a new unit alone has to renew the text.
    param.GetInfoObject().SetUnit("Hz");
    EXPECT_EQ(std::string(text.GetValue()), TextOf(param) + " Hz");

    link.SetEnabled(false);
    param.GetInfoObject().SetUnit("ms");
    EXPECT_EQ(std::string(text.GetValue()), TextOf(param) + " Hz");
}

TEST(CCaptureParamToStringLink, StopsFollowingADetachedSource)
{
    CTestParam param(0.0, 10.0, 1.0);
    CTestString text;
    CCaptureParamToStringLink link(&param, &text);
    link.SetEnabled(true);
    link.SetSource(nullptr);
    // Copied into its own string, so the comparison does not depend on the buffer behind GetValue.
    const std::string before = text.GetValue();
    param.SetValue(9.0);
    // The value and the unit are changed separately, as the link has to stop following both.
    param.GetInfoObject().SetUnit("x");
    EXPECT_EQ(std::string(text.GetValue()), before);
}
