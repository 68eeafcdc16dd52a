/*
 * Checks how plug-in slot values are stored, restored and written back for VST 2, VST 3 and
 * built-in plug-ins. A typical test copies fixture plug-ins into temporary folders, fills a memory
 * stream or loads a plug-in, passes the value through DeSerializeFrom and SerializeTo, and reads
 * the result. A plug-in that can't be loaded must leave its stored state intact for the next save.
 * The plug-in folders and the relocated paths are shared by the whole process, so tests using them
 * hold a CFolders object for their duration. A small cache test stands apart from this.
 */
#include "Velmor/Audio/DSP/Setup/IAudioInit.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/Plugin/IAudioProcessor.h"
#include "Velmor/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/Audio/PluginHost/TLRUCache.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginPropertyValue.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginPropertyValue.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Runtime/INamedObjectsFactory.h"

#include "Support/CMemoryDataStream.h"
#include "Support/CTemporaryFolder.h"

#include "Platform/VST2/AEffect.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace Velmor::Audio::PluginHost
{
namespace
{

namespace fs = std::filesystem;
using MemoryStream = ::Velmor::Testing::CMemoryDataStream;
using TempFolder = ::Velmor::Testing::CTemporaryFolder;

/** Plug-in folders of the test's own, restored at the end. */
class CFolders
{
public:
    CFolders()
    {
        // The folders must exist before they are registered. Only plugins is registered; outside
        // is its sibling, so "../outside" reaches it from there.
        mPlugins = mRoot.MakeFolder("plugins");
        mOutside = mRoot.MakeFolder("outside");
        SetPluginFolders(EPluginFormat::VST2, {mPlugins});
        SetPluginFolders(EPluginFormat::VST3, {mPlugins});
        // A path remembered by an earlier test could otherwise answer a lookup here and hide a
        // failed search.
        ClearRelocatedPaths();
    }
    ~CFolders()
    {
        // Runs before mRoot is destroyed, so the registered lists do not keep naming the temporary
        // folder.
        SetPluginFolders(EPluginFormat::VST2, {});
        SetPluginFolders(EPluginFormat::VST3, {});
        ClearRelocatedPaths();
    }
    std::string Plugins(const std::string& name) const { return mPlugins + "/" + name; }
    std::string Outside(const std::string& name) const { return mOutside + "/" + name; }
    static std::string Copy(const std::string& from, const std::string& to)
    {
        // Recursive, since a plug-in may be a folder as well as a single file. Each copy is a file
        // of its own, which lets the loader and IsLoaded tell copies of one fixture apart.
        fs::copy(from, to, fs::copy_options::recursive);
        return to;
    }

private:
    TempFolder mRoot;
    std::string mPlugins;
    std::string mOutside;
};

const std::string kFixtureParams = std::string(HOST_FIXTURE_VST2_FOLDER) + "/FixtureParams.so";
const std::string kFixtureChunks = std::string(HOST_FIXTURE_VST2_FOLDER) + "/FixtureChunks.so";

bool IsLoaded(const std::string& path)
{
    // RTLD_NOLOAD never loads anything: it gives a handle only if the library is already in the
    // process. That handle adds a reference, which dlclose gives back, so asking does not keep the
    // library loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

/** A stored VST 2 slot naming a path, with a state to keep. */
void WriteStoredVST2(MemoryStream& stream, const std::string& path, int id)
{
    // The path is stored without the ".so" ending, as the values themselves write it.
    stream.WriteString("type", "vst");
    stream.WriteString("path", path.c_str());
    stream.WriteInt("pluginID", id);
    stream.WriteBool("savedState", true);
    // The state lies in a child stream named after the identifier, so it can be found only by a
    // reader that knows the identifier.
    MemoryStream& state = stream.MakeChild(("plugin" + std::to_string(id)).c_str());
    state.WriteInt("version", 2);
    state.WriteBool("bypassed", false);
    state.WriteInt("uniqueID", id);
    // The tests look for 0.75 and for "Kept" to tell whether this state was applied or carried
    // through.
    state.WriteDouble("p0", 0.75);
    state.WriteDouble("p1", 0.0);
    state.WriteInt("programNumber", 0);
    state.WriteString("programName", "Kept");
    stream.WriteString("pluginName", "Fixture VST2");
}

// No stored path outside the plug-in folders reaches dlopen, however it is spelled; such a slot
// stays missing and keeps its state.
TEST(PluginSlotValue, StoredPathsLoadOnlyInsideThePluginFolders)
{
    CFolders folders;
    CFolders::Copy(kFixtureParams, folders.Plugins("Gain.so"));
    fs::create_directory(folders.Plugins("Sub"));
    CFolders::Copy(kFixtureParams, folders.Plugins("Sub/Deep.so"));
    // The plug-in outside has an identifier no plug-in inside has, so nothing can stand in for it.
    const std::string evil = CFolders::Copy(kFixtureChunks, folders.Outside("Evil.so"));
    // By its name the link lies inside the folder, so a check of the spelling alone would let it
    // pass; the target has to be resolved first.
    fs::create_symlink(evil, folders.Plugins("Link.so"));
    const int inside = ::Velmor::Platform::VST2::MakeFourCC('F', 'x', 'g', '1');
    const int outside = ::Velmor::Platform::VST2::MakeFourCC('F', 'x', 'c', '1');

    // The stored path and whether it may load; what labels the row in failure output.
    struct Row
    {
        const char* what;
        std::string stored;
        bool loads;
    };
    const Row rows[] = {
        {"relative inside", "Gain", true},
        {"relative in a sub-folder", "Sub/Deep", true},
        {"escaping with ..", "../outside/Evil", false},
        {"absolute outside", folders.Outside("Evil"), false},
        {"a link inside pointing out", "Link", false},
        {"absolute inside", folders.Plugins("Gain"), true},
        {"a folder that does not exist", "/nonexistent/Gain", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        MemoryStream stored;
        // Rows that must fail carry the outside plug-in's identifier. With the inside one, the
        // search by identifier would find Gain.so and load that instead.
        WriteStoredVST2(stored, row.stored, row.loads ? inside : outside);
        VSTHost::CVSTPluginPropertyValue value;
        value.DeSerializeFrom(stored);
        EXPECT_EQ(value.GetPlugin() != nullptr, row.loads);
        if (row.loads)
        {
            // Loading alone is not enough: the stored p0 must have reached the plug-in's first
            // parameter.
            EXPECT_EQ(value.GetPlugin()->GetProcessor().GetParamValue(0), 0.75);
            continue;
        }
        // Missing: the same state is written back.
        EXPECT_TRUE(value.HasPendingState());
        MemoryStream saved;
        ASSERT_TRUE(value.SerializeTo(saved));
        // Written under the identifier from the stream, as there is no plug-in to ask for one.
        MemoryStream* state = saved.Child(("plugin" + std::to_string(outside)).c_str());
        ASSERT_NE(state, nullptr);
        double p0 = 0;
        char* name = nullptr;
        EXPECT_TRUE(state->ReadDouble("p0", p0));
        EXPECT_EQ(p0, 0.75);
        EXPECT_TRUE(state->ReadString("programName", name));
        EXPECT_STREQ(name, "Kept");
        // ReadString hands back an array the caller owns, so every string read in these tests is
        // freed with delete[].
        delete[] name;
        char* path = nullptr;
        EXPECT_TRUE(saved.ReadString("path", path));
        // The path goes back exactly as it was spelled, even "../outside/Evil"; it is neither
        // resolved nor replaced.
        EXPECT_EQ(std::string(path), row.stored);
        delete[] path;
    }
    EXPECT_FALSE(IsLoaded(evil)) << "a path outside the folders was loaded";
}

// A plug-in that moved is found again by its identifier, in the folders only, and remembered.
TEST(PluginSlotValue, MovedPluginsAreFoundByIdentifierInTheFolders)
{
    CFolders folders;
    fs::create_directory(folders.Plugins("Moved"));
    CFolders::Copy(kFixtureParams, folders.Plugins("Moved/Renamed.so"));
    // It has the stored name and the right identifier, but lies outside the folders, so a search
    // that went too far would pick it.
    const std::string outsideCopy = CFolders::Copy(kFixtureParams, folders.Outside("Gain.so"));
    const int id = ::Velmor::Platform::VST2::MakeFourCC('F', 'x', 'g', '1');
    MemoryStream stored;
    WriteStoredVST2(stored, "Gain", id);
    VSTHost::CVSTPluginPropertyValue value;
    value.DeSerializeFrom(stored);
    ASSERT_NE(value.GetPlugin(), nullptr);
    // The value reports the path with links resolved, so the expected one needs the same
    // treatment.
    EXPECT_EQ(value.GetPath(), fs::canonical(folders.Plugins("Moved/Renamed.so")).string());
    // The key is the file name with its ending, although the stream held just "Gain".
    EXPECT_EQ(GetRelocatedPath(EPluginFormat::VST2, "Gain.so"), value.GetPath());
    EXPECT_FALSE(IsLoaded(outsideCopy));

    MemoryStream saved;
    value.SerializeTo(saved);
    char* path = nullptr;
    ASSERT_TRUE(saved.ReadString("path", path));
    // The new place is saved, relative to the plug-in folder and without ".so", so the next load
    // need not search.
    EXPECT_STREQ(path, "Moved/Renamed");
    delete[] path;
}

/** Preferences holding string objects by name; each object handed out stays reachable so a test
    can change its text as the preferences would. */
class CPreferences final : public Runtime::INamedObjectsFactory
{
public:
    explicit CPreferences(std::map<std::string, std::string> texts) : mTexts(std::move(texts)) {}
    // Gives a new object on every call, and null for an unknown name or any other interface.
    void* GetObject(const char* name, const char* interfaceId, void*) const override
    {
        using IConstString = DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
        const auto found = mTexts.find(name);
        if (found == mTexts.end() || std::strcmp(interfaceId, IConstString::InterfaceId) != 0)
            return nullptr;
        auto* object = new DataModel::Objects::CCaptureString(found->second.c_str());
        handedOut.push_back(object);
        // The caller gets a void pointer and casts it to the interface it named, so the conversion
        // to that base has to happen here, before the type is lost.
        return static_cast<IConstString*>(object);
    }
    bool HasObject(const char* name, const char*) const override { return mTexts.count(name) != 0; }
    Containers::IConstValueIterator<const char*>* GetNames() const override { return nullptr; }

    // Mutable because GetObject is const. An entry is valid only as long as the value that owns
    // it.
    mutable std::vector<DataModel::Objects::CCaptureString*> handedOut; // owned by the values

private:
    std::map<std::string, std::string> mTexts;
};

// A VST 2 slot's folders follow the "vst_plugins_paths" preference live: stored paths are made
// relative to the first preference folder holding the plug-in and resolve only inside those
// folders, not the defaults.
TEST(PluginSlotValue, VSTFoldersFollowThePreference)
{
    CFolders defaults;
    TempFolder root;
    const std::string first = root.MakeFolder("first");
    const std::string second = root.MakeFolder("second");
    fs::create_directory(second + "/Sub");
    const std::string plugin = CFolders::Copy(kFixtureParams, second + "/Sub/Delay.so");
    const std::string inDefaults = CFolders::Copy(kFixtureParams, defaults.Plugins("Default.so"));
    // The list has an empty item between the semicolons and a slash at the end, and both must be
    // tolerated. The singular preference names a different folder, so using it would make the load
    // below fail.
    CPreferences preferences({{"vst_plugins_path", "/nowhere"}, {"vst_plugins_paths", first + ";;" + second + "/"}});

    VSTHost::CVSTPluginPropertyValue value;
    static_cast<Plugin::IPreferencesConnect*>(value.QueryInterface(Plugin::IPreferencesConnect::InterfaceId))
        ->Connect(&preferences);
    ASSERT_EQ(preferences.handedOut.size(), 1u); // "vst_plugins_paths" first
    // The file is in the registered default folders, yet the preference replaces those folders and
    // does not add to them.
    EXPECT_FALSE(value.LoadPlugin(inDefaults, "0"));
    EXPECT_FALSE(IsLoaded(inDefaults));
    ASSERT_TRUE(value.LoadPlugin(plugin, "0"));
    // Saved twice to show that writing the relative path does not change the path the value holds.
    // The first folder lacks the plug-in, so the path is relative to the second.
    for (int save = 0; save < 2; ++save)
    {
        MemoryStream saved;
        value.SerializeTo(saved);
        char* path = nullptr;
        ASSERT_TRUE(saved.ReadString("path", path));
        EXPECT_STREQ(path, "Sub/Delay") << save;
        delete[] path;
    }

    MemoryStream saved;
    value.SerializeTo(saved);
    VSTHost::CVSTPluginPropertyValue reader;
    // Connected before reading, because "Sub/Delay" can be resolved only against the folders of
    // the preference.
    static_cast<Plugin::IPreferencesConnect*>(reader.QueryInterface(Plugin::IPreferencesConnect::InterfaceId))
        ->Connect(&preferences);
    ASSERT_TRUE(reader.DeSerializeFrom(saved));
    EXPECT_EQ(reader.GetPath(), fs::canonical(plugin).string());
    ASSERT_NE(reader.GetPlugin(), nullptr);

    // The preference changes: the plug-in's folder is no longer one of them.
    preferences.handedOut[0]->SetValue(first.c_str());
    EXPECT_FALSE(value.LoadPlugin(plugin, "0"));
}

TEST(PluginSlotValue, VST3ValuesRoundTripTheirPluginAndState)
{
    CFolders folders;
    CFolders::Copy(HOST_FIXTURE_VST3, folders.Plugins("HostFixture.vst3"));
    VST3Host::CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(folders.Plugins("HostFixture.vst3"), "11A2B3C4D5E6F708192A3B4C5D6E7F80"));
    // The plug-in is loaded first and then set up; the parameter is changed after that, so the
    // save has to ask the live plug-in for its state.
    value.Init(DSP::CAudioInitSetup{48000.0, 256, 1, 1, 0, 0});
    value.GetPlugin()->GetProcessor().SetParamValue(0, 1.2);
    EXPECT_EQ(value.GetPluginName(), "Fixture Gain");

    MemoryStream saved;
    ASSERT_TRUE(value.SerializeTo(saved));
    char* text = nullptr;
    ASSERT_TRUE(saved.ReadString("pluginID", text));
    // The VST 3 identifier is stored as text, unlike the integer of a VST 2 slot, and also names
    // the child stream that holds the state.
    EXPECT_STREQ(text, "11A2B3C4D5E6F708192A3B4C5D6E7F80");
    delete[] text;
    ASSERT_TRUE(saved.ReadString("path", text));
    EXPECT_STREQ(text, "HostFixture");
    delete[] text;
    EXPECT_NE(saved.Child("plugin11A2B3C4D5E6F708192A3B4C5D6E7F80"), nullptr);

    // Created by class identifier, which also shows that the class is registered. The factory
    // returns a void pointer to the interface asked for, and the test takes ownership.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(
        static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CreateObject(
            VST3Host::CVST3PluginPropertyValue::ClassId, DataModel::Objects::IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->DeSerializeFrom(saved));
    // Points into what copy holds and is not owned here, so it must not be deleted.
    auto* restored = static_cast<Plugin::IAudioPlugin*>(copy->QueryInterface(Plugin::IAudioPlugin::InterfaceId));
    ASSERT_NE(restored, nullptr);
    EXPECT_DOUBLE_EQ(restored->GetProcessor().GetParamValue(0), 1.2);

    // A clone shares the loaded plug-in.
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(copy->Clone());
    // The same address comes back, so a parameter changed through the clone changes for the
    // original too.
    EXPECT_EQ(clone->QueryInterface(Plugin::IAudioPlugin::InterfaceId), restored);
}

TEST(PluginSlotValue, BuiltInStateKeyAndMissingClass)
{
    // Base64 of "plugin" and the identifier; written in the name alphabet, which XML accepts.
    EXPECT_EQ(CBuiltInPluginPropertyValue::GetStandardStateKey("{3E2902C6-FFDD-448D-8848-B2BE23C77690}"),
              "cGx1Z2luezNFMjkwMkM2LUZGREQtNDQ4RC04ODQ4LUIyQkUyM0M3NzY5MH0=");
    // "plugin" and the 38 characters of the identifier make 44 bytes, two more than a multiple of
    // three, so standard Base64 ends in one "=". The key used for writing drops it.
    EXPECT_EQ(CBuiltInPluginPropertyValue::GetStateKey("{3E2902C6-FFDD-448D-8848-B2BE23C77690}"),
              "cGx1Z2luezNFMjkwMkM2LUZGREQtNDQ4RC04ODQ4LUIyQkUyM0M3NzY5MH0");
    EXPECT_EQ(CBuiltInPluginPropertyValue::GetStateKey("?>?"), "cGx1Z2luPz4_"); // standard: "cGx1Z2luPz4/"

    // No plug-in class goes by this identifier, so the value has to stay without a plug-in.
    const std::string id = "{00000000-1111-2222-3333-444444444444}";
    MemoryStream stored;
    stored.WriteString("type", "Builtin");
    stored.WriteString("pluginID", id.c_str());
    stored.WriteBool("savedState", true);
    // Stored under the standard key but looked for below under the other one: reading accepts
    // both, and saving moves the state to the new key.
    stored.WriteString(CBuiltInPluginPropertyValue::GetStandardStateKey(id).c_str(), "<Root a=\"1\"/>");
    stored.WriteString("pluginName", "Gone");
    CBuiltInPluginPropertyValue value;
    // Reading succeeds although the plug-in is missing, so a true answer does not mean that
    // GetPlugin gives one.
    EXPECT_TRUE(value.DeSerializeFrom(stored));
    EXPECT_EQ(value.GetPlugin(), nullptr);
    EXPECT_EQ(value.GetPluginName(), "Gone");
    EXPECT_EQ(value.QueryInterface(Plugin::IAudioPlugin::InterfaceId), nullptr);
    MemoryStream saved;
    value.SerializeTo(saved);
    char* text = nullptr;
    ASSERT_TRUE(saved.ReadString(CBuiltInPluginPropertyValue::GetStateKey(id).c_str(), text));
    EXPECT_STREQ(text, "<Root a=\"1\"/>");
    delete[] text;
}

TEST(PluginSlotValue, SetupFollowsInitAndTheIOMap)
{
    CFolders folders;
    CFolders::Copy(kFixtureParams, folders.Plugins("Gain.so"));
    VSTHost::CVSTPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(folders.Plugins("Gain.so"), "0"));
    // Loaded with "0", the value takes the identifier from the plug-in itself, so the
    // four-character code appears here as a decimal number.
    EXPECT_EQ(value.GetPluginId(), std::to_string(::Velmor::Platform::VST2::MakeFourCC('F', 'x', 'g', '1')));
    value.Init(DSP::CAudioInitSetup{48000.0, 128, 2, 2, 0, 0});
    EXPECT_EQ(value.GetPlugin()->GetProcessor().GetCurrentIOConfiguration().GetInputs().GetCount(), 1);
    DSP::CProcessorIOMap map;
    // A map without inputs has to reach the plug-in that is already loaded and set up: its input
    // count falls from 1 to 0 with no new call to Init.
    map.SetInputsCount(0);
    value.SetIOMap(map);
    EXPECT_EQ(value.GetPlugin()->GetProcessor().GetCurrentIOConfiguration().GetInputs().GetCount(), 0);
    EXPECT_EQ(value.GetIOMap(), map);
}

TEST(TLRUCache, DropsTheLeastRecentlyUsed)
{
    // Holds two entries. Reading 1 makes 2 the oldest, so inserting 3 drops 2; without that read,
    // 1 would have gone.
    TLRUCache<int, int> cache(2);
    cache.Insert(1, 10);
    cache.Insert(2, 20);
    EXPECT_EQ(cache.Get(1), 10); // 1 is now the most recent
    cache.Insert(3, 30);
    // A miss gives an empty optional and adds nothing, which the size of 2 at the end confirms.
    EXPECT_FALSE(cache.Get(2).has_value());
    EXPECT_EQ(cache.Get(1), 10);
    EXPECT_EQ(cache.Get(3), 30);
    EXPECT_EQ(cache.Size(), 2u);
}

} // namespace
} // namespace Velmor::Audio::PluginHost

