#pragma once

#include "Velmor/Audio/MIDI/IMIDITarget.h"

namespace Velmor::Audio::DSP
{

/** Accepts and drops every event: what a bypassed processor sends goes nowhere. */
class CDummyMidiTarget final : public MIDI::IMIDITarget
{
public:
    bool ReceiveEvent(const MIDI::IConstMIDIEvent&) override { return true; }
    bool ReceiveEvents(const Containers::IConstVector<MIDI::IConstMIDIEvent>&) override { return true; }
};

} // namespace Velmor::Audio::DSP
