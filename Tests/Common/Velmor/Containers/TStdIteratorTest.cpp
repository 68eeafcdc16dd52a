/*
 * Checks iterators that walk a map and give either the held objects or the keys. The maps come in
 * two shapes, with TOwnership stored by value or reached through a pointer, and from both the
 * standard library and Boost. VisitIds runs one First, IsDone, Next walk and gathers the ids, so
 * the object iterators can share it in their const and non-const forms.
 */
#include "Velmor/Containers/TStdIterator.h"
#include "Velmor/Containers/TStdConstIterator.h"
#include "Velmor/Containers/TStdConstValueIterator.h"
#include "Velmor/Core/Ownership/TOwnership.h"

#include <gtest/gtest.h>

#include <boost/unordered_map.hpp>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

using namespace Velmor::Containers;
using Velmor::Core::TOwnership;

namespace
{
class IItem
{
public:
    // Virtual because a CItem is handled through IItem pointers and may be deleted through one.
    virtual ~IItem() = default;
    virtual int GetId() const = 0;
};

class CItem : public IItem
{
public:
    explicit CItem(int id) : mId(id) {}
    int GetId() const override { return mId; }

private:
    int mId;
};

// Collects into a std::set because an unordered map promises no order; the comparison then depends
// on the ids alone.
template <class Iterator>
std::set<int> VisitIds(Iterator& iterator)
{
    std::set<int> ids;
    for (iterator.First(); !iterator.IsDone(); iterator.Next())
        ids.insert(iterator.GetValue()->GetId());
    return ids;
}
} // namespace

TEST(TStdIterator, VisitsEveryHeldObjectOnceThenStaysFinished)
{
    boost::unordered_map<std::string, TOwnership<IItem>> map;
    for (int id = 1; id <= 5; ++id)
        map.emplace(std::to_string(id), TOwnership<IItem>(new CItem(id), true));

    TStdIterator<IItem, decltype(map)> iterator(map);
    EXPECT_EQ(VisitIds(iterator), (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(iterator.IsDone());
    // Stepping past the end must change nothing: the iterator stays done and GetValue gives null
    // instead of reading the map's end position.
    iterator.Next();
    EXPECT_TRUE(iterator.IsDone());
    EXPECT_EQ(iterator.GetValue(), nullptr);

    // First makes the finished iterator usable again, so the done state after Close comes from
    // Close itself.
    iterator.First();
    EXPECT_FALSE(iterator.IsDone());
    iterator.Close();
    EXPECT_TRUE(iterator.IsDone());

    TStdConstIterator<IItem, decltype(map)> constIterator(map);
    EXPECT_EQ(VisitIds(constIterator), (std::set<int>{1, 2, 3, 4, 5}));
}

TEST(TStdIterator, EmptyMapIsDoneAtFirst)
{
    std::unordered_map<std::string, TOwnership<IItem>*> map;
    TStdIterator<IItem, decltype(map)> iterator(map);
    iterator.First();
    EXPECT_TRUE(iterator.IsDone());
    TStdConstValueIterator<const char*, decltype(map)> names(map);
    names.First();
    EXPECT_TRUE(names.IsDone());
}

TEST(TStdConstValueIterator, GivesTheKeysAsText)
{
    // Holds the TOwnership objects while map stores plain pointers to them. It is declared first,
    // so it is destroyed after map.
    std::unordered_map<std::string, std::unique_ptr<TOwnership<IItem>>> owners;
    boost::unordered_map<std::string, TOwnership<IItem>*> map;
    for (const char* name : {"alpha", "beta", "gamma"})
    {
        // The id comes from the current number of owners, so the three items get different ids.
        // That is what lets the last check count three distinct objects.
        owners[name] = std::make_unique<TOwnership<IItem>>(new CItem(static_cast<int>(owners.size())), true);
        map[name] = owners[name].get();
    }
    TStdConstValueIterator<const char*, decltype(map)> names(map);
    std::set<std::string> seen;
    for (names.First(); !names.IsDone(); names.Next())
        seen.insert(names.GetValue());
    EXPECT_EQ(seen, (std::set<std::string>{"alpha", "beta", "gamma"}));

    TStdIterator<IItem, decltype(map)> objects(map);
    EXPECT_EQ(VisitIds(objects).size(), 3u);
}
