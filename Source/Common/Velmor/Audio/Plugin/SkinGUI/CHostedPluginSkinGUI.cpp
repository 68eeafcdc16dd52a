/*
 * Connects an audio plugin to the skin GUI. Connecting fills a connections object with fixed
 * options and pointers to the plugin's product info, process info and input parameters, then
 * passes it to the base class; a null plugin clears the connections. Changing the skin file
 * schedules a reload only when the path really changes.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CHostedPluginSkinGUI.h"

#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"

#include <string>

namespace Velmor::Audio::Plugin
{

CHostedPluginSkinGUI::CHostedPluginSkinGUI(const GUI::CGUIContext& context, IAudioPlugin* plugin,
                                           System::IThreadInvoker* guiInvoker, System::ITimerProvider* guiTimer)
    : CAudioPluginSkinGUI(context, guiInvoker, guiTimer), mEditor(this)
{
    SetOutputPolling(true);
    ConnectPluginGUI(plugin);
}

CHostedPluginSkinGUI::~CHostedPluginSkinGUI()
{
    SetConnections(nullptr);
    mPlugin = nullptr;
}

void CHostedPluginSkinGUI::ConnectPluginGUI(IAudioPlugin* plugin)
{
    // Connecting the same plugin again leaves the present connections untouched, and so does null
    // when nothing is connected.
    if (plugin == mPlugin)
        return;
    mPlugin = plugin;
    if (plugin == nullptr)
    {
        SetConnections(nullptr);
        return;
    }
    // Only read during the call: the skin GUI keeps a copy.
    CGUIConnections connections;
    CGUIConnections::CFields& fields = connections.Edit();
    fields.options.stateSavingEnabled = true;
    fields.options.undoHistoryDepth = 128;
    fields.options.skinChoiceOffered = true;
    fields.options.startPresetMode = 2;
    fields.options.spareFlag1 = true;
    fields.options.spareFlag2 = false;
    fields.options.spareFlag3 = true;
    fields.options.spareFlag4 = false;
    fields.options.spareFlag5 = false;
    fields.options.customPropertiesRefreshedByEditor = false;
    fields.options.programChangesAppliedByEditor = false;
    // These are addresses inside the plugin and its processor, not copies, so the plugin must stay
    // alive until another one, or null, is connected.
    fields.productInfo = &plugin->GetProductInfo();
    IAudioProcessor& processor = plugin->GetProcessor();
    fields.processInfo = &processor.GetProcessInfo();
    fields.inputParams = &processor.GetParams();
    SetConnections(&connections);
}

void CHostedPluginSkinGUI::SetSkinFile(const char* path)
{
    // A copy taken before the base call; comparing it with the stored path afterwards, not with
    // the argument, means setting the same file twice schedules no second reload.
    const std::string before = GetSkinFilePath();
    CAudioPluginSkinGUI::SetSkinFile(path);
    if (before != GetSkinFilePath())
        ScheduleSkinReload();
}

} // namespace Velmor::Audio::Plugin
