/*
 * Carries out the editor's preset operations and builds the menu that offers them. Every load runs
 * through LoadWithSequence, which brackets it with the host's begin and end calls, while saves to
 * a file end in SaveTo. UpdateCurrentPresetInfo caches the path, the name and the enabled states
 * that Save, Revert and the menu read later, so it has to run again after the current preset or
 * its modified mark changes. The presets manager is fetched anew for each operation because the
 * connections may have none. File dialogs answer later, so their callbacks first check that this
 * object still lives.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CEditorPresets.h"

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Package/IFolder.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/Presets/IPreset.h"
#include "Velmor/Audio/Plugin/Presets/IPresetsManager.h"
#include "Velmor/Audio/Plugin/SkinGUI/MenuActions.h"
#include "Velmor/Audio/Plugin/SkinGUI/MIDIMenus.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/Serialization/CObjectClipboard.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Clipboard/IClipboard.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Velmor::Audio::Plugin
{

namespace
{
constexpr const char* kPresetTypes = "Presets Files (*.preset)";
constexpr const char* kSaveErrorTitle = "Save Preset Error";
constexpr const char* kSaveError = "Could not save preset file.";
constexpr const char* kLoadErrorTitle = "Load Preset Error";

/** Takes a new[] text of the presets manager. */
std::string Adopt(char* text)
{
    // Null becomes an empty string, and delete[] accepts null, so callers need no check of their
    // own.
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

std::string Normalized(const char* path)
{
    System::CFilePath normalized(path != nullptr ? path : "");
    normalized.Normalize();
    return normalized.GetPath();
}

/** Whether the normalized path lies below the folder, text only: no ".." may climb out. */
bool LiesInside(const std::string& path, const char* folder)
{
    // Only the folder is normalized here; the path must already be, or the two texts would not
    // compare.
    std::string base = Normalized(folder);
    if (base.empty() || path.empty())
        return false;
    // The closing separator keeps a sibling out: "/a/Presets/" is no prefix of
    // "/a/PresetsOld/x.preset".
    if (base.back() != '/')
        base += '/';
    // The path must be longer than the base, so the folder itself does not count as lying inside.
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0)
        return false;
    // Separators on both ends let one search find ".." at the start, middle or end: "b/.." becomes
    // "/b/../" and is refused, while a file named "b..c" passes.
    const std::string rest = "/" + path.substr(base.size()) + "/";
    return rest.find("/../") == std::string::npos;
}

// Checks the content and not the extension: the file must load as XML and its root must be exactly
// "Preset". A missing file or a folder fails before anything is parsed.
bool ReadsAsPreset(const std::string& path)
{
    if (!System::CFilePath::Exists(path.c_str()) || System::CFilePath::IsFolder(path.c_str()))
        return false;
    Serialization::CXmlDataObject document("Preset");
    return document.LoadFile(path.c_str()) && std::strcmp(document.GetRootName(), "Preset") == 0;
}

/** "folder/" + name with one separator between them. */
std::string InFolder(const char* folder, const std::string& name)
{
    // A null or empty folder gives the bare name, without a leading separator that would make it
    // absolute.
    std::string result = folder != nullptr ? folder : "";
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result + name;
}
} // namespace

CEditorPresets::CEditorPresets(const IPluginGUIConnections& connections, IEditorPresetHost& host,
                               GUI::IGUIBackend& backend, System::IClipboard* clipboard)
    : mConnections(connections), mHost(host), mBackend(backend), mClipboard(clipboard)
{
    mChanged.SetValue(false);
}

void CEditorPresets::ShowError(const char* text, const char* title)
{
    GUI::ShowErrorMessage(mBackend, text, title);
}

