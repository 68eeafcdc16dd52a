/*
 * Hands out run loops through one atomic maker pointer, constant-initialised so that a static
 * initialiser elsewhere can install a maker before main runs.
 */
#include "Velmor/Audio/PluginHost/VST3Host/IHostedViewRunLoop.h"

#include <atomic>

namespace Velmor::Audio::VST3Host
{

namespace
{
std::atomic<HostedViewRunLoopMaker> gMaker{nullptr};
}

void SetHostedViewRunLoopMaker(HostedViewRunLoopMaker make) noexcept
{
    gMaker.store(make);
}

IHostedViewRunLoop* MakeHostedViewRunLoop()
{
    const HostedViewRunLoopMaker make = gMaker.load();
    return make != nullptr ? make() : nullptr;
}

} // namespace Velmor::Audio::VST3Host
