#pragma once

namespace Velmor::Platform::VST3
{

class FUnknown;
class IRunLoop;

/** Keeps the run loop a host offers through the factory's host context (one reference), so
    that an editor has the host's loop before any frame. A context without one clears it.
    [main thread] */
void SetModuleHostContext(FUnknown* context);
/** The kept loop with one more reference for the caller, or null. */
IRunLoop* AcquireModuleHostRunLoop();

} // namespace Velmor::Platform::VST3
