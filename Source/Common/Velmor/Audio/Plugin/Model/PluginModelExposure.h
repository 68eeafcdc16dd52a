#pragma once

namespace Velmor::AppEngine
{
class ISkinModel;
class ISkinModelExposure;
} // namespace Velmor::AppEngine
namespace Velmor::Core
{
class ICommand;
}

namespace Velmor::Audio::Plugin
{

class IPluginGUIConnections;

/** Publishes the plug-in's processing and MIDI state in the model under fixed ids: "dsp.*" for
    the processing values, the DSP state, every input and output object (each through a timer
    proxy on the model's timer provider, with its "<id>.paused" switch) and "midi.*" for the last
    control change and the CC settings of every parameter. Only ids the required set includes
    are made (every id without a set), except "midi.last_message", which exists whenever the
    plug-in has a MIDI controller. Listeners (each may be null) are told of changes of the
    writable objects: first and second of every input object (second not for triggers), the
    MIDI ones of the CC settings' objects. Polling makes the parameter proxies read their sources
    at every tick. The model owns all it gets; the record's sources must outlive it. Nothing is
    made without the model's timer provider. Runs on the model's thread. */
void ExposePluginToModel(const IPluginGUIConnections& connections, AppEngine::ISkinModel& model,
                         const AppEngine::ISkinModelExposure* required, Core::ICommand* firstListener,
                         Core::ICommand* secondListener, Core::ICommand* midiInputListener,
                         Core::ICommand* midiOutputListener, bool polling);

} // namespace Velmor::Audio::Plugin