namespace Velmor::Audio::PluginHost
{
namespace
{

// A stored value that lacks its identifier or its path stays missing and writes back the same.
TEST(PluginSlotValue, IncompleteStoredValuesWriteBackTheSame)
{
    CFolders folders;
    for (const std::string missing : {"pluginID", "path", "both"})
    {
        SCOPED_TRACE(missing);
        MemoryStream stored;
        WriteStoredVST2(stored, "Gain", 1182299953);
        // Removes one key, or both, from a complete value, so the state child is still there in
        // all three runs.
        for (const char* key : {"pluginID", "path"})
            if (missing == key || missing == "both")
                stored.Remove(key);
        VSTHost::CVSTPluginPropertyValue first;
        // The answer is false, but the value must still keep what it has read, since it is saved
        // next.
        EXPECT_FALSE(first.DeSerializeFrom(stored));
        MemoryStream written;
        first.SerializeTo(written);
        // The second value reads what the first wrote. Comparing these two outputs, and not the
        // original stream, shows that repeated saving changes nothing further.
        VSTHost::CVSTPluginPropertyValue second;
        second.DeSerializeFrom(written);
        MemoryStream again;
        second.SerializeTo(again);
        for (const char* key : {"path", "pluginName"})
        {
            // Starting at null keeps delete[] harmless when a read fails and leaves its pointer
            // unset.
            char* a = nullptr;
            char* b = nullptr;
            EXPECT_TRUE(written.ReadString(key, a) && again.ReadString(key, b));
            EXPECT_STREQ(a, b) << key;
            delete[] a;
            delete[] b;
        }
        // The starting values differ, so two failed reads can't pass for equal identifiers; the
        // two flags below start apart for the same reason.
        int idA = -1, idB = -2;
        EXPECT_TRUE(written.ReadInt("pluginID", idA) && again.ReadInt("pluginID", idB));
        EXPECT_EQ(idA, idB);
        // The child's name is built from the identifier each stream holds, so the state must be
        // present in both or absent from both.
        EXPECT_EQ(written.Has(("plugin" + std::to_string(idA)).c_str()), again.Has(("plugin" + std::to_string(idB)).c_str()));
        bool savedA = false, savedB = true;
        EXPECT_TRUE(written.ReadBool("savedState", savedA) && again.ReadBool("savedState", savedB));
        EXPECT_EQ(savedA, savedB);
    }
}

} // namespace
} // namespace Velmor::Audio::PluginHost
