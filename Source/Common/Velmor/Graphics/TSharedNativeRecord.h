#pragma once

#include "Velmor/Core/Events/CEventProvider.h"

#include <atomic>
#include <cstdint>

namespace Velmor::Graphics
{

/** The record that every share of one native bitmap context or image points to. The share count
    changes only by atomic adds; the share that brings it to zero cleans up. */
template <class Handle>
struct TSharedNativeRecord
{
    explicit TSharedNativeRecord(Handle nativeHandle) : handle(nativeHandle) {}

    bool ownsHandle = true;
    Core::CEventProvider shareEvent; // notified when a further share is taken
    Handle handle;
    std::atomic<int32_t> shareCount{1};

    void AddShare()
    {
        shareCount.fetch_add(1, std::memory_order_seq_cst);
        shareEvent.Notify();
    }
};

} // namespace Velmor::Graphics
