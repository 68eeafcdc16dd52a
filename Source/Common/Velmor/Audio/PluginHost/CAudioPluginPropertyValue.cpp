/*
 * Holds an audio plug-in as a property value and keeps it set up for the requested sample rate,
 * block size and channels. Init, a new I/O map or a new plug-in leads to ApplySetup, which works
 * out the final channel counts and passes them to the processor. CBuiltInPluginPropertyValue adds
 * creation by id and saving: while it has no plug-in object, the state waits as text in
 * mPendingState and is restored into the next instance. Loading uses that same path to restart a
 * plug-in.
 */
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"

#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/CoreUtilities/TextCodecs.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <algorithm>
#include <cstring>

namespace Velmor::Audio::PluginHost
{

namespace
{

bool SameSetup(const DSP::CAudioInitSetup& a, const DSP::CAudioInitSetup& b)
{
    return a.sampleRate == b.sampleRate && a.maxBlockSize == b.maxBlockSize &&
           a.inputChannelsCount == b.inputChannelsCount && a.outputChannelsCount == b.outputChannelsCount &&
           a.inputBussesCount == b.inputBussesCount && a.outputBussesCount == b.outputBussesCount;
}

// Null matches nothing, so a null interfaceId falls through every test in QueryInterface to the
// null answer.
bool Is(const char* a, const char* b)
{
    return a != nullptr && std::strcmp(a, b) == 0;
}

} // namespace

void* CAudioPluginPropertyValue::QueryInterface(const char* interfaceId)
{
    return const_cast<void*>(static_cast<const CAudioPluginPropertyValue*>(this)->QueryInterface(interfaceId));
}

const void* CAudioPluginPropertyValue::QueryInterface(const char* interfaceId) const
{
    if (Is(interfaceId, kBaseId) || Is(interfaceId, InterfaceId))
        return this;
    // The casts matter: the result is a void pointer that the caller casts back to the interface,
    // so it has to be the address of that base.
    if (Is(interfaceId, DataModel::Objects::IDynamicPropertyValue::InterfaceId))
        return static_cast<const DataModel::Objects::IDynamicPropertyValue*>(this);
    if (Is(interfaceId, DSP::IAudioInit::InterfaceId))
        return static_cast<const DSP::IAudioInit*>(this);
    if (Is(interfaceId, Plugin::IMetadataConnect::InterfaceId))
        return static_cast<const Plugin::IMetadataConnect*>(&mMetadataLink);
    if (Is(interfaceId, Plugin::IAudioPlugin::InterfaceId))
        return mPlugin.get();
    if (Is(interfaceId, kIOMapId))
        return &mIOMap;
    return nullptr;
}

// No value equals another, nor itself, so a caller that skips equal values does not skip this one.
bool CAudioPluginPropertyValue::IsEqual(const IDynamicPropertyValue&) const
{
    return false;
}

void CAudioPluginPropertyValue::ApplySetup(bool reset)
{
    if (mPlugin == nullptr)
        return;
    Plugin::IAudioProcessor& processor = mPlugin->GetProcessor();
    // Worked out from mRequested each time and not from mApplied, so an adjustment is never
    // applied on top of an earlier one.
    if (mAdjuster != nullptr)
        mApplied = mAdjuster->AdjustSetup(processor.GetProcessInfo(), mRequested);
    const DSP::CAudioInitSetup& setup = mApplied;
    int inputs = setup.inputChannelsCount;
    int outputs = setup.outputChannelsCount;
    if (mIOMap.IsSet())
    {
        // A negative count in the map leaves that side to the setup. The result is then capped by
        // what the processor offers: 2 inputs in the setup, 6 in the map and 4 on the processor
        // give 4. Negative counts pass uncapped.
        if (mIOMap.GetInputsCount() >= 0)
            inputs = mIOMap.GetInputsCount();
        if (mIOMap.GetOutputsCount() >= 0)
            outputs = mIOMap.GetOutputsCount();
    }
    const DSP::IProcessInfo& info = processor.GetProcessInfo();
    if (inputs >= 0)
        inputs = std::min(inputs, info.GetInputs().GetCount());
    if (outputs >= 0)
        outputs = std::min(outputs, info.GetOutputs().GetCount());
    DSP::CProcessSetup processSetup;
    processSetup.resetToDefaults = reset;
    processSetup.maxBlockSize = setup.maxBlockSize;
    processSetup.variationsCount = 2;
    processSetup.ioConfigurationIndex =
        DSP::FindClosestIOConfiguration(info, inputs, outputs, setup.inputBussesCount, setup.outputBussesCount);
    processSetup.inputChannelsCount = inputs;
    processSetup.outputChannelsCount = outputs;
    processor.Setup(processSetup, setup.sampleRate);
}

void CAudioPluginPropertyValue::Init(const DSP::CAudioInitSetup& setup)
{
    const DSP::CAudioInitSetup candidate =
        mAdjuster != nullptr && mPlugin != nullptr ? mAdjuster->AdjustSetup(mPlugin->GetProcessor().GetProcessInfo(), setup)
                                                   : setup;
    // Both are compared because the adjusted setup can change while the request stays the same,
    // for example after ConnectMetadata brought another adjuster. Without a plug-in the setup is
    // only stored, and SetPluginInstance applies it later.
    if (SameSetup(setup, mRequested) && SameSetup(candidate, mApplied))
        return;
    mRequested = setup;
    mApplied = candidate;
    ApplySetup(false);
}

// The copy shares the plug-in object and the adjuster with the original, so a setup applied
// through one reaches the plug-in of both. mMetadataLink is not taken over.
CAudioPluginPropertyValue::CAudioPluginPropertyValue(const CAudioPluginPropertyValue& other)
    : mApplied(other.mApplied), mRequested(other.mRequested), mPlugin(other.mPlugin), mIOMap(other.mIOMap),
      mAdjuster(other.mAdjuster)
{
}

void CAudioPluginPropertyValue::ConnectMetadata(const Runtime::INamedObjectsFactory* metadata)
{
    // The old adjuster goes first, so it is gone even when metadata is null or has no such object.
    // Nothing is set up again here; the next Init notices if the adjusted setup differs.
    mAdjuster.reset();
    if (metadata == nullptr)
        return;
    void* object = metadata->GetObject(DSP::IAudioInitConfig::ObjectName, DSP::IAudioInitConfig::InterfaceId, nullptr);
    if (object != nullptr)
        mAdjuster.reset(static_cast<DSP::IAudioInitConfig*>(object));
}

void CAudioPluginPropertyValue::SetIOMap(const DSP::CProcessorIOMap& map)
{
    if (map == mIOMap)
        return;
    mIOMap = map;
    ApplySetup(false);
}

bool CAudioPluginPropertyValue::ReadIOMap(const Serialization::IReadDataStream& stream)
{
    DSP::CProcessorIOMap map(mIOMap);
    // Without the mode flag a missing map means the default map; with it, the current map is the
    // fallback. The caller learns of a change but has to apply it itself.
    if (!stream.ReadObject("ioMap", map) && !stream.GetModeFlag())
        map = DSP::CProcessorIOMap();
    if (map == mIOMap)
        return false;
    mIOMap = map;
    return true;
}

// The pending text is copied, not shared, so each value can restore or drop its own.
CBuiltInPluginPropertyValue::CBuiltInPluginPropertyValue(const CBuiltInPluginPropertyValue& other)
    : CAudioPluginPropertyValue(other), mName(other.mName), mPluginId(other.mPluginId),
      mPendingState(other.mPendingState != nullptr ? std::make_unique<std::string>(*other.mPendingState) : nullptr)
{
}

void* CBuiltInPluginPropertyValue::QueryInterface(const char* interfaceId)
{
    return Is(interfaceId, ClassId) ? this : CAudioPluginPropertyValue::QueryInterface(interfaceId);
}

const void* CBuiltInPluginPropertyValue::QueryInterface(const char* interfaceId) const
{
    return Is(interfaceId, ClassId) ? this : CAudioPluginPropertyValue::QueryInterface(interfaceId);
}

std::string CBuiltInPluginPropertyValue::GetPluginName() const
{
    if (GetPlugin() != nullptr)
        if (const char* name = GetPlugin()->GetProductInfo().GetName())
            return name;
    return mName;
}

std::string CBuiltInPluginPropertyValue::GetStateKey(const std::string& pluginId)
{
    const std::string text = "plugin" + pluginId;
    char* encoded = CoreUtilities::EncodeBase64Name(text.c_str(), static_cast<int>(text.size()));
    std::string key = encoded != nullptr ? encoded : "";
    delete[] encoded;
    return key;
}

// DeSerializeFrom tries this key when the one from GetStateKey finds nothing; SerializeTo never
// writes it.
std::string CBuiltInPluginPropertyValue::GetStandardStateKey(const std::string& pluginId)
{
    const std::string text = "plugin" + pluginId;
    char* encoded = CoreUtilities::EncodeBase64(text.data(), text.size());
    std::string key = encoded != nullptr ? encoded : "";
    delete[] encoded;
    return key;
}

bool CBuiltInPluginPropertyValue::SetPlugin(const std::string& pluginId)
{
    auto* plugin = static_cast<Plugin::IAudioPlugin*>(
        Runtime::CreateObject(pluginId.c_str(), Plugin::IAudioPlugin::InterfaceId));
    // A pending state belongs to the old id and must not reach a plug-in created for a new one.
    // With the same id it is kept, which is what carries the state over a restart.
    if (pluginId != mPluginId)
    {
        if (plugin != nullptr)
            mPendingState.reset();
        mName.clear();
    }
    SetPluginInstance(plugin, pluginId);
    return GetPlugin() != nullptr;
}

void CBuiltInPluginPropertyValue::SetPluginInstance(Plugin::IAudioPlugin* plugin, const std::string& pluginId)
{
    if (plugin == nullptr)
    {
        // Even an empty text has a use: for a plug-in that could not be created, DeSerializeFrom
        // stores the loaded state only where mPendingState already exists.
        if (mPendingState == nullptr)
            mPendingState = std::make_unique<std::string>();
        if (GetPlugin() != nullptr)
        {
            // The state has to be taken before SetPluginObject(nullptr) lets go of the plug-in.
            Serialization::CXmlDataObject state("Root", Serialization::CXmlDataObject::Attributes);
            char* text = nullptr;
            if (GetPlugin()->SerializeTo(state) && state.Print(text) && text != nullptr)
                *mPendingState = text;
            delete[] text;
        }
    }
    mPluginId = pluginId;
    SetPluginObject(nullptr);
    if (plugin == nullptr)
        return;
    if (const char* name = plugin->GetProductInfo().GetName())
        mName = name;
    SetPluginObject(std::shared_ptr<Plugin::IAudioPlugin>(plugin));
    // Setup runs first, with the reset to defaults, so that the pending state restored below comes
    // after it and is not reset. Without a sample rate the setup waits for Init.
    if (GetRequestedSetup().sampleRate > 0.0)
        ApplySetup(true);
    if (mPendingState != nullptr)
    {
        Serialization::CXmlDataObject state("Root", Serialization::CXmlDataObject::Attributes);
        if (state.Parse(mPendingState->c_str()))
            plugin->DeSerializeFrom(state);
        mPendingState.reset();
    }
}

bool CBuiltInPluginPropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const
{
    stream.WriteObject("ioMap", GetIOMap());
    stream.WriteString("type", "Builtin");
    stream.WriteString("pluginID", mPluginId.c_str());
    stream.WriteBool("savedState", GetPlugin() != nullptr || mPendingState != nullptr);
    const std::string key = GetStateKey(mPluginId);
    if (GetPlugin() != nullptr)
    {
        Serialization::CXmlDataObject state("Root", Serialization::CXmlDataObject::Attributes);
        char* text = nullptr;
        if (GetPlugin()->SerializeTo(state) && state.Print(text) && text != nullptr)
            stream.WriteString(key.c_str(), text);
        delete[] text;
    }
    else if (mPendingState != nullptr)
    {
        // Written back as it was kept, so the state of a plug-in that could not be created
        // survives loading and saving.
        stream.WriteString(key.c_str(), mPendingState->c_str());
    }
    stream.WriteString("pluginName", GetPluginName().c_str());
    return true;
}

bool CBuiltInPluginPropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream)
{
    // The map is read first, so that a plug-in created by SetPlugin below is set up with it at
    // once.
    const bool mapChanged = ReadIOMap(stream);
    char* text = nullptr;
    bool ok = stream.ReadString("type", text);
    delete[] text;
    text = nullptr;
    std::string pluginId = mPluginId;
    const bool hasId = stream.ReadString("pluginID", text);
    if (hasId)
        pluginId = text != nullptr ? text : "";
    delete[] text;
    text = nullptr;
    ok = ok && hasId;
    bool placed = false;
    if (hasId && pluginId != mPluginId)
    {
        SetPlugin(pluginId);
        placed = true;
    }
    // A plug-in placed just above already uses the new map, so only one that stayed needs the
    // restart.
    if (!placed && mapChanged && GetPlugin() != nullptr && GetRequestedSetup().sampleRate > 0.0)
    {
        // The plug-in starts again with the new map; its state passes through the pending state.
        SetPluginInstance(nullptr, mPluginId);
        SetPlugin(mPluginId);
    }
    bool saved = false;
    if (!stream.ReadBool("savedState", saved))
    {
        ok = false;
    }
    else if (saved)
    {
        const std::string key = GetStateKey(mPluginId);
        if ((stream.ReadString(key.c_str(), text) ||
             stream.ReadString(GetStandardStateKey(mPluginId).c_str(), text)) && text != nullptr)
        {
            if (GetPlugin() != nullptr)
            {
                Serialization::CXmlDataObject state("Root", Serialization::CXmlDataObject::Attributes);
                // ok stands last, so an entry missing earlier does not keep the state from being
                // restored.
                ok = state.Parse(text) && GetPlugin()->DeSerializeFrom(state) && ok;
            }
            else if (mPendingState != nullptr)
            {
                *mPendingState = text;
            }
        }
        else
        {
            ok = false;
        }
        delete[] text;
        text = nullptr;
    }
    if (stream.ReadString("pluginName", text) && text != nullptr)
        mName = text;
    else if (!stream.GetModeFlag())
        mName.clear();
    delete[] text;
    // With the mode flag set, missing or unreadable entries are accepted and the answer is true.
    return ok || stream.GetModeFlag();
}

// The value itself is not used: its initialization registers the class under both interfaces
// during static initialization, the second only if the first succeeded.
[[maybe_unused]] const bool kBuiltInRegistered =
    Runtime::RegisterClass<CBuiltInPluginPropertyValue, DataModel::Objects::IDynamicPropertyValue>() &&
    Runtime::RegisterClass<CBuiltInPluginPropertyValue, CAudioPluginPropertyValue>();

} // namespace Velmor::Audio::PluginHost
