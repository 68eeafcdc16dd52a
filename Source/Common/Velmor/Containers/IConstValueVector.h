#pragma once

#include "Velmor/Containers/IConstCount.h"

namespace Velmor::Containers
{

/** Read-only indexed values (numbers, texts, objects by reference); the index must be in
    0 ... GetCount() - 1 unless the implementation says otherwise. */
template <class T>
class IConstValueVector : public virtual IConstCount
{
public:
    virtual T GetValue(int index) const = 0;
};

} // namespace Velmor::Containers
