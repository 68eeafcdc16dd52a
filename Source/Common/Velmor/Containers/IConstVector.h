#pragma once

#include "Velmor/Containers/IConstCount.h"

namespace Velmor::Containers
{

/** Read-only indexed access to the elements of a collection; the index must be in
    0 ... GetCount() - 1. */
template <class T>
class IConstVector : public virtual IConstCount
{
public:
    virtual const T& GetItem(int index) const = 0;
};

} // namespace Velmor::Containers
