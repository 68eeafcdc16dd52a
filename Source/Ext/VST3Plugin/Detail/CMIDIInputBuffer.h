#pragma once

#include "Velmor/Audio/MIDI/CMIDIEvent.h"
#include "Velmor/Containers/IConstVector.h"

#include <cstdint>
#include <vector>

namespace Velmor::Platform::VST3
{
class IEventList;
}

namespace VelmorExt::VST3Plugin::Detail
{

/** The MIDI events of one block on their way from the host to the internals: events made from
    parameter changes, then the host's own, sorted by time. The room is fixed at construction:
    a full buffer drops the surplus rather than grow on the audio thread, and the sort orders an
    array of 16-bit indexes, a twelfth of the events' size, then moves the events in place.
    One thread at a time; all but construction is [audio thread]. */
class CMIDIInputBuffer final
{
public:
    static constexpr int kCapacity = 2048;
    /** The most events an index names. */
    static constexpr int kMaxCapacity = 65536;

    /** Room for capacity events, at most kMaxCapacity. */
    explicit CMIDIInputBuffer(int capacity = kCapacity);
    CMIDIInputBuffer(const CMIDIInputBuffer&) = delete;
    CMIDIInputBuffer& operator=(const CMIDIInputBuffer&) = delete;

    /** False, and the event dropped, when the buffer is full. */
    bool Add(const Velmor::Audio::MIDI::IConstMIDIEvent& event) noexcept;
    /** Converts the host's events in order and keeps those that convert; false when some were
        dropped for want of room. A null list adds nothing. */
    bool AddHostEvents(Velmor::Platform::VST3::IEventList* events) noexcept;
    /** Orders the events by time; events of equal time keep their order. */
    void SortByTime() noexcept;
    /** Empties the buffer; the room stays. */
    void Clear() noexcept { mCount = 0; }

    const Velmor::Containers::IConstVector<Velmor::Audio::MIDI::IConstMIDIEvent>& GetEvents() const noexcept
    {
        return mView;
    }
    int GetCount() const noexcept { return mCount; }
    int GetCapacity() const noexcept { return static_cast<int>(mEvents.size()); }

private:
    class CView final : public Velmor::Containers::IConstVector<Velmor::Audio::MIDI::IConstMIDIEvent>
    {
    public:
        explicit CView(const CMIDIInputBuffer& buffer) noexcept : mBuffer(buffer) {}
        int GetCount() const override { return mBuffer.mCount; }
        const Velmor::Audio::MIDI::IConstMIDIEvent& GetItem(int index) const override
        {
            return mBuffer.mEvents[static_cast<std::size_t>(index)];
        }

    private:
        const CMIDIInputBuffer& mBuffer;
    };

    std::vector<Velmor::Audio::MIDI::CMIDIEvent> mEvents;
    std::vector<std::uint16_t> mOrder;
    int mCount = 0;
    Velmor::Audio::MIDI::CMIDIEvent mConverted;
    CView mView{*this};
};

} // namespace VelmorExt::VST3Plugin::Detail
