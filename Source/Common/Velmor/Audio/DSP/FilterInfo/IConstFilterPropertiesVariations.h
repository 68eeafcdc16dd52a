#pragma once

#include "Velmor/Containers/IConstValueVector.h"
#include "Velmor/Containers/IConstVector.h"

namespace Velmor::Audio::DSP
{

class IConstFilterProperties;

/** The input values of one block: those in force at its start (current), those at its end
    (next) and per-sample increments. */
class IConstFilterPropertiesVariations
{
public:
    using IIncrements = Containers::IConstVector<Containers::IConstValueVector<double>>;

    virtual const IConstFilterProperties& GetCurrent() const = 0;
    virtual const IConstFilterProperties& GetNext() const = 0;
    /** The increment entries of a kind: none when it does not move in this block; else entry 0
        holds one increment per value of the kind. Empty for a kind out of range. */
    virtual const IIncrements& GetIncrements(int kind) const = 0;
    virtual ~IConstFilterPropertiesVariations() = default;
};

} // namespace Velmor::Audio::DSP
