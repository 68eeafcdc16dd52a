#pragma once

#include "Velmor/Containers/IConstValueIterator.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Velmor::Containers
{
/** Walks the values of each iterator of a list in turn, skipping empty ones. Owns the iterators;
    null entries are allowed and skipped. */
template <class T>
class TConstValueIteratorStdMux : public IConstValueIterator<T>
{
public:
    using Iterators = std::vector<std::unique_ptr<IConstValueIterator<T>>>;

    TConstValueIteratorStdMux() = default;
    explicit TConstValueIteratorStdMux(Iterators iterators)
        : mIterators(std::move(iterators)), mCursor(mIterators.size())
    {
    }

    /** Adds an iterator at the end; call before First. */
    void Add(std::unique_ptr<IConstValueIterator<T>> iterator)
    {
        mIterators.push_back(std::move(iterator));
        mCursor = mIterators.size();
    }

    bool IsDone() const override { return mCursor >= mIterators.size() || mIterators[mCursor]->IsDone(); }
    T GetValue() const override { return IsDone() ? T() : mIterators[mCursor]->GetValue(); }

    void Close() override
    {
        for (const auto& iterator : mIterators)
        {
            if (iterator)
                iterator->Close();
        }
        mCursor = mIterators.size();
    }

    void First() override
    {
        mCursor = 0;
        StartFromCursor();
    }

    void Next() override
    {
        if (mCursor >= mIterators.size())
            return;
        mIterators[mCursor]->Next();
        if (mIterators[mCursor]->IsDone())
        {
            ++mCursor;
            StartFromCursor();
        }
    }

private:
    /** Starts the iterators from the cursor on until one has a value. */
    void StartFromCursor()
    {
        for (; mCursor < mIterators.size(); ++mCursor)
        {
            if (!mIterators[mCursor])
                continue;
            mIterators[mCursor]->First();
            if (!mIterators[mCursor]->IsDone())
                return;
        }
    }

    Iterators mIterators;
    std::size_t mCursor = 0;
};
} // namespace Velmor::Containers
