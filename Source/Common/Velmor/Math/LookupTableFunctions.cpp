/*
 * Registers the function objects built on lookup tables with the factory under IFunction, during
 * the initialization of this unit's static objects. The plain, circular and deprecated circular
 * classes go through one chain whose result is true only when each registration succeeded.
 */
#include "Velmor/Math/TCircularLUTFunction.h"
#include "Velmor/Math/TDeprecatedCircularLUTFunction.h"
#include "Velmor/Math/TLUTFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Math
{
namespace
{
bool RegisterLookupTableFunctions()
{
    using Runtime::RegisterClass;
    bool registered = RegisterClass<CFloatNearestLUTFunction, IFunction>();
    // Calling RegisterClass before testing registered keeps a failure from cutting off the classes
    // that follow.
    registered = RegisterClass<CFloatLinearLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CFloatSplineLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CDoubleNearestLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CDoubleLinearLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CDoubleSplineLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CFloatNearestCircularLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CFloatLinearCircularLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CFloatSplineCircularLUTFunction, IFunction>() && registered;
    // Among the double tables only the spline has a circular class, in step with the null Circular
    // identifiers in TLookupTableClassIds.
    registered = RegisterClass<CDoubleSplineCircularLUTFunction, IFunction>() && registered;
    registered = RegisterClass<CFloatSplineDeprecatedCircularLUTFunction, IFunction>() && registered;
    return registered;
}

[[maybe_unused]] const bool kLookupTablesRegistered = RegisterLookupTableFunctions();
} // namespace
} // namespace Velmor::Math
