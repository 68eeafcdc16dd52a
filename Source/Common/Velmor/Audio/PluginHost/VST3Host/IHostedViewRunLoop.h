#pragma once

#include "Platform/VST3/IRunLoop.h"

namespace Velmor::Audio::VST3Host
{

/** The run loop a hosted view's frame offers the view. The hosting engine knows no GUI: the library
    that shows hosted views in its windows makes these and installs its maker with
    SetHostedViewRunLoopMaker. Made with one reference. [main thread] */
class IHostedViewRunLoop : public Platform::VST3::IRunLoop
{
public:
    /** Unregisters everything the view left and refuses later registrations: the view is gone. */
    virtual void Clear() = 0;
};

/** Answers a new run loop with one reference, or null. */
using HostedViewRunLoopMaker = IHostedViewRunLoop* (*)();

/** Installed once, from a static initialiser of the library that shows hosted views; until then a
    frame offers its view no run loop. [any thread] */
void SetHostedViewRunLoopMaker(HostedViewRunLoopMaker make) noexcept;
/** A new run loop from the installed maker; null when none is installed. [main thread] */
IHostedViewRunLoop* MakeHostedViewRunLoop();

} // namespace Velmor::Audio::VST3Host
