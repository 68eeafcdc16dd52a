/*
 * Runs the base provider's operations under this object's lock and keeps mQuiet in step with the
 * listeners and the enabled state. Each change updates the flag before releasing the lock, so
 * Notify can test it without locking.
 */
#include "Velmor/System/Sync/CMTEventProvider.h"

#include "Velmor/Core/CAutoLock.h"

namespace Velmor::System
{

void CMTEventProvider::AddListener(Core::ICommand* listener)
{
    Core::CAutoLock guard(mLock);
    CEventProvider::AddListener(listener);
    UpdateQuiet();
}

void CMTEventProvider::AddListener(Core::ICommand& listener)
{
    // The overload called here locks again, which needs the recursive lock, and updates mQuiet.
    Core::CAutoLock guard(mLock);
    AddListener(&listener);
}

void CMTEventProvider::RemoveListener(Core::ICommand*& listener, bool destroy)
{
    Core::CAutoLock guard(mLock);
    CEventProvider::RemoveListener(listener, destroy);
    UpdateQuiet();
}

void CMTEventProvider::PurgeListener(Core::ICommand* listener)
{
    Core::CAutoLock guard(mLock);
    CEventProvider::PurgeListener(listener);
    UpdateQuiet();
}

void CMTEventProvider::Notify()
{
    // While notifications are off the flag is false, so the call still reaches the base class.
    if (mQuiet.load())
        return;
    Core::CAutoLock guard(mLock);
    CEventProvider::Notify();
}

bool CMTEventProvider::SetNotificationsEnabled(bool enabled)
{
    Core::CAutoLock guard(mLock);
    const bool previous = CEventProvider::SetNotificationsEnabled(enabled);
    UpdateQuiet();
    return previous;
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
