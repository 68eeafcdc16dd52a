#pragma once

#include "Velmor/Audio/MIDI/IMIDITarget.h"

namespace Velmor::Platform::VST3
{
class IEventList;
}

namespace VelmorExt::VST3Plugin
{

/** The framework's MIDI output into the host's output event list of one block. Built on the
    stack by process; the list is borrowed and may be null, which drops every event.
    [audio thread] */
class CVST3MIDITarget final : public Velmor::Audio::MIDI::IMIDITarget
{
public:
    explicit CVST3MIDITarget(Velmor::Platform::VST3::IEventList* events) noexcept : mEvents(events) {}

    /** False when there is no list, the event has no host form or the list refuses it. */
    bool ReceiveEvent(const Velmor::Audio::MIDI::IConstMIDIEvent& event) noexcept override;
    /** Sends in order and stops at the first refusal; true for none. */
    bool ReceiveEvents(
        const Velmor::Containers::IConstVector<Velmor::Audio::MIDI::IConstMIDIEvent>& events) noexcept override;

private:
    Velmor::Platform::VST3::IEventList* mEvents;
};

} // namespace VelmorExt::VST3Plugin