void CEditorPresets::UpdateCurrentPresetInfo()
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (presets == nullptr)
        return;
    // Both stay empty when there is no current preset. For a preset outside the known folders, or
    // without data paths, both end up as the full path.
    mSaveablePath.clear();
    mRelativePath.clear();
    mPath = Adopt(presets->GetCurrentPresetPath());
    if (!mPath.empty())
    {
        mSaveablePath = mPath;
        mRelativePath = mPath;
        if (const IAudioPluginDataPath* paths = mConnections.GetDataPath())
        {
            System::CFilePath relative(mPath.c_str());
            if (relative.MakeRelative(paths->GetFactoryPresetsFolderPath()))
            {
                mRelativePath = relative.GetPath();
                mSaveablePath.clear(); // a factory preset is never overwritten
            }
            else
            {
                // Starts again from the full path, so the second attempt does not depend on what
                // the failed one left behind.
                relative = mPath.c_str();
                if (relative.MakeRelative(paths->GetUserPresetsFolderPath()))
                    mRelativePath = relative.GetPath();
            }
        }
    }
    mSaveEnabled = mConnections.GetOptions().stateSavingEnabled && !mSaveablePath.empty();
    // Revert needs a file to go back to and something to undo, so it is off for an unmodified
    // preset or one whose file has gone.
    mRevertEnabled = !mPath.empty() && mChanged.GetValue() && System::CFilePath::Exists(mPath.c_str());
    const std::string name = Adopt(presets->GetCurrentPresetName());
    // Listeners to the name hear only real changes; the general notification below goes out on
    // each call.
    if (name != mName)
    {
        mName = name;
        mNameChanged.Notify();
    }
    mInfoChanged.Notify();
}

// Runs one load between the host's two calls and returns the load's own result. EndPresetLoad also
// follows a load that returned false, so the host always gets its matching end. mLoading covers
// both host calls as well as the load.
bool CEditorPresets::LoadWithSequence(const std::function<bool()>& load, bool refreshSkin)
{
    mChanged.SetValue(false);
    mLoading = true;
    mHost.BeginPresetLoad();
    const bool loaded = load();
    mHost.EndPresetLoad(refreshSkin);
    mLoading = false;
    return loaded;
}

void CEditorPresets::LoadDialog()
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (presets == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    dialog.SetFileTypes(kPresetTypes, "*.preset");
    if (const IAudioPluginDataPath* paths = mConnections.GetDataPath())
    {
        // A factory preset has no saveable path, so the dialog then starts in the user folder.
        const std::string initial =
            !mSaveablePath.empty() ? mSaveablePath : InFolder(paths->GetUserPresetsFolderPath(), "Preset File");
        dialog.SetInitialFile(initial.c_str());
    }
    dialog.DoModalAsync(mHost.GetOwnerWindow(), [this, life = std::weak_ptr<char>(mLife)](bool ok, const std::string& chosen) {
        // The life token is tested first because this may be gone by the time the user answers.
        // The manager is fetched again since the connections can change while the dialog is up.
        IPresetsManager* presets = life.expired() || !ok ? nullptr : mConnections.GetPresetsManager();
        if (presets == nullptr)
            return;
        // Capturing by reference is enough here: the load runs before LoadWithSequence returns.
        if (!LoadWithSequence([&] { return presets->LoadPresetFile(chosen.c_str(), nullptr); }))
            ShowError("Could not load preset file. Invalid preset file.", kLoadErrorTitle);
    });
}

namespace
{
/** With no preset to go to, the arrows change nothing: not even the modified mark. */
bool HasPresetToStepTo(const IPresetsManager& presets)
{
    return presets.GetFactoryPresets().GetCount() + presets.GetUserPresets().GetCount() > 0;
}
} // namespace

void CEditorPresets::LoadNext()
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    // The closure returns true because stepping reports no failure here, unlike the file loads,
    // which show an error.
    if (presets != nullptr && HasPresetToStepTo(*presets))
        LoadWithSequence([presets] {
            presets->LoadNextPreset();
            return true;
        });
}

void CEditorPresets::LoadPrevious()
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (presets != nullptr && HasPresetToStepTo(*presets))
        LoadWithSequence([presets] {
            presets->LoadPreviousPreset();
            return true;
        });
}

// Shows no error itself and leaves a false result to the caller. With no manager or a null path it
// returns before the sequence starts, so the modified mark stays as it was.
bool CEditorPresets::LoadFile(const char* path, const char* context)
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (presets == nullptr || path == nullptr)
        return false;
    return LoadWithSequence([&] { return presets->LoadPresetFile(path, context); });
}

void CEditorPresets::Revert()
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (presets == nullptr || mPath.empty())
        return;
    // UpdateCurrentPresetInfo reassigns mPath, so the load works from a copy that stays valid if
    // that happens meanwhile.
    const std::string path = mPath;
    // The false reaches the host's EndPresetLoad as refreshSkin.
    if (!LoadWithSequence([&] { return presets->LoadPresetFile(path.c_str(), nullptr); }, false))
        ShowError("Could not load preset file.", kLoadErrorTitle);
}

