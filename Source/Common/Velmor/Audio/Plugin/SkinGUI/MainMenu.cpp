/*
 * Builds the editor's main menu, scans folders for the skins it offers, composes the about text
 * and opens documents and web pages. FillMainMenu scans into temporary trees, turns them into
 * items through AddSkinItems and leaves the work of most items to the handler. Items run after the
 * fill has returned, so they copy the paths and links they need, while the handler and the undo
 * and redo actions are only referred to and must still exist when an item runs. The menu is a
 * snapshot: folders and state are read once, when it is filled.
 */
#include "Velmor/Audio/Plugin/SkinGUI/MainMenu.h"

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/SkinGUI/CEditorPresets.h"
#include "Velmor/Audio/Plugin/SkinGUI/MenuActions.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/DataModel/Objects/Actions/IConstActionInfo.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Files/CSortedDirectoryWalker.h"
#include "Velmor/System/Files/OpenWithApplication.h"

#include <cctype>
#include <cstring>

namespace Velmor::Audio::Plugin
{

namespace
{
// Compared with the product's vendor to decide on the update item, and printed in the about text
// whoever the vendor is.
constexpr const char* kMaker = "Tarnwick Audio";

// Turns null into an empty string, since a std::string must not be built from a null pointer.
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

/** The address with the query key "plugin" without value. */
std::string WithPluginQuery(const std::string& address)
{
    // An address that already has a query gets a further key: "page?a=1" becomes
    // "page?a=1&plugin", while "page" becomes "page?plugin".
    return address + (address.find('?') == std::string::npos ? "?plugin" : "&plugin");
}
} // namespace

std::string GetSkinDisplayName(const std::string& fileName)
{
    std::string name = fileName;
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts, and a leading one starts no extension: "dark.blue.xml" becomes
    // "Dark.blue", while ".xml" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // std::toupper is undefined for negative values other than EOF, and a plain char may be
    // negative for non-ASCII bytes, hence the cast. The test keeps name[0] off an empty name.
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

int ScanSkinFolder(const char* folder, SSkinsTree& tree, bool withSubfolders)
{
    // A missing folder counts as one without skins, so callers need not check first.
    if (folder == nullptr || *folder == '\0' || !System::CFilePath::IsFolder(folder))
        return 0;
    int total = 0;
    System::CSortedDirectoryWalker walker(folder, System::CSortedDirectoryWalker::BaseNameOrder);
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const std::string entry = Text(walker.GetValue());
        System::CFilePath full(folder);
        full.Append(entry.c_str());
        if (walker.IsFolder())
        {
            // "." and ".." would lead back to this folder or its parent and list skins that do not
            // belong below it.
            if (!withSubfolders || entry == "." || entry == "..")
                continue;
            SSkinsTree sub;
            sub.name = GetSkinDisplayName(entry);
            // Passing false ends the recursion one level down. It also means that the count equals
            // the size of sub.skins, so front() below is valid when the count is 1.
            const int count = ScanSkinFolder(full.GetPath(), sub, false);
            if (count >= 2)
                tree.folders.push_back(std::move(sub));
            else if (count == 1)
                tree.skins.push_back(SSkinFile{sub.name, sub.skins.front().path});
            // Added for every sub-folder, whichever way it was listed; an empty one adds 0 and
            // leaves no entry in the tree.
            total += count;
            continue;
        }
        // The size test comes first so that the subtraction cannot wrap around, and it leaves out
        // a file named just ".xml"; "a.xml" with its 5 characters passes.
        if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".xml") == 0)
        {
            tree.skins.push_back(SSkinFile{GetSkinDisplayName(entry), full.GetPath()});
            ++total;
        }
    }
    return total;
}

