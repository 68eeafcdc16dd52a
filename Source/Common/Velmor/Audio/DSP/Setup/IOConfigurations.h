#pragma once

// Reading I/O configurations and process infos through their interfaces: implicit busses,
// enumeration of selectable configurations and the choice of the closest one.

namespace Velmor::Audio::DSP
{

class IBusInfo;
class IIOConfiguration;
class IProcessInfo;
struct CProcessSetup;

/** The number of busses; a direction with channels and no bus counts one implicit bus. */
int GetInputBussesCount(const IIOConfiguration& configuration);
int GetOutputBussesCount(const IIOConfiguration& configuration);

/** Channels of a bus; bus 0 of a direction without busses is the implicit one; 0 out of range. */
int GetInputBusChannelsCount(const IIOConfiguration& configuration, int bus);
int GetOutputBusChannelsCount(const IIOConfiguration& configuration, int bus);

/** The declared bus, null out of range (the implicit bus has no info). */
const IBusInfo* GetInputBus(const IIOConfiguration& configuration, int bus);
const IBusInfo* GetOutputBus(const IIOConfiguration& configuration, int bus);

/** The most declared busses over the default configuration and the alternatives. */
int GetMaxInputBussesCount(const IProcessInfo& processInfo);
int GetMaxOutputBussesCount(const IProcessInfo& processInfo);

/** Selectable configurations 0 .. count - 1: the alternatives, or the default alone. */
int GetIOConfigurationsCount(const IProcessInfo& processInfo);
/** The alternative at index, the default configuration otherwise. */
const IIOConfiguration& GetIOConfiguration(const IProcessInfo& processInfo, int index);
/** A selectable index as a configuration index: -1 for the default alone. */
int ToConfigurationIndex(const IProcessInfo& processInfo, int index);
/** The alternative the process info's index names, else the default configuration. */
const IIOConfiguration& GetCurrentIOConfiguration(const IProcessInfo& processInfo);
/** Same rule for an index kept elsewhere (a processor's Init). */
const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& processInfo, int configurationIndex);

/** The alternative that best fits the requested channel and bus counts (negative channel counts:
    the default's; 0 busses: any layout), or -1. */
int FindClosestIOConfiguration(const IProcessInfo& processInfo, int inputs, int outputs, int inputBusses,
                               int outputBusses);
/** Chooses the closest configuration for the setup's channel counts, limits the counts to it and
    stores its index (-1 for the default) in the setup. */
void ApplyClosestIOConfiguration(const IProcessInfo& processInfo, CProcessSetup& setup);

} // namespace Velmor::Audio::DSP
