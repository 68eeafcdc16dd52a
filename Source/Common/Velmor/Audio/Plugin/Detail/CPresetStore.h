#pragma once

#include "Velmor/Audio/Plugin/Detail/CFactoryPresetList.h"
#include "Velmor/Audio/Plugin/Detail/CPresetList.h"
#include "Velmor/Audio/Plugin/Package/Folder.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Files/CFilePath.h"
#include "Velmor/System/Sync/CMTEventProvider.h"

#include <atomic>
#include <vector>

namespace Velmor::Serialization
{
class IReadDataStream;
class ISerializable;
class IWriteDataStream;
} // namespace Velmor::Serialization

namespace Velmor::Audio::Plugin
{
class IAudioPluginDataPath;
}

namespace Velmor::Audio::Plugin::Detail
{

class CProgramChangeTracker;
class IPresetFileLoader;

/** The factory and user presets of one plug-in instance and its current preset (name, path and
    index over both lists), under one lock. Files load through the loader; the current preset's
    bank goes to the program-change tracker. Every call may come from the main thread or the loop. */
class CPresetStore final
{
public:
    /** All three must outlive the store. */
    CPresetStore(const IAudioPluginDataPath& paths, IPresetFileLoader& loader, CProgramChangeTracker& programs);
    CPresetStore(const CPresetStore&) = delete;
    CPresetStore& operator=(const CPresetStore&) = delete;

    /** Lists the factory folder once; Rescan lists the user folder. */
    void ScanFactory();
    /** Mode 2 ("decide from the files") resolved: 1 when the last factory "Default" preset lies
        in a "Factory..." folder, else 0; other modes stay. */
    int ResolveStartPresetMode(int mode) const;
    void Rescan();

    const CFactoryPresetList& GetFactoryPresets() const noexcept { return mFactoryPresets; }
    const Folder<int, int>& GetFactoryTree() const noexcept { return mFactoryPresets.GetTree(); }
    const CPresetList& GetUserPresets() const noexcept { return mUserPresets; }
    const Folder<int, int>& GetUserTree() const noexcept { return mUserTree; }
    const std::vector<int>& GetBankStarts() const noexcept { return mBankStarts; }

    /** Copies owned by the caller. */
    char* GetCurrentName() const;
    char* GetCurrentPath() const;
    int GetCurrentIndex() const noexcept { return mIndex.load(std::memory_order_relaxed); }
    Core::IEventProvider& GetChangedEvent() noexcept { return mChanged; }
    void NotifyChanged() { mChanged.Notify(); }

    void SetCurrentPath(const char* path);
    /** Finds the current path in the lists. */
    void UpdateCurrentIndex();
    /** Takes the name (and bank) of the preset at index; the name of the path when -1. */
    void SetCurrentIndex(int index);
    /** Out of range wraps around: past the end is the first, before the first is the last. */
    void LoadAtIndex(int index);
    /** The index of a MIDI bank's program, -1 when none; a user bank rescans the folders. */
    int FindProgram(int bank, int program);
    /** Reads the "Preset" document at path into state, in the context ("Preset" when null), and
        makes it the current preset (index -1: found by its path). Any other document is refused
        and changes nothing. Answers what reading the state answered. */
    bool LoadFile(const char* path, const char* context, int index, Serialization::ISerializable& state);
    /** Writes state (none: an empty preset) as a "Preset" document; the file becomes the current
        preset once it exists. The lists are rescanned either way. */
    bool SaveFile(const char* path, const char* context, const Serialization::ISerializable* state);
    /** "Default.preset" of the user folder. */
    System::CFilePath GetUserDefaultPath() const;
    void DeleteUserDefault();
    /** Loads the user's (else the last factory) "Default" preset in the "Init" context; false
        when there is none or it failed. */
    bool LoadDefault();

    /** "progName", "currentPresetFilePath" (relative to its root when under one) and
        "currentPresetFileRoot" (0 factory, 1 user, -1 none). */
    bool WriteIdentity(Serialization::IWriteDataStream& stream) const;
    /** Reads what WriteIdentity wrote; a path missing on disk is looked for under the factory
        folder's "Factory Presets" when lookInFactory. A partial stream without a path keeps it. */
    void ReadIdentity(const Serialization::IReadDataStream& stream, bool lookInFactory);

private:
    int FindRootOf(System::CFilePath& path) const;
    void AdoptLoadedFile(const char* path, int index);
    void AdoptSavedFile(const char* path);

    const IAudioPluginDataPath& mPaths;
    IPresetFileLoader& mLoader;
    CProgramChangeTracker& mPrograms;
    mutable System::CCriticalSection mLock;
    System::CMTEventProvider mChanged;
    CFactoryPresetList mFactoryPresets{"Factory Presets"};
    CPresetList mUserPresets;
    Folder<int, int> mUserTree{"User Presets"};
    std::vector<int> mBankStarts;
    const CXMLPresetFile* mDefaultPreset = nullptr;
    Core::CCharString mName{"Default Settings"};
    Core::CCharString mPath;
    std::atomic<int> mIndex{-1};
};

} // namespace Velmor::Audio::Plugin::Detail
