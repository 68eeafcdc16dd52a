#pragma once

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/Events/INotify.h"

#include <cstdint>
#include <list>

namespace Velmor::Core
{

/** The single-thread event provider: listeners run synchronously on the notifying thread, in
    the order they were added, and a running listener is never entered again. Listeners may add
    and remove listeners (themselves included) and notify again from inside a notification.
    No lock: one thread at a time (System::CMTEventProvider is the guarded form). */
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
    CEventProvider();
    ~CEventProvider() override;
    CEventProvider(const CEventProvider&) = delete;
    CEventProvider& operator=(const CEventProvider&) = delete;

    /** Appends an entry; the same listener may be added several times. Null is ignored. */
    void AddListener(ICommand* listener) override;
    void AddListener(ICommand& listener) override;
    /** Removes the first entry of the listener. */
    void RemoveListener(ICommand*& listener, bool destroy) override;
    void PurgeListener(ICommand* listener) override;

    void Notify() override;

    /** Answers the previous state. Notifications arriving while disabled are only counted and
        never replayed; enabling clears the count. */
    virtual bool SetNotificationsEnabled(bool enabled);
    virtual bool AreNotificationsEnabled() const { return mEnabled; }
    virtual int32_t GetSuppressedNotificationCount() const { return mSuppressed; }

protected:
    bool HasListeners() const noexcept { return !mListeners.empty(); }

private:
    struct SEntry
    {
        ICommand* listener;
        bool busy;
    };
    using CEntries = std::list<SEntry>;

    // One per running Notify, innermost first; removal clears the current entry of every pass
    // that runs it, so no pass touches a freed entry.
    struct SPass
    {
        SEntry* current;
        SPass* outer;
        /** The provider was destroyed by a listener of this pass. */
        bool gone = false;
    };

    void Erase(CEntries::iterator position);

    CEntries mListeners;
    CEntries::iterator mCursor; // shared by nested passes
    SPass* mPass = nullptr;
    int32_t mSuppressed = 0;
    bool mEnabled = true;
};

} // namespace Velmor::Core
