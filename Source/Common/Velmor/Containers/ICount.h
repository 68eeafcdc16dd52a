#pragma once

#include "Velmor/Containers/IConstCount.h"

namespace Velmor::Containers
{

/** A number of elements that can be changed; false when the count cannot be taken (a negative
    count among others), the previous count then stays. */
class ICount : public virtual IConstCount
{
public:
    virtual bool SetCount(int count) = 0;
};

} // namespace Velmor::Containers
