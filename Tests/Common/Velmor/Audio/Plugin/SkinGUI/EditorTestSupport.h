/*
 * Gives preset and editor tests replacements for the folders, presets manager, load host and file
 * dialog that the real code talks to. A test sets the answers first, runs the code, then reads the
 * recorded calls. CPresets and the CPreset items it creates append to the same loads list, so the
 * order of loads can be read whether a preset was loaded by itself, by file or by stepping.
 * CScriptedChooser differs from the rest in that it installs itself globally for its lifetime.
 */
#pragma once

#include "Velmor/Audio/Plugin/Package/Folder.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Presets/IPreset.h"
#include "Velmor/Audio/Plugin/Presets/IPresetsManager.h"
#include "Velmor/Audio/Plugin/SkinGUI/CEditorPresets.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Support/MenuDump.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"

#include "Support/CTemporaryFolder.h"

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin::EditorTest
{

/** Package and user folders under one temporary folder. */
class CFolders final : public IAudioPluginDataPath
{
public:
    // Only the folders passed to MakeFolder are created; the manual, about and legal paths are
    // merely composed. The created folders get a trailing slash so that a file name can be
    // appended directly, as the last line does with "global.pref", which is why mPreferences has
    // to be set before it.
    CFolders()
    {
        mFactoryPresets = mRoot.MakeFolder("Data/Presets/Factory Presets") + "/";
        mUserPresets = mRoot.MakeFolder("User/Presets") + "/";
        mSkins = mRoot.MakeFolder("Data/Skins") + "/";
        mUserSkins = mRoot.MakeFolder("User/Skins") + "/";
        mPreferences = mRoot.MakeFolder("User/Preferences") + "/";
        mData = mRoot / "Data";
        mManual = mRoot / "Data/manual.pdf";
        mAbout = mRoot / "Data/About/about.xml";
        mLegal = mRoot / "Data/Legal/";
        mGlobalPrefs = mPreferences + "global.pref";
    }
    const char* GetModelFilePath() const override { return ""; }
    const char* GetSharedModelFilePath() const override { return ""; }
    const char* GetGlobalModelFilePath() const override { return ""; }
    // The getters return pointers into strings that are set once in the constructor, so they stay
    // valid for the life of this object.
    const char* GetManualFilePath() const override { return mManual.c_str(); }
    const char* GetAboutFilePath() const override { return mAbout.c_str(); }
    const char* GetDefaultSkinFilePath() const override { return ""; }
    const char* GetDataFolderPath() const override { return mData.c_str(); }
    const char* GetFactoryPresetsFolderPath() const override { return mFactoryPresets.c_str(); }
    const char* GetSkinsFolderPath() const override { return mSkins.c_str(); }
    const char* GetLegalFolderPath() const override { return mLegal.c_str(); }
    const char* GetGlobalPreferencesFilePath() const override { return mGlobalPrefs.c_str(); }
    const char* GetPreferencesFolderPath() const override { return mPreferences.c_str(); }
    const char* GetUserDataFolderPath() const override { return ""; }
    const char* GetUserPresetsFolderPath() const override { return mUserPresets.c_str(); }
    const char* GetUserSkinsFolderPath() const override { return mUserSkins.c_str(); }
    const char* GetPackageIdentifier() const override { return "Maker_Package_Sub"; }

    const Velmor::Testing::CTemporaryFolder& Root() const { return mRoot; }
    // The temporary stream closes at the end of the statement, so the text is in the file when
    // this returns. The parent folder must already exist, since opening a stream creates none; an
    // existing file is replaced.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // Reads character by character through the buffer, so blanks and line ends are kept. A file
    // that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    Velmor::Testing::CTemporaryFolder mRoot;
    std::string mFactoryPresets, mUserPresets, mSkins, mUserSkins, mPreferences, mData, mManual, mAbout, mLegal,
        mGlobalPrefs;
};

// Records its name in a list owned elsewhere, so that list must outlive each use of the preset.
class CPreset final : public IPreset
{
public:
    CPreset(std::string name, std::vector<std::string>& loads) : mName(std::move(name)), mLoads(loads) {}
    const char* GetName() const override { return mName.c_str(); }
    bool Load() override
    {
        mLoads.push_back(mName);
        return true;
    }

private:
    std::string mName;
    std::vector<std::string>& mLoads;
};

// The index must lie between 0 and GetCount() - 1, as it is not checked. Items are held by
// pointer, so a reference from GetItem stays good when the vector grows.
class CPresetList final : public Containers::IConstVector<IPreset>
{
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const IPreset& GetItem(int index) const override { return *items[static_cast<std::size_t>(index)]; }
    std::vector<std::unique_ptr<CPreset>> items;
};

/** A presets manager over lists set by the test; saving writes a small preset document unless
    told to fail, and every call is recorded. */
class CPresets final : public IPresetsManager
{
public:
    /** Adds count presets named prefix0, prefix1 … to the list and to the folder. */
    void Add(bool factory, Folder<int>& folder, const std::string& prefix, int count)
    {
        // The folder passed must be the tree that belongs to the list chosen here, because its
        // entries are indexes into that list.
        CPresetList& list = factory ? factoryList : userList;
        for (int i = 0; i < count; ++i)
        {
            // The count is taken before the preset is appended, so it equals the new preset's
            // index. With two presets in the list, adding two more with prefix "B" stores 2 and 3
            // for B0 and B1; the numbers in the names start at 0 on each call.
            folder.AddItem(list.GetCount());
            list.items.push_back(std::make_unique<CPreset>(prefix + std::to_string(i), loads));
        }
    }
    const Containers::IConstVector<IPreset>& GetFactoryPresets() const override { return factoryList; }
    const IFolder<int>& GetFactoryPresetsTree() const override { return factoryTree; }
    const Containers::IConstVector<IPreset>& GetUserPresets() const override { return userList; }
    const IFolder<int>& GetUserPresetsTree() const override { return userTree; }
    void RescanPresets() override {}
    char* GetCurrentPresetName() const override { return Core::NewCharBuffer(name.c_str()); }
    char* GetCurrentPresetPath() const override { return Core::NewCharBuffer(path.c_str()); }
    int GetCurrentPresetIndex() const override { return index; }
    // Stepping leaves only a word in loads; index, name and path stay as the test set them.
    void LoadPreviousPreset() override { loads.push_back("previous"); }
    void LoadNextPreset() override { loads.push_back("next"); }
    Core::IEventProvider& GetPresetChangedEvent() override { return changed; }
    // Changes the path alone: the name and index are kept and the changed event is not raised.
    void SetCurrentPresetPath(const char* text) override { path = text; }
    bool SavePresetFile(const char* file, const char* /*context*/) override
    {
        // Recorded before the outcome is decided, so a save told to fail still appears in saves
        // but writes no file.
        saves.push_back(file);
        if (!saveSucceeds)
            return false;
        CFolders::Write(file, "<Preset><State/></Preset>");
        return true;
    }
    // The file is never opened, so a path that does not exist loads as well as a real one;
    // loadSucceeds alone decides the result.
    bool LoadPresetFile(const char* file, const char*) override
    {
        loads.push_back(file);
        return loadSucceeds;
    }
    // Default preset calls share the saves list with file saves under fixed words, and no file is
    // written for them.
    bool SaveDefaultPreset() override
    {
        saves.push_back("default");
        return saveSucceeds;
    }
    bool LoadInitState() override { return true; }
    void DeleteDefaultPreset() override { saves.push_back("delete default"); }

    CPresetList factoryList, userList;
    Folder<int> factoryTree, userTree;
    std::string name = "Init", path;
    int index = -1;
    bool saveSucceeds = true, loadSucceeds = true;
    std::vector<std::string> saves, loads;
    Core::CEventProvider changed;
};

/** Counts the load sequences and undo steps of the preset operations. */
class CHost final : public IEditorPresetHost
{
public:
    void BeginPresetLoad() override { ++begins; }
    // One number keeps both kinds of ending apart: two ends with a skin refresh and one without
    // give 102. This holds for up to 99 refreshing ends.
    void EndPresetLoad(bool refreshSkin) override { ends += refreshSkin ? 1 : 100; }
    void RecordUndoStepAsync() override { ++undoSteps; }
    GUI::BackendWindow GetOwnerWindow() const override { return 0; }
    int begins = 0, ends = 0, undoSteps = 0;
};

using Velmor::Testing::DumpMenu;

} // namespace Velmor::Audio::Plugin::EditorTest

namespace Velmor::Audio::Plugin::EditorTest
{

/** Answers file dialogs from a script and keeps what it was asked; installed while it lives. */
class CScriptedChooser final : public GUI::Dialogs::IFileChooser
{
public:
    // The destructor sets the global chooser to null and does not bring back an earlier one, so
    // keep one of these alive at a time.
    CScriptedChooser() { GUI::Dialogs::SetFileChooser(this); }
    ~CScriptedChooser() override { GUI::Dialogs::SetFileChooser(nullptr); }
    bool Choose(GUI::BackendWindow, const GUI::Dialogs::SFileRequest& request, std::string& path) override
    {
        asked.push_back(request);
        // The answer is written even when cancel is set, so a caller has to go by the returned
        // value and not by the path.
        path = answer;
        return !cancel;
    }
    std::vector<GUI::Dialogs::SFileRequest> asked;
    std::string answer;
    bool cancel = false;
};

} // namespace Velmor::Audio::Plugin::EditorTest
