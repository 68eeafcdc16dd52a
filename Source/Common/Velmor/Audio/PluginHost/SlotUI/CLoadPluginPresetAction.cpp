/*
 * Loads a preset file into the plug-in held by a model property and, when syncing, writes that
 * plug-in's current preset path into a model string. ConnectToModel finds both model objects, and
 * Execute does nothing until they are there. With syncing on, a property change moves the preset
 * listener to the new plug-in, and a preset change posts an update through the model's invoker.
 * The posted update holds only a weak reference to the action's lifeline, so it does nothing once
 * the action is gone.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CLoadPluginPresetAction.h"

#include "Velmor/AppEngine/IAppModelConnect.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/Presets/IPresetsManager.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/ModelObjectLookup.h"
#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <cstring>

namespace Velmor::Audio::PluginHost
{

namespace
{

/** The posted preset-path update; runs only while its action lives. */
class CPresetPathUpdate final : public Core::ICommand
{
public:
    explicit CPresetPathUpdate(std::weak_ptr<CLoadPluginPresetAction*> lifeline) : mLifeline(std::move(lifeline)) {}
    void Execute() override
    {
        // The lock fails once the shared cell is freed; the null test covers a cell that the
        // destructor has cleared but not yet released.
        if (const auto action = mLifeline.lock(); action != nullptr && *action != nullptr)
            (*action)->UpdatePresetPath();
    }

private:
    std::weak_ptr<CLoadPluginPresetAction*> mLifeline;
};

} // namespace

CLoadPluginPresetAction::CLoadPluginPresetAction(std::string propertyId, std::string pathStringId, bool syncPath)
    : mPropertyId(std::move(propertyId)),
      mPathStringId(std::move(pathStringId)),
      mSyncPath(syncPath),
      mLifeline(std::make_shared<CLoadPluginPresetAction*>(this))
{
}

CLoadPluginPresetAction::~CLoadPluginPresetAction()
{
    // The listeners are members of this object, so they must be removed from the model and the
    // plug-in before they are destroyed.
    DisconnectFromModel();
    *mLifeline = nullptr;
}

bool CLoadPluginPresetAction::ConnectToModel(AppEngine::IAppModelConnect& model)
{
    DisconnectFromModel();
    // Set before OnPropertyChanged below can start following a plug-in, because OnPresetChanged
    // drops notices while there is no invoker.
    mInvoker = model.GetThreadInvoker();
    std::string error;
    mProperty = FindModelObject<DataModel::IConstCaptureCustomProperty>(model, mPropertyId, error);
    if (mProperty == nullptr && GetMessageLog() != nullptr)
        GetMessageLog()->Log(0, error.c_str(), 0);
    if (mProperty != nullptr)
        mProperty->GetValueChangedEventProvider()->AddListener(mPropertyChanged);
    mPathString = FindModelObject<DataModel::ICaptureString>(model, mPathStringId, error);
    if (mPathString == nullptr && GetMessageLog() != nullptr)
        GetMessageLog()->Log(0, error.c_str(), 0);
    // The property may already hold a plug-in, so it is read once now. This comes before
    // UpdatePresetPath, which asks the followed plug-in for its path; without syncing nothing is
    // followed and the string stays untouched.
    OnPropertyChanged();
    UpdatePresetPath();
    return mProperty != nullptr && mPathString != nullptr;
}

void CLoadPluginPresetAction::DisconnectFromModel()
{
    if (mProperty != nullptr)
        mProperty->GetValueChangedEventProvider()->PurgeListener(&mPropertyChanged);
    // Following null removes the preset listener and gives up the shared reference to the plug-in.
    Follow(nullptr);
    mProperty = nullptr;
    mPathString = nullptr;
}

Plugin::IPresetsManager* CLoadPluginPresetAction::FollowedManager() const
{
    return mFollowed != nullptr ? mFollowed->GetPresetsManager() : nullptr;
}

void CLoadPluginPresetAction::Follow(std::shared_ptr<Plugin::IAudioPlugin> plugin)
{
    // The old manager is reached through mFollowed, so the listener must come off before the
    // pointer is replaced.
    if (Plugin::IPresetsManager* manager = FollowedManager(); manager != nullptr)
        manager->GetPresetChangedEvent().PurgeListener(&mPresetChanged);
    mFollowed = std::move(plugin);
    if (Plugin::IPresetsManager* manager = FollowedManager(); manager != nullptr)
        manager->GetPresetChangedEvent().AddListener(mPresetChanged);
}

void CLoadPluginPresetAction::OnPropertyChanged()
{
    if (mProperty == nullptr || !mSyncPath)
        return;
    const auto* value = static_cast<const CAudioPluginPropertyValue*>(
        mProperty->GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    // Returning for the plug-in already followed avoids removing and adding the same listener
    // again.
    if (value == nullptr || value->GetPluginHolder() == mFollowed)
        return;
    Follow(value->GetPluginHolder());
}

void CLoadPluginPresetAction::OnPresetChanged()
{
    if (!mSyncPath || mInvoker == nullptr)
        return;
    // If the post is refused, the command is still owned here and must be deleted.
    auto* update = new CPresetPathUpdate(mLifeline);
    if (!mInvoker->Post(update, true))
        delete update;
}

void CLoadPluginPresetAction::UpdatePresetPath()
{
    Plugin::IPresetsManager* manager = FollowedManager();
    if (manager == nullptr || mPathString == nullptr)
        return;
    // The returned array is the caller's to free. A null path empties the string, and delete[]
    // accepts null.
    char* path = manager->GetCurrentPresetPath();
    mPathString->SetValue(path != nullptr ? path : "");
    delete[] path;
}

void CLoadPluginPresetAction::Execute()
{
    if (mProperty == nullptr || mPathString == nullptr)
        return;
    const char* path = mPathString->GetValue();
    if (path == nullptr || *path == '\0')
        return;
    // The plug-in is taken from the property, not from mFollowed, which stays null without
    // syncing; loading therefore works in both modes.
    const auto* value = static_cast<const CAudioPluginPropertyValue*>(
        mProperty->GetValue().QueryInterface(CAudioPluginPropertyValue::InterfaceId));
    Plugin::IAudioPlugin* plugin = value != nullptr ? value->GetPlugin() : nullptr;
    // The copy keeps the path independent of the model string's buffer while the preset loads.
    if (Plugin::IPresetsManager* manager = plugin != nullptr ? plugin->GetPresetsManager() : nullptr)
        (void)manager->LoadPresetFile(std::string(path).c_str(), nullptr);
}

AppEngine::ICustomAction*
CLoadPluginPresetActionFactory::CreateAction(const Containers::IConstNamedAttributes& attributes) const
{
    const auto text = [&](const char* name) {
        const char* value = attributes.GetValue(name);
        return std::string(value != nullptr ? value : "");
    };
    const std::string sync = text("sync_path");
    auto* action = new CLoadPluginPresetAction(text("plugin_property_id"), text("preset_path_string_id"),
                                               sync == "true" || sync == "1");
    action->SetMessageLog(GetMessageLog());
    return action;
}

} // namespace Velmor::Audio::PluginHost
