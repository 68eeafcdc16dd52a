#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Containers/TStdMapIteration.h"

namespace Velmor::Containers
{

/** Iterates, read-only, the objects of a hash map whose entries hold a TOwnership<T> (or a
    pointer to one). The map must outlive the iterator and stay unchanged. */
template <class T, class Map>
class TStdConstIterator : public IConstValueIterator<const T*>
{
public:
    explicit TStdConstIterator(const Map& map) noexcept : mWalk(map) {}

    bool IsDone() const override { return mWalk.IsDone(); }
    void Close() override { mWalk.Close(); }
    void First() override { mWalk.First(); }
    void Next() override { mWalk.Next(); }
    const T* GetValue() const override { return mWalk.IsDone() ? nullptr : HeldPointer(mWalk.Current()->second); }

private:
    TStdMapWalk<const Map, typename Map::const_iterator> mWalk;
};

} // namespace Velmor::Containers
