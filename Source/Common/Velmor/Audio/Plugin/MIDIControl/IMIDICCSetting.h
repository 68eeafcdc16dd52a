#pragma once

#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"

namespace Velmor::Core
{
class IEventProvider;
}

namespace Velmor::Audio::Plugin
{

/** The MIDI and automation setting of one parameter: which controller (channel 1 ... 16, 0 for
    any; number 0 ... 127; message kind 0 "CC", 1 "NoteOnOff", 2 "Note") drives the parameter or
    carries it out, through which response curve over which sub-range (min at controller value
    0, max at 127, in the parameter's own units), and whether host automation applies. Setters
    raise the changed event only on a real change and check no range. Fields may be read and
    written from the [audio thread] and the [main thread] at once, each field on its own. */
class IMIDICCSetting
{
public:
    virtual void SetMIDIEnabled(bool enabled) = 0;
    virtual bool IsMIDIEnabled() const = 0;
    virtual int GetType() const = 0;
    virtual void SetType(int type) = 0;
    virtual int GetChannel() const = 0;
    virtual void SetChannel(int channel) = 0;
    virtual int GetNumber() const = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetAutomationEnabled(bool enabled) = 0;
    virtual bool IsAutomationEnabled() const = 0;
    virtual DataModel::Objects::EParamValueCurve GetCurve() const = 0;
    virtual void SetCurve(DataModel::Objects::EParamValueCurve curve) = 0;
    virtual double GetMin() const = 0;
    virtual void SetMin(double min) = 0;
    virtual double GetMax() const = 0;
    virtual void SetMax(double max) = 0;
    /** Raised on the changing thread after a field changed. */
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~IMIDICCSetting() = default;
};

} // namespace Velmor::Audio::Plugin