// Decides whether Save may write to a path without asking the user. An empty path is refused, a
// path in the factory folder is refused, and one in the user folder is allowed even if no file
// exists yet.
bool CEditorPresets::MayOverwrite(const std::string& path) const
{
    const std::string normalized = Normalized(path.c_str());
    if (normalized.empty())
        return false;
    if (const IAudioPluginDataPath* paths = mConnections.GetDataPath())
    {
        // Tested before the user folder, so that the factory rule wins should one folder lie
        // within the other.
        if (LiesInside(normalized, paths->GetFactoryPresetsFolderPath()))
            return false;
        if (LiesInside(normalized, paths->GetUserPresetsFolderPath()))
            return true;
    }
    // Anywhere else only a file that already is a preset: a skin or script may name any path.
    return ReadsAsPreset(normalized);
}

// The caller must have checked that there is a presets manager, as Save and SaveAs do. The path is
// not checked against MayOverwrite here; Save does that first.
bool CEditorPresets::SaveTo(const std::string& path)
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (!presets->SavePresetFile(path.c_str(), nullptr))
    {
        ShowError(kSaveError, kSaveErrorTitle);
        return false;
    }
    // Only a save that succeeded makes the state the preset's again.
    mChanged.SetValue(false);
    return true;
}

void CEditorPresets::Save()
{
    if (mConnections.GetPresetsManager() == nullptr || mSaveablePath.empty())
        return;
    // A path that may not be overwritten leads to the dialog instead of an error. For example, a
    // preset outside the user folder whose file was deleted no longer reads as a preset, so the
    // user picks a new place.
    if (!MayOverwrite(mSaveablePath))
    {
        SaveAs();
        return;
    }
    SaveTo(mSaveablePath);
}

void CEditorPresets::SaveAs()
{
    if (mConnections.GetPresetsManager() == nullptr)
        return;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    dialog.SetFileTypes(kPresetTypes, "*.preset");
    dialog.SetDefaultExtension("preset");
    if (const IAudioPluginDataPath* paths = mConnections.GetDataPath())
    {
        // Offers the preset's own file, or its name in the user folder when that file is not
        // saveable, as with a factory preset.
        const std::string initial =
            !mSaveablePath.empty() ? mSaveablePath : InFolder(paths->GetUserPresetsFolderPath(), mName);
        dialog.SetInitialFile(initial.c_str());
    }
    dialog.DoModalAsync(mHost.GetOwnerWindow(), [this, life = std::weak_ptr<char>(mLife)](bool ok, const std::string& chosen) {
        if (life.expired() || !ok || mConnections.GetPresetsManager() == nullptr)
            return;
        SaveTo(chosen);
        mHost.RecordUndoStepAsync();
    });
}

void CEditorPresets::SaveAsUserDefault()
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (presets == nullptr)
        return;
    if (presets->SaveDefaultPreset())
        mChanged.SetValue(false);
    else
        ShowError(kSaveError, kSaveErrorTitle);
    mHost.RecordUndoStepAsync();
}

void CEditorPresets::ClearUserDefault()
{
    if (IPresetsManager* presets = mConnections.GetPresetsManager())
        presets->DeleteDefaultPreset();
}

// Builds the clipboard type that ties a copied state to this plug-in. Copy, Paste and CanPaste
// must all use it, or they would not find each other's data. The package identifier comes first;
// without data paths, vendor "V" and short name "S" give "Preset_V_S_".
std::string CEditorPresets::GetPresetClipboardType() const
{
    if (const IAudioPluginDataPath* paths = mConnections.GetDataPath())
        return std::string("Preset_") + paths->GetPackageIdentifier();
    if (const DSP::IConstFilterProductInfo* product = mConnections.GetProductInfo())
        return std::string("Preset_") + product->GetVendor() + "_" + product->GetShortName() + "_";
    return "Preset_";
}

void CEditorPresets::Copy()
{
    Serialization::ISerializable* state = mConnections.GetPluginSerializable();
    if (state == nullptr)
        return;
    // Stays false without a clipboard, so that case and a failed clear or copy share one error
    // message.
    bool copied = false;
    if (mClipboard != nullptr)
    {
        Serialization::CObjectClipboard clipboard(*mClipboard);
        copied = clipboard.Clear() && clipboard.Copy(*state, "", GetPresetClipboardType().c_str());
    }
    if (!copied)
        ShowError("Failed to copy preset to clipboard.", "Copy Preset Error");
    mHost.RecordUndoStepAsync();
}

