#pragma once

#include "Velmor/Audio/Plugin/MIDIControl/IConstMIDICCMessage.h"

namespace Velmor::Audio::Plugin
{

/** A settable control change. Each set raises the changed event on a real change (or when
    forced), then the received event in every case. */
class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
    virtual void SetChannel(int channel) = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetValue(int value) = 0;
    /** All three values at once; force raises the changed event even when nothing differs. */
    virtual void CopyFrom(const IConstMIDICCMessage& other, bool force) = 0;
};

} // namespace Velmor::Audio::Plugin
