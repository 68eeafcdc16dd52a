/*
 * Checks two iterators that present several child iterators as one sequence, one joining a pair
 * and the other a list that can grow. CListIterator supplies the children from plain vectors. Walk
 * drives an iterator through First, IsDone, GetValue and Next and copies what it yields into
 * strings, so a test can compare whole sequences. Children are passed as unique_ptr, and a null
 * child counts as an empty one.
 */
#include "Velmor/Containers/TConstValueIteratorMux.h"
#include "Velmor/Containers/TConstValueIteratorStdMux.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Velmor::Containers::IConstValueIterator;
using Velmor::Containers::TConstValueIteratorMux;
using Velmor::Containers::TConstValueIteratorStdMux;

namespace
{
class CListIterator final : public IConstValueIterator<const char*>
{
public:
    // The index starts at the end, so the iterator is done until First is called. It is computed
    // from the member, not from the moved parameter, so mValues must stay declared before mIndex.
    explicit CListIterator(std::vector<const char*> values) : mValues(std::move(values)), mIndex(mValues.size()) {}
    bool IsDone() const override { return mIndex >= mValues.size(); }
    void Close() override { mIndex = mValues.size(); }
    void First() override { mIndex = 0; }
    void Next() override
    {
        // Stopping at the size keeps a finished iterator finished, however often Next is called.
        if (mIndex < mValues.size())
            ++mIndex;
    }
    const char* GetValue() const override { return IsDone() ? nullptr : mValues[mIndex]; }

private:
    std::vector<const char*> mValues;
    std::size_t mIndex;
};

std::unique_ptr<IConstValueIterator<const char*>> List(std::vector<const char*> values)
{
    return std::make_unique<CListIterator>(std::move(values));
}

// First is needed even for a fresh iterator, which stands at its end until then. IsDone is tested
// before each read because a finished CListIterator gives null, which cannot become a std::string.
std::vector<std::string> Walk(IConstValueIterator<const char*>& iterator)
{
    std::vector<std::string> values;
    for (iterator.First(); !iterator.IsDone(); iterator.Next())
        values.emplace_back(iterator.GetValue());
    return values;
}
} // namespace

TEST(TConstValueIteratorMux, WalksTheFirstThenTheSecond)
{
    const struct
    {
        std::vector<const char*> first;
        std::vector<const char*> second;
        std::vector<std::string> expected;
    } cases[] = {
        {{"a", "b"}, {"c"}, {"a", "b", "c"}},
        {{}, {"c", "d"}, {"c", "d"}},
        {{"a"}, {}, {"a"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected.size());
        TConstValueIteratorMux<const char*> mux(List(c.first), List(c.second));
        EXPECT_EQ(Walk(mux), c.expected);
        EXPECT_EQ(Walk(mux), c.expected); // starts over
    }

    TConstValueIteratorMux<const char*> withNull(nullptr, List({"x"}));
    EXPECT_EQ(Walk(withNull), (std::vector<std::string>{"x"}));

    TConstValueIteratorMux<const char*> closed(List({"a"}), List({"b"}));
    // First comes before Close so that the done state results from Close, not from an iterator
    // that was never started. At this point "a" is current and "b" is still to come.
    closed.First();
    closed.Close();
    EXPECT_TRUE(closed.IsDone());
}

TEST(TConstValueIteratorStdMux, SkipsEmptyAndNullIterators)
{
    // Gaps sit at the start, in the middle and at the end. After "b" a single Next must pass a
    // null and an empty child to reach "c", and after "c" the trailing empty child must not yield
    // anything.
    TConstValueIteratorStdMux<const char*>::Iterators iterators;
    iterators.push_back(List({}));
    iterators.push_back(List({"a", "b"}));
    iterators.push_back(nullptr);
    iterators.push_back(List({}));
    iterators.push_back(List({"c"}));
    iterators.push_back(List({}));
    TConstValueIteratorStdMux<const char*> mux(std::move(iterators));
    EXPECT_TRUE(mux.IsDone()); // nothing before First
    EXPECT_EQ(Walk(mux), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Walk(mux), (std::vector<std::string>{"a", "b", "c"}));

    mux.First();
    mux.Close();
    EXPECT_TRUE(mux.IsDone());
    mux.Next(); // harmless when done
    EXPECT_TRUE(mux.IsDone());

    TConstValueIteratorStdMux<const char*> onlyEmpty;
    onlyEmpty.Add(List({}));
    onlyEmpty.Add(nullptr);
    EXPECT_TRUE(Walk(onlyEmpty).empty());
    EXPECT_TRUE(Walk(*std::make_unique<TConstValueIteratorStdMux<const char*>>()).empty());
}
