#include "Velmor/Audio/Plugin/SkinGUI/HostingActions.h"

#include "Velmor/AppEngine/CSkinModelFactory.h"
#include "Velmor/Audio/Plugin/SkinGUI/CHostedPluginSkinGUI.h"
#include "Velmor/Audio/PluginHost/CLoadAudioPluginActionFactory.h"
#include "Velmor/Audio/PluginHost/CLoadPluginPresetAction.h"
#include "Velmor/Audio/PluginHost/CSlotEditorWindow.h"

namespace Velmor::Audio::Plugin
{

namespace
{

constexpr const char* kSlotActionTypes[] = {"load_plugin_action", "PluginHost::ShowPluginMenu"};
constexpr const char* kPresetActionType = "PluginHost::LoadPluginPreset";

} // namespace

void RegisterHostingActionFactories(AppEngine::CSkinModelFactory& factory, const PluginHost::SPluginSlotServices& services)
{
    UnregisterHostingActionFactories(factory);
    // Generic editors of hosted plug-ins open on the display the module's editors share.
    static CGenericPluginEditorFactory genericEditors;
    PluginHost::SPluginSlotServices slotServices = services;
    if (slotServices.genericEditors == nullptr)
        slotServices.genericEditors = &genericEditors;
    // A hosted plug-in's own editor shows in a window of the toolkit's beside the skin.
    if (!slotServices.makeEditorWindow)
        slotServices.makeEditorWindow = &PluginHost::MakeSlotEditorWindow;
    for (const char* type : kSlotActionTypes)
        factory.RegisterActionFactory(type, new PluginHost::CLoadAudioPluginActionFactory(slotServices), true);
    factory.RegisterActionFactory(kPresetActionType, new PluginHost::CLoadPluginPresetActionFactory(), true);
}

void UnregisterHostingActionFactories(AppEngine::CSkinModelFactory& factory)
{
    for (const char* type : kSlotActionTypes)
        factory.UnregisterActionFactory(type);
    factory.UnregisterActionFactory(kPresetActionType);
}

} // namespace Velmor::Audio::Plugin
