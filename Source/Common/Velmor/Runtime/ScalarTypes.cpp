// The plain value types that stored states name by identifier.
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Runtime
{
namespace
{
[[maybe_unused]] const bool floatRegistered = RegisterClass<float, float>();
[[maybe_unused]] const bool doubleRegistered = RegisterClass<double, double>();
[[maybe_unused]] const bool charRegistered = RegisterClass<char, char>();
} // namespace
} // namespace Velmor::Runtime
