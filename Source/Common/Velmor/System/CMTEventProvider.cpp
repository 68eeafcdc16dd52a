/*
 * Puts the provider's own lock around each operation of the base event provider, which does the
 * actual work. Calls into the base name it explicitly, because an unqualified call would dispatch
 * back to the same override and recurse without end.
 */
#include "Velmor/System/CMTEventProvider.h"

#include "Velmor/Core/CAutoLock.h"

namespace Velmor::System
{

void CMTEventProvider::AddListener(Core::ICommand* listener)
{
    Core::CAutoLock guard(mLock);
    CEventProvider::AddListener(listener);
}

void CMTEventProvider::AddListener(Core::ICommand& listener)
{
    Core::CAutoLock guard(mLock);
    // Takes the lock a second time through the pointer overload, which works only because the lock
    // is recursive.
    AddListener(&listener);
}

void CMTEventProvider::RemoveListener(Core::ICommand*& listener, bool destroy)
{
    Core::CAutoLock guard(mLock);
    CEventProvider::RemoveListener(listener, destroy);
}

void CMTEventProvider::PurgeListener(Core::ICommand* listener)
{
    Core::CAutoLock guard(mLock);
    CEventProvider::PurgeListener(listener);
}

void CMTEventProvider::Notify()
{
    Core::CAutoLock guard(mLock);
    CEventProvider::Notify();
}

bool CMTEventProvider::SetNotificationsEnabled(bool enabled)
{
    Core::CAutoLock guard(mLock);
    return CEventProvider::SetNotificationsEnabled(enabled);
}

bool CMTEventProvider::AreNotificationsEnabled() const
{
    Core::CAutoLock guard(mLock);
    return CEventProvider::AreNotificationsEnabled();
}

int32_t CMTEventProvider::GetSuppressedNotificationCount() const
{
    Core::CAutoLock guard(mLock);
    return CEventProvider::GetSuppressedNotificationCount();
}

} // namespace Velmor::System
