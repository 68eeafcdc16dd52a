#pragma once

#include "Velmor/GUI/GUIBackendFwd.h"

#include <string>
#include <vector>

namespace Velmor::DataModel::Objects
{
class IConstAction;
}
namespace Velmor::GUI
{
class IMenu;
} // namespace Velmor::GUI

namespace Velmor::Audio::Plugin
{

class CEditorPresets;
class IPluginGUIConnections;

/** A skin file of the skin menus: its label and its full path. */
struct SSkinFile
{
    std::string name;
    std::string path;
};

/** The skins of a folder: sub-folders holding two or more skins, and the skins of this level. */
struct SSkinsTree
{
    std::string name;
    std::vector<SSkinsTree> folders;
    std::vector<SSkinFile> skins;
};

/** A file or folder name without its extension, its first character upper-cased. */
std::string GetSkinDisplayName(const std::string& fileName);

/** Lists the ".xml" files of the folder (the extension compared exactly), sorted by name; with
    withSubfolders, one level of sub-folders too: one holding two or more skins becomes a folder of
    the tree, one holding a single skin lists it under the sub-folder's name. Answers the skins found. */
int ScanSkinFolder(const char* folder, SSkinsTree& tree, bool withSubfolders);

/** What the main menu's items do; the editor implements it. */
class IMainMenuHandler
{
public:
    virtual void SelectSkin(const std::string& path) = 0;
    /** "Load..." of "Preset Skin". */
    virtual void LoadSkinFile() = 0;
    virtual void UseGlobalSkin() = 0;
    virtual void SaveAsGlobalSkin() = 0;
    virtual void OpenPresetSettings() = 0;
    virtual void OpenGlobalSettings() = 0;
    virtual void ShowAbout() = 0;
    /** "User Manual": a failure to open it is told. */
    virtual void OpenManual() = 0;
    /** "Legal Information": a failure to open it is told. */
    virtual void OpenLegalInformation() = 0;
    virtual ~IMainMenuHandler() = default;
};

/** The implementer's web addresses; an empty address leaves its item and text out. */
struct SEditorLinks
{
    std::string website;   // "Check for Updates"
    std::string skinsPage; // the skins web page
    std::string makerAddress; // the last line of the about text
};

/** What the editor knows of its skin, for the about text. */
struct SSkinDescription
{
    std::string name;
    std::string author;
    std::string comment;
    std::string engineVersion;
};

/** The state of the editor the main menu shows. */
struct SMainMenuState
{
    bool useGlobalSkin = false;
    /** Run by items of the menu's own, named and enabled as the actions are when it is filled;
        the menu must be closed before they go. */
    const DataModel::Objects::IConstAction* undoAction = nullptr;
    const DataModel::Objects::IConstAction* redoAction = nullptr;
};

/** Adds one item per skin of the tree, its folders as submenus first; answers the skins added. */
int AddSkinItems(GUI::IMenu& menu, const SSkinsTree& tree, IMainMenuHandler& handler);

/** Fills the editor's main menu: "Presets" (with presets), "Preset Skin" (with skin choice), undo
    and redo, the settings, then "User Manual", "Check for Updates" and "Legal Information" where
    they exist, and "About". presets may be null. */
void FillMainMenu(GUI::IMenu& menu, const IPluginGUIConnections& connections, CEditorPresets* presets,
                  IMainMenuHandler& handler, const SMainMenuState& state, const SEditorLinks& links);

/** The about box's text when there is no about skin: title and message. */
void MakeAboutText(const IPluginGUIConnections& connections, const SSkinDescription& skin, const SEditorLinks& links,
                   std::string& title, std::string& text);

/** The about box without an about skin: an information box with that title and text. */
void ShowAboutMessage(GUI::IGUIBackend& backend, const IPluginGUIConnections& connections,
                      const SSkinDescription& skin, const SEditorLinks& links);

/** Open with the desktop's application; false when there is nothing to open or it failed. */
bool OpenManual(const IPluginGUIConnections& connections);
bool OpenLegalInformation(const IPluginGUIConnections& connections);
bool OpenWebsite(const SEditorLinks& links);
bool OpenSkinsWebPage(const SEditorLinks& links);

} // namespace Velmor::Audio::Plugin
