/*
 * Gathers a block's events into preallocated slots and puts them in time order. The first mCount
 * slots are live and the rest are spare room, so adding and clearing only move that count. Host
 * events pass through the mConverted scratch event into Add, and SortByTime works on the live
 * slots with mOrder as its index array.
 */
#include "Ext/VST3Plugin/Detail/CMIDIInputBuffer.h"

#include "Ext/VST3Plugin/VST3EventConversion.h"
#include "Platform/VST3/IEventList.h"

#include <algorithm>

namespace VelmorExt::VST3Plugin::Detail
{

namespace VST3 = Velmor::Platform::VST3;
namespace MIDI = Velmor::Audio::MIDI;

// A negative capacity becomes 0, and such a buffer drops every event. At the upper limit the
// highest index is 65535, which still fits 16 bits.
CMIDIInputBuffer::CMIDIInputBuffer(int capacity)
    : mEvents(static_cast<std::size_t>(std::clamp(capacity, 0, kMaxCapacity))), mOrder(mEvents.size())
{
}

bool CMIDIInputBuffer::Add(const MIDI::IConstMIDIEvent& event) noexcept
{
    if (mCount >= GetCapacity())
        return false;
    mEvents[static_cast<std::size_t>(mCount++)] = event;
    return true;
}

bool CMIDIInputBuffer::AddHostEvents(VST3::IEventList* events) noexcept
{
    if (events == nullptr)
        return true;
    bool keptAll = true;
    const VST3::int32 count = events->getEventCount();
    for (VST3::int32 i = 0; i < count; ++i)
    {
        VST3::Event event{};
        // Add stands left of the && so that it runs whatever keptAll holds. An event the host
        // fails to deliver, or that does not convert, is skipped without turning the result false.
        if (events->getEvent(i, event) == VST3::kResultOk && ConvertVST3EventToMIDI(event, mConverted))
            keptAll = Add(mConverted) && keptAll;
    }
    return keptAll;
}

void CMIDIInputBuffer::SortByTime() noexcept
{
    const std::size_t count = static_cast<std::size_t>(mCount);
    const auto earlier = [](const MIDI::CMIDIEvent& a, const MIDI::CMIDIEvent& b) { return a.GetTime() < b.GetTime(); };
    if (std::is_sorted(mEvents.begin(), mEvents.begin() + mCount, earlier))
        return;
    // Arrival order breaks ties, so any sort is stable; a heap sort allocates nothing and stays
    // within the array whatever the times (not a number included).
    std::uint16_t* order = mOrder.data();
    for (std::size_t i = 0; i < count; ++i)
        order[i] = static_cast<std::uint16_t>(i);
    const auto before = [this](std::uint16_t a, std::uint16_t b) {
        const double ta = mEvents[a].GetTime(), tb = mEvents[b].GetTime();
        // When neither time is less, the lower index wins. Times 5, 3, 5 give the order 1, 0, 2.
        return ta < tb || (!(tb < ta) && a < b);
    };
    std::make_heap(order, order + count, before);
    std::sort_heap(order, order + count, before);
    // order[i] is the event that goes to i: each cycle of the permutation moves through one spare.
    for (std::size_t start = 0; start < count; ++start)
    {
        if (order[start] == start)
            continue;
        const MIDI::CMIDIEvent spare = mEvents[start];
        std::size_t to = start;
        for (;;)
        {
            const std::size_t from = order[to];
            // Marking the slot as settled lets the outer loop pass over it later. With order 1, 0,
            // 2: event 0 is set aside, event 1 moves to slot 0, and the spare lands in slot 1.
            order[to] = static_cast<std::uint16_t>(to);
            if (from == start)
                break;
            mEvents[to] = mEvents[from];
            to = from;
        }
        mEvents[to] = spare;
    }
}

} // namespace VelmorExt::VST3Plugin::Detail
