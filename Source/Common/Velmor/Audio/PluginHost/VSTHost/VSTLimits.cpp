/*
 * Guards the host against extreme numbers in a plug-in's AEffect. CheckVSTCounts gives the reason
 * to refuse a plug-in, while the Bounded functions turn the same fields into values fit for sizes
 * and loops. Both read the effect anew on each call and keep no state.
 */
#include "Velmor/Audio/PluginHost/VSTHost/VSTLimits.h"

#include <algorithm>

namespace Velmor::Audio::VSTHost
{

// Tests upper bounds only, since negative counts are taken as 0 by the Bounded functions. The
// first excess in table order is reported: 300 inputs and 400 outputs give the message about 300
// inputs.
std::string CheckVSTCounts(const Platform::VST2::AEffect& effect)
{
    const struct
    {
        const char* what;
        int count;
        int bound;
    } counts[] = {{"parameters", effect.numParams, kMaxVSTParams},
                  {"programs", effect.numPrograms, kMaxVSTPrograms},
                  {"inputs", effect.numInputs, kMaxVSTChannels},
                  {"outputs", effect.numOutputs, kMaxVSTChannels},
                  {"samples of latency", effect.initialDelay, kMaxVSTLatency}};
    for (const auto& entry : counts)
        if (entry.count > entry.bound)
            return "The plug-in reports " + std::to_string(entry.count) + " " + entry.what + ", more than the " +
                   std::to_string(entry.bound) + " a hosted plug-in may have.";
    return {};
}

// Clamps on every call, so a count that changes after creation stays in range too: -1 gives 0 and
// 70000 gives 65536.
int BoundedParamsCount(const Platform::VST2::AEffect& effect) noexcept
{
    return std::clamp(effect.numParams, 0, kMaxVSTParams);
}

int BoundedProgramsCount(const Platform::VST2::AEffect& effect) noexcept
{
    return std::clamp(effect.numPrograms, 0, kMaxVSTPrograms);
}

int BoundedInputsCount(const Platform::VST2::AEffect& effect) noexcept
{
    return std::clamp(effect.numInputs, 0, kMaxVSTChannels);
}

int BoundedOutputsCount(const Platform::VST2::AEffect& effect) noexcept
{
    return std::clamp(effect.numOutputs, 0, kMaxVSTChannels);
}

int BoundedLatency(const Platform::VST2::AEffect& effect) noexcept
{
    return std::clamp(effect.initialDelay, 0, kMaxVSTLatency);
}

} // namespace Velmor::Audio::VSTHost
