#pragma once

#include "Velmor/Containers/IConstVector.h"
#include "Velmor/Containers/IVector.h"

namespace Velmor::Audio::Plugin
{

class IMIDICCSetting;

/** Copies setting i of source into setting i of target for every index both hold, field by
    field through the target's setters (kind, channel, MIDI, automation, number, curve, maximum,
    minimum), so each target raises its changed event only when something changed. */
void CopyMIDICCSettings(const Containers::IConstVector<IMIDICCSetting>& source,
                        Containers::IVector<IMIDICCSetting>& target);

} // namespace Velmor::Audio::Plugin
