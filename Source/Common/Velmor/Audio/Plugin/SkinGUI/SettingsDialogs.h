#pragma once

#include "Velmor/GUI/CGUIContext.h"

#include <functional>
#include <memory>
#include <string>

namespace Velmor::Serialization
{
class IReadWriteDataStream;
}

namespace Velmor::Audio::Plugin
{

class CPluginSettingsDialog;
class IConstMIDICCMessage;
class IPluginGUIConnections;

/** What the two settings commands of the editor need around the dialog. */
struct SSettingsDialogSetup
{
    explicit SSettingsDialogSetup(const GUI::CGUIContext& guiContext) : context(guiContext) {}

    GUI::CGUIContext context;
    /** The window the dialog belongs to (0: none). */
    GUI::BackendWindow parent = 0;
    /** The last control change as the dialog shows and learns it (a proxy on the editor's timer);
        null: the MIDI controller's own. */
    IConstMIDICCMessage* messages = nullptr;
    /** The dialog's remembered state (its tab) between openings; written after every opening. */
    Serialization::IReadWriteDataStream* rememberedState = nullptr;
    /** Runs when the dialog is shown, before its modal loop (tests answer the dialog here). */
    std::function<void(CPluginSettingsDialog&)> onShown;
};

/** The skin choice of the editor that the preset settings edit. */
struct SSkinChoice
{
    bool useGlobalSkin = false;
    std::string skinFilePath;
};

/** "Preset Settings...": edits copies of the preset's input and output CC settings, its two
    use-default flags and the skin choice; on "Ok" applies them (a side that follows the global
    settings is filled from them) and sets skin to the choice, with the skin file to load (the
    global skin while it is used). Answers whether "Ok" closed it; nothing changes otherwise. Needs
    the MIDI controller (false without). tab: -1 keeps the remembered tab, 1 inputs, 2 outputs. */
bool RunPresetSettingsDialog(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup, int tab,
                             SSkinChoice& skin);

/** "Global Settings...": edits copies of the global CC settings, the output refresh rate and the
    global skin file; on "Ok" stores and saves them and sets globalSkin to the skin file. Answers
    whether "Ok" closed it. Needs the global settings and the MIDI controller. */
bool RunGlobalSettingsDialog(const IPluginGUIConnections& connections, const SSettingsDialogSetup& setup,
                             std::string& globalSkin);

/** One opening of a settings dialog shown without a loop of our own: the dialog and the copies
    it edits. Whoever opened it keeps it until its onClosed ran; deleted first, the dialog closes
    and nothing is applied. */
class CSettingsDialogSession
{
public:
    virtual CPluginSettingsDialog& GetDialog() = 0;
    virtual ~CSettingsDialogSession() = default;
};

/** RunPresetSettingsDialog shown and left (inside a host): onClosed gets the skin choice after
    "Ok" applied the settings, null after "Cancel", Escape or the close box. Null (and onClosed
    never called) when it cannot be shown. */
std::unique_ptr<CSettingsDialogSession> OpenPresetSettingsDialog(const IPluginGUIConnections& connections,
                                                                 const SSettingsDialogSetup& setup, int tab,
                                                                 const SSkinChoice& skin,
                                                                 std::function<void(const SSkinChoice*)> onClosed);

/** RunGlobalSettingsDialog shown and left: onClosed gets the global skin file after "Ok" stored
    the settings, null otherwise. */
std::unique_ptr<CSettingsDialogSession> OpenGlobalSettingsDialog(const IPluginGUIConnections& connections,
                                                                 const SSettingsDialogSetup& setup,
                                                                 std::function<void(const std::string*)> onClosed);

/** The global skin file, the global default skin file when that one does not exist. */
std::string GetGlobalSkinFile(const IPluginGUIConnections& connections);

} // namespace Velmor::Audio::Plugin
