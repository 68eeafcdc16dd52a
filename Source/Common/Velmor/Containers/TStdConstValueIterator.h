#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Containers/TStdMapIteration.h"

namespace Velmor::Containers
{

/** Iterates the keys of a hash map (its names, for text keys as C strings). The map must outlive
    the iterator and stay unchanged. */
template <class V, class Map>
class TStdConstValueIterator : public IConstValueIterator<V>
{
public:
    explicit TStdConstValueIterator(const Map& map) noexcept : mWalk(map) {}

    bool IsDone() const override { return mWalk.IsDone(); }
    void Close() override { mWalk.Close(); }
    void First() override { mWalk.First(); }
    void Next() override { mWalk.Next(); }
    V GetValue() const override { return mWalk.IsDone() ? V() : KeyAsValue<V>(mWalk.Current()->first); }

private:
    TStdMapWalk<const Map, typename Map::const_iterator> mWalk;
};

} // namespace Velmor::Containers
