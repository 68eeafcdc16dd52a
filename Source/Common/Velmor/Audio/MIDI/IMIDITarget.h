#pragma once

#include "Velmor/Containers/IConstVector.h"

namespace Velmor::Audio::MIDI
{

class IConstMIDIEvent;

/** A receiver of MIDI events; each call answers true when the events were accepted. */
class IMIDITarget
{
public:
    virtual bool ReceiveEvent(const IConstMIDIEvent& event) = 0;
    virtual bool ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) = 0;
    virtual ~IMIDITarget() = default;
};

} // namespace Velmor::Audio::MIDI
