/*
 * Answers questions about channel layouts using only the interfaces of the process info and its
 * configurations; no state is kept between calls. A process info is itself an IIOConfiguration, so
 * the default layout goes through the same helpers as the alternatives. Configuration indexes
 * count the alternatives from 0, and any index outside them leads back to the default. The search
 * for the closest layout compares channels first and busses only on a tie, and its result is then
 * resolved by the same index lookup before a setup is limited to it.
 */
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"

#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Setup/IBusInfo.h"
#include "Velmor/Audio/DSP/Setup/IInputInfo.h"
#include "Velmor/Audio/DSP/Setup/IOutputInfo.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"

#include <algorithm>
#include <cstdlib>

namespace Velmor::Audio::DSP
{

namespace
{

int BussesCount(const Containers::IVector<IBusInfo>& busses, int channelsCount)
{
    const int count = busses.GetCount();
    if (count != 0)
        return count;
    return channelsCount > 0 ? 1 : 0;
}

// An implicit bus exists only while none is declared: with 2 channels and no busses, bus 0 has 2
// channels and bus 1 has 0; with one declared bus, bus 1 also has 0.
int BusChannelsCount(const Containers::IVector<IBusInfo>& busses, int channelsCount, int bus)
{
    if (bus >= 0 && bus < busses.GetCount())
        return busses.GetItem(bus).GetChannelsCount();
    return bus == 0 && busses.GetCount() == 0 ? channelsCount : 0;
}

const IBusInfo* BusAt(const Containers::IVector<IBusInfo>& busses, int bus)
{
    return bus >= 0 && bus < busses.GetCount() ? &busses.GetItem(bus) : nullptr;
}

// Seeds the maximum with the default layout, so the result is defined even when there are no
// alternatives.
template <class CountOf>
int MaxOver(const IProcessInfo& processInfo, CountOf countOf)
{
    int largest = countOf(processInfo);
    const Containers::IVector<IIOConfiguration>& alternatives = processInfo.GetIOConfigurations();
    for (int i = 0; i < alternatives.GetCount(); ++i)
        largest = std::max(largest, countOf(alternatives.GetItem(i)));
    return largest;
}

} // namespace

int GetInputBussesCount(const IIOConfiguration& configuration)
{
    return BussesCount(configuration.GetInputBusses(), configuration.GetInputs().GetCount());
}

int GetOutputBussesCount(const IIOConfiguration& configuration)
{
    return BussesCount(configuration.GetOutputBusses(), configuration.GetOutputs().GetCount());
}

int GetInputBusChannelsCount(const IIOConfiguration& configuration, int bus)
{
    return BusChannelsCount(configuration.GetInputBusses(), configuration.GetInputs().GetCount(), bus);
}

int GetOutputBusChannelsCount(const IIOConfiguration& configuration, int bus)
{
    return BusChannelsCount(configuration.GetOutputBusses(), configuration.GetOutputs().GetCount(), bus);
}

const IBusInfo* GetInputBus(const IIOConfiguration& configuration, int bus)
{
    return BusAt(configuration.GetInputBusses(), bus);
}

const IBusInfo* GetOutputBus(const IIOConfiguration& configuration, int bus)
{
    return BusAt(configuration.GetOutputBusses(), bus);
}

int GetMaxInputBussesCount(const IProcessInfo& processInfo)
{
    // Reads the declared list directly, so a layout whose channels form only an implicit bus
    // counts 0 here but 1 in GetInputBussesCount.
    return MaxOver(processInfo, [](const IIOConfiguration& c) { return c.GetInputBusses().GetCount(); });
}

int GetMaxOutputBussesCount(const IProcessInfo& processInfo)
{
    return MaxOver(processInfo, [](const IIOConfiguration& c) { return c.GetOutputBusses().GetCount(); });
}

int GetIOConfigurationsCount(const IProcessInfo& processInfo)
{
    // At least 1, so a loop over the selectable indexes also visits a default that has no
    // alternatives.
    return std::max(1, processInfo.GetIOConfigurations().GetCount());
}

const IIOConfiguration& GetIOConfiguration(const IProcessInfo& processInfo, int index)
{
    return GetIOConfigurationAt(processInfo, index);
}

int ToConfigurationIndex(const IProcessInfo& processInfo, int index)
{
    // Without alternatives, selectable index 0 means the default, which is kept as -1; every other
    // index passes through unchecked.
    return index == 0 && processInfo.GetIOConfigurations().GetCount() == 0 ? -1 : index;
}

const IIOConfiguration& GetCurrentIOConfiguration(const IProcessInfo& processInfo)
{
    return GetIOConfigurationAt(processInfo, processInfo.GetConfigurationIndex());
}

const IIOConfiguration& GetIOConfigurationAt(const IProcessInfo& processInfo, int configurationIndex)
{
    const Containers::IVector<IIOConfiguration>& alternatives = processInfo.GetIOConfigurations();
    if (configurationIndex >= 0 && configurationIndex < alternatives.GetCount())
        return alternatives.GetItem(configurationIndex);
    return processInfo;
}

int FindClosestIOConfiguration(const IProcessInfo& processInfo, int inputs, int outputs, int inputBusses,
                               int outputBusses)
{
    const int defaultInputs = processInfo.GetInputs().GetCount();
    const int defaultOutputs = processInfo.GetOutputs().GetCount();
    // A request above the default's count is cut to it: 6 inputs asked of a 2-input default are
    // searched as 2.
    const int in = inputs < 0 ? defaultInputs : std::min(inputs, defaultInputs);
    const int out = outputs < 0 ? defaultOutputs : std::min(outputs, defaultOutputs);

    const Containers::IVector<IIOConfiguration>& alternatives = processInfo.GetIOConfigurations();
    if (alternatives.GetCount() == 0)
        return -1;

    // The start values are sums: any alternative that fits at all beats them.
    int best = -1;
    int bestIn = defaultInputs + in;
    int bestOut = defaultOutputs + out;
    int bestInBus = GetInputBussesCount(processInfo) + inputBusses;
    int bestOutBus = GetOutputBussesCount(processInfo) + outputBusses;
    for (int i = 0; i < alternatives.GetCount(); ++i)
    {
        const IIOConfiguration& alternative = alternatives.GetItem(i);
        const int dIn = alternative.GetInputs().GetCount() - in;
        const int dOut = alternative.GetOutputs().GetCount() - out;
        // A request for 0 busses makes the difference 0, so the bus count neither prevents an
        // exact match nor decides a tie.
        const int dInBus = inputBusses != 0 ? GetInputBussesCount(alternative) - inputBusses : 0;
        const int dOutBus = outputBusses != 0 ? GetOutputBussesCount(alternative) - outputBusses : 0;
        if (dIn == 0 && dOut == 0 && dInBus == 0 && dOutBus == 0)
            return i;
        // An alternative with fewer channels than wanted is never chosen; surplus channels only
        // count as distance.
        if (dIn < 0 || dOut < 0)
            continue;
        const int channels = std::abs(dIn) + std::abs(dOut);
        const int bestChannels = std::abs(bestIn) + std::abs(bestOut);
        bool take = channels < bestChannels;
        // With 1 input and 2 outputs wanted, a 2/2 and a 1/3 layout are both one channel away, so
        // busses decide. A candidate short of busses cannot replace a best that has enough, and
        // the strict comparison keeps the earlier one when all is equal.
        if (channels == bestChannels)
        {
            const bool losesBusses = (bestInBus >= 0 && dInBus < 0) || (bestOutBus >= 0 && dOutBus < 0);
            take = !losesBusses && std::abs(dInBus) + std::abs(dOutBus) < std::abs(bestInBus) + std::abs(bestOutBus);
        }
        if (take)
        {
            best = i;
            bestIn = dIn;
            bestOut = dOut;
            bestInBus = dInBus;
            bestOutBus = dOutBus;
        }
    }
    return best;
}

void ApplyClosestIOConfiguration(const IProcessInfo& processInfo, CProcessSetup& setup)
{
    // The search must read the requested counts before they are lowered below.
    const int index =
        FindClosestIOConfiguration(processInfo, setup.inputChannelsCount, setup.outputChannelsCount, 0, 0);
    const IIOConfiguration& chosen = GetIOConfigurationAt(processInfo, index);
    // Only lowers the count: a request for 1 input stays 1 even if the chosen layout has 2.
    setup.inputChannelsCount = std::min(setup.inputChannelsCount, chosen.GetInputs().GetCount());
    setup.outputChannelsCount = std::min(setup.outputChannelsCount, chosen.GetOutputs().GetCount());
    setup.ioConfigurationIndex = index;
}

} // namespace Velmor::Audio::DSP
