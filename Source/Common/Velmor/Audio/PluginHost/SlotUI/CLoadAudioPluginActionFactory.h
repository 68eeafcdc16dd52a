#pragma once

#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/Audio/PluginHost/SlotUI/PluginSlotServices.h"

#include "Velmor/GUI/CMenu.h"
#include "Velmor/Views/Widgets/CDirectoryMenuBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::PluginHost
{

class CLoadAudioPluginAction;

/** The "Select" menu of the files of the "load_save_" folders, shared by every slot declared with
    the same folders, file types and root path. [main thread] */
struct SPluginSlotFolderMenu
{
    GUI::CMenu menu{"Select"};
    GUI::Widgets::CDirectoryMenuBuilder builder{menu};
};

/** The shared menu of the key, made and scanned on first use; the process-wide table holds it
    until the last slot that took it lets it go. */
std::shared_ptr<SPluginSlotFolderMenu> AcquirePluginSlotFolderMenu(const std::string& directories,
                                                                   const std::string& fileTypes,
                                                                   const std::string& rootPath, std::string& key);
/** Drops the slot's reference; the table's entry goes with the last slot's. */
void ReleasePluginSlotFolderMenu(std::shared_ptr<SPluginSlotFolderMenu>& menu, const std::string& key);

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
    void AddLoadSave(CLoadAudioPluginAction& action, const Containers::IConstNamedAttributes& attributes) const;

    SPluginSlotServices mServices;
};

} // namespace Velmor::Audio::PluginHost
