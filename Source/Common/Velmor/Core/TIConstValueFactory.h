#pragma once

#include "Velmor/Core/Events/IValueChangedEventProvider.h"

#include <type_traits>

namespace Velmor::Core
{

/** What CreateValue hands over for a value type: a new[] text for texts, the Clone of an object
    seen by const reference, the number itself otherwise. */
template <class T>
struct TCreatedValue
{
    using Type = T;
};

template <>
struct TCreatedValue<const char*>
{
    using Type = char*;
};

template <class I>
struct TCreatedValue<const I&>
{
    using Type = I*;
};

/** A source of copies of a value that may change; the copies are the caller's to release
    (delete[] for texts, delete for objects). */
template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
    virtual typename TCreatedValue<T>::Type CreateValue() const = 0;
};

} // namespace Velmor::Core
