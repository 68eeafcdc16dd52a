#pragma once

#include <functional>

namespace Velmor::Audio::VSTHost
{

/** Runs the call of a plug-in file's entry function for the identifier. Entry calls are
    serialised process-wide, because a shell reads the identifier to build through
    audioMasterCurrentId while its entry runs. An entry may load another plug-in file on its own
    thread while it runs (a shell or wrapper whose entry builds what it wraps): that nested call
    runs at once, under the lock its thread already holds, and the outer identifier is current
    again when it returns. [any thread] */
void RunEntryCall(int pluginId, const std::function<void()>& call);
/** The identifier of the entry call running on any thread; 0 outside one. */
int GetCurrentEntryId();

} // namespace Velmor::Audio::VSTHost
