/*
 * Builds the proxy on the shared Average and registers its class as an IBinaryFunction during
 * static initialisation.
 */
#include "Velmor/Math/CBinaryFunctionProxy.h"

#include "Velmor/Math/SharedFunctions.h"
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Math
{
CBinaryFunctionProxy::CBinaryFunctionProxy() noexcept : mFunction(SharedAverage())
{
}

CBinaryFunctionProxy::CBinaryFunctionProxy(const IBinaryFunction* function, bool owned) noexcept
    : mFunction(SharedAverage())
{
    mFunction.Set(function, owned);
}

namespace
{
// The constant is never read; its initialiser runs for the registration alone.
[[maybe_unused]] const bool kBinaryProxyRegistered = Runtime::RegisterClass<CBinaryFunctionProxy, IBinaryFunction>();
} // namespace
} // namespace Velmor::Math
