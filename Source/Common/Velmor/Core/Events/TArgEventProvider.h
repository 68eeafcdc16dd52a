#pragma once

#include "Velmor/Core/Events/TIArgEventProvider.h"
#include "Velmor/Core/Events/TIArgNotify.h"

#include <iterator>
#include <list>
#include <utility>

namespace Velmor::Core
{

/** An event provider whose notification carries one argument. Listeners run synchronously on the
    notifying thread in the order they were added; a running listener is skipped by a nested
    notification, and each pass walks the list by itself, so the listeners after the one that
    notified again see both arguments, the inner one first. It is always enabled. No lock. */
template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A>
{
public:
    using Listener = TIArgCommand<A>;

    TArgEventProvider() = default;
    ~TArgEventProvider() override
    {
        // A listener may destroy the provider's owner while it is notified: the passes stop.
        for (SPass* pass = mPass; pass != nullptr; pass = pass->outer)
            pass->gone = true;
    }
    TArgEventProvider(const TArgEventProvider&) = delete;
    TArgEventProvider& operator=(const TArgEventProvider&) = delete;

    /** Appends an entry; the same listener may be added several times. Null is ignored. */
    void AddListener(Listener* listener) override
    {
        if (listener != nullptr)
            mListeners.push_back(SEntry{listener, false});
    }
    void AddListener(Listener& listener) override { AddListener(&listener); }

    /** Removes every entry of the listener, then destroys it when asked. */
    void RemoveListener(Listener*& listener, bool destroy) override
    {
        if (listener == nullptr)
            return;
        PurgeListener(listener);
        if (destroy)
        {
            delete listener;
            listener = nullptr;
        }
    }

    void PurgeListener(Listener* listener) override
    {
        for (auto it = mListeners.begin(); it != mListeners.end();)
        {
            auto next = std::next(it);
            if (it->listener == listener)
                Erase(it);
            it = next;
        }
    }

    bool HasListeners() const { return !mListeners.empty(); }

    void Notify(A argument) override
    {
        SPass pass{mListeners.begin(), nullptr, mPass, false};
        mPass = &pass;
        while (pass.cursor != mListeners.end())
        {
            SEntry& entry = *pass.cursor;
            pass.current = &entry;
            ++pass.cursor;
            if (entry.busy)
                continue;
            entry.busy = true;
            entry.listener->Execute(static_cast<A>(argument));
            if (pass.gone)
                return;
            if (pass.current != nullptr)
                pass.current->busy = false;
        }
        mPass = pass.outer;
    }

private:
    struct SEntry
    {
        Listener* listener;
        bool busy;
    };
    using CEntries = std::list<SEntry>;

    // One per running Notify, innermost first; removal fixes the cursor and the current entry
    // of every pass, so no pass visits or touches a freed entry.
    struct SPass
    {
        typename CEntries::iterator cursor;
        SEntry* current;
        SPass* outer;
        bool gone = false;
    };

    void Erase(typename CEntries::iterator position)
    {
        for (SPass* pass = mPass; pass != nullptr; pass = pass->outer)
        {
            if (pass->current == &*position)
                pass->current = nullptr;
            if (pass->cursor == position)
                ++pass->cursor;
        }
        mListeners.erase(position);
    }

    CEntries mListeners;
    SPass* mPass = nullptr;
};

} // namespace Velmor::Core
