#pragma once

#include "Velmor/DataModel/Objects/Properties/GenericPropertyValueWrapper.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::DataModel::Objects
{

template <>
struct TGenericPropertyValueClassId<Math::IFunction>
{
    static constexpr const char* ClassId = "{60E838D9-DCCA-411A-ACB4-8467D45379C0}";
};

template <>
struct TGenericPropertyValueClassId<Math::IBinaryFunction>
{
    static constexpr const char* ClassId = "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}";
};

/** A function as a custom property value (scripts set curve-valued properties through it). */
using CFunctionPropertyValue = GenericPropertyValueWrapper<Math::IFunction>;
/** A two-variable function as a custom property value. */
using CBinaryFunctionPropertyValue = GenericPropertyValueWrapper<Math::IBinaryFunction>;

} // namespace Velmor::DataModel::Objects
