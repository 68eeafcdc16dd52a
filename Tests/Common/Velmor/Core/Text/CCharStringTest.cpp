/*
 * Pins down how CCharString manages its buffer while text is assigned, edited, searched, formatted
 * and converted. Each test builds its own strings, so nothing carries over from one to the next.
 * Capacity counts the terminator and is checked as an exact number in the growth and shrink tests,
 * so a change in rounding shows up there. Several tests pass a string a pointer into its own
 * buffer, which Assign, Insert, Append and Format must survive even when that buffer moves or is
 * overwritten.
 */
#include "Velmor/Core/Text/CCharString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using Velmor::Core::CCharString;

TEST(CCharString, EmptyStringsReadAsEmptyTextAndHoldNoBuffer)
{
    CCharString fromDefault;
    CCharString fromNull(static_cast<const char*>(nullptr));
    CCharString adoptedNull(nullptr, true);
    for (CCharString* string : {&fromDefault, &fromNull, &adoptedNull})
    {
        EXPECT_EQ(string->GetLength(), 0);
        EXPECT_STREQ(string->GetString(), "");
        EXPECT_STREQ(static_cast<const char*>(*string), "");
        // Readers get "" while GetBuffer() shows that nothing is allocated, so code that writes
        // through the buffer has to check it for null.
        EXPECT_EQ(string->GetBuffer(), nullptr);
        EXPECT_EQ(string->Detach(), nullptr);
    }

    CCharString empty("");
    EXPECT_EQ(empty.GetLength(), 0);
    // An empty literal still needs room for its terminator, and one char rounds up to four. A null
    // source allocates nothing.
    EXPECT_EQ(empty.GetCapacity(), 4);
    ASSERT_NE(empty.GetBuffer(), nullptr);
    EXPECT_STREQ(empty.GetBuffer(), "");

    // Assigning null releases the buffer instead of leaving an empty text in it.
    empty = static_cast<const char*>(nullptr);
    EXPECT_EQ(empty.GetBuffer(), nullptr);
    EXPECT_EQ(empty.GetCapacity(), 0);
}

TEST(CCharString, AppendingGrowsByHalfInMultiplesOfFour)
{
    CCharString string;
    // A capacity is recorded when it differs from the last one, so the list shows each
    // reallocation once.
    std::vector<int> capacities;
    for (int i = 0; i < 60; ++i)
    {
        string.Append("x", false);
        if (capacities.empty() || capacities.back() != string.GetCapacity())
            capacities.push_back(string.GetCapacity());
    }
    // Half as much again, rounded up to a multiple of four: 12 grows to 18 and so to 20, 20 to 30
    // and so to 32. The 60 characters need 61 with the terminator, which 48 can't hold, hence 72.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 20, 32, 48, 72}));
    EXPECT_EQ(string.GetLength(), 60);
    EXPECT_EQ(std::string(string), std::string(60, 'x'));
}

TEST(CCharString, AssignShrinksOnlyWhenAllowed)
{
    for (bool allowShrink : {true, false})
    {
        SCOPED_TRACE(allowShrink);
        CCharString string("0123456789");
        // Ten characters and the terminator make 11, rounded up to 12.
        ASSERT_EQ(string.GetCapacity(), 12);
        string.Assign("ab", allowShrink);
        EXPECT_EQ(string, "ab");
        // "ab" needs three chars, so shrinking goes down to 4; otherwise the old block of 12 stays
        // for reuse.
        EXPECT_EQ(string.GetCapacity(), allowShrink ? 4 : 12);
    }
    CCharString string("abc");
    string = string;
    EXPECT_EQ(string, "abc");
    // The source lies inside the string's own buffer and shrinking is allowed, so the old block
    // must stay alive until its text has been copied.
    string.Assign(string.GetStringFrom(1), true);
    EXPECT_EQ(string, "bc");
}

