#pragma once

#include "Velmor/Containers/IConstVector.h"

namespace Velmor::Audio::MIDI
{

class IConstMIDIEvent;

/** A receiver of MIDI events. */
class IMIDITarget
{
public:
    /** True when the event was taken. */
    virtual bool ReceiveEvent(const IConstMIDIEvent& event) = 0;
    /** True when every event was taken. */
    virtual bool ReceiveEvents(const Containers::IConstVector<IConstMIDIEvent>& events) = 0;
    virtual ~IMIDITarget() = default;
};

} // namespace Velmor::Audio::MIDI
