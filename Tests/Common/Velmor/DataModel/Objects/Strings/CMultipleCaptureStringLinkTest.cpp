/*
 * Checks a link that joins the texts of several source strings, in the order they were added, and
 * writes the result to its target.
 */
#include "Velmor/DataModel/Objects/Strings/CMultipleCaptureStringLink.h"

#include "Common/Velmor/DataModel/Objects/ModelTestObjects.h"

#include <gtest/gtest.h>

using namespace Velmor::DataModel;
using namespace Velmor::DataModel::Objects;
using Velmor::DataModel::Testing::CTestString;

TEST(CMultipleCaptureStringLink, JoinsTheSourceTextsWithTheSeparator)
{
    CTestString a;
    CTestString b;
    CTestString c;
    CTestString target;
    a.SetValue("a");
    b.SetValue("b");
    c.SetValue("c");
    CMultipleCaptureStringLink link;
    link.AddSource(&a);
    link.AddTarget(&target);
    link.SetEnabled(true);
    EXPECT_STREQ(target.GetValue(), "a");

    link.SetSeparator("/");
    // The link is already enabled, so added sources and later edits reach the target without
    // another call.
    link.AddSource(&b);
    link.AddSource(&c);
    EXPECT_STREQ(target.GetValue(), "a/b/c");
    b.SetValue("bee");
    EXPECT_STREQ(target.GetValue(), "a/bee/c");
}

TEST(CMultipleCaptureStringLink, ATargetThatIsAlsoASourceReceivesTheJoinedText)
{
    CTestString a;
    CTestString b;
    a.SetValue("x");
    b.SetValue("y");
    CMultipleCaptureStringLink link;
    link.SetSeparator("+");
    link.SetUpdateOnlyOnSourceChange(true);
    link.AddSource(&a);
    link.AddSource(&b);
    link.AddTarget(&a);
    link.SetEnabled(true);

    // Expecting "x+z" shows that enabling wrote nothing, or a would already be "x+y", and that
    // writing to a, itself a source, starts no second join.
    b.SetValue("z");
    EXPECT_STREQ(a.GetValue(), "x+z");
}
