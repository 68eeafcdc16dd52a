/*
 * Appends incoming MIDI events to a vector built at full capacity and then cut to count zero, so
 * receiving only moves the count within elements already reserved. Single events and batches share
 * that count as the next write position.
 */
#include "Velmor/Audio/MIDI/CBufferMIDITarget.h"

namespace Velmor::Audio::MIDI
{

CBufferMIDITarget::CBufferMIDITarget(int capacity)
    : mEvents(capacity > 0 ? capacity : 0), mCapacity(capacity > 0 ? capacity : 0)
{
    mEvents.SetSize(0, false);
}

bool CBufferMIDITarget::ReceiveEvent(const IConstMIDIEvent& event) noexcept
{
    const int count = mEvents.GetCount();
    if (count >= mCapacity)
        return false;
    mEvents.SetSize(count + 1, false); // within the capacity: no reallocation
    mEvents[count] = event;
    return true;
}

bool CBufferMIDITarget::ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) noexcept
{
    const int count = mEvents.GetCount();
    const int offered = events.GetCount();
    // With capacity 4 and 3 events held, a batch of 2 stores its first and answers false.
    const int room = mCapacity - count;
    const int taken = offered < room ? offered : room;
    mEvents.SetSize(count + taken, false);
    for (int i = 0; i < taken; ++i)
        mEvents[count + i] = events.GetItem(i);
    return offered <= room;
}

} // namespace Velmor::Audio::MIDI
