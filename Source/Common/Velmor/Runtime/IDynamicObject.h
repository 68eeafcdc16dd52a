#pragma once

#include "Velmor/Runtime/TTypeInfo.h"

namespace Velmor::Runtime
{

/** An object that answers interface queries by interface identifier (a GUID text). */
class IDynamicObject
{
public:
    static constexpr const char* InterfaceId = "{B32B6EC5-4AE0-4F8E-9E64-6C9D1A0E2C31}";
    static constexpr const char* InterfaceName = "Runtime::IDynamicObject";

    /** The interface of that identifier, or null when the object does not offer it. */
    virtual void* QueryInterface(const char* interfaceId) = 0;
    virtual const void* QueryInterface(const char* interfaceId) const = 0;
    virtual ~IDynamicObject() = default;
};

/** The object's interface I, or null. */
template <class I>
I* QueryInterfaceAs(IDynamicObject& object)
{
    return static_cast<I*>(object.QueryInterface(TTypeInfo<I>::Id()));
}

template <class I>
const I* QueryInterfaceAs(const IDynamicObject& object)
{
    return static_cast<const I*>(object.QueryInterface(TTypeInfo<I>::Id()));
}

} // namespace Velmor::Runtime
