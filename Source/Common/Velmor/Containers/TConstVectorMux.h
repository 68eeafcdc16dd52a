#pragma once

#include "Velmor/Containers/IConstVector.h"

namespace Velmor::Containers
{

/** Two read-only vectors seen as one: the first's items, then the second's. Both are borrowed
    and must outlive the mux; their counts are read on every call. */
template <class T>
class TConstVectorMux final : public IConstVector<T>
{
public:
    TConstVectorMux(const IConstVector<T>& first, const IConstVector<T>& second) : mFirst(first), mSecond(second) {}

    int GetCount() const override { return mFirst.GetCount() + mSecond.GetCount(); }
    const T& GetItem(int index) const override
    {
        const int firstCount = mFirst.GetCount();
        return index < firstCount ? mFirst.GetItem(index) : mSecond.GetItem(index - firstCount);
    }

private:
    const IConstVector<T>& mFirst;
    const IConstVector<T>& mSecond;
};

} // namespace Velmor::Containers
