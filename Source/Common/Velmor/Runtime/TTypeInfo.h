#pragma once

#include "Velmor/Runtime/IRTTypeInfo.h"
#include "Velmor/Runtime/TypeIds.h"

namespace Velmor::Runtime
{

/** The type record of interface I, one per interface (GetInstance). Id() is the identifier to
    pass to QueryInterface and CreateObject. */
template <class I>
class TTypeInfo final : public IRTTypeInfo
{
public:
    static const TTypeInfo& GetInstance() noexcept
    {
        static const TTypeInfo instance;
        return instance;
    }
    static const char* Id() noexcept { return TTypeIds<I>::GetInterfaceId(); }
    static const char* Name() noexcept { return TTypeIds<I>::GetInterfaceName(); }

    const char* GetTypeName() const override { return Name(); }
    const char* GetTypeId() const override { return Id(); }
};

} // namespace Velmor::Runtime
