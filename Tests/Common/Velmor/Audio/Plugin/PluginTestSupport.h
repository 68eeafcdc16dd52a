#pragma once

#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Core/ICommand.h"
#include "Velmor/Core/IEventProvider.h"

#include <atomic>
#include <deque>

namespace Velmor::Audio::Plugin::Testing
{

/** Counts the notifications of one event while it lives. */
class CEventCounter final : public Core::ICommand
{
public:
    explicit CEventCounter(Core::IEventProvider& event) : mEvent(event) { mEvent.AddListener(this); }
    explicit CEventCounter(Core::IEventProvider* event) : CEventCounter(*event) {}
    ~CEventCounter() override { mEvent.PurgeListener(this); }
    void Execute() override { count.fetch_add(1, std::memory_order_relaxed); }
    int Get() const { return count.load(std::memory_order_relaxed); }

    std::atomic<int> count{0};

private:
    Core::IEventProvider& mEvent;
};

/** A list of objects of class C seen as a read-only vector of interface I. */
template <class C, class I>
class TObjectList final : public Containers::IConstVector<I>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const I& GetItem(int index) const override { return items[index]; }

    std::deque<C> items;
};

} // namespace Velmor::Audio::Plugin::Testing