// Reads the clipboard straight into the plug-in's state, not through LoadWithSequence, so neither
// the modified mark nor mLoading is touched here. The menu's CanPaste answer may be out of date by
// now, hence the error for a paste that finds nothing.
void CEditorPresets::Paste()
{
    Serialization::ISerializable* state = mConnections.GetPluginSerializable();
    if (state == nullptr)
        return;
    bool pasted = false;
    if (mClipboard != nullptr)
    {
        Serialization::CObjectClipboard clipboard(*mClipboard);
        pasted = clipboard.Paste(*state, "", GetPresetClipboardType().c_str());
    }
    if (!pasted)
        ShowError("Could not paste preset from clipboard.", "Paste Preset Error");
    mHost.RecordUndoStepAsync();
}

bool CEditorPresets::CanPaste() const
{
    if (mClipboard == nullptr)
        return false;
    Serialization::CObjectClipboard clipboard(*mClipboard);
    return clipboard.HasObject("", GetPresetClipboardType().c_str());
}

void CEditorPresets::SetCurrentPresetAbsolutePath(const char* path)
{
    mPath = Normalized(path);
    if (IPresetsManager* presets = mConnections.GetPresetsManager())
        presets->SetCurrentPresetPath(mPath.c_str());
    // Only the path was set and nothing was loaded from it, so the state counts as modified
    // against that file.
    mChanged.SetValue(true);
    mRevertEnabled = true;
}

void CEditorPresets::SetCurrentPresetPath(const char* path)
{
    const IAudioPluginDataPath* paths = mConnections.GetDataPath();
    if (paths == nullptr)
        return;
    // An absolute path is used as it stands. A relative one is tried in the factory folder and
    // then in the user folder, and the first existing file wins: "Bass/a.preset" present in both
    // means the factory one. If neither has it, the path is passed on as given.
    System::CFilePath found(path != nullptr ? path : "");
    if (!found.IsAbsolute())
    {
        for (const char* folder : {paths->GetFactoryPresetsFolderPath(), paths->GetUserPresetsFolderPath()})
        {
            System::CFilePath candidate(path);
            candidate.MakeAbsolute(folder);
            candidate.Normalize();
            if (System::CFilePath::Exists(candidate.GetPath()))
            {
                found = candidate;
                break;
            }
        }
    }
    SetCurrentPresetAbsolutePath(found.GetPath());
}

int CEditorPresets::AddSubmenu(GUI::IMenu& menu, const IFolder<int>& node, bool factory, int bank, int program,
                               int current)
{
    std::string title;
    // A negative bank means no numbering; bank 1 gives the prefix "001 - ".
    if (bank >= 0)
    {
        char prefix[32];
        std::snprintf(prefix, sizeof(prefix), "%.3d - ", bank);
        title = prefix;
    }
    title += node.GetName() != nullptr ? node.GetName() : "";
    auto* submenu = new GUI::CMenu(title.c_str());
    menu.AddSubMenu(submenu, true);
    if (node.GetSubFolders().GetCount() > 0 || node.GetItems().GetCount() > 0)
        return AddFolderItems(*submenu, node, factory, bank, program, current, false);
    // An empty folder still shows a disabled line, and it adds nothing to the program count.
    submenu->EnableItem(submenu->AddTextItem("(None)", ""), false);
    return 0;
}

