#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/System/CCriticalSection.h"

namespace Velmor::System
{

/** The event provider of objects shared between threads: every operation, the whole of a
    notification included, runs under a recursive lock of its own. Listeners therefore run on
    the notifying thread with the lock held, one notification at a time; from inside they may
    add, remove and notify again, while another thread that changes the list waits for the
    notification to end. Listeners must not wait for a thread that uses this provider. */
class CMTEventProvider : public Core::CEventProvider
{
public:
    CMTEventProvider() = default;
    ~CMTEventProvider() override = default;

    void AddListener(Core::ICommand* listener) override;
    void AddListener(Core::ICommand& listener) override;
    void RemoveListener(Core::ICommand*& listener, bool destroy) override;
    void PurgeListener(Core::ICommand* listener) override;
    void Notify() override;

    bool SetNotificationsEnabled(bool enabled) override;
    bool AreNotificationsEnabled() const override;
    int32_t GetSuppressedNotificationCount() const override;

private:
    mutable CCriticalSection mLock;
};

} // namespace Velmor::System
