/*
 * Both calls use the same stored pair of pointers, so the destructor purges exactly the callback
 * that the constructor added.
 */
#include "Velmor/CoreUtilities/CCallbackHelper.h"

#include "Velmor/Core/Events/IEventProvider.h"

namespace Velmor::CoreUtilities
{

CCallbackHelper::CCallbackHelper(Core::IEventProvider& provider, Core::ICommand* callback)
    : mProvider(&provider), mCallback(callback)
{
    mProvider->AddListener(mCallback);
}

CCallbackHelper::~CCallbackHelper()
{
    mProvider->PurgeListener(mCallback);
}

} // namespace Velmor::CoreUtilities
