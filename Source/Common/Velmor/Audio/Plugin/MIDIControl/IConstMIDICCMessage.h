#pragma once

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::Plugin
{

/** The read side of a MIDI control change: channel 1 ... 16 (0 before any), controller number
    and value 0 ... 127, the changed event and the received event (raised on every set). */
class IConstMIDICCMessage
{
public:
    virtual int GetChannel() const = 0;
    virtual int GetNumber() const = 0;
    virtual int GetValue() const = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual Core::IEventProvider& GetReceivedEvent() = 0;
    virtual ~IConstMIDICCMessage() = default;
};

} // namespace Velmor::Audio::Plugin
