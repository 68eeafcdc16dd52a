#pragma once

#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"

namespace Velmor::AppEngine
{
class CSkinModelFactory;
}

namespace Velmor::Audio::Plugin
{

/** The skin action types of plug-in hosting: "load_plugin_action" and "PluginHost::ShowPluginMenu"
    (slot controllers with the services given, generic editors on the shared display unless they
    name a factory of their own) and "PluginHost::LoadPluginPreset", registered
    owned in the skin's registry; an earlier registration of those names is replaced. [main thread] */
void RegisterHostingActionFactories(AppEngine::CSkinModelFactory& factory, const PluginHost::SPluginSlotServices& services);
void UnregisterHostingActionFactories(AppEngine::CSkinModelFactory& factory);

} // namespace Velmor::Audio::Plugin