int AddSkinItems(GUI::IMenu& menu, const SSkinsTree& tree, IMainMenuHandler& handler)
{
    int added = 0;
    for (const SSkinsTree& folder : tree.folders)
    {
        auto* submenu = new GUI::CMenu(folder.name.c_str());
        menu.AddSubMenu(submenu, true);
        // Skins inside submenus count too, so the answer is 0 only when the whole tree holds no
        // skin.
        added += AddSkinItems(*submenu, folder, handler);
    }
    for (const SSkinFile& skin : tree.skins)
    {
        // The path is copied into the item because the tree may be gone when the item is chosen,
        // as FillMainMenu's local trees are. The handler is held by reference and has to live on.
        const std::string path = skin.path;
        AddFunctionItem(menu, skin.name.c_str(), [&handler, path] { handler.SelectSkin(path); });
        ++added;
    }
    return added;
}

void FillMainMenu(GUI::IMenu& menu, const IPluginGUIConnections& connections, CEditorPresets* presets,
                  IMainMenuHandler& handler, const SMainMenuState& state, const SEditorLinks& links)
{
    if (presets != nullptr && connections.GetPresetsManager() != nullptr)
    {
        auto* submenu = new GUI::CMenu("Presets");
        presets->FillPresetsMenu(*submenu);
        menu.AddSubMenu(submenu, true);
        menu.AddSeparator();
    }
    if (connections.GetOptions().skinChoiceOffered)
    {
        auto* skins = new GUI::CMenu("Preset Skin");
        if (const IAudioPluginDataPath* paths = connections.GetDataPath())
        {
            SSkinsTree factory, user;
            const int found = ScanSkinFolder(paths->GetSkinsFolderPath(), factory, false) +
                              ScanSkinFolder(paths->GetUserSkinsFolderPath(), user, true);
            if (found > 0)
            {
                // A separator follows a group only when that group added something, so an empty
                // factory or user folder leaves no stray line.
                if (AddSkinItems(*skins, factory, handler) > 0)
                    skins->AddSeparator();
                if (AddSkinItems(*skins, user, handler) > 0)
                    skins->AddSeparator();
            }
        }
        // Checked and disabled while the global skin is in use, since choosing it again would
        // change nothing; otherwise enabled and unchecked.
        AddFunctionItem(*skins, "Use Global Skin", [&handler] { handler.UseGlobalSkin(); }, !state.useGlobalSkin,
                        state.useGlobalSkin);
        AddFunctionItem(*skins, "Load...", [&handler] { handler.LoadSkinFile(); });
        skins->AddSeparator();
        AddFunctionItem(*skins, "Save As Global Skin", [&handler] { handler.SaveAsGlobalSkin(); }, !state.useGlobalSkin);
        menu.AddSubMenu(skins, true);
        menu.AddSeparator();
    }
    // Items of the menu's own that run the editor's actions: a menu's item that borrowed an action
    // would reach it again when the menu goes, and the editor lets its actions go before it.
    for (const DataModel::Objects::IConstAction* borrowed : {state.undoAction, state.redoAction})
        if (borrowed != nullptr)
        {
            // The state holds its actions as const, but running one needs a mutable action.
            auto* action = const_cast<DataModel::Objects::IConstAction*>(borrowed);
            const char* name = action->GetInfo().GetName();
            AddFunctionItem(menu, name != nullptr ? name : "", [action] { action->Execute(); }, action->IsEnabled());
        }
    menu.AddSeparator();
    AddFunctionItem(menu, "Preset Settings...", [&handler] { handler.OpenPresetSettings(); });
    AddFunctionItem(menu, "Global Settings...", [&handler] { handler.OpenGlobalSettings(); });
    menu.AddSeparator();
    const IAudioPluginDataPath* paths = connections.GetDataPath();
    // The file itself must exist for the item to appear, whereas OpenManual only checks that the
    // path is not empty.
    if (paths != nullptr && System::CFilePath::Exists(paths->GetManualFilePath()))
        AddFunctionItem(menu, "User Manual", [&handler] { handler.OpenManual(); });
    const DSP::IConstFilterProductInfo* product = connections.GetProductInfo();
    // There is no maker's site: without an address the item would lead nowhere.
    if (product != nullptr && Text(product->GetVendor()) == kMaker && !links.website.empty())
    {
        // The links are captured by value, so the item does not depend on the caller's object
        // after the fill.
        AddFunctionItem(menu, "Check for Updates", [links] { OpenWebsite(links); });
        menu.AddSeparator();
    }
    if (paths != nullptr && System::CFilePath::IsFolder(paths->GetLegalFolderPath()))
        AddFunctionItem(menu, "Legal Information", [&handler] { handler.OpenLegalInformation(); });
    AddFunctionItem(menu, "About", [&handler] { handler.ShowAbout(); });
}

