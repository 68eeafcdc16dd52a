#pragma once

#include "Velmor/Audio/DSP/Setup/CProcessorIOMap.h"
#include "Velmor/Audio/DSP/Setup/IAudioInit.h"
#include "Velmor/Audio/DSP/Setup/IAudioInitConfig.h"
#include "Velmor/Audio/Plugin/Model/IMetadataConnect.h"
#include "Velmor/Audio/Plugin/IAudioPlugin.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <memory>
#include <string>

namespace Velmor::Audio::PluginHost
{

/** The value of a plug-in slot: which plug-in, the loaded plug-in (shared by every copy of the
    value, destroyed with the last), the slot's audio I/O map and the host's setup. The variants
    add how a plug-in is found, loaded and stored. Model thread; no lock. */
class CAudioPluginPropertyValue : public DataModel::Objects::IDynamicPropertyValue, public DSP::IAudioInit
{
public:
    static constexpr const char* InterfaceId = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
    static constexpr const char* InterfaceName = "Audio::PluginHost::IAudioPluginPropertyValue";
    static constexpr const char* kBaseId = "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}";
    static constexpr const char* kIOMapId = "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}";

    ~CAudioPluginPropertyValue() override = default;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    /** Answers "not equal" in every case: each assignment of a slot value is a change. */
    bool IsEqual(const IDynamicPropertyValue& other) const override;

    virtual std::string GetPluginName() const = 0;
    /** Null while no plug-in is loaded. */
    Plugin::IAudioPlugin* GetPlugin() const noexcept { return mPlugin.get(); }
    /** The holder shared by every copy of the value; null while no plug-in is loaded. */
    const std::shared_ptr<Plugin::IAudioPlugin>& GetPluginHolder() const noexcept { return mPlugin; }
    const DSP::CProcessorIOMap& GetIOMap() const noexcept { return mIOMap; }
    /** Sets the processor up again when the map changed. */
    void SetIOMap(const DSP::CProcessorIOMap& map);
    /** The host's setup; the processor is set up again only when something changed. */
    void Init(const DSP::CAudioInitSetup& setup) override;
    const DSP::CAudioInitSetup& GetRequestedSetup() const noexcept { return mRequested; }
    const DSP::CAudioInitSetup& GetAppliedSetup() const noexcept { return mApplied; }
    /** Takes the model's "AudioInitConfig" adjuster when it offers one (shared by the copies of
        the value); it takes effect at the next setup. The value answers IMetadataConnect with it. */
    void ConnectMetadata(const Runtime::INamedObjectsFactory* metadata);
    void DisconnectMetadata() { mAdjuster.reset(); }

protected:
    CAudioPluginPropertyValue() = default;
    CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other);
    CAudioPluginPropertyValue& operator=(const CAudioPluginPropertyValue&) = delete;

    /** Sets the loaded plug-in's processor up from the setup and the map. */
    void ApplySetup(bool reset);
    void SetPluginObject(std::shared_ptr<Plugin::IAudioPlugin> plugin) { mPlugin = std::move(plugin); }
    /** Reads "ioMap" (an empty map when missing); true when the map changed. */
    bool ReadIOMap(const Serialization::IReadDataStream& stream);

private:
    /** The metadata connection apart from the value, whose variants connect preferences under
        the same operation names. */
    class CMetadataLink final : public Plugin::IMetadataConnect
    {
    public:
        explicit CMetadataLink(CAudioPluginPropertyValue& value) : mValue(value) {}
        void Connect(const Runtime::INamedObjectsFactory* metadata) override { mValue.ConnectMetadata(metadata); }
        void Disconnect() override { mValue.DisconnectMetadata(); }

    private:
        CAudioPluginPropertyValue& mValue;
    };

    DSP::CAudioInitSetup mApplied{0.0, 0, -1, -1, 0, 0};
    DSP::CAudioInitSetup mRequested{0.0, 0, -1, -1, 0, 0};
    std::shared_ptr<Plugin::IAudioPlugin> mPlugin;
    DSP::CProcessorIOMap mIOMap;
    std::shared_ptr<DSP::IAudioInitConfig> mAdjuster;
    CMetadataLink mMetadataLink{*this};
};

/** A slot holding one of the system's own plug-in classes, created through the class registry;
    its state is kept as XML text under the Base64 of "plugin" and the class identifier. */
class CBuiltInPluginPropertyValue final : public CAudioPluginPropertyValue
{
public:
    static constexpr const char* ClassId = "{3E2902C6-FFDD-448D-8848-B2BE23C77690}";

    CBuiltInPluginPropertyValue() = default;
    ~CBuiltInPluginPropertyValue() override = default;

    void* QueryInterface(const char* interfaceId) override;
    const void* QueryInterface(const char* interfaceId) const override;
    IDynamicPropertyValue* Clone() const override { return new CBuiltInPluginPropertyValue(*this); }
    const char* GetTypeId() const override { return ClassId; }
    std::string GetPluginName() const override;
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

    /** Places an object of that class; answers whether a plug-in is loaded. */
    bool SetPlugin(const std::string& pluginId);
    const std::string& GetPluginId() const noexcept { return mPluginId; }
    /** The key the state is stored under: "plugin" and the identifier in Base64 with the name
        alphabet ('.' and '_', no padding), so that it is a valid name in XML documents. */
    static std::string GetStateKey(const std::string& pluginId);
    /** The same in the standard alphabet with padding, still read. */
    static std::string GetStandardStateKey(const std::string& pluginId);

private:
    CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other);
    void SetPluginInstance(Plugin::IAudioPlugin* plugin, const std::string& pluginId);

    std::string mName;
    std::string mPluginId;
    std::unique_ptr<std::string> mPendingState;
};

} // namespace Velmor::Audio::PluginHost
