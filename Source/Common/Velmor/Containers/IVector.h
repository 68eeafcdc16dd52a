#pragma once

#include "Velmor/Containers/IConstVector.h"

namespace Velmor::Containers
{

/** Writable indexed access to the elements of a collection; the index must be in
    0 ... GetCount() - 1. */
template <class T>
class IVector : public virtual IConstVector<T>
{
public:
    using IConstVector<T>::GetItem;
    virtual T& GetItem(int index) = 0;
};

} // namespace Velmor::Containers
