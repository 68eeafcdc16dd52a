#pragma once

#include "Velmor/Audio/PluginHost/CFilePluginPropertyValue.h"

namespace Velmor::Audio::VSTHost
{

/** A slot holding a VST 2 plug-in: "type" "vst", "path", "pluginID" (its uniqueID), the state
    under "plugin" + that number. */
class CVSTPluginPropertyValue final : public PluginHost::CFilePluginPropertyValue
{
public:
    static constexpr const char* ClassId = "{37B3E375-2258-4189-8507-350088B68F4C}";

    CVSTPluginPropertyValue();
    ~CVSTPluginPropertyValue() override = default;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override { return new CVSTPluginPropertyValue(*this); }
    const char* GetTypeId() const override { return ClassId; }

private:
    CVSTPluginPropertyValue(const CVSTPluginPropertyValue& other) = default;

    const char* GetTypeName() const override { return "vst"; }
    Plugin::IAudioPlugin* CreateAdapter(const std::string& path, const std::string& pluginId) const override;
    bool HoldsPlugin(const std::string& path, const std::string& pluginId) const override;
    std::string GetDefaultId() const override { return "0"; }
    std::string GetLoadedId(Plugin::IAudioPlugin& plugin, const std::string& requested) const override;
    bool WritePluginId(Serialization::IWriteDataStream& stream) const override;
    bool ReadPluginId(const Serialization::IReadDataStream& stream, std::string& pluginId) const override;
};

} // namespace Velmor::Audio::VSTHost
