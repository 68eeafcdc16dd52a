#pragma once

#include "Velmor/DataModel/Objects/EParamValueCurve.h"

namespace Velmor::Audio::Plugin
{

/** How a MIDI controller drives a parameter: a response curve over a sub-range given in the
    parameter's own units. */
class IMIDICCSetting
{
public:
    virtual DataModel::Objects::EParamValueCurve GetCurve() const = 0;
    virtual double GetMin() const = 0;
    virtual double GetMax() const = 0;
    virtual ~IMIDICCSetting() = default;
};

} // namespace Velmor::Audio::Plugin
