// The generic editor of a hosted plug-in on the display the module's editors share.
#include "Platform/X11/CSharedDisplay.h"
#include "Velmor/Audio/Plugin/SkinGUI/CHostedPluginSkinGUI.h"

#include <exception>
#include <memory>

namespace Velmor::Audio::Plugin
{

namespace
{

struct SHostedDisplayHolder
{
    SHostedDisplayHolder() : display(Platform::X11::CSharedDisplay::Acquire()) {}

    std::shared_ptr<Platform::X11::CSharedDisplay> display;
};

/** Held first and let go last, so the display outlives the editor built on it. */
class CSharedDisplayHostedSkinGUI final : private SHostedDisplayHolder, public CHostedPluginSkinGUI
{
public:
    explicit CSharedDisplayHostedSkinGUI(IAudioPlugin* plugin) : CHostedPluginSkinGUI(display->GetBackend(), plugin) {}
};

} // namespace

CHostedPluginSkinGUI* CreateGenericPluginEditor(IAudioPlugin* plugin)
{
    if (plugin == nullptr)
        return nullptr;
    try
    {
        return new CSharedDisplayHostedSkinGUI(plugin);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool LoadGenericPluginEditorSkin(CHostedPluginSkinGUI* editor, const char* path)
{
    if (editor == nullptr || path == nullptr || *path == '\0')
        return false;
    editor->SetSkinFile(path);
    return true;
}

void ReleaseGenericPluginEditor(CHostedPluginSkinGUI* editor)
{
    delete editor;
}

std::unique_ptr<PluginHost::IGenericPluginEditor> CGenericPluginEditorFactory::CreateGenericEditor(IAudioPlugin& plugin)
{
    return std::unique_ptr<PluginHost::IGenericPluginEditor>(CreateGenericPluginEditor(&plugin));
}

} // namespace Velmor::Audio::Plugin
