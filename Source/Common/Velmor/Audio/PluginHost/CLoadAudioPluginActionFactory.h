#pragma once

#include "Velmor/AppEngine/CBaseCustomAction.h"
#include "Velmor/Audio/PluginHost/PluginSlotServices.h"

#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{

/** Makes plug-in slot controllers from the action elements "load_plugin_action" and
    "PluginHost::ShowPluginMenu": every attribute is read as text (absent: empty, or the
    controller's default), lists split at ';' with empty items kept. Each controller gets the
    services the editor object handed over; the factory owns none of them. [main thread] */
class CLoadAudioPluginActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    explicit CLoadAudioPluginActionFactory(SPluginSlotServices services = {}) : mServices(std::move(services)) {}
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
    SPluginSlotServices& GetServices() { return mServices; }

    /** ';'-separated items in order; an empty item between two separators stays. */
    static std::vector<std::string> SplitList(const std::string& text);

private:
    SPluginSlotServices mServices;
};

} // namespace Velmor::Audio::PluginHost
