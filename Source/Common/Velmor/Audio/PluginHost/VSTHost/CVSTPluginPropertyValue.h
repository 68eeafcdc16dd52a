#pragma once

#include "Velmor/Audio/Plugin/Model/IPreferencesConnect.h"
#include "Velmor/Audio/PluginHost/CFilePluginPropertyValue.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

#include <memory>
#include <mutex>

namespace Velmor::Audio::VSTHost
{

/** A slot holding a VST 2 plug-in: "type" "vst", "path", "pluginID" (its uniqueID), the state
    under "plugin" + that number. Its folders follow the "vst_plugins_paths" preference when the
    model has one (folders separated by ';'), else the defaults. */
class CVSTPluginPropertyValue final : public PluginHost::CFilePluginPropertyValue, public Plugin::IPreferencesConnect
{
public:
    static constexpr const char* ClassId = "{37B3E375-2258-4189-8507-350088B68F4C}";

    CVSTPluginPropertyValue();
    ~CVSTPluginPropertyValue() override = default;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override { return new CVSTPluginPropertyValue(*this); }
    const char* GetTypeId() const override { return ClassId; }
    /** Takes the first of "vst_plugins_paths", "vst_plugins_paths_x64", "vst_plugins_path" and
        "vst_plugins_path_x64" the preferences hold; a setting already held is kept. */
    void Connect(Runtime::INamedObjectsFactory* objects) override;
    void Disconnect() override { mFolderSetting.reset(); }

private:
    CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other) = default;

    const char* GetTypeName() const override { return "vst"; }
    Plugin::IAudioPlugin* CreateAdapter(const std::string& path, const std::string& pluginId) const override;
    bool HoldsPlugin(const std::string& path, const std::string& pluginId) const override;
    std::string GetDefaultId() const override { return "0"; }
    std::string GetLoadedId(Plugin::IAudioPlugin& plugin, const std::string& requested) const override;
    bool WritePluginId(Serialization::IWriteDataStream& stream) const override;
    bool ReadPluginId(const Serialization::IReadDataStream& stream, std::string& pluginId) const override;
    PluginHost::Folders GetFolders() const override;

    using IConstString = DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
    /** The preference, shared by the copies of a value; the lock guards reading its text, which
        the preferences may change from another thread. */
    struct SFolderSetting
    {
        std::unique_ptr<IConstString> text;
        std::mutex lock;
    };
    std::shared_ptr<SFolderSetting> mFolderSetting;
};

/** Makes a VST 2 slot value from a plug-in file: its plug-in (a shell's first) loaded. */
class CVSTPluginPropertyLoader final : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* ClassId = "{E7787AC0-ACF0-4D05-835B-2B2873E09513}";

    DataModel::Objects::IDynamicPropertyValue* LoadValue(const char* path, IValueHook* hook) override;
};

} // namespace Velmor::Audio::VSTHost
