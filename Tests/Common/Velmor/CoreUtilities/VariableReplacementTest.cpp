/*
 * Runs delimiter-based text replacement over fixed tables and checks the resulting text, the
 * changed flag and the length limit. A small map-backed attribute class plays two parts: the
 * resolver that answers names, and the attribute set whose values get rewritten. Its iterators
 * read the map directly, so the map has to outlive them.
 */
#include "Velmor/CoreUtilities/VariableReplacement.h"

#include "Velmor/Containers/INamedAttributes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using Velmor::Containers::IConstValueIterator;
using Velmor::Core::CCharString;
using Velmor::CoreUtilities::ReplaceDelimitedVariables;
using Velmor::CoreUtilities::ReplaceVariablesInAttributes;

namespace
{
/** Named attributes over an ordered map, enough to drive the replacement. */
class CMapAttributes final : public Velmor::Containers::INamedAttributes
{
public:
    CMapAttributes(std::initializer_list<std::pair<const std::string, std::string>> entries) : mMap(entries) {}
    const char* GetValue(const char* name) const override
    {
        // A null name must not reach find, which would build a std::string from it. An empty value
        // still gives a non-null pointer, which keeps it distinct from an unknown name.
        const auto found = name != nullptr ? mMap.find(name) : mMap.end();
        return found != mMap.end() ? found->second.c_str() : nullptr;
    }
    std::unique_ptr<IConstValueIterator<const char*>> CreateNamesIterator() const override
    {
        return std::make_unique<CIterator>(mMap, true);
    }
    std::unique_ptr<IConstValueIterator<const char*>> CreateValuesIterator() const override
    {
        return std::make_unique<CIterator>(mMap, false);
    }
    void SetValue(const char* name, const char* value) override { mMap[name] = value; }
    void RemoveValue(const char* name) override { mMap.erase(name); }
    void Clear() override { mMap.clear(); }
    int GetCount() const override { return static_cast<int>(mMap.size()); }

    std::map<std::string, std::string> mMap;

private:
    class CIterator final : public IConstValueIterator<const char*>
    {
    public:
        // Starts at the end, so IsDone is true until First is called.
        CIterator(const std::map<std::string, std::string>& map, bool names)
            : mMap(map), mNames(names), mCurrent(map.end())
        {
        }
        bool IsDone() const override { return mCurrent == mMap.end(); }
        void Close() override { mCurrent = mMap.end(); }
        void First() override { mCurrent = mMap.begin(); }
        void Next() override { ++mCurrent; }
        const char* GetValue() const override { return mNames ? mCurrent->first.c_str() : mCurrent->second.c_str(); }

    private:
        const std::map<std::string, std::string>& mMap;
        bool mNames;
        std::map<std::string, std::string>::const_iterator mCurrent;
    };
};
} // namespace

TEST(VariableReplacement, ReplacesKnownNamesBetweenDelimiters)
{
    // The name x is left out so that it can serve as the unknown one.
    const CMapAttributes resolver{{"w", "10"}, {"a", "1"}, {"b", "2"}, {"long", "$w$"}, {"empty", ""}};
    // An unknown name keeps its delimiters, but its closing one can still open the next name: in
    // "$x$a$" the "$x" stays and "$a$" becomes 1, giving "$x1".
    const struct
    {
        const char* text;
        bool changed;
        const char* expected;
    } cases[] = {
        {"w=$w$px", true, "w=10px"}, {"$a$-$b$", true, "1-2"},
        {"$a$$b$", true, "12"},      {"$a$b$", true, "12"}, // the closing '$' of a opens b
        {"$$", false, "$$"},         {"$x$", false, "$x$"},
        {"$x$a$", true, "$x1"},      {"cost: $", false, "cost: $"},
        {"plain", false, "plain"},   {"", false, ""},
        {"$long$", true, "$w$"}, // values are not replaced again
        {"[$empty$]", true, "[]"},   {"$a$ and $x$ and $b$!", true, "1 and $x$ and 2!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CCharString text(c.text);
        EXPECT_EQ(ReplaceDelimitedVariables(resolver, text, '$'), c.changed);
        EXPECT_STREQ(text.GetString(), c.expected);
    }

    CCharString percent("%a%/%b%");
    EXPECT_TRUE(ReplaceDelimitedVariables(resolver, percent, '%'));
    EXPECT_STREQ(percent.GetString(), "1/2");
}

TEST(VariableReplacement, RefusesToBuildBeyondTheLimit)
{
    const CMapAttributes resolver{{"a", "12345"}, {"e", ""}};
    // The limit applies to the built result, not the input: "$e$$e$abc" has nine characters but
    // yields three, which fits a limit of 3. "x$a$y" needs 1 + 5 + 1 = 7, so 7 passes and 6 is
    // refused with the text left as it was.
    const struct
    {
        const char* text;
        std::size_t limit;
        bool tooLong;
        const char* expected;
    } cases[] = {
        {"$a$$a$", 10, false, "1234512345"}, {"$a$$a$", 9, true, "$a$$a$"}, {"x$a$y", 7, false, "x12345y"},
        {"x$a$y", 6, true, "x$a$y"},         {"$e$$e$abc", 3, false, "abc"}, {"plain text", 1, false, "plain text"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.limit));
        CCharString text(c.text);
        // Starts as the opposite of the expected answer, so the call has to write it in both
        // outcomes.
        bool tooLong = !c.tooLong;
        // A refused replacement counts as unchanged, so the expected result is simply whether the
        // two texts differ.
        EXPECT_EQ(ReplaceDelimitedVariables(resolver, text, '$', c.limit, tooLong), std::string(c.expected) != c.text);
        EXPECT_EQ(tooLong, c.tooLong);
        EXPECT_STREQ(text.GetString(), c.expected);
    }
}

TEST(VariableReplacement, ReplacesInEveryAttributeValue)
{
    const CMapAttributes resolver{{"size", "12"}, {"color", "#FF0000"}};
    CMapAttributes attributes{{"width", "$size$px"}, {"fill", "$color$"}, {"id", "knob"}, {"other", "$unknown$"}};
    EXPECT_TRUE(ReplaceVariablesInAttributes(resolver, attributes, '$'));
    const std::map<std::string, std::string> expected = {
        {"width", "12px"}, {"fill", "#FF0000"}, {"id", "knob"}, {"other", "$unknown$"}};
    EXPECT_EQ(attributes.mMap, expected);

    // The value "$unknown$" still holds delimiters, yet a second pass reports no change because
    // nothing was replaced.
    EXPECT_FALSE(ReplaceVariablesInAttributes(resolver, attributes, '$'));
    EXPECT_EQ(attributes.mMap, expected);
}
