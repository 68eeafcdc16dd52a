/*
 * Checks that a tokenizer over a CCharString yields the same tokens forwards and backwards. A walk
 * starts with First() or Last(), goes on with Next() or Previous(), and reads GetToken() while
 * IsDone() is false. The two helpers run such a walk to its end, and the other tests change
 * direction or stop midway.
 */
#include "Velmor/Core/Text/CCharStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Velmor::Core::CCharString;
using Velmor::Core::CCharStringTokenizer;

namespace
{
// Collects the tokens from First() to the end; each is copied into a std::string, so the list
// doesn't depend on the tokenizer afterwards.
std::vector<std::string> Forward(const CCharString& source, char separator)
{
    std::vector<std::string> tokens;
    CCharStringTokenizer tokenizer(source, separator);
    for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
        tokens.emplace_back(tokenizer.GetToken());
    return tokens;
}

// The mirror walk, from Last() towards the front.
std::vector<std::string> Backward(const CCharString& source, char separator)
{
    std::vector<std::string> tokens;
    CCharStringTokenizer tokenizer(source, separator);
    for (tokenizer.Last(); !tokenizer.IsDone(); tokenizer.Previous())
        tokens.emplace_back(tokenizer.GetToken());
    return tokens;
}
} // namespace

TEST(CCharStringTokenizer, SplitsIntoSeparatorsPlusOneTokensBothWays)
{
    using Tokens = std::vector<std::string>;
    // Each separator parts two tokens, so ",," gives three empty ones and "a," ends with an empty
    // one. The empty source is the exception and gives none.
    const struct
    {
        const char* source;
        Tokens forward;
    } cases[] = {
        {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}, {"a,", {"a", ""}},    {",", {"", ""}},
        {"abc", {"abc"}},         {"", {}},          {",,", {"", "", ""}}, {"one,two,three", {"one", "two", "three"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        const CCharString source(c.source);
        EXPECT_EQ(Forward(source, ','), c.forward);
        // The expected order is the forward list reversed, so both directions are held to a single
        // table.
        const Tokens backward(c.forward.rbegin(), c.forward.rend());
        EXPECT_EQ(Backward(source, ','), backward);
    }
}

TEST(CCharStringTokenizer, TurningAroundMovesOnFromTheCurrentToken)
{
    const CCharString source("a,b,c");
    CCharStringTokenizer tokenizer(source, ',');
    tokenizer.First();
    tokenizer.Next();
    EXPECT_EQ(tokenizer.GetToken(), "b");
    // A turn moves to the neighbour of the current token: from "b" back to "a", without giving "b"
    // a second time.
    tokenizer.Previous();
    EXPECT_EQ(tokenizer.GetToken(), "a");
    tokenizer.Next();
    EXPECT_EQ(tokenizer.GetToken(), "b");
    tokenizer.Next();
    EXPECT_EQ(tokenizer.GetToken(), "c");
    tokenizer.Previous();
    EXPECT_EQ(tokenizer.GetToken(), "b");

    tokenizer.Last();
    EXPECT_EQ(tokenizer.GetToken(), "c");
    // Stepping past either end finishes the walk, and GetToken() then reads as "".
    tokenizer.Next();
    EXPECT_TRUE(tokenizer.IsDone());
    EXPECT_EQ(tokenizer.GetToken(), "");

    tokenizer.First();
    tokenizer.Previous();
    EXPECT_TRUE(tokenizer.IsDone());
}

TEST(CCharStringTokenizer, FinishedStaysFinished)
{
    const CCharString source("a,b");
    CCharStringTokenizer tokenizer(source, ',');
    tokenizer.First();
    tokenizer.Finish();
    EXPECT_TRUE(tokenizer.IsDone());
    // Neither direction leaves the finished state; in the tests a new walk begins with First() or
    // Last().
    tokenizer.Next();
    EXPECT_TRUE(tokenizer.IsDone());
    tokenizer.Previous();
    EXPECT_TRUE(tokenizer.IsDone());
    EXPECT_EQ(tokenizer.GetToken(), "");

    const CCharString empty;
    CCharStringTokenizer none(empty, ',');
    none.First();
    EXPECT_TRUE(none.IsDone());
    none.Last();
    EXPECT_TRUE(none.IsDone());
}
