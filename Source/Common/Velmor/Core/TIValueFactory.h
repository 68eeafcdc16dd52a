#pragma once

#include "Velmor/Core/TIConstValueFactory.h"

namespace Velmor::Core
{

/** A value factory that can be set; the argument stays the caller's. */
template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T>
{
public:
    virtual void SetValue(T value) = 0;
};

} // namespace Velmor::Core
