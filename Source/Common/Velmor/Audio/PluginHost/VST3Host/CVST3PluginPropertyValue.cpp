/*
 * Lets a plug-in slot hold a VST3 class by filling in the steps its base class calls for. A stored
 * path and class identifier become a live adapter, a bundle is checked for that class, and the
 * identifier goes to and from streams. The identifier is kept as text and turned into 16 bytes
 * only to create the adapter or to validate what was read. The loader starts from a bare path
 * instead, taking the identifier from the bundle's own class list.
 */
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

// The adapter saves its state under these same four keys, so a key changed here must change there
// too.
CVST3PluginPropertyValue::CVST3PluginPropertyValue()
    : CFilePluginPropertyValue(PluginHost::EPluginFormat::VST3,
                               CPendingState({{"version", CPendingState::EKind::Int},
                                              {"bypassed", CPendingState::EKind::Bool},
                                              {"chunk", CPendingState::EKind::Binary},
                                              {"controllerChunk", CPendingState::EKind::Binary}},
                                             false))
{
}

// The match is on the identifier's text, not its address. The untyped result points to this exact
// class, so a caller must cast it to that.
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
    // A malformed identifier ends here, before the bundle is opened. With no timer passed on, the
    // processor's idle tick uses the process-wide message-loop thread.
    char classId[16];
    if (!ClassIdFromString(pluginId, classId))
        return nullptr;
    return CVST3PluginAdapter::Create(path.c_str(), classId);
}

// The comparison is exact, so the same digits in another letter case do not match.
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
    // Rebuilding the text from the bytes gives one spelling for HoldsPlugin to compare. On failure
    // the caller's string stays untouched.
    if (valid)
        pluginId = ClassIdToString(classId);
    return valid;
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::LoadValue(const char* path, IValueHook* hook)
{
    if (path == nullptr)
        return nullptr;
    // Only a bundle inside the folders is opened, even to list its classes.
    if (!PluginHost::IsInsidePluginFolders(PluginHost::EPluginFormat::VST3, path))
        return nullptr;
    const auto plugins = CVST3PluginAdapter::ListPlugins(path);
    if (plugins.empty())
        return nullptr;
    CVST3PluginPropertyValue loading;
    return PluginHost::CFilePluginPropertyValue::LoadValueFromFile(loading, path, plugins.front().first, hook);
}

// The constant exists for its initializer, which registers the classes at static initialization; a
// failed registration skips those after it.
[[maybe_unused]] const bool kVST3ValueRegistered =
    Runtime::RegisterClass<CVST3PluginPropertyValue, DataModel::Objects::IDynamicPropertyValue>() &&
    Runtime::RegisterClass<CVST3PluginPropertyValue, PluginHost::CAudioPluginPropertyValue>() &&
    Runtime::RegisterClass<CVST3PluginPropertyLoader, DataModel::Objects::IDynamicPropertyValueLoader>();

} // namespace Velmor::Audio::VST3Host
