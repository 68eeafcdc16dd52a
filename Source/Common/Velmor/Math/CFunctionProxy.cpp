/*
 * Sets up the forwarding function so that it has a target from the start, and registers the class.
 */
#include "Velmor/Math/CFunctionProxy.h"

#include "Velmor/Math/SharedFunctions.h"
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Math
{
CFunctionProxy::CFunctionProxy() noexcept : mFunction(SharedIdentity())
{
}

CFunctionProxy::CFunctionProxy(const IFunction* function, bool owned) noexcept : mFunction(SharedIdentity())
{
    // Set handles null, so both constructors end with a usable function.
    mFunction.Set(function, owned);
}

namespace
{
[[maybe_unused]] const bool kProxyRegistered = Runtime::RegisterClass<CFunctionProxy, IFunction>();
} // namespace
} // namespace Velmor::Math
