#pragma once

#include "Velmor/Core/Events/IValueChangedEventProvider.h"

namespace Velmor::Core
{

/** A readable, observable value of type T (a number, a text pointer or a reference to an
    object that stays the value holder's). */
template <class T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
    virtual T GetValue() const = 0;
};

} // namespace Velmor::Core
