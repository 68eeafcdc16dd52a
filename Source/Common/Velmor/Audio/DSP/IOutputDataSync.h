#pragma once

namespace Velmor::Audio::DSP
{

/** Decides when a processor's output values are due for the model side. */
class IOutputDataSync
{
public:
    /** Enough samples went by since the last restart. */
    virtual bool IsDue() const = 0;
    virtual void Reset() = 0;
    /** Refreshes per second; 0 for none. */
    virtual void SetRefreshRate(double rate) = 0;
    virtual double GetRefreshRate() const = 0;
    virtual ~IOutputDataSync() = default;
};

} // namespace Velmor::Audio::DSP
