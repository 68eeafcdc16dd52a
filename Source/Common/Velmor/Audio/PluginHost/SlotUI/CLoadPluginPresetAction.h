#pragma once

#include "Velmor/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include <memory>
#include <string>

namespace Velmor::Audio::Plugin
{
class IAudioPlugin;
class IPresetsManager;
} // namespace Velmor::Audio::Plugin
namespace Velmor::System
{
class IThreadInvoker;
}

namespace Velmor::Audio::PluginHost
{

/** "PluginHost::LoadPluginPreset": loads the preset file named by a string of the model into the
    plug-in hosted by a slot, through its presets manager; with "sync_path", keeps that string on
    the hosted plug-in's current preset. A hosted plug-in without a presets manager (every
    VST3 and VST 2 plug-in) makes it do nothing. Model's thread; the hosted plug-in's preset
    notifications may come from any thread and are posted there. */
class CLoadPluginPresetAction final : public AppEngine::CBaseCustomAction
{
public:
    CLoadPluginPresetAction(std::string propertyId, std::string pathStringId, bool syncPath);
    ~CLoadPluginPresetAction() override;
    CLoadPluginPresetAction(const CLoadPluginPresetAction&) = delete;
    CLoadPluginPresetAction& operator=(const CLoadPluginPresetAction&) = delete;

    void Execute() override;
    /** True when both the slot property and the string were found. */
    bool ConnectToModel(AppEngine::IAppModelConnect& model) override;
    void DisconnectFromModel() override;
    /** Copies the followed plug-in's current preset path into the string. */
    void UpdatePresetPath();

private:
    void OnPropertyChanged();
    void OnPresetChanged();
    Plugin::IPresetsManager* FollowedManager() const;
    void Follow(std::shared_ptr<Plugin::IAudioPlugin> plugin);

    std::string mPropertyId;
    std::string mPathStringId;
    bool mSyncPath;
    System::IThreadInvoker* mInvoker = nullptr;
    DataModel::IConstCaptureCustomProperty* mProperty = nullptr;
    std::shared_ptr<Plugin::IAudioPlugin> mFollowed;
    DataModel::ICaptureString* mPathString = nullptr;
    Core::TCommand<CLoadPluginPresetAction> mPropertyChanged{this, &CLoadPluginPresetAction::OnPropertyChanged};
    Core::TCommand<CLoadPluginPresetAction> mPresetChanged{this, &CLoadPluginPresetAction::OnPresetChanged};
    Core::TCommand<CLoadPluginPresetAction> mPathUpdate{this, &CLoadPluginPresetAction::UpdatePresetPath};
    /** Reaches the action from posted updates until it goes. */
    std::shared_ptr<CLoadPluginPresetAction*> mLifeline;
};

/** Makes "PluginHost::LoadPluginPreset" actions from "plugin_property_id",
    "preset_path_string_id" and "sync_path" ("true" or "1"; false by default). */
class CLoadPluginPresetActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    AppEngine::ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) const override;
};

} // namespace Velmor::Audio::PluginHost
