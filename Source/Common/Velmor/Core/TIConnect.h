#pragma once

#include "Velmor/Core/IDisconnect.h"

namespace Velmor::Core
{

/** An object that attaches itself to another object (given as T, e.g. a pointer to it) and can
    be detached again. */
template <class T>
class TIConnect : public virtual IDisconnect
{
public:
    virtual void Connect(T object) = 0;
};

} // namespace Velmor::Core
