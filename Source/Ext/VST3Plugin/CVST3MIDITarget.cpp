/*
 * Turns MIDI events into the host's form and appends them to the borrowed list, a batch going
 * through the single-event path.
 */
#include "Ext/VST3Plugin/CVST3MIDITarget.h"

#include "Ext/VST3Plugin/VST3EventConversion.h"
#include "Platform/VST3/IEventList.h"

namespace VelmorExt::VST3Plugin
{

namespace VST3 = Velmor::Platform::VST3;
namespace MIDI = Velmor::Audio::MIDI;

bool CVST3MIDITarget::ReceiveEvent(const MIDI::IConstMIDIEvent& event) noexcept
{
    VST3::Event converted;
    // The null test comes first, so without a list nothing is converted.
    if (mEvents == nullptr || !ConvertMIDIEventToVST3(event, converted))
        return false;
    return mEvents->addEvent(converted) == VST3::kResultOk;
}

bool CVST3MIDITarget::ReceiveEvents(const Velmor::Containers::IConstVector<MIDI::IConstMIDIEvent>& events) noexcept
{
    bool received = true;
    // If the second of three is refused, the first stays added and the third is not tried.
    for (int i = 0; i < events.GetCount() && received; ++i)
        received = ReceiveEvent(events.GetItem(i));
    return received;
}

} // namespace VelmorExt::VST3Plugin
