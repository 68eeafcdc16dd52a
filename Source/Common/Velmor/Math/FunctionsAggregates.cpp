/*
 * Registers the composition and four arithmetic operations on functions as IFunction classes, so
 * that the factory knows them by the time this unit's static objects are initialized.
 */
#include "Velmor/Math/Compositions.h"
#include "Velmor/Math/TFunctionsOperation.h"
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Math
{
namespace
{
using L = FunctionsLibrary;

bool RegisterAggregates()
{
    bool registered = Runtime::RegisterClass<CFunctionsComposition, IFunction>();
    // The call stands left of && so that it runs even after an earlier registration failed.
    registered = Runtime::RegisterClass<TFunctionsOperation<&L::Sum>, IFunction>() && registered;
    registered = Runtime::RegisterClass<TFunctionsOperation<&L::Difference>, IFunction>() && registered;
    registered = Runtime::RegisterClass<TFunctionsOperation<&L::Product>, IFunction>() && registered;
    registered = Runtime::RegisterClass<TFunctionsOperation<&L::Division>, IFunction>() && registered;
    return registered;
}

[[maybe_unused]] const bool kAggregatesRegistered = RegisterAggregates();
} // namespace
} // namespace Velmor::Math
