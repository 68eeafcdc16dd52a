#pragma once

namespace Velmor::Core
{

/** Raises a notification that carries one argument. */
template <class A>
class TIArgNotify
{
public:
    virtual void Notify(A argument) = 0;
    virtual ~TIArgNotify() = default;
};

} // namespace Velmor::Core
