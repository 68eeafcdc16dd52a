/*
 * Checks a vector whose entries each refer to an element of some other vector. CInts provides the
 * sources, and Read copies out what the mapper shows through the IVector interface. SetSize fixes
 * how many entries exist, SetEntry binds each one to a source and an index, and SetVisibleCount
 * limits how many GetCount reports. Reads and writes go through to the source, so the sources are
 * declared before the mapper and outlive it.
 */
#include "Velmor/Containers/TVectorMapper.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Velmor::Containers;

namespace
{

class CInts final : public virtual IVector<int>
{
public:
    explicit CInts(std::vector<int> values) : mValues(std::move(values)) {}
    int GetCount() const override { return static_cast<int>(mValues.size()); }
    // There is no range check: index must lie from 0 to GetCount() - 1, since a negative one would
    // turn into a huge size_t.
    const int& GetItem(int index) const override { return mValues[static_cast<std::size_t>(index)]; }
    int& GetItem(int index) override { return mValues[static_cast<std::size_t>(index)]; }

private:
    std::vector<int> mValues;
};

std::vector<int> Read(const IVector<int>& vector)
{
    std::vector<int> values;
    for (int i = 0; i < vector.GetCount(); ++i)
        values.push_back(vector.GetItem(i));
    return values;
}

} // namespace

TEST(TVectorMapper, EntriesNameElementsOfSeveralSourcesAndSurviveGrowingAndShrinking)
{
    CInts a({10, 11, 12}), b({20, 21});
    TVectorMapper<int> map;
    ASSERT_TRUE(map.SetSize(2, true));
    map.SetEntry(0, b, 1);
    map.SetEntry(1, a, 2);
    EXPECT_EQ(Read(map), (std::vector<int>{21, 12}));

    // Grown far enough to move its storage: the entries already set still read their elements.
    ASSERT_TRUE(map.SetSize(40, false));
    EXPECT_EQ(map.GetCount(), 40);
    map.SetEntry(39, a, 0);
    // Growing made all 40 entries visible, but just 0, 1 and 39 are bound. Showing two keeps Read
    // away from the unbound ones, while GetItem(39) can still reach a bound entry beyond the
    // visible count.
    map.SetVisibleCount(2);
    EXPECT_EQ(Read(map), (std::vector<int>{21, 12}));
    EXPECT_EQ(static_cast<const TVectorMapper<int>&>(map).GetItem(39), 10);

    // Writes go to the source; a re-set entry reads its new element.
    map.GetItem(0) = 5;
    EXPECT_EQ(b.GetItem(1), 5);
    map.SetEntry(0, a, 1);
    EXPECT_EQ(Read(map), (std::vector<int>{11, 12}));

    // Shrinking below the visible count of 2 must lower that count too, so Read gives one value.
    ASSERT_TRUE(map.SetSize(1, true));
    EXPECT_EQ(Read(map), (std::vector<int>{11}));
}

TEST(TVectorMapper, TheVisibleCountStaysWithinTheEntries)
{
    CInts a({1, 2, 3});
    TVectorMapper<int> map;
    ASSERT_TRUE(map.SetSize(3, true));
    for (int i = 0; i < 3; ++i)
        map.SetEntry(i, a, 2 - i);
    // Requests are clamped to the range from 0 to the size: 7 shows 3 and -1 shows 0. The size
    // itself stays 3, so hidden entries keep their bindings and reappear when the count is raised.
    const struct
    {
        int asked;
        int shown;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {7, 3}, {-1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        map.SetVisibleCount(c.asked);
        EXPECT_EQ(map.GetCount(), c.shown);
        EXPECT_EQ(map.GetSize(), 3);
    }
    map.SetVisibleCount(3);
    EXPECT_EQ(Read(map), (std::vector<int>{3, 2, 1}));
}
