/*
 * Adds element writes to the read-only indexed interface; changing the count belongs to ICount.
 */
#pragma once

#include "Velmor/Containers/IConstValueVector.h"

namespace Velmor::Containers
{

/** Writable indexed values. */
template <class T>
class IValueVector : public virtual IConstValueVector<T>
{
public:
    virtual void SetValue(int index, T value) = 0;
};

} // namespace Velmor::Containers
