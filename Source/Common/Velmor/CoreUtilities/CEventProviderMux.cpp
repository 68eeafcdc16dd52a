/*
 * Subscribes one listener to two event sources; when both are the same object it subscribes once,
 * so an event is passed on once.
 */
#include "Velmor/CoreUtilities/CEventProviderMux.h"

namespace Velmor::CoreUtilities
{

CEventProviderMux::CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second)
    : mFirst(&first), mSecond(&second)
{
    mFirst->AddListener(mListener);
    if (mSecond != mFirst)
        mSecond->AddListener(mListener);
}

CEventProviderMux::~CEventProviderMux()
{
    mFirst->PurgeListener(&mListener);
    mSecond->PurgeListener(&mListener);
}

} // namespace Velmor::CoreUtilities
