#pragma once

#include "Velmor/Audio/PluginHost/CFilePluginPropertyValue.h"

namespace Velmor::Audio::VST3Host
{

/** A slot holding one class of a VST3 bundle: "type" "vst3", "path", "pluginID" (32 hex digits),
    the state under "plugin" + identifier. */
class CVST3PluginPropertyValue final : public PluginHost::CFilePluginPropertyValue
{
public:
    static constexpr const char* ClassId = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

    CVST3PluginPropertyValue();
    ~CVST3PluginPropertyValue() override = default;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override { return new CVST3PluginPropertyValue(*this); }
    const char* GetTypeId() const override { return ClassId; }

private:
    CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other) = default;

    const char* GetTypeName() const override { return "vst3"; }
    Plugin::IAudioPlugin* CreateAdapter(const std::string& path, const std::string& pluginId) const override;
    bool HoldsPlugin(const std::string& path, const std::string& pluginId) const override;
    bool WritePluginId(Serialization::IWriteDataStream& stream) const override;
    bool ReadPluginId(const Serialization::IReadDataStream& stream, std::string& pluginId) const override;
};

/** Makes a VST3 slot value from a bundle: the bundle's first effect class loaded. */
class CVST3PluginPropertyLoader final : public DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* ClassId = "{5B0B1FE2-600B-465C-8475-406D0F298701}";

    DataModel::Objects::IDynamicPropertyValue* LoadValue(const char* path, IValueHook* hook) override;
};

} // namespace Velmor::Audio::VST3Host
