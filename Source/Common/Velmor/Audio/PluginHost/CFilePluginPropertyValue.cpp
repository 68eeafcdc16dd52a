/*
 * Keeps a slot's path, identifier and name together with either a live plug-in or the pending
 * state of one that did not load. Reading goes from FindPlugin through LoadPlugin to
 * SetPluginInstance, and only then is the stored state read into whichever of the two exists.
 * Writing takes the state from the same place, so a missing plug-in's state survives a load and
 * save.
 */
#include "Velmor/Audio/PluginHost/CFilePluginPropertyValue.h"

#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <filesystem>

namespace Velmor::Audio::PluginHost
{

// The template is only a pattern: SetPluginInstance copies it when a plug-in is missing and no
// pending state exists yet.
CFilePluginPropertyValue::CFilePluginPropertyValue(EPluginFormat format, CPendingState pendingTemplate)
    : mFormat(format), mPendingTemplate(std::move(pendingTemplate))
{
}

// The pending state is copied deeply, so each copy of the value changes its own, whereas the
// loaded plug-in is shared through the base.
CFilePluginPropertyValue::CFilePluginPropertyValue(const CFilePluginPropertyValue& other)
    : CAudioPluginPropertyValue(other), mFormat(other.mFormat), mPath(other.mPath), mName(other.mName),
      mPluginId(other.mPluginId), mPendingTemplate(other.mPendingTemplate),
      mPending(other.mPending != nullptr ? std::make_unique<CPendingState>(*other.mPending) : nullptr)
{
}

// Prefers the live plug-in's own non-empty name, then the remembered one, then the file name
// without its extension: "Delays/Echo.ext" gives "Echo".
std::string CFilePluginPropertyValue::GetPluginName() const
{
    if (GetPlugin() != nullptr)
        if (const char* name = GetPlugin()->GetProductInfo().GetName(); name != nullptr && *name != '\0')
            return name;
    if (!mName.empty())
        return mName;
    return std::filesystem::path(mPath).stem().string();
}

DataModel::Objects::IDynamicPropertyValue*
CFilePluginPropertyValue::LoadValueFromFile(CFilePluginPropertyValue& loading, const std::string& path,
                                            const std::string& pluginId,
                                            DataModel::Objects::IDynamicPropertyValueLoader::IValueHook* hook)
{
    if (!loading.LoadPlugin(path, pluginId))
        return nullptr;
    // The clone shares the plug-in, which therefore stays alive when the loading value is
    // destroyed. The caller receives the clone as a raw pointer and owns it.
    DataModel::Objects::IDynamicPropertyValue* value = loading.Clone();
    if (hook != nullptr)
        hook->Execute(value);
    return value;
}

bool CFilePluginPropertyValue::LoadPlugin(const std::string& path, const std::string& requestedId)
{
    // A path outside the folders takes the same route as a failed load: no adapter is created, but
    // path and identifier are still recorded.
    Plugin::IAudioPlugin* adapter = IsInsidePluginFolders(GetFolders(), path) ? CreateAdapter(path, requestedId) : nullptr;
    const std::string pluginId = adapter != nullptr ? GetLoadedId(*adapter, requestedId) : requestedId;
    // Must be compared before SetPluginInstance overwrites mPluginId. Pending state kept for
    // another identifier is dropped once a plug-in loads, or it would be fed to the wrong one.
    if (pluginId != mPluginId)
    {
        if (adapter != nullptr)
            mPending.reset();
        mName.clear();
    }
    SetPluginInstance(adapter, path, pluginId);
    return GetPlugin() != nullptr;
}

// Takes ownership of the plug-in. Afterwards the slot has either a plug-in and no pending state,
// or pending state and no plug-in. State moves from the old plug-in to pending when null is
// passed, and from pending to the new plug-in otherwise.
void CFilePluginPropertyValue::SetPluginInstance(Plugin::IAudioPlugin* plugin, const std::string& path,
                                                 const std::string& pluginId)
{
    if (plugin == nullptr)
    {
        if (mPending == nullptr)
            mPending = std::make_unique<CPendingState>(mPendingTemplate);
        // Only the state of the same plug-in is worth keeping, so this test has to run before
        // mPluginId is replaced below.
        if (GetPlugin() != nullptr && pluginId == mPluginId)
        {
            Serialization::CMemDataObject state;
            if (GetPlugin()->SerializeTo(state))
                mPending->DeSerializeFrom(state);
        }
    }
    mPath = path;
    mPluginId = pluginId;
    // Gives up this value's share only; the old plug-in lives on while a copy still holds it.
    SetPluginObject(nullptr);
    if (plugin == nullptr)
        return;
    if (const char* name = plugin->GetProductInfo().GetName())
        mName = name;
    SetPluginObject(std::shared_ptr<Plugin::IAudioPlugin>(plugin));
    // Without a sample rate the host has not supplied its setup yet, so there is nothing to apply.
    if (GetRequestedSetup().sampleRate > 0.0)
        ApplySetup(true);
    if (mPending != nullptr)
    {
        Serialization::CMemDataObject state;
        mPending->SerializeTo(state);
        plugin->DeSerializeFrom(state);
        mPending.reset();
    }
}

// Tries the stored location, then a remembered relocation, then a search of the folders; an empty
// result means not found. The remembered path is checked against the folders again because they
// are read afresh at each use.
std::string CFilePluginPropertyValue::FindPlugin(const std::string& stored, const std::string& pluginId) const
{
    const Folders folders = GetFolders();
    const std::string resolved = ResolvePluginPath(folders, stored);
    if (!resolved.empty() && HoldsPlugin(resolved, pluginId))
        return resolved;
    const std::string cached = GetRelocatedPath(mFormat, stored);
    if (!cached.empty() && IsInsidePluginFolders(folders, cached))
        return cached;
    // Moved or renamed: only what the folders hold is looked at.
    const std::string found = FindPluginInFolders(
        mFormat, folders, [&](const std::string& candidate) { return HoldsPlugin(candidate, pluginId); });
    // Remembered under the stored text, so the next value with that text skips the search. A
    // failed search is not remembered and runs again.
    if (!found.empty())
        SetRelocatedPath(mFormat, stored, found);
    return found;
}

bool CFilePluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    stream.WriteObject("ioMap", GetIOMap());
    stream.WriteString("type", GetTypeName());
    stream.WriteString("path", MakePortablePluginPath(GetFolders(), mPath).c_str());
    WritePluginId(stream);
    // Also true for a missing plug-in, whose pending state is written under the same key as a live
    // one's.
    stream.WriteBool("savedState", GetPlugin() != nullptr || mPending != nullptr);
    const std::string key = "plugin" + mPluginId;
    if (GetPlugin() != nullptr)
        stream.WriteObject(key.c_str(), *GetPlugin());
    else if (mPending != nullptr)
        stream.WriteObject(key.c_str(), *mPending);
    stream.WriteString("pluginName", GetPluginName().c_str());
    return true;
}

