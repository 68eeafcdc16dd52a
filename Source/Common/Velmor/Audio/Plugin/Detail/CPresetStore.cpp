/*
 * Tracks which preset is current and translates between its path, its name and an index that
 * counts the factory list first and the user list after it. UpdateCurrentIndex looks the path up
 * in the lists and passes the result to SetCurrentIndex, which sets the bank and name and notifies
 * listeners. Rescan rebuilds the user list and repeats that lookup. Some methods call others while
 * holding mLock, so the lock must let its owning thread enter again. ScanFactory has to come
 * before Rescan, because the factory count offsets the user indices.
 */
#include "Velmor/Audio/Plugin/Detail/CPresetStore.h"

#include "Velmor/Audio/Plugin/Detail/CProgramChangeTracker.h"
#include "Velmor/Audio/Plugin/Package/IAudioPluginDataPath.h"
#include "Velmor/Audio/Plugin/Presets/PresetFolderScan.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"
#include "Velmor/System/Files/FolderList.h"

#include <cstdio>

namespace Velmor::Audio::Plugin::Detail
{

namespace
{
System::CFolderList PresetRoots(const IAudioPluginDataPath& paths)
{
    // The order matters: position 0 is the factory folder and 1 the user folder, and WriteIdentity
    // saves these positions while UpdateCurrentIndex picks the list by them.
    System::CFolderList roots;
    roots.emplace_back(paths.GetFactoryPresetsFolderPath());
    roots.emplace_back(paths.GetUserPresetsFolderPath());
    for (System::CFilePath& root : roots)
        root.Normalize();
    return roots;
}

char* FileNameWithoutExtension(const char* path)
{
    return System::CFilePath(path).GetFileNameWithoutExtension();
}
} // namespace

CPresetStore::CPresetStore(const IAudioPluginDataPath& paths, IPresetFileLoader& loader,
                           CProgramChangeTracker& programs)
    : mPaths(paths), mLoader(loader), mPrograms(programs)
{
}

void CPresetStore::ScanFactory()
{
    mFactoryPresets.Scan(mPaths.GetFactoryPresetsFolderPath(), mLoader);
}

int CPresetStore::ResolveStartPresetMode(int mode) const
{
    if (mode != 2)
        return mode;
    const char* folder = mPaths.GetFactoryPresetsFolderPath();
    // Searching from the end lets the last "Default" decide alone, wherever earlier ones lie. A
    // relative path "Factory Presets/Default.preset" has "Factory" at position 0 and gives 1;
    // "Presets/Default.preset" gives 0.
    for (int i = mFactoryPresets.GetCount() - 1; i >= 0; --i)
    {
        const CXMLPresetFile& preset = mFactoryPresets.GetFile(i);
        if (!Core::AreStringsEqual(preset.GetName(), "Default"))
            continue;
        System::CFilePath relative = preset.GetPath();
        return relative.MakeRelative(folder) && Core::FindInString(relative.GetPath(), "Factory", 0) == 0 ? 1 : 0;
    }
    return 0;
}

int CPresetStore::FindRootOf(System::CFilePath& path) const
{
    return System::FindFolderOfPath(PresetRoots(mPaths), path);
}

void CPresetStore::Rescan()
{
    // mDefaultPreset may point into the user list, so clearing the list and choosing the pointer
    // again happen under one lock; LoadDefault, which takes the same lock, cannot meet a pointer
    // to a destroyed file.
    mLock.Lock();
    mUserPresets.Clear();
    mUserTree.Clear();
    mBankStarts.clear();
    const int factoryCount = mFactoryPresets.GetCount();
    ScanPresetFolder(mPaths.GetUserPresetsFolderPath(), mUserTree, mUserPresets, &mLoader, factoryCount,
                     &mBankStarts);
    mDefaultPreset = nullptr;
    // Only items held directly by the root of the user tree are tried, and the first match wins.
    // The factory list is searched, from its end, only when they hold no "Default".
    const auto& items = mUserTree.GetItems();
    for (int i = 0; i < items.GetCount() && mDefaultPreset == nullptr; ++i)
    {
        const CXMLPresetFile& file = mUserPresets.GetFile(items.GetItem(i));
        if (Core::AreStringsEqual(file.GetName(), "Default"))
            mDefaultPreset = &file;
    }
    for (int i = factoryCount - 1; i >= 0 && mDefaultPreset == nullptr; --i)
        if (Core::AreStringsEqual(mFactoryPresets.GetFile(i).GetName(), "Default"))
            mDefaultPreset = &mFactoryPresets.GetFile(i);
    mLock.Unlock();
    // The path is unchanged, but files added or removed may have moved its index or taken it out
    // of the list.
    UpdateCurrentIndex();
}

char* CPresetStore::GetCurrentName() const
{
    // The copy is made under the lock because another thread may replace the string as soon as the
    // lock is released.
    mLock.Lock();
    char* copy = Core::NewCharBuffer(mName.GetString());
    mLock.Unlock();
    return copy;
}

char* CPresetStore::GetCurrentPath() const
{
    mLock.Lock();
    char* copy = Core::NewCharBuffer(mPath.GetString());
    mLock.Unlock();
    return copy;
}

void CPresetStore::SetCurrentPath(const char* path)
{
    mLock.Lock();
    // Null counts as an empty path, which leads to index -1 and leaves the current name as it was.
    mPath = path != nullptr ? path : "";
    UpdateCurrentIndex();
    mLock.Unlock();
}

void CPresetStore::UpdateCurrentIndex()
{
    int index = -1;
    mLock.Lock();
    if (mPath.GetLength() > 0)
    {
        // The root lookup takes its argument by reference and may shorten it, so it gets a copy;
        // the comparison below needs the full path.
        System::CFilePath relative(mPath.GetString());
        const int root = FindRootOf(relative);
        // A path outside both roots leaves the list null, so the index stays -1.
        const CPresetList* list = root == 0 ? &mFactoryPresets.GetFiles() : (root == 1 ? &mUserPresets : nullptr);
        for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
            if (Core::AreStringsEqual(list->GetFile(i).GetPath().GetPath(), mPath.GetString()))
            {
                index = list->GetFile(i).GetIndex();
                break;
            }
    }
    mLock.Unlock();
    SetCurrentIndex(index);
}

void CPresetStore::SetCurrentIndex(int index)
{
    mLock.Lock();
    mIndex.store(index);
    const int factoryCount = mFactoryPresets.GetCount();
    const int userCount = mUserPresets.GetCount();
    // The bank follows the preset, so a later program change without a bank select stays in the
    // bank of the current preset.
    mPrograms.SetBank(CProgramChangeTracker::FindBankOf(index, factoryCount, userCount, mBankStarts));
    // With 10 factory and 5 user presets, index 12 takes the name of user file 2. Index 15 or
    // above matches no branch and keeps the old name, as does -1 with an empty path.
    if (index < 0)
    {
        if (mPath.GetLength() > 0)
        {
            char* name = FileNameWithoutExtension(mPath.GetString());
            mName = name != nullptr ? name : "";
            delete[] name;
        }
    }
    else if (index < factoryCount)
        mName = mFactoryPresets.GetFile(index).GetName();
    else if (index - factoryCount < userCount)
        mName = mUserPresets.GetFile(index - factoryCount).GetName();
    mLock.Unlock();
    // Listeners are called after this method has given up its own hold on the lock, with index,
    // bank and name already in agreement.
    mChanged.Notify();
}

void CPresetStore::LoadAtIndex(int index)
{
    mLock.Lock();
    const int factoryCount = mFactoryPresets.GetCount();
    const int total = factoryCount + mUserPresets.GetCount();
    // With 15 presets in total, index 15 becomes 0 and -1 becomes 14. With none, the target is 0
    // whatever the index.
    int target = index;
    if (index >= total)
        target = 0;
    else if (index < 0)
        target = total > 0 ? total - 1 : 0;
    if (target < factoryCount)
        (void)mFactoryPresets.GetFile(target).LoadThrough(mLoader, nullptr);
    else if (target - factoryCount < mUserPresets.GetCount())
        (void)mUserPresets.GetFile(target - factoryCount).Load();
    else
    {
        // Reached only when both lists are empty: there is nothing to load, so the index is set
        // and the listeners are notified directly.
        mLock.Unlock();
        SetCurrentIndex(target);
        return;
    }
    mLock.Unlock();
}

int CPresetStore::FindProgram(int bank, int program)
{
    if (bank < 0 || program < 0)
        return -1;
    // The lock is held across the rescan and the lookup, so the counts and the bank starts come
    // from the same scan.
    mLock.Lock();
    // A user bank is looked up in the folders as they are now.
    if (bank != 0)
        Rescan();
    const int index = CProgramChangeTracker::FindPresetIndex(bank, program, mFactoryPresets.GetCount(),
                                                             mUserPresets.GetCount(), mBankStarts);
    mLock.Unlock();
    return index;
}

void CPresetStore::AdoptLoadedFile(const char* path, int index)
{
    mLock.Lock();
    mPath = path;
    mLock.Unlock();
    // An index of 0 or more is taken as given, without checking that it belongs to the path.
    if (index < 0)
        UpdateCurrentIndex();
    else
        SetCurrentIndex(index);
}

// Sets only name and path. The index still belongs to the previous preset until the Rescan in
// SaveFile looks the new path up.
void CPresetStore::AdoptSavedFile(const char* path)
{
    mLock.Lock();
    char* name = FileNameWithoutExtension(path);
    mName = name != nullptr ? name : "";
    delete[] name;
    mPath = path;
    mLock.Unlock();
}

bool CPresetStore::LoadFile(const char* path, const char* context, int index, Serialization::ISerializable& state)
{
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset");
    // The state serializer gets the context back as an untyped pointer and casts it to
    // IConstNamedAttributes, so exactly that base pointer must be handed over.
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    // Any other document is not a preset: reading it would reset every value.
    if (path == nullptr || !document.LoadFile(path) || !Core::AreStringsEqual(document.GetRootName(), "Preset"))
        return false;
    // Name, path and index are already the new ones while the state is read, and they stay so if
    // reading fails.
    AdoptLoadedFile(path, index);
    const bool result = state.DeSerializeFrom(document);
    // AdoptLoadedFile has notified before the values were read; this second call tells listeners
    // that reading has ended.
    mChanged.Notify();
    return result;
}

bool CPresetStore::SaveFile(const char* path, const char* context, const Serialization::ISerializable* state)
{
    if (path == nullptr)
        return false;
    Containers::CNamedAttributes attributes;
    attributes.SetValue("ApplicativeContext", context != nullptr ? context : "Preset");
    Serialization::CXmlDataObject document("Preset");
    document.SetContext(static_cast<const Containers::IConstNamedAttributes*>(&attributes));
    // A state that fails to serialize stops the save before the file is written.
    bool saved = state == nullptr || state->SerializeTo(document);
    saved = saved && document.SaveFile(path);
    // The current preset becomes the file only once it exists.
    if (saved)
        AdoptSavedFile(path);
    Rescan();
    mChanged.Notify();
    return saved;
}

void CPresetStore::DeleteUserDefault()
{
    // The result is ignored, so a file that does not exist is no error. The rescan then chooses
    // the default again, falling back to a factory one.
    std::remove(GetUserDefaultPath().GetPath());
    Rescan();
}

System::CFilePath CPresetStore::GetUserDefaultPath() const
{
    System::CFilePath path(mPaths.GetUserPresetsFolderPath());
    path.Append("Default.preset");
    return path;
}

bool CPresetStore::LoadDefault()
{
    // The lock is held during the load, since a Rescan on another thread could destroy the file in
    // use.
    mLock.Lock();
    const CXMLPresetFile* preset = mDefaultPreset;
    // Factory files are shared by every instance and have no owner: this store's loader loads them.
    const bool loaded = preset != nullptr && preset->LoadThrough(mLoader, "Init");
    mLock.Unlock();
    return loaded;
}

bool CPresetStore::WriteIdentity(Serialization::IWriteDataStream& stream) const
{
    mLock.Lock();
    // Results are gathered with &=, so one failed entry does not keep the others from being
    // written.
    bool ok = stream.WriteString("progName", mName.GetString());
    System::CFilePath path(mPath.GetString());
    // A user file "Bank/Lead.preset" is stored under that relative path with root 1, so it can be
    // found again where the user folder lies elsewhere.
    const int root = path.IsEmpty() ? -1 : System::FindFolderOfPath(PresetRoots(mPaths), path);
    path.ConvertBackslashes();
    ok &= stream.WriteString("currentPresetFilePath", path.GetPath());
    ok &= stream.WriteInt("currentPresetFileRoot", root);
    mLock.Unlock();
    return ok;
}

void CPresetStore::ReadIdentity(const Serialization::IReadDataStream& stream, bool lookInFactory)
{
    bool pathChanged = false;
    bool nameChanged = false;
    mLock.Lock();
    char* name = nullptr;
    if (stream.ReadString("progName", name))
    {
        nameChanged = !Core::AreStringsEqual(name, mName.GetString());
        mName = name;
        delete[] name;
    }
    char* read = nullptr;
    if (stream.ReadString("currentPresetFilePath", read))
    {
        const System::CFolderList roots = PresetRoots(mPaths);
        System::CFilePath current(mPath.GetString());
        // The root of the current path is the starting value for a stream that has no root entry.
        int rootIndex = current.IsEmpty() ? -1 : System::FindFolderOfPath(roots, current);
        (void)stream.ReadInt("currentPresetFileRoot", rootIndex);
        System::CFilePath path(read);
        delete[] read;
        path.Normalize();
        System::CFilePath resolved = path;
        // An absolute path is kept as read. A relative one is resolved with the saved root as the
        // hint, or the factory folder when the saved value is neither 0 nor 1.
        if (!resolved.IsEmpty() && !resolved.IsAbsolute())
            System::ResolvePathInFolders(roots, resolved, false, rootIndex >= 0 && rootIndex < 2 ? rootIndex : 0);
        if (!resolved.IsEmpty() && lookInFactory && !System::CFilePath::Exists(resolved.GetPath()))
        {
            System::CFolderList factory;
            factory.emplace_back(mPaths.GetFactoryPresetsFolderPath());
            factory.back().Append("Factory Presets");
            factory.back().Normalize();
            // The retry starts again from the path as read, because the first attempt may have
            // changed resolved; its result counts only when a folder was found.
            System::CFilePath retry = path;
            if (System::ResolvePathInFolders(factory, retry, true, 0) >= 0)
                resolved = retry;
        }
        pathChanged = !Core::AreStringsEqual(resolved.GetPath(), mPath.GetString());
        mPath = resolved.GetPath();
    }
    else if (!stream.GetModeFlag())
    {
        pathChanged = mPath.GetLength() > 0;
        mPath = "";
    }
    mLock.Unlock();
    // The lookup also renews the name from the preset or file it finds. With an empty path it
    // leaves the name just read, and it notifies in both cases.
    if (pathChanged)
        UpdateCurrentIndex();
    else if (nameChanged)
        mChanged.Notify();
}

} // namespace Velmor::Audio::Plugin::Detail
