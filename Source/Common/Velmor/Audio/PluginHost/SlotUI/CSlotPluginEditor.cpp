#include "Velmor/Audio/PluginHost/SlotUI/CSlotPluginEditor.h"

#include "Velmor/Audio/Plugin/IAudioPlugin.h"

namespace Velmor::Audio::PluginHost
{

Plugin::IPluginEditor* CSlotPluginEditor::GetEditor(Plugin::IAudioPlugin* plugin, const std::string& skinPath)
{
    if (plugin == nullptr)
        return nullptr;
    if (Plugin::IPluginEditor* own = plugin->GetEditor(); own != nullptr)
        return own;
    if (skinPath.empty() || mFactory == nullptr)
        return nullptr;
    // An editor made for a plug-in that has since left the slot shows nothing of this one.
    if (mGeneric != nullptr && mGenericPlugin != plugin)
        Release();
    if (mGeneric == nullptr)
    {
        mGeneric = mFactory->CreateGenericEditor(*plugin);
        if (mGeneric == nullptr)
            return nullptr;
        mGenericPlugin = plugin;
    }
    mGeneric->SetSkinFile(skinPath.c_str());
    return &mGeneric->GetEditor();
}

} // namespace Velmor::Audio::PluginHost
