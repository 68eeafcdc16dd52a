#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/GUI/GUIBackend.h"

#include <functional>
#include <string>

namespace Velmor::System
{
class IClipboard;
}
namespace Velmor::GUI
{
class IMenu;
}

namespace Velmor::Audio::Plugin
{

class IPluginGUIConnections;
class IPreset;
template <class TItem>
class IFolder;

/** What the editor's preset operations need of the editor around them. */
class IEditorPresetHost
{
public:
    /** Before a preset load from the GUI: the skin's gesture begins. */
    virtual void BeginPresetLoad() = 0;
    /** After it: with refreshSkin, the skin widget's state-changed and change-counter commands
        run and the saved change counter is taken; then the gesture ends. */
    virtual void EndPresetLoad(bool refreshSkin) = 0;
    virtual void RecordUndoStepAsync() = 0;
    /** The window message boxes and file dialogs belong to (0: none). */
    virtual GUI::BackendWindow GetOwnerWindow() const = 0;
    virtual ~IEditorPresetHost() = default;
};

/** The editor's presets: the current preset that skins display, the flag saying whether the state
    changed since it was loaded, the preset operations of the skin and the menus, and the presets
    menu. Every operation does nothing without a presets manager. Failures are reported in message
    boxes over the owner window. The connections, host, backend and clipboard (may be null) are
    borrowed and must outlive the object. [main thread] */
class CEditorPresets
{
public:
    using CFlag = Core::TValue<bool, Core::CEventProvider>;

    CEditorPresets(const IPluginGUIConnections& connections, IEditorPresetHost& host, GUI::IGUIBackend& backend,
                   System::IClipboard* clipboard);

    /** Reads the presets manager's current preset and derives the paths, the enabled states of
        "Save" and "Revert" and the name; raises the name event on a change and the info event
        always. */
    void UpdateCurrentPresetInfo();

    /** The preset load sequence around load; answers what load answered. */
    bool LoadWithSequence(const std::function<bool()>& load, bool refreshSkin = true);
    /** "Load...": a file dialog, then the load; a failed load is reported. */
    void LoadDialog();
    void LoadNext();
    void LoadPrevious();
    /** "LoadPresetFile": the load sequence with the file; nothing is reported. */
    bool LoadFile(const char* path, const char* context);
    /** Reloads the current preset file; a failure is reported. */
    void Revert();
    /** Overwrites the current preset file when it may be overwritten: a file inside the user
        presets folder, or an existing preset file elsewhere; otherwise acts as SaveAs. */
    void Save();
    void SaveAs();
    void SaveAsUserDefault();
    void ClearUserDefault();
    void Copy();
    void Paste();
    bool CanPaste() const;

    /** "current_preset.absolute_path" written by a skin or script. */
    void SetCurrentPresetAbsolutePath(const char* path);
    /** "current_preset.path": a relative text is found in the factory, then the user folder. */
    void SetCurrentPresetPath(const char* path);

    /** Fills a presets menu: the preset trees, the program-change submenu and the operations. */
    void FillPresetsMenu(GUI::IMenu& menu);

    /** "Preset_" and the package identifier, or the product's vendor and short name. */
    std::string GetPresetClipboardType() const;

    const std::string& GetCurrentPresetName() const { return mName; }
    const std::string& GetCurrentPresetPath() const { return mPath; }
    const std::string& GetSaveablePresetPath() const { return mSaveablePath; }
    const std::string& GetCurrentPresetRelativePath() const { return mRelativePath; }
    bool IsSaveEnabled() const { return mSaveEnabled; }
    bool IsRevertEnabled() const { return mRevertEnabled; }
    /** "current_preset.modified". */
    CFlag& GetChangedSincePresetLoaded() { return mChanged; }
    Core::CEventProvider& GetPresetNameChangedEvent() { return mNameChanged; }
    Core::CEventProvider& GetPresetInfoChangedEvent() { return mInfoChanged; }
    bool IsPresetLoading() const { return mLoading; }

    /** Whether Save may write over the file without asking for a name. */
    bool MayOverwrite(const std::string& path) const;

private:
    int AddFolderItems(GUI::IMenu& menu, const IFolder<int>& node, bool factory, int bank, int program,
                       int current, bool topLevel);
    int AddSubmenu(GUI::IMenu& menu, const IFolder<int>& node, bool factory, int bank, int program, int current);
    bool SaveTo(const std::string& path);
    void ShowError(const char* text, const char* title);

    const IPluginGUIConnections& mConnections;
    IEditorPresetHost& mHost;
    GUI::IGUIBackend& mBackend;
    System::IClipboard* mClipboard;
    std::string mName;
    std::string mPath;
    std::string mSaveablePath;
    std::string mRelativePath;
    CFlag mChanged;
    Core::CEventProvider mNameChanged;
    Core::CEventProvider mInfoChanged;
    bool mSaveEnabled = false;
    bool mRevertEnabled = false;
    bool mLoading = false;
    /** Dialogs answering after the presets went find it expired. */
    std::shared_ptr<char> mLife = std::make_shared<char>(0);
};

} // namespace Velmor::Audio::Plugin
