#pragma once

#include "Velmor/Containers/TConstValueIteratorStdMux.h"

#include <memory>
#include <utility>

namespace Velmor::Containers
{
/** Walks all values of a first iterator, then all values of a second one. Owns both; a null
    iterator counts as an empty one. */
template <class T>
class TConstValueIteratorMux : public TConstValueIteratorStdMux<T>
{
public:
    TConstValueIteratorMux(std::unique_ptr<IConstValueIterator<T>> first,
                           std::unique_ptr<IConstValueIterator<T>> second)
    {
        this->Add(std::move(first));
        this->Add(std::move(second));
    }
};
} // namespace Velmor::Containers