// Adds the subfolders first and then the folder's own presets, and returns how many of the latter
// were added. The presets manager must exist, which FillPresetsMenu checks. The tree holds indices
// into the factory or user list, and current is an index into that same list.
int CEditorPresets::AddFolderItems(GUI::IMenu& menu, const IFolder<int>& node, bool factory, int bank,
                                   int program, int current, bool topLevel)
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    const Containers::IConstVector<IPreset>& list =
        factory ? presets->GetFactoryPresets() : presets->GetUserPresets();
    const Containers::IConstVector<IFolder<int>>& folders = node.GetSubFolders();
    for (int i = 0; i < folders.GetCount(); ++i)
    {
        const int count = AddSubmenu(menu, folders.GetItem(i), factory, bank, program, current);
        // At the top level each subfolder takes a bank of its own. Starting at bank 1 with two
        // subfolders, they get 1 and 2, and the loose presets after them start at "003/000 - ".
        if (topLevel && bank >= 0)
        {
            ++bank;
            program = 0;
        }
        else
            program += count;
    }
    int added = 0;
    const Containers::IConstVector<int>& items = node.GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const int index = items.GetItem(i);
        // An index outside the list is skipped and uses up no program number.
        if (index < 0 || index >= list.GetCount())
            continue;
        IPreset* preset = const_cast<IPreset*>(&list.GetItem(index));
        std::string label;
        // MIDI program numbers end at 127, so later presets appear without a number but can still
        // be loaded.
        if (bank >= 0 && program <= 127)
        {
            char prefix[32];
            std::snprintf(prefix, sizeof(prefix), "%.3d/%.3d - ", bank, program);
            label = prefix;
        }
        label += preset->GetName() != nullptr ? preset->GetName() : "";
        // The item keeps a bare pointer to the preset and to this object, so the menu must go
        // before either of them does.
        AddFunctionItem(
            menu, label.c_str(), [this, preset] { LoadWithSequence([preset] { return preset->Load(); }); }, true,
            index == current);
        ++program;
        ++added;
    }
    return added;
}

void CEditorPresets::FillPresetsMenu(GUI::IMenu& menu)
{
    IPresetsManager* presets = mConnections.GetPresetsManager();
    if (presets == nullptr)
        return;
    const Core::TIValue<int>* channel = mConnections.GetProgramChangeChannel();
    // No channel object leaves out the program change submenu altogether; a negative channel keeps
    // the submenu but turns numbering off.
    const bool numbered = channel != nullptr && channel->GetValue() >= 0;
    const int factoryCount = presets->GetFactoryPresets().GetCount();
    if (factoryCount == 0 && presets->GetUserPresets().GetCount() == 0)
        menu.EnableItem(menu.AddTextItem("(None)", ""), false);
    const int current = presets->GetCurrentPresetIndex();
    if (factoryCount > 0)
    {
        // A nonzero mode puts the factory presets directly into this menu; otherwise they sit in
        // one submenu. Either way they use bank 0.
        if (mConnections.GetOptions().startPresetMode != 0)
            AddFolderItems(menu, presets->GetFactoryPresetsTree(), true, numbered ? 0 : -1, 0, current, false);
        else
            AddSubmenu(menu, presets->GetFactoryPresetsTree(), true, numbered ? 0 : -1, 0, current);
    }
    // The current index runs through the factory presets first and then the user ones. With 10
    // factory presets, 12 becomes user index 2, while 3 becomes -7 and marks nothing here.
    AddFolderItems(menu, presets->GetUserPresetsTree(), false, numbered ? 1 : -1, 0,
                   current >= 0 ? current - factoryCount : -1, true);
    menu.AddSeparator();
    if (channel != nullptr)
    {
        AddProgramChangeSubmenu(menu, mConnections);
        menu.AddSeparator();
    }
    // Without a plug-in state to read or write, the menu ends with the presets themselves.
    if (mConnections.GetPluginSerializable() == nullptr)
        return;
    const bool saving = mConnections.GetOptions().stateSavingEnabled;
    AddFunctionItem(menu, "Load...", [this] { LoadDialog(); });
    // This state and that of Save are the ones cached by UpdateCurrentPresetInfo, whereas CanPaste
    // looks at the clipboard while the menu is being built.
    AddFunctionItem(menu, "Revert", [this] { Revert(); }, mRevertEnabled);
    AddFunctionItem(menu, "Save", [this] { Save(); }, mSaveEnabled);
    AddFunctionItem(menu, "Save As...", [this] { SaveAs(); }, saving);
    menu.AddSeparator();
    AddFunctionItem(menu, "Copy", [this] { Copy(); });
    AddFunctionItem(menu, "Paste", [this] { Paste(); }, CanPaste());
    menu.AddSeparator();
    AddFunctionItem(menu, "Save As User Default", [this] { SaveAsUserDefault(); }, saving);
    AddFunctionItem(menu, "Clear User Default", [this] { ClearUserDefault(); });
}

} // namespace Velmor::Audio::Plugin
