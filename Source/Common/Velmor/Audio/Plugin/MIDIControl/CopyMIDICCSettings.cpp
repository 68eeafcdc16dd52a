/*
 * Brings one list of settings in line with another, item by item, through the interface alone.
 */
#include "Velmor/Audio/Plugin/MIDIControl/CopyMIDICCSettings.h"

#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"

namespace Velmor::Audio::Plugin
{

void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& source,
                        Containers::IVector<IMIDICCSetting>& target)
{
    const int sourceCount = source.GetCount();
    const int targetCount = target.GetCount();
    // The shorter list decides: with 8 sources and 5 targets, items 0 to 4 are copied and nothing
    // is added or removed.
    const int count = sourceCount < targetCount ? sourceCount : targetCount;
    for (int i = 0; i < count; ++i)
    {
        const IMIDICCSetting& from = source.GetItem(i);
        IMIDICCSetting& to = target.GetItem(i);
        // Both lists may hold the same object, which needs no copying.
        if (&from == &to)
            continue;
        to.SetType(from.GetType());
        to.SetChannel(from.GetChannel());
        to.SetMIDIEnabled(from.IsMIDIEnabled());
        to.SetAutomationEnabled(from.IsAutomationEnabled());
        to.SetNumber(from.GetNumber());
        to.SetCurve(from.GetCurve());
        to.SetMax(from.GetMax());
        to.SetMin(from.GetMin());
    }
}

} // namespace Velmor::Audio::Plugin
