#pragma once

#include "Velmor/Core/Commands/TIArgCommand.h"

namespace Velmor::Core
{

/** An event whose listeners take one argument. Listeners are never owned by the provider. */
template <class A>
class TIArgEventProvider
{
public:
    virtual void AddListener(TIArgCommand<A>* listener) = 0;
    virtual void AddListener(TIArgCommand<A>& listener) = 0;
    virtual void RemoveListener(TIArgCommand<A>*& listener, bool destroy) = 0;
    virtual void PurgeListener(TIArgCommand<A>* listener) = 0;
    virtual ~TIArgEventProvider() = default;
};

} // namespace Velmor::Core
