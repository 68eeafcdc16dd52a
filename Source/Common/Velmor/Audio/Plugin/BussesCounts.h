#pragma once

// Bus and channel counts a plug-in format derives from its processor's I/O configurations.

namespace Velmor::Audio::DSP
{
class IProcessInfo;
}

namespace Velmor::Audio::Plugin
{

/** The most input and output busses over the default configuration and every alternative
    (implicit busses counted). A processor with inputs but no output bus anywhere counts one
    output bus: a format shows it a main output that passes the input through. */
void GetMaxBussesCounts(const DSP::IProcessInfo& processInfo, int& inputBussesCount, int& outputBussesCount);

/** Main-bus channel counts a configuration is measured by: a count of 0 takes the other one,
    and both 0 become stereo. */
void ResolveMainChannelCounts(int& inputsCount, int& outputsCount) noexcept;

} // namespace Velmor::Audio::Plugin
