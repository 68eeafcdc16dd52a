#pragma once

#include "Velmor/Audio/Plugin/Editor/CPluginEditor.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/Audio/PluginHost/IGenericPluginEditor.h"

namespace Velmor::Audio::Plugin
{

class IAudioPlugin;

/** A skin shown as the editor of a hosted plug-in that brings none: the product's skin GUI
    connected to the hosted plug-in's product information, channel layout and parameters only
    (no presets, MIDI, settings or undo), its parameters re-read at every refresh since a
    hosted plug-in may change them without telling. The plug-in is borrowed and must outlive the
    connection. [main thread] */
class CHostedPluginSkinGUI : public CAudioPluginSkinGUI, public PluginHost::IGenericPluginEditor
{
public:
    CHostedPluginSkinGUI(const GUI::CGUIContext& context, IAudioPlugin* plugin,
                         System::IThreadInvoker* guiInvoker = nullptr, System::ITimerProvider* guiTimer = nullptr);
    ~CHostedPluginSkinGUI() override;

    /** Nothing when it is the plug-in already connected; null disconnects. */
    void ConnectPluginGUI(IAudioPlugin* plugin);
    IAudioPlugin* GetConnectedPlugin() const noexcept { return mPlugin; }
    /** Stores the skin file and, when it changed, loads it (now or at the next opening). */
    void SetSkinFile(const char* path) override;
    IPluginEditor& GetEditor() override { return mEditor; }

private:
    CPluginEditor mEditor;
    IAudioPlugin* mPlugin = nullptr;
};

/** Makes the generic editors of the slots: CreateGenericPluginEditor with the skin file set by the
    slot. */
class CGenericPluginEditorFactory final : public PluginHost::IGenericPluginEditorFactory
{
public:
    std::unique_ptr<PluginHost::IGenericPluginEditor> CreateGenericEditor(IAudioPlugin& plugin) override;
};

/** The generic editor of a hosted plug-in without one, on the display the plug-in's editors
    share; null when the plug-in is null. Release it with ReleaseGenericPluginEditor. */
CHostedPluginSkinGUI* CreateGenericPluginEditor(IAudioPlugin* plugin);
/** Sets the editor's skin file; false for a null editor or an empty path. */
bool LoadGenericPluginEditorSkin(CHostedPluginSkinGUI* editor, const char* path);
/** Disconnects and frees the editor; null is ignored. */
void ReleaseGenericPluginEditor(CHostedPluginSkinGUI* editor);

} // namespace Velmor::Audio::Plugin
