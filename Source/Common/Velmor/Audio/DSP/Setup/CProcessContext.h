#pragma once

#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Containers/IVector.h"

namespace Velmor::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Velmor::Audio::MIDI

namespace Velmor::Audio::DSP
{

class IAudioStream;
class IConstFilterPropertiesVariations;
class ITransportInfo;

/** One block handed to a processor; copied by value into nested calls. Everything it points to
    belongs to the caller and is not kept beyond the call. */
struct CProcessContext
{
    /** One stream per input channel; may be null. */
    Containers::IVector<IAudioStream>* inputs = nullptr;
    /** One stream per output channel; may be null. */
    Containers::IVector<IAudioStream>* outputs = nullptr;
    int samplesCount = 0;
    /** The block's input values at its start and end with increments; null when no input
        changed. */
    const IConstFilterPropertiesVariations* variations = nullptr;
    const Containers::IConstVector<MIDI::IConstMIDIEvent>* midiEvents = nullptr;
    MIDI::IMIDITarget* midiTarget = nullptr;
    /** Null when the host gave none. */
    const ITransportInfo* transportInfo = nullptr;
    /** The host renders without a deadline (an export): a module whose block needs background
        work still running waits for it, so that every render comes out the same. */
    bool offline = false;
};

} // namespace Velmor::Audio::DSP
