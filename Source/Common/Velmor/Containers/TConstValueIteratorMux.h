#pragma once

#include "Velmor/Containers/IConstValueIterator.h"

#include <memory>
#include <utility>

namespace Velmor::Containers
{
/** Walks all values of a first iterator, then all values of a second one. Owns both; a null
    iterator counts as an empty one. */
template <class T>
class TConstValueIteratorMux : public IConstValueIterator<T>
{
public:
    TConstValueIteratorMux(std::unique_ptr<IConstValueIterator<T>> first, std::unique_ptr<IConstValueIterator<T>> second)
        : mFirst(std::move(first))
        , mSecond(std::move(second))
    {
    }

    bool IsDone() const override { return mCurrent == nullptr || mCurrent->IsDone(); }
    T GetValue() const override { return mCurrent != nullptr ? mCurrent->GetValue() : T(); }

    void Close() override
    {
        if (mFirst)
            mFirst->Close();
        if (mSecond)
            mSecond->Close();
        mCurrent = nullptr;
    }

    void First() override
    {
        mCurrent = mFirst.get();
        if (mCurrent != nullptr)
            mCurrent->First();
        if (mCurrent == nullptr || mCurrent->IsDone())
            StartSecond();
    }

    void Next() override
    {
        if (mCurrent == nullptr)
            return;
        mCurrent->Next();
        if (mCurrent == mFirst.get() && mCurrent->IsDone())
            StartSecond();
    }

private:
    void StartSecond()
    {
        mCurrent = mSecond.get();
        if (mCurrent != nullptr)
            mCurrent->First();
    }

    std::unique_ptr<IConstValueIterator<T>> mFirst;
    std::unique_ptr<IConstValueIterator<T>> mSecond;
    IConstValueIterator<T>* mCurrent = nullptr;
};
} // namespace Velmor::Containers
