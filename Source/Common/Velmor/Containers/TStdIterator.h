#pragma once

#include "Velmor/Containers/IConstValueIterator.h"
#include "Velmor/Containers/TStdMapIteration.h"

namespace Velmor::Containers
{

/** Iterates the objects of a hash map whose entries hold a TOwnership<T> (or a pointer to one):
    GetValue gives the held pointer. The map must outlive the iterator and stay unchanged. */
template <class T, class Map>
class TStdIterator : public IConstValueIterator<T*>
{
public:
    explicit TStdIterator(Map& map) noexcept : mWalk(map) {}

    bool IsDone() const override { return mWalk.IsDone(); }
    void Close() override { mWalk.Close(); }
    void First() override { mWalk.First(); }
    void Next() override { mWalk.Next(); }
    T* GetValue() const override { return mWalk.IsDone() ? nullptr : HeldPointer(mWalk.Current()->second); }

private:
    TStdMapWalk<Map, typename Map::iterator> mWalk;
};

} // namespace Velmor::Containers
