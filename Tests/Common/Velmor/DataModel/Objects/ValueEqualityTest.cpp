/*
 * Checks two equality functors. Numbers count as equal when neither is less than the other, and
 * texts are compared by content, with null as a value of its own.
 */
#include "Velmor/DataModel/Objects/ValueEquality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Velmor::DataModel::Objects;

TEST(ValueEquality, NumbersAreEqualUnlessOrdered)
{
    const double nan = std::nan("");
    // NaN is neither below nor above 1, so the pair counts as equal, unlike with the == operator.
    const struct
    {
        double a;
        double b;
        bool equal;
    } cases[] = {
        {1.0, 1.0, true}, {1.0, 2.0, false}, {0.0, -0.0, true},        {nan, 1.0, true},
        {1.0, nan, true}, {nan, nan, true},  {INFINITY, 1e308, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(ParamFloatEquals()(c.a, c.b), c.equal);
    }
}

TEST(ValueEquality, TextsCompareByBytesAndNullOnlyEqualsNull)
{
    // A separate buffer gives equal text at another address, so comparing pointers would fail.
    const std::string copy = "abc";
    const struct
    {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"abc", copy.c_str(), true}, {"abc", "abd", false},    {"", nullptr, false},
        {nullptr, "", false},        {nullptr, nullptr, true}, {"ab", "abc", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null"));
        EXPECT_EQ(StringEquals()(c.a, c.b), c.equal);
    }
}
