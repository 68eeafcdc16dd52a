/*
 * Table-driven checks of the functions that turn a stored text attribute into a bool, number,
 * color or path. Each row's text goes into a fresh container under the name "v", a reader is
 * called on it, and the result is compared with the row. In the first three tables a null value
 * stands for a container without "v", so absent and empty text are checked separately.
 */
#include "Velmor/Containers/AttributeReaders.h"

#include "Velmor/Containers/CNamedAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Velmor::Containers;

namespace
{
// A null value would be stored as an empty string, not left out, so callers build a plain
// container when they need the attribute absent.
CNamedAttributes With(const char* value)
{
    CNamedAttributes attributes;
    attributes.SetValue("v", value);
    return attributes;
}
} // namespace

TEST(AttributeReaders, BooleansAndEquality)
{
    // The two readers are not opposites: "TRUE", "yes", empty and absent make both return false,
    // hence one column for each.
    const struct
    {
        const char* value; // null: absent
        bool isTrue;
        bool isFalse;
    } cases[] = {
        {"true", true, false},  {"1", true, false},    {"false", false, true}, {"0", false, true},
        {"TRUE", false, false}, {"yes", false, false}, {"", false, false},     {nullptr, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "<absent>");
        const CNamedAttributes attributes = c.value != nullptr ? With(c.value) : CNamedAttributes();
        EXPECT_EQ(IsAttributeTrue(attributes, "v"), c.isTrue);
        EXPECT_EQ(IsAttributeFalse(attributes, "v"), c.isFalse);
    }

    const CNamedAttributes attributes = With("Knob");
    EXPECT_TRUE(IsAttributeEqual(attributes, "v", "Knob"));
    EXPECT_FALSE(IsAttributeEqual(attributes, "v", "knob"));
    // A null comparand matches only an absent attribute, so it fails here and succeeds for
    // "absent" below.
    EXPECT_FALSE(IsAttributeEqual(attributes, "v", nullptr));
    EXPECT_FALSE(IsAttributeEqual(attributes, "absent", "Knob"));
    EXPECT_TRUE(IsAttributeEqual(attributes, "absent", nullptr));
}

TEST(AttributeReaders, Numbers)
{
    // The leading number counts and trailing text is ignored; with no number, as in "yes" or "",
    // the default comes back. The integer reader stops at the "e" of "1e3" and the "x" of "0x10",
    // giving 1 and 0, while the floating readers give 1000 and 16. Too large an integer is clamped
    // to 2147483647.
    const struct
    {
        const char* value; // null: absent
        int intResult;
        double doubleResult;
    } cases[] = {
        {"12px", 12, 12.0}, {"true", 1, 1.0},    {"false", 0, 0.0}, {"yes", -5, -5.5},
        {"", -5, -5.5},     {nullptr, -5, -5.5}, {" -3", -3, -3.0}, {"2.75", 2, 2.75},
        {"1e3", 1, 1000.0}, {"0x10", 0, 16.0},   {"+7", 7, 7.0},    {"99999999999", 2147483647, 99999999999.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "<absent>");
        const CNamedAttributes attributes = c.value != nullptr ? With(c.value) : CNamedAttributes();
        EXPECT_EQ(GetIntAttribute(attributes, "v", -5), c.intResult);
        EXPECT_DOUBLE_EQ(GetDoubleAttribute(attributes, "v", -5.5), c.doubleResult);
        EXPECT_FLOAT_EQ(GetFloatAttribute(attributes, "v", -5.5f), static_cast<float>(c.doubleResult));
    }
}

TEST(AttributeReaders, Colors)
{
    // Differs from every parsed result below, so "#" giving black cannot be mistaken for the
    // fallback.
    const CAttributeColor fallback{1, 2, 3};
    // "#F80" is read as 0x000F80, which splits into 0x00, 0x0F and 0x80, that is 0, 15 and 128.
    const struct
    {
        const char* value; // null: absent
        CAttributeColor expected;
    } cases[] = {
        {"#FF8000", {255, 128, 0}}, {"#ff8000", {255, 128, 0}}, {"#F80", {0, 15, 128}},       // no short form
        {"red", {1, 2, 3}},         {nullptr, {1, 2, 3}},       {"#12FF8000", {255, 128, 0}}, // the low 24 bits
        {"#", {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "<absent>");
        const CNamedAttributes attributes = c.value != nullptr ? With(c.value) : CNamedAttributes();
        EXPECT_EQ(GetColorAttribute(attributes, "v", fallback), c.expected);
    }
}

TEST(AttributeReaders, Paths)
{
    // The base is a directory, so ".." removes its last segment. Backslashes become slashes, and
    // "C:" is an ordinary relative segment.
    const struct
    {
        const char* value;
        const char* base;
        const char* expected;
    } cases[] = {
        {"../c.png", "/a/b", "/a/c.png"},
        {"/x/y.png", "/a/b", "/x/y.png"},
        {"./img//k.png", "/a/b/", "/a/b/img/k.png"},
        {"C:\\skins\\k.png", "/a", "/a/C:/skins/k.png"},
        {"k.png", "", "k.png"},
        {"k.png", nullptr, "k.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The caller owns the array and frees it with delete[]. It must outlive the temporary
        // container, which is gone after this statement.
        const std::unique_ptr<char[]> path(GetPathAttribute(With(c.value), "v", c.base));
        ASSERT_NE(path, nullptr);
        EXPECT_STREQ(path.get(), c.expected);
    }
    EXPECT_EQ(GetPathAttribute(CNamedAttributes(), "v", "/a"), nullptr);
}