TEST(CCharString, OwnershipTransfers)
{
    // Allocated with new[] to match the delete[] applied to this same pointer after Detach().
    char* buffer = new char[6];
    std::strcpy(buffer, "hello");
    CCharString adopted(buffer, true);
    EXPECT_EQ(adopted.GetBuffer(), buffer);
    EXPECT_EQ(adopted.GetLength(), 5);

    char* copied = new char[4];
    std::strcpy(copied, "abc");
    // With false the constructor copies, so the test still owns the array and frees it itself.
    CCharString copy(copied, false);
    EXPECT_NE(copy.GetBuffer(), copied);
    delete[] copied;

    char* other = new char[3];
    std::strcpy(other, "hi");
    // Adopt() drops the previous text, takes the array over and answers its length. The test must
    // not delete it afterwards.
    EXPECT_EQ(copy.Adopt(other), 2);
    EXPECT_EQ(copy, "hi");

    // Detaching hands the very same pointer back and leaves the string empty, so the caller now
    // has to free it.
    char* detached = adopted.Detach();
    EXPECT_EQ(detached, buffer);
    EXPECT_EQ(adopted.GetLength(), 0);
    delete[] detached;

    // Even an empty string duplicates to a real array holding "", which the caller must delete[];
    // Detach() would give null here.
    char* duplicate = CCharString().Duplicate();
    EXPECT_STREQ(duplicate, "");
    delete[] duplicate;
    duplicate = copy.Duplicate();
    EXPECT_STREQ(duplicate, "hi");
    EXPECT_NE(duplicate, copy.GetString());
    delete[] duplicate;

    CCharString moved(std::move(copy));
    EXPECT_EQ(moved, "hi");
    // Moving hands the buffer over, so the source is left without one.
    EXPECT_EQ(copy.GetBuffer(), nullptr);
}

