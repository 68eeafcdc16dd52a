#pragma once

#include "Velmor/Containers/IConstValueIterator.h"

namespace Velmor::Containers
{

/** Walks a plain array it does not own (count elements), each handed out converted to T
    through TConverter::Convert; the array outlives the iterator. Before First and after Close
    the walk is done. */
template <class T, class TElement, class TConverter>
class TConstValueIteratorCArrayAdapter final : public IConstValueIterator<T>
{
public:
    TConstValueIteratorCArrayAdapter(const TElement* array, int count) : mArray(array), mCount(count) {}

    bool IsDone() const override { return mArray == nullptr || mPosition < 0 || mPosition >= mCount; }
    void Close() override { mPosition = -1; }
    void First() override { mPosition = 0; }
    void Next() override
    {
        if (mPosition >= 0)
            ++mPosition;
    }
    T GetValue() const override { return TConverter::Convert(mArray[mPosition]); }

private:
    const TElement* mArray;
    int mCount;
    int mPosition = -1;
};

} // namespace Velmor::Containers
