/*
 * Supplies the VST 2 side of a file-based plug-in slot on top of CFilePluginPropertyValue, whose
 * virtual hooks are filled in here. An identifier travels as decimal text inside the slot and as
 * an int in streams and towards CVSTPluginAdapter, with 0 standing for no particular plug-in.
 * Adapters are opened to fill the slot and also to test whether a file holds a given identifier.
 * The folder list comes from a preference taken in Connect, which copies of a value share, and
 * falls back to the defaults.
 */
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"

#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Velmor::Audio::VSTHost
{

using PluginHost::CPendingState;

namespace
{

// Text that doesn't start with a number gives 0, and anything after the digits is ignored: "12ab"
// gives 12.
int ParseId(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

CVSTPluginPropertyValue::CVSTPluginPropertyValue()
    : CFilePluginPropertyValue(PluginHost::EPluginFormat::VST2,
                               CPendingState({{"version", CPendingState::EKind::Int},
                                              {"bypassed", CPendingState::EKind::Bool},
                                              {"uniqueID", CPendingState::EKind::Int},
                                              {"chunk", CPendingState::EKind::Binary},
                                              {"programNumber", CPendingState::EKind::Int},
                                              {"programName", CPendingState::EKind::String}},
                                             true))
{
}

void* CVSTPluginPropertyValue::QueryInterface(const char* interfaceId)
{
    if (interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0)
        return this;
    // The cast shifts the pointer to the second base; a plain this, passed through void*, would be
    // used with the wrong layout.
    if (interfaceId != nullptr && std::strcmp(interfaceId, Plugin::IPreferencesConnect::InterfaceId) == 0)
        return static_cast<Plugin::IPreferencesConnect*>(this);
    return CFilePluginPropertyValue::QueryInterface(interfaceId);
}

const void* CVSTPluginPropertyValue::QueryInterface(const char* interfaceId) const
{
    if (interfaceId != nullptr && std::strcmp(interfaceId, ClassId) == 0)
        return this;
    return CFilePluginPropertyValue::QueryInterface(interfaceId);
}

Plugin::IAudioPlugin* CVSTPluginPropertyValue::CreateAdapter(const std::string& path, const std::string& pluginId) const
{
    const int id = ParseId(pluginId);
    // Opened at the setup the slot will give it when that is known (a block size left open runs
    // in blocks of 1024).
    const DSP::CAudioInitSetup& setup = GetRequestedSetup();
    std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::Create(
        path.c_str(), id, nullptr, setup.sampleRate, setup.maxBlockSize > 0 ? setup.maxBlockSize : 1024));
    // Identifier 0 accepts whatever plug-in opened. Otherwise a mismatch, such as 1234 requested
    // and 5678 opened, destroys the adapter here and returns null.
    if (adapter != nullptr && id != 0 && adapter->GetUniqueID() != id)
        return nullptr;
    return adapter.release();
}

// A plain plug-in is listed with identifier 0, so the loop can't match it; it has to be opened and
// its uniqueID compared, which makes this call costly.
bool CVSTPluginPropertyValue::HoldsPlugin(const std::string& path, const std::string& pluginId) const
{
    const int id = ParseId(pluginId);
    for (const auto& [entryId, name] : CVSTPluginAdapter::ListPlugins(path.c_str()))
        if (entryId == id && id != 0)
            return true; // a shell's sub-plug-in
    std::unique_ptr<CVSTPluginAdapter> adapter(CVSTPluginAdapter::Create(path.c_str(), id));
    return adapter != nullptr && adapter->GetUniqueID() == id;
}

// The cast is unchecked: plugin must be an adapter made by CreateAdapter. A slot requested with
// "0" gets the real uniqueID here.
std::string CVSTPluginPropertyValue::GetLoadedId(Plugin::IAudioPlugin& plugin, const std::string&) const
{
    return std::to_string(static_cast<CVSTPluginAdapter&>(plugin).GetUniqueID());
}

bool CVSTPluginPropertyValue::WritePluginId(Serialization::IWriteDataStream& stream) const
{
    return stream.WriteInt("pluginID", ParseId(GetPluginId()));
}

// Without the key, pluginId keeps its old content.
bool CVSTPluginPropertyValue::ReadPluginId(const Serialization::IReadDataStream& stream, std::string& pluginId) const
{
    int id = 0;
    if (!stream.ReadInt("pluginID", id))
        return false;
    pluginId = std::to_string(id);
    return true;
}

void CVSTPluginPropertyValue::Connect(Runtime::INamedObjectsFactory* objects)
{
    if (objects == nullptr || mFolderSetting != nullptr)
        return;
    // Order is precedence: the first name found wins. The setting owns the object from then on,
    // and later calls change nothing until Disconnect.
    for (const char* name : {"vst_plugins_paths", "vst_plugins_paths_x64", "vst_plugins_path", "vst_plugins_path_x64"})
        if (void* object = objects->GetObject(name, IConstString::InterfaceId, nullptr))
        {
            mFolderSetting = std::make_shared<SFolderSetting>();
            mFolderSetting->text.reset(static_cast<IConstString*>(object));
            return;
        }
}

PluginHost::Folders CVSTPluginPropertyValue::GetFolders() const
{
    std::string text;
    if (mFolderSetting != nullptr)
    {
        // The text is copied under the lock, so the splitting below works on the copy and not on
        // the setting's own pointer.
        std::lock_guard lock(mFolderSetting->lock);
        if (const char* value = mFolderSetting->text->GetValue())
            text = value;
    }
    // No setting, or one left empty: the default folders.
    PluginHost::Folders folders = PluginHost::SplitFolderList(text);
    return folders.empty() ? PluginHost::GetPluginFolders(PluginHost::EPluginFormat::VST2) : folders;
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::LoadValue(const char* path, IValueHook* hook)
{
    if (path == nullptr)
        return nullptr;
    // This value has had no Connect, so its GetFolders gives the default folders.
    CVSTPluginPropertyValue loading;
    return PluginHost::CFilePluginPropertyValue::LoadValueFromFile(loading, path, "0", hook);
}

// Registration runs during static initialization, and && stops at the first call that fails.
[[maybe_unused]] const bool kVSTValueRegistered =
    Runtime::RegisterClass<CVSTPluginPropertyValue, DataModel::Objects::IDynamicPropertyValue>() &&
    Runtime::RegisterClass<CVSTPluginPropertyValue, PluginHost::CAudioPluginPropertyValue>() &&
    Runtime::RegisterClass<CVSTPluginPropertyLoader, DataModel::Objects::IDynamicPropertyValueLoader>();

} // namespace Velmor::Audio::VSTHost
