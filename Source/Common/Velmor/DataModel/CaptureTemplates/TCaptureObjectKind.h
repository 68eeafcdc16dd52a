#pragma once

#include "Velmor/DataModel/ObjectKinds.h"

namespace Velmor::DataModel
{

/** What follows from a model object's info interface: its kind's row (value type, equality,
    info class, starting value) and the identifiers and names of its read-only and writable
    object interfaces and proxies. A test may specialise it for an info interface of its own. */
template <class IInfo>
struct TCaptureObjectKind : TKindOf<IInfo>
{
private:
    static constexpr std::size_t Index = kKindIndex<IInfo>;

public:
    static constexpr const char* ConstObjectId = kObjectKindInterfaceIds[Index].constObject;
    static constexpr const char* ConstObjectName = kObjectKindInterfaceNames[Index].constObject;
    static constexpr const char* ObjectId = kObjectKindInterfaceIds[Index].object;
    static constexpr const char* ObjectName = kObjectKindInterfaceNames[Index].object;
    static constexpr const char* ConstProxyId = kObjectKindProxyIds[Index].constObject;
    static constexpr const char* ProxyId = kObjectKindProxyIds[Index].object;
};

} // namespace Velmor::DataModel