void MakeAboutText(const IPluginGUIConnections& connections, const SSkinDescription& skin, const SEditorLinks& links,
                   std::string& title, std::string& text)
{
    const DSP::IConstFilterProductInfo* product = connections.GetProductInfo();
    if (product != nullptr)
    {
        const std::string name = Text(product->GetName());
        title = "About " + name;
        // Both strings are assigned here, so whatever the caller passed in is replaced. Name "X",
        // version "1.2" and vendor "Y" give "X (v1.2), by Y"; an empty version or vendor drops its
        // part.
        text = name;
        if (const std::string version = Text(product->GetVersion()); !version.empty())
            text += " (v" + version + ")";
        if (const std::string vendor = Text(product->GetVendor()); !vendor.empty())
            text += ", by " + vendor;
    }
    else
    {
        title = "About This Plug-in";
        text = "This Plug-in";
    }
    if (connections.GetOptions().skinChoiceOffered)
    {
        if (!skin.name.empty())
            text += "\nSkin: " + skin.name;
        if (!skin.author.empty())
            text += "\nSkin design: " + skin.author;
        if (!skin.comment.empty())
            text += "\nSkin comment: " + skin.comment;
        // Unlike the three lines above, this one appears even when its value is empty.
        text += "\nVLML engine version: " + skin.engineVersion;
    }
    text += "\n\nPowered by ";
    text += kMaker;
    if (!links.makerAddress.empty())
        text += "\n" + links.makerAddress;
}

void ShowAboutMessage(GUI::IGUIBackend& backend, const IPluginGUIConnections& connections,
                      const SSkinDescription& skin, const SEditorLinks& links)
{
    std::string title, text;
    MakeAboutText(connections, skin, links, title, text);
    GUI::ShowInformationMessage(backend, text.c_str(), title.c_str());
}

bool OpenManual(const IPluginGUIConnections& connections)
{
    const IAudioPluginDataPath* paths = connections.GetDataPath();
    // The path is dereferenced, so the data path object has to answer a string, empty when there
    // is no manual.
    if (paths == nullptr || *paths->GetManualFilePath() == '\0')
        return false;
    return System::OpenWithApplication(paths->GetManualFilePath(), nullptr);
}

bool OpenLegalInformation(const IPluginGUIConnections& connections)
{
    const IAudioPluginDataPath* paths = connections.GetDataPath();
    if (paths == nullptr || *paths->GetLegalFolderPath() == '\0')
        return false;
    return System::OpenWithApplication(paths->GetLegalFolderPath(), nullptr);
}

bool OpenWebsite(const SEditorLinks& links)
{
    if (links.website.empty())
        return false;
    // The temporary string lives until the call returns, so the pointer from c_str() is valid
    // throughout it.
    return System::OpenWithApplication(WithPluginQuery(links.website).c_str(), nullptr);
}

bool OpenSkinsWebPage(const SEditorLinks& links)
{
    if (links.skinsPage.empty())
        return false;
    return System::OpenWithApplication(WithPluginQuery(links.skinsPage).c_str(), nullptr);
}

} // namespace Velmor::Audio::Plugin
