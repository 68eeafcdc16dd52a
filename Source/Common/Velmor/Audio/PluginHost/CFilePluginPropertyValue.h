#pragma once

#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/CPendingState.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"

#include <memory>
#include <string>

namespace Velmor::Audio::PluginHost
{

/** A slot holding a plug-in loaded from a file of one format. Stored paths are outside input:
    they are resolved only inside the format's plug-in folders (links resolved), and a plug-in
    that moved is looked for by its identifier in those folders only. A plug-in that cannot be
    loaded leaves the slot missing, its state kept and written back unchanged. */
class CFilePluginPropertyValue : public CAudioPluginPropertyValue
{
public:
    ~CFilePluginPropertyValue() override = default;

    std::string GetPluginName() const override;
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** Loads the plug-in of that identifier from a path inside the folders; answers whether one
        is loaded. A path outside the folders loads nothing. */
    bool LoadPlugin(const std::string& path, const std::string& pluginId);
    const std::string& GetPath() const noexcept { return mPath; }
    const std::string& GetPluginId() const noexcept { return mPluginId; }
    bool HasPendingState() const noexcept { return mPending != nullptr; }

    /** What a file loader of a format answers: a copy of the value that loaded the plug-in
        (handed to the hook first), or null when nothing loaded. */
    static DataModel::Objects::IDynamicPropertyValue*
    LoadValueFromFile(CFilePluginPropertyValue& loading, const std::string& path, const std::string& pluginId,
                      DataModel::Objects::IDynamicPropertyValueLoader::IValueHook* hook);

protected:
    CFilePluginPropertyValue(EPluginFormat format, CPendingState pendingTemplate);
    CFilePluginPropertyValue(const CFilePluginPropertyValue& other);

    virtual const char* GetTypeName() const = 0;
    /** A new adapter, or null; the path is already checked. */
    virtual Plugin::IAudioPlugin* CreateAdapter(const std::string& path, const std::string& pluginId) const = 0;
    /** Whether the file at the path (inside the folders) holds the plug-in. */
    virtual bool HoldsPlugin(const std::string& path, const std::string& pluginId) const = 0;
    /** The identifier a stored value without one stands for. */
    virtual std::string GetDefaultId() const { return {}; }
    /** The identifier to keep for a loaded plug-in (a VST 2 plug-in's own uniqueID). */
    virtual std::string GetLoadedId(Plugin::IAudioPlugin&, const std::string& requested) const { return requested; }
    virtual bool WritePluginId(Serialization::IWriteDataStream& stream) const = 0;
    /** False when missing or malformed. */
    virtual bool ReadPluginId(const Serialization::IReadDataStream& stream, std::string& pluginId) const = 0;
    /** The folders stored paths resolve in, read afresh at each use. */
    virtual Folders GetFolders() const { return GetPluginFolders(mFormat); }

private:
    void SetPluginInstance(Plugin::IAudioPlugin* plugin, const std::string& path, const std::string& pluginId);
    /** The stored text as a checked path: resolved in the folders, else relocated by identifier. */
    std::string FindPlugin(const std::string& stored, const std::string& pluginId) const;

    EPluginFormat mFormat;
    std::string mPath;
    std::string mName;
    std::string mPluginId;
    CPendingState mPendingTemplate;
    std::unique_ptr<CPendingState> mPending;
};

} // namespace Velmor::Audio::PluginHost
