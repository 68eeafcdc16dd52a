/*
 * Derives bus and channel counts from a processor's I/O configurations. Bus counts are the largest
 * found, with inputs and outputs maximized separately, while channel counts of zero are filled in
 * from the other side or as stereo.
 */
#include "Velmor/Audio/Plugin/BussesCounts.h"

#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"

#include <algorithm>

namespace Velmor::Audio::Plugin
{

void GetMaxBussesCounts(const DSP::IProcessInfo& processInfo, int& inputBussesCount, int& outputBussesCount)
{
    int inputs = DSP::GetInputBussesCount(processInfo);
    int outputs = DSP::GetOutputBussesCount(processInfo);
    const Containers::IVector<DSP::IIOConfiguration>& alternatives = processInfo.GetIOConfigurations();
    for (int i = 0; i < alternatives.GetCount(); ++i)
    {
        // The two maxima may come from different configurations: 1 in, 3 out and 2 in, 1 out give
        // 2 and 3.
        inputs = std::max(inputs, DSP::GetInputBussesCount(alternatives.GetItem(i)));
        outputs = std::max(outputs, DSP::GetOutputBussesCount(alternatives.GetItem(i)));
    }
    if (outputs == 0 && inputs > 0)
        outputs = 1;
    inputBussesCount = inputs;
    outputBussesCount = outputs;
}

void ResolveMainChannelCounts(int& inputsCount, int& outputsCount) noexcept
{
    // The both-zero case comes first, since the branches below would only copy one zero over the
    // other.
    if (inputsCount == 0 && outputsCount == 0)
    {
        inputsCount = 2;
        outputsCount = 2;
    }
    else if (inputsCount == 0)
        inputsCount = outputsCount;
    else if (outputsCount == 0)
        outputsCount = inputsCount;
}

} // namespace Velmor::Audio::Plugin
