#include "Ext/VST3Plugin/Detail/CMIDIInputBuffer.h"

#include "Ext/VST3Plugin/VST3EventConversion.h"
#include "Platform/VST3/IEventList.h"

#include <algorithm>
#include <utility>

namespace VelmorExt::VST3Plugin::Detail
{

namespace VST3 = Velmor::Platform::VST3;
namespace MIDI = Velmor::Audio::MIDI;

CMIDIInputBuffer::CMIDIInputBuffer(int capacity)
    : mEvents(static_cast<std::size_t>(std::max(capacity, 0))), mScratch(mEvents.size())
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
    // Bottom-up merge sort between the two arrays: stable, and no memory of its own.
    MIDI::CMIDIEvent* from = mEvents.data();
    MIDI::CMIDIEvent* to = mScratch.data();
    for (std::size_t width = 1; width < count; width *= 2)
    {
        for (std::size_t start = 0; start < count; start += 2 * width)
        {
            const std::size_t middle = std::min(start + width, count);
            const std::size_t end = std::min(start + 2 * width, count);
            std::size_t left = start;
            std::size_t right = middle;
            for (std::size_t out = start; out < end; ++out)
                to[out] = (right < end && (left >= middle || earlier(from[right], from[left]))) ? from[right++]
                                                                                                : from[left++];
        }
        std::swap(from, to);
    }
    if (from != mEvents.data())
        std::copy(from, from + count, mEvents.data());
}

} // namespace VelmorExt::VST3Plugin::Detail
