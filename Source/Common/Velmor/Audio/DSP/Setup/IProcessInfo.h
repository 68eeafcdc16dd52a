#pragma once

#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"

namespace Velmor::Audio::DSP
{

/** What a processor takes and produces: its default I/O configuration (itself) and the
    alternative configurations it can also run in. */
class IProcessInfo : public virtual IIOConfiguration
{
public:
    virtual const Containers::IVector<IIOConfiguration>& GetIOConfigurations() const = 0;
    /** The current alternative; -1 for the default configuration. */
    virtual int GetConfigurationIndex() const = 0;
};

} // namespace Velmor::Audio::DSP