// With the mode flag set, a missing identifier, path or name leaves the current one in place and
// the answer is always true. Without it, a missing identifier becomes the default, a missing name
// is cleared, and missing entries make the answer false, though reading still continues to the
// end.
bool CFilePluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // Read first, because a plug-in loaded further down is set up from this map.
    const bool mapChanged = ReadIOMap(stream);
    char* text = nullptr;
    (void)stream.ReadString("type", text);
    delete[] text;
    // Reset after each delete so that a read which leaves the pointer alone cannot cause a second
    // delete.
    text = nullptr;
    const bool hasPath = stream.ReadString("path", text);
    const std::string storedPath = hasPath && text != nullptr ? text : "";
    delete[] text;
    text = nullptr;
    std::string pluginId = stream.GetModeFlag() ? mPluginId : GetDefaultId();
    const bool hasId = ReadPluginId(stream, pluginId);
    bool ok = hasPath && hasId;

    bool placed = false;
    // A value that names neither a file nor a plug-in (an empty slot written back) places nothing.
    const bool namesPlugin = (hasPath && !storedPath.empty()) || (hasId && pluginId != GetDefaultId());
    if (namesPlugin)
    {
        // An empty stored path names no file: it gains no extension.
        const std::string stored =
            hasPath ? (storedPath.empty() ? storedPath : storedPath + "." + GetPluginFileExtension(mFormat)) : mPath;
        // A matching plug-in stays loaded and just receives the new state. A stored "Delays/Echo"
        // is compared as "Delays/Echo.ext", resolved in the folders.
        const bool samePlugin = GetPlugin() != nullptr && pluginId == mPluginId &&
                                (!hasPath || ResolvePluginPath(GetFolders(), stored) == mPath);
        if (!samePlugin)
        {
            const std::string found = FindPlugin(stored, pluginId);
            // A path that resolves nowhere is kept as text only: nothing outside the folders loads.
            LoadPlugin(found.empty() ? stored : found, pluginId);
            placed = true;
        }
    }
    // A changed map needs a new instance unless one was just placed with it. Passing null first
    // parks the state as pending, and LoadPlugin hands it to the new instance.
    if (!placed && mapChanged && GetPlugin() != nullptr && GetRequestedSetup().sampleRate > 0.0)
    {
        const std::string path = mPath;
        const std::string id = mPluginId;
        SetPluginInstance(nullptr, path, id);
        LoadPlugin(path, id);
    }

    bool saved = false;
    if (!stream.ReadBool("savedState", saved))
    {
        ok = false;
    }
    else if (saved)
    {
        // Built after placing, since loading may have changed mPluginId; the plain "plugin" key is
        // the fallback. The reads stand before "&& ok" so that an earlier failure does not skip
        // them.
        const std::string key = "plugin" + mPluginId;
        if (GetPlugin() != nullptr)
            ok = (stream.ReadObject(key.c_str(), *GetPlugin()) || stream.ReadObject("plugin", *GetPlugin())) && ok;
        else if (mPending != nullptr)
            ok = (stream.ReadObject(key.c_str(), *mPending) || stream.ReadObject("plugin", *mPending)) && ok;
    }
    if (stream.ReadString("pluginName", text) && text != nullptr)
        mName = text;
    else if (!stream.GetModeFlag())
        mName.clear();
    delete[] text;
    return ok || stream.GetModeFlag();
}

} // namespace Velmor::Audio::PluginHost