TEST(CCharString, SubStringsClampTheirRange)
{
    const CCharString source("abcdef");
    // Both ends are inclusive, so {2, 3} gives two characters. A last of -1 runs to the end, a
    // negative first counts as 0, and a reversed range such as {4, 2} is empty.
    const struct
    {
        int first, last;
        const char* expected;
    } cases[] = {
        {2, -1, "cdef"}, {2, 3, "cd"}, {6, 8, ""}, {0, 100, "abcdef"}, {4, 2, ""}, {5, 5, "f"}, {-3, 1, "ab"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // Starting with other text shows that an empty range clears the output instead of leaving
        // it alone.
        CCharString out("previous");
        source.GetSubString(c.first, c.last, out);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(out.GetLength(), static_cast<int>(std::strlen(c.expected)));
    }

    const struct
    {
        int count;
        const char* expected;
    } lefts[] = {{10, "abcdef"}, {3, "abc"}, {0, ""}, {-2, ""}};
    for (const auto& c : lefts)
    {
        SCOPED_TRACE(c.count);
        CCharString out;
        out.AssignLeft(source, c.count, true);
        EXPECT_EQ(out, c.expected);
    }

    CCharString self("abcdef");
    // Source and target are one object, so the characters have to move down within the buffer
    // before the end is cut.
    self.AssignSubString(self, 1, 3, false);
    EXPECT_EQ(self, "bcd");
    self.AssignLeft(self, 2, false);
    EXPECT_EQ(self, "bc");
}

TEST(CCharString, EditsKeepTheTerminatorAndIgnoreOutOfRangeArguments)
{
    CCharString string("abc");
    // Position 3 equals the length, the last valid place, and so appends.
    string.Insert("XY", 3);
    EXPECT_EQ(string, "abcXY");
    string.Insert("-", 0);
    EXPECT_EQ(string, "-abcXY");
    string.Insert("++", 2);
    EXPECT_EQ(string, "-a++bcXY");
    // The text has eight characters, so 9 is the first position past the valid end; INT_MAX would
    // overflow if a length were added to it before the range check.
    for (int position : {-1, 9, INT_MAX})
        string.Insert("!", position);
    string.Insert(nullptr, 0);
    EXPECT_EQ(string, "-a++bcXY");
    // The inserted "XY" is the string's own tail, which shifts or moves to a new block as room is
    // made at the front.
    string.Insert(string.GetStringFrom(6), 0);
    EXPECT_EQ(string, "XY-a++bcXY");

    string.Truncate(4, false);
    EXPECT_EQ(string, "XY-a");
    // A length beyond the end doesn't pad or extend the text.
    string.Truncate(40, true);
    EXPECT_EQ(string, "XY-a");
    string.Truncate(-5, false);
    EXPECT_EQ(string, "");
    // A negative length counts as 0, and without permission to shrink the buffer stays.
    EXPECT_NE(string.GetBuffer(), nullptr);

    string = "ab";
    string.AppendChars("c\0d", 3, false);
    EXPECT_EQ(string.GetLength(), 5);
    // Comparing six bytes covers the embedded NUL and the terminator after it; a string comparison
    // would stop at "abc".
    EXPECT_EQ(std::memcmp(string.GetBuffer(), "abc\0d", 6), 0);
    string.AppendChars("zz", -1, false);
    string.AppendChars(nullptr, 4, false);
    EXPECT_EQ(string.GetLength(), 5);

    string = "self";
    // Appending the string to itself doubles it from 4 to 8 and then to 16 characters. Growth may
    // move the source, so its length and place must be settled first.
    string.Append(string, false);
    string.Append(string.GetString(), false);
    EXPECT_EQ(string, "selfselfselfself");
    string.Append(static_cast<const char*>(nullptr), false);
    string.Append("", false);
    EXPECT_EQ(string.GetLength(), 16);
}

TEST(CCharString, ReserveAndClearKeepOrReleaseMemoryAsAsked)
{
    CCharString string;
    string.Reserve(10, false);
    EXPECT_EQ(string.GetLength(), 0);
    // Reserve() takes a count of characters, so the terminator comes on top.
    EXPECT_GE(string.GetCapacity(), 11);
    ASSERT_NE(string.GetBuffer(), nullptr);
    EXPECT_STREQ(string.GetBuffer(), "");

    string = "abcdef";
    // A request below the current length never cuts the text, even with shrinking allowed.
    string.Reserve(2, true);
    EXPECT_EQ(string, "abcdef");
    string.Reserve(100, false);
    EXPECT_EQ(string, "abcdef");
    EXPECT_GE(string.GetCapacity(), 101);

    string.Clear(false);
    EXPECT_EQ(string.GetLength(), 0);
    EXPECT_STREQ(string.GetString(), "");
    EXPECT_NE(string.GetBuffer(), nullptr);
    string.Clear(true);
    EXPECT_EQ(string.GetBuffer(), nullptr);
}

TEST(CCharString, SearchesFindPositionsOrMinusOne)
{
    const CCharString path("a/b/c");
    // The start is where the backward search begins: -1 or a value past the end means the last
    // character, while 2 skips the slash at 3 and finds the one at 1.
    EXPECT_EQ(path.FindLastChar('/', -1), 3);
    EXPECT_EQ(path.FindLastChar('/', 2), 1);
    EXPECT_EQ(path.FindLastChar('/', 99), 3);
    EXPECT_EQ(path.FindLastChar('x', -1), -1);
    EXPECT_EQ(path.FindChar('/', 2), 3);
    EXPECT_EQ(path.FindChar('/', 4), -1);
    EXPECT_EQ(path.FindChar('/', 6), -1);
    EXPECT_EQ(path.Find("b/", 0), 2);
    EXPECT_EQ(path.Find("b/", 3), -1);
    EXPECT_EQ(path.Find("a", 5), -1);
    EXPECT_EQ(path.Find(nullptr, 0), -1);
    EXPECT_EQ(CCharString().FindLastChar('/', -1), -1);
    EXPECT_STREQ(path.GetStringFrom(2), "b/c");
    EXPECT_STREQ(path.GetStringFrom(5), "");
    // Index 5 is the terminator and 6 lies beyond it; both read as "", as does a negative index.
    EXPECT_STREQ(path.GetStringFrom(6), "");
    EXPECT_STREQ(path.GetStringFrom(-1), "");

    // Matches don't overlap: counting goes on after each whole match, so "aaaa" holds two, not
    // three.
    EXPECT_EQ(CCharString("aaaa").CountOccurrences("aa"), 2);
    EXPECT_EQ(CCharString("abc").CountOccurrences(""), 0);
    EXPECT_EQ(CCharString("abc").CountOccurrences(nullptr), 0);
}

TEST(CCharString, ReplaceAllNeverSearchesTheReplacement)
{
    // Scanning resumes behind the text just replaced, so "/" to "//" ends after two. In "aaa" the
    // first two letters become "b" and the single one left can't match. A null replacement
    // deletes, and an empty pattern matches nothing.
    const struct
    {
        const char *text, *pattern, *replacement, *expected;
        int replaced;
    } cases[] = {
        {"a/b/c", "/", "//", "a//b//c", 2},
        {"aa", "a", "aa", "aaaa", 2},
        {"aaa", "aa", "b", "ba", 1},
        {"abc", "x", "y", "abc", 0},
        {"abc", "", "y", "abc", 0},
        {"abcabc", "bc", nullptr, "aa", 2},
        {"xyz", "xyz", "0123456789", "0123456789", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.pattern);
        CCharString string(c.text);
        EXPECT_EQ(string.ReplaceAll(c.pattern, c.replacement), c.replaced);
        EXPECT_EQ(string, c.expected);
        EXPECT_EQ(string.GetLength(), static_cast<int>(std::strlen(c.expected)));
    }

    CCharString string("abc");
    EXPECT_EQ(string.ReplaceAll("abc", ""), 1);
    EXPECT_EQ(string.GetLength(), 0);
    // When nothing remains, the buffer is released too, not just emptied.
    EXPECT_EQ(string.GetBuffer(), nullptr);
}

TEST(CCharString, NumberConversionReportsWhetherAnythingWasRead)
{
    // Trailing text is ignored, base 0 takes the base from the prefix, and too large a number
    // stops at INT_MAX but still counts as read.
    const struct
    {
        const char* text;
        int base;
        bool read;
        int value;
    } ints[] = {
        {"42", 10, true, 42},
        {" -7x", 10, true, -7},
        {"ff", 16, true, 255},
        {"0x1A", 0, true, 26},
        {"abc", 10, false, 0},
        {"", 10, false, 0},
        {"99999999999", 10, true, INT_MAX},
        {"12", 99, false, 0},
    };
    for (const auto& c : ints)
    {
        SCOPED_TRACE(c.text);
        // Starting at -1 shows that a failed conversion writes 0.
        int value = -1;
        EXPECT_EQ(CCharString(c.text).ToInt(value, c.base), c.read);
        EXPECT_EQ(value, c.value);
    }
    double value = -1;
    EXPECT_TRUE(CCharString("2.5e1").ToDouble(value));
    EXPECT_EQ(value, 25.0);
    EXPECT_FALSE(CCharString("none").ToDouble(value));
    EXPECT_EQ(value, 0.0);
}

TEST(CCharString, FormatReplacesTheTextAndGrowsToFit)
{
    CCharString string("old text that is long");
    string.Reserve(8, false);
    const int capacity = string.GetCapacity();
    ASSERT_TRUE(string.Format("%d-%s", 5, "x"));
    EXPECT_EQ(string, "5-x");
    // The result fits, so formatting reuses the block already there.
    EXPECT_EQ(string.GetCapacity(), capacity);

    CCharString small;
    small.Reserve(3, false);
    ASSERT_TRUE(small.Format("%s and %s", std::string(1000, 'a').c_str(), "more"));
    // 1000 letters, five for " and " and four for "more".
    EXPECT_EQ(small.GetLength(), 1009);
    EXPECT_EQ(std::string(small.GetStringFrom(1000)), " and more");

    small = "abc";
    // Both arguments point into the buffer being replaced, so the result must be complete before
    // the old text is overwritten or freed.
    ASSERT_TRUE(small.Format("[%s][%s]", small.GetString(), small.GetStringFrom(1)));
    EXPECT_EQ(small, "[abc][bc]");
}

TEST(CCharString, ComparesBytewiseWithNullAsEmpty)
{
    const CCharString abc("abc");
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc == CCharString("abc"));
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE("abb" < abc);
    EXPECT_TRUE(CCharString() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(CCharString("") == CCharString());
    // A strict order: a string is never less than itself, as sorting requires.
    EXPECT_FALSE(abc < abc);

    CCharString mixed("MiXeD 42");
    mixed.ToLower();
    EXPECT_EQ(mixed, "mixed 42");
}
