/*
 * Registers both function-valued property classes with the class registry during static
 * initialization, so they can be re-created from their class identifiers.
 */
#include "Velmor/DataModel/Objects/Properties/GenericPropertyValues.h"

#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::DataModel::Objects
{

namespace
{
[[maybe_unused]] const bool kFunctionRegistered =
    Runtime::RegisterClass<CFunctionPropertyValue, IDynamicPropertyValue>();
[[maybe_unused]] const bool kBinaryFunctionRegistered =
    Runtime::RegisterClass<CBinaryFunctionPropertyValue, IDynamicPropertyValue>();
} // namespace

} // namespace Velmor::DataModel::Objects
