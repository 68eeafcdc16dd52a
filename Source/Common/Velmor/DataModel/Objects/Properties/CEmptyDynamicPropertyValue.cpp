/*
 * Implements the placeholder value, which is recognised purely by its class identifier, and
 * registers it so that it can be created from that identifier.
 */
#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::DataModel::Objects
{

void* CEmptyDynamicPropertyValue::QueryInterface(const char* interfaceId)
{
    return interfaceId != nullptr && Runtime::AreIdsEqual(interfaceId, ClassId) ? this : nullptr;
}

const void* CEmptyDynamicPropertyValue::QueryInterface(const char* interfaceId) const
{
    return interfaceId != nullptr && Runtime::AreIdsEqual(interfaceId, ClassId) ? this : nullptr;
}

bool CEmptyDynamicPropertyValue::IsEqual(const IDynamicPropertyValue& other) const
{
    // With nothing stored, being of this class is enough to be equal.
    return other.QueryInterface(ClassId) != nullptr;
}

namespace
{
[[maybe_unused]] const bool kRegistered = Runtime::RegisterClass<CEmptyDynamicPropertyValue, IDynamicPropertyValue>();
}

} // namespace Velmor::DataModel::Objects
