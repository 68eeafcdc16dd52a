#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/System/Sync/CCriticalSection.h"

#include <atomic>

namespace Velmor::System
{

/** The event provider of objects shared between threads: every operation, the whole of a
    notification included, runs under a recursive lock of its own. Listeners therefore run on
    the notifying thread with the lock held, one notification at a time; from inside they may
    add, remove and notify again, while another thread that changes the list waits for the
    notification to end. Listeners must not wait for a thread that uses this provider. A
    notification with no listener and notifications on does nothing and takes no lock, so an
    audio thread may raise one that nobody listens to. */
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
    /** [under the lock] After every change of the listeners or of the enabled state. */
    void UpdateQuiet() noexcept { mQuiet.store(!HasListeners() && CEventProvider::AreNotificationsEnabled()); }

    mutable CCriticalSection mLock;
    // No listener and notifications on: Notify has nothing to do.
    std::atomic<bool> mQuiet{true};
};

} // namespace Velmor::System
