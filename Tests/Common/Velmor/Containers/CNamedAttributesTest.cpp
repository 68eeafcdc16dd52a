/*
 * Checks the string container through its setters and getters, its paired iterators and its
 * copies. Entries turns a container into a sorted map, so the iterator and copy tests compare
 * whole contents without depending on the order of iteration. That comparison relies on the names
 * and values iterators visiting entries in the same order.
 */
#include "Velmor/Containers/CNamedAttributes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using Velmor::Containers::CNamedAttributes;
using Velmor::Containers::IConstNamedAttributes;

namespace
{
/** The entries as the names and values iterators give them, walked side by side. */
std::map<std::string, std::string> Entries(const IConstNamedAttributes& attributes)
{
    std::map<std::string, std::string> entries;
    const auto names = attributes.CreateNamesIterator();
    const auto values = attributes.CreateValuesIterator();
    names->First();
    values->First();
    // Only the names iterator drives the loop; the checks on values inside and after it fail if
    // the two differ in length.
    while (!names->IsDone())
    {
        EXPECT_FALSE(values->IsDone());
        // The insertion reports false for a name already in the map, so an entry visited twice
        // fails here.
        EXPECT_TRUE(entries.emplace(names->GetValue(), values->GetValue()).second);
        names->Next();
        values->Next();
    }
    EXPECT_TRUE(values->IsDone());
    return entries;
}
} // namespace

TEST(CNamedAttributes, SetGetAndRemove)
{
    CNamedAttributes attributes;
    attributes.SetValue("a", "1");
    attributes.SetValue("A", "upper"); // names are case-sensitive
    attributes.SetValue("empty", "");
    attributes.SetValue("null", nullptr);
    attributes.SetValue("", "ignored");
    attributes.SetValue(nullptr, "ignored");

    // The four are "a", "A", "empty" and "null"; the calls with an empty or null name add nothing.
    EXPECT_EQ(attributes.GetCount(), 4);
    EXPECT_STREQ(attributes.GetValue("a"), "1");
    EXPECT_STREQ(attributes.GetValue("A"), "upper");
    EXPECT_STREQ(attributes.GetValue("empty"), "");
    // A null value is stored as an empty string, which keeps a null result free to mean that the
    // name is absent.
    EXPECT_STREQ(attributes.GetValue("null"), "");
    EXPECT_EQ(attributes.GetValue(""), nullptr);
    EXPECT_EQ(attributes.GetValue("missing"), nullptr);
    EXPECT_EQ(attributes.GetValue(nullptr), nullptr);

    attributes.SetValue("a", "2");
    EXPECT_STREQ(attributes.GetValue("a"), "2");
    // A value taken from the entry itself survives being set again.
    attributes.SetValue("a", attributes.GetValue("a"));
    EXPECT_STREQ(attributes.GetValue("a"), "2");

    attributes.RemoveValue("a");
    // Removing an unknown or null name is a no-op, so the count falls only from 4 to 3.
    attributes.RemoveValue("missing");
    attributes.RemoveValue(nullptr);
    EXPECT_EQ(attributes.GetValue("a"), nullptr);
    EXPECT_EQ(attributes.GetCount(), 3);

    attributes.Clear();
    EXPECT_EQ(attributes.GetCount(), 0);
    EXPECT_EQ(attributes.GetValue("A"), nullptr);
}

TEST(CNamedAttributes, IteratorsWalkNamesAndValuesSideBySide)
{
    CNamedAttributes attributes;
    EXPECT_TRUE(Entries(attributes).empty());
    // With no entries, First must land directly on the done state.
    const auto empty = attributes.CreateNamesIterator();
    empty->First();
    EXPECT_TRUE(empty->IsDone());

    std::map<std::string, std::string> expected;
    for (int i = 0; i < 40; ++i) // enough to grow past the initial buckets
    {
        const std::string name = "n" + std::to_string(i);
        attributes.SetValue(name.c_str(), std::to_string(i * 7).c_str());
        expected[name] = std::to_string(i * 7);
    }
    // The names run from "n0" to "n39" with values "0" to "273"; an entry lost or doubled during
    // growth would break the match.
    EXPECT_EQ(Entries(attributes), expected);

    // Setting a present name while iterating is allowed.
    const auto names = attributes.CreateNamesIterator();
    // Replacing a value must leave the iterator's position valid. Adding or removing names during
    // a walk is not covered here.
    for (names->First(); !names->IsDone(); names->Next())
        attributes.SetValue(names->GetValue(), "x");
    for (const auto& [name, value] : Entries(attributes))
        EXPECT_EQ(value, "x") << name;

    // The finished iterator is rewound first, so that the done state below comes from Close and
    // not from the earlier loop.
    names->First();
    names->Close();
    EXPECT_TRUE(names->IsDone());
}

TEST(CNamedAttributes, CopiesAreIndependent)
{
    CNamedAttributes original;
    original.SetValue("a", "1");
    original.SetValue("b", "2");

    CNamedAttributes copy(original);
    // The cast hides the concrete type, so this goes through the interface overload and not the
    // copy constructor.
    CNamedAttributes fromInterface(static_cast<const IConstNamedAttributes&>(original));
    CNamedAttributes assigned;
    // This entry must vanish, since assignment replaces the contents and does not merge them.
    assigned.SetValue("old", "gone");
    assigned = static_cast<const IConstNamedAttributes&>(original);
    CNamedAttributes copyAssigned;
    copyAssigned = original;

    // One value is overwritten and one name added after copying, so storage shared with any copy
    // would show up in the comparison.
    original.SetValue("a", "changed");
    original.SetValue("c", "3");
    const std::map<std::string, std::string> expected = {{"a", "1"}, {"b", "2"}};
    for (const CNamedAttributes* attributes : {&copy, &fromInterface, &assigned, &copyAssigned})
        EXPECT_EQ(Entries(*attributes), expected);

    // Clearing the target before reading the source would lose everything here.
    copy = copy; // self-assignment keeps the entries
    EXPECT_EQ(Entries(copy), expected);
}
