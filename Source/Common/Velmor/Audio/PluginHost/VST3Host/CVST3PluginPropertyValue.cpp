#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"

#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstring>

namespace Velmor::Audio::VST3Host
{

using PluginHost::CPendingState;

CVST3PluginPropertyValue::CVST3PluginPropertyValue()
    : CFilePluginPropertyValue(PluginHost::EPluginFormat::VST3,
                               CPendingState({{"version", CPendingState::EKind::Int},
                                              {"bypassed", CPendingState::EKind::Bool},
                                              {"chunk", CPendingState::EKind::Binary},
                                              {"controllerChunk", CPendingState::EKind::Binary}},
                                             false))
{
}

void* CVST3PluginPropertyValue::QueryInterface(const char* interfaceId)
{
    if (interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0)
        return this;
    return CFilePluginPropertyValue::QueryInterface(interfaceId);
}

const void* CVST3PluginPropertyValue::QueryInterface(const char* interfaceId) const
{
    if (interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0)
        return this;
    return CFilePluginPropertyValue::QueryInterface(interfaceId);
}

Plugin::IAudioPlugin* CVST3PluginPropertyValue::CreateAdapter(const std::string& path, const std::string& pluginId) const
{
    char classId[16];
    if (!ClassIdFromString(pluginId, classId))
        return nullptr;
    return CVST3PluginAdapter::Create(path.c_str(), classId);
}

bool CVST3PluginPropertyValue::HoldsPlugin(const std::string& path, const std::string& pluginId) const
{
    for (const auto& [id, name] : CVST3PluginAdapter::ListPlugins(path.c_str()))
        if (id == pluginId)
            return true;
    return false;
}

bool CVST3PluginPropertyValue::WritePluginId(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteString("pluginID", GetPluginId().c_str());
}

bool CVST3PluginPropertyValue::ReadPluginId(const Serialization::IReadDataStream& stream, std::string& pluginId) const
{
    char* text = nullptr;
    const bool found = stream.ReadString("pluginID", text);
    char classId[16];
    const bool valid = found && text != nullptr && ClassIdFromString(text, classId);
    delete[] text;
    if (valid)
        pluginId = ClassIdToString(classId);
    return valid;
}

[[maybe_unused]] const bool kVST3ValueRegistered =
    Runtime::RegisterClass<CVST3PluginPropertyValue, DataModel::Objects::IDynamicPropertyValue>() &&
    Runtime::RegisterClass<CVST3PluginPropertyValue, PluginHost::CAudioPluginPropertyValue>();

} // namespace Velmor::Audio::VST3Host
