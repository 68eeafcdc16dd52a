/*
 * Registers mForward with the wrapped provider, so its notification runs this object's own Notify.
 */
#include "Velmor/Core/Events/CEventProviderWrapper.h"

namespace Velmor::Core
{

CEventProviderWrapper::CEventProviderWrapper() : mForward(this, &CEventProviderWrapper::Notify)
{
}

CEventProviderWrapper::~CEventProviderWrapper()
{
    if (mWrapped != nullptr)
        mWrapped->PurgeListener(&mForward);
}

void CEventProviderWrapper::SetWrappedEventProvider(IEventProvider* provider)
{
    // Unhooking first keeps a single registration even when the same provider is set again.
    if (mWrapped != nullptr)
        mWrapped->PurgeListener(&mForward);
    mWrapped = provider;
    if (mWrapped != nullptr)
        mWrapped->AddListener(&mForward);
}

} // namespace Velmor::Core
