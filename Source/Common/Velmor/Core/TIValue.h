#pragma once

#include "Velmor/Core/TIConstValue.h"

namespace Velmor::Core
{

/** A writable, observable value. The holder copies what it keeps: the argument stays the
    caller's. */
template <class T>
class TIValue : public virtual TIConstValue<T>
{
public:
    virtual void SetValue(T value) = 0;
};

} // namespace Velmor::Core
