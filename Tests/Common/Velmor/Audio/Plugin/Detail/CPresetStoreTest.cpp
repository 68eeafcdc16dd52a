/*
 * Runs CPresetStore on real files in a temporary folder. The fixture supplies the paths, a loader
 * that only records requests and a program change tracker, and Make returns a store that has
 * listed both preset folders. The tests then check the store's one index range, in which the
 * factory presets come first and the user presets follow. Loads by index end up in the recorder,
 * whereas LoadFile and SaveFile work on the preset documents themselves and pass the content to an
 * ISerializable.
 */
#include "../PluginTestSupport.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/Audio/Plugin/Detail/CPresetStore.h"
#include "Velmor/Audio/Plugin/Detail/CProgramChangeTracker.h"
#include "Velmor/Audio/Plugin/Detail/IPresetFileLoader.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"
#include "Velmor/Serialization/IReadDataStream.h"
#include "Velmor/Serialization/ISerializable.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin::Detail
{
namespace
{

/** Records every load it is asked for. */
class CLoadRecorder final : public IPresetFileLoader
{
public:
    // Holds copies of the strings, so a record stays readable after the caller's pointers are
    // gone.
    struct CLoad
    {
        std::string path;
        std::string context;
        int index;
    };
    bool LoadPresetFileAt(const char* path, const char* context, int index) override
    {
        // A null context is stored as an empty string, so the tests cannot tell the two apart.
        loads.push_back({path, context != nullptr ? context : "", index});
        // Reports success each time; the tests that expect true from LoadDefault and from a
        // preset's Load build on this.
        return true;
    }
    std::vector<CLoad> loads;
};

/** A state that counts its reads and keeps the context of the last. */
class CStateRecorder final : public Serialization::ISerializable
{
public:
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("x", 1); }
    bool DeSerializeFrom(const Serialization::IReadDataStream&) override
    {
        ++reads;
        return true;
    }
    // Staying at 0 shows that a file was refused before the state was touched.
    int reads = 0;
};

std::string Owned(char* text)
{
    // Takes over an array made with new[] and frees it on return, after the result has been copied
    // from it. Null is allowed and gives an empty string.
    const std::unique_ptr<char[]> owned(text);
    return text != nullptr ? text : "";
}

class PresetStoreTest : public ::testing::Test
{
protected:
    PresetStoreTest() : paths(folder.Path()) {}

    void Write(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of the statement, so the content is written
        // before a scan can look for it. The root element must be "Preset", since LoadFile refuses
        // a document with another root.
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<Preset version=\"4\"/>\n";
    }
    /** Factory F0..F2; user folder A with a0, a1, then the user root's u0 and Default. */
    void WriteLists()
    {
        // The resulting indices do not follow the order of writing: 0 to 2 are F0 to F2, 3 is a0,
        // 4 is a1, 5 is Default and 6 is u0.
        for (int i = 0; i < 3; ++i)
            Write(paths.factory + "F" + std::to_string(i) + ".preset");
        Write(paths.user + "A/a0.preset");
        Write(paths.user + "A/a1.preset");
        Write(paths.user + "u0.preset");
        Write(paths.user + "Default.preset");
    }
    std::unique_ptr<CPresetStore> Make()
    {
        // The store works with the fixture's own loader and tracker, which is how a test sees what
        // was requested and which bank was set.
        auto store = std::make_unique<CPresetStore>(paths, loader, programs);
        store->ScanFactory();
        store->Rescan();
        return store;
    }

    // Must stay ahead of paths: members are initialised in the order of declaration, and paths is
    // built from this folder.
    Velmor::Testing::CTemporaryFolder folder;
    Audio::Plugin::Testing::CTestPaths paths;
    CLoadRecorder loader;
    CProgramChangeTracker programs;
};

TEST_F(PresetStoreTest, ListsBanksAndTheCurrentPresetFollowTheFolders)
{
    WriteLists();
    auto store = Make();
    ASSERT_EQ(store->GetFactoryPresets().GetCount(), 3);
    ASSERT_EQ(store->GetUserPresets().GetCount(), 4);
    // Three factory presets put the start of folder A at 3; its two files put the start of the
    // user root at 3 + 2 = 5.
    EXPECT_EQ(store->GetBankStarts(), (std::vector<int>{3, 5}));
    EXPECT_EQ(store->GetCurrentIndex(), -1);
    EXPECT_EQ(Owned(store->GetCurrentName()), "Default Settings");

    // Attached after Make, so the events of the first scans are not counted and the three index
    // changes below give exactly 3.
    Audio::Plugin::Testing::CEventCounter changed(store->GetChangedEvent());
    // For example, index 4 lies between the starts 3 and 5 and so belongs to bank 1, while 6 lies
    // past the last start and belongs to bank 2.
    const struct
    {
        int index;
        const char* name;
        int bank;
    } cases[] = {{1, "F1", 0}, {4, "a1", 1}, {6, "u0", 2}};
    for (const auto& c : cases)
    {
        store->SetCurrentIndex(c.index);
        EXPECT_EQ(store->GetCurrentIndex(), c.index);
        EXPECT_EQ(Owned(store->GetCurrentName()), c.name);
        EXPECT_EQ(programs.GetBank(), c.bank) << c.name;
    }
    EXPECT_EQ(changed.count.load(), 3);

    // A path finds its index in its own list; a path outside both lists names the preset alone.
    store->SetCurrentPath((paths.user + "A/a0.preset").c_str());
    EXPECT_EQ(store->GetCurrentIndex(), 3);
    EXPECT_EQ(Owned(store->GetCurrentName()), "a0");
    const std::string elsewhere = folder.Path() + "/other/Lead.preset";
    store->SetCurrentPath(elsewhere.c_str());
    EXPECT_EQ(store->GetCurrentIndex(), -1);
    EXPECT_EQ(Owned(store->GetCurrentName()), "Lead");
    EXPECT_EQ(Owned(store->GetCurrentPath()), elsewhere);
    // Without an index there is no user bank to point to, so the tracker falls back to bank 0.
    EXPECT_EQ(programs.GetBank(), 0);

    // A new user file is listed only after a rescan.
    Write(paths.user + "A/a2.preset");
    EXPECT_EQ(store->GetUserPresets().GetCount(), 4);
    store->Rescan();
    EXPECT_EQ(store->GetUserPresets().GetCount(), 5);
    // Folder A now holds three files, which moves the start of the user root from 5 to 3 + 3 = 6.
    EXPECT_EQ(store->GetBankStarts(), (std::vector<int>{3, 6}));
}

TEST_F(PresetStoreTest, LoadsGoToTheLoaderAndWrapAround)
{
    WriteLists();
    auto store = Make();
    const struct
    {
        // With seven presets the valid indices are 0 to 6, so 7 wraps to the first preset and -1
        // to the last.
        int asked, loaded;
    } cases[] = {{0, 0}, {5, 5}, {7, 0}, {-1, 6}};
    for (const auto& c : cases)
    {
        // Cleared for each case, so loads[0] is the request of that case alone.
        loader.loads.clear();
        store->LoadAtIndex(c.asked);
        ASSERT_EQ(loader.loads.size(), 1u) << c.asked;
        EXPECT_EQ(loader.loads[0].index, c.loaded);
        EXPECT_EQ(loader.loads[0].context, "");
    }
    // The list still holds the last case, -1, which was loaded as index 6.
    EXPECT_EQ(loader.loads[0].path, paths.user + "u0.preset");

    // MIDI banks: the factory list, then each user folder; a user bank sees new files at once.
    EXPECT_EQ(store->FindProgram(0, 2), 2);
    // Bank 1 starts at 3, so its program 1 is index 4. Program 2 would be index 5, but that
    // already belongs to bank 2, so the next line expects -1.
    EXPECT_EQ(store->FindProgram(1, 1), 4);
    EXPECT_EQ(store->FindProgram(1, 2), -1);
    Write(paths.user + "A/a2.preset");
    // No Rescan is called here; the lookup itself finds the new file, which takes index 5.
    EXPECT_EQ(store->FindProgram(1, 2), 5);
    EXPECT_EQ(store->FindProgram(3, 0), -1);

    // The user's "Default" loads in the "Init" context; without one there is nothing to load.
    loader.loads.clear();
    EXPECT_TRUE(store->LoadDefault());
    ASSERT_EQ(loader.loads.size(), 1u);
    EXPECT_EQ(loader.loads[0].path, store->GetUserDefaultPath().GetPath());
    EXPECT_EQ(loader.loads[0].context, "Init");
    // WriteLists puts no Default among the factory presets, so once the user's file is gone
    // LoadDefault has no other to use.
    std::filesystem::remove(store->GetUserDefaultPath().GetPath());
    store->Rescan();
    EXPECT_FALSE(store->LoadDefault());
}

TEST_F(PresetStoreTest, StoresListingTheSameFactoryFolderShareItAndLoadThroughTheirOwnLoader)
{
    WriteLists();
    auto first = Make();
    // Kept apart from the fixture's loader, so a load that reached the wrong store would show up
    // in the wrong record.
    CLoadRecorder otherLoader;
    CProgramChangeTracker otherPrograms;
    const auto makeOther = [&] {
        auto store = std::make_unique<CPresetStore>(paths, otherLoader, otherPrograms);
        store->ScanFactory();
        store->Rescan();
        return store;
    };
    auto second = makeOther();
    ASSERT_EQ(second->GetFactoryPresets().GetCount(), 3);
    // Compares addresses and not contents: equal ones prove that both stores use the same listing
    // and not two equal copies.
    EXPECT_EQ(&second->GetFactoryPresets().GetFile(0), &first->GetFactoryPresets().GetFile(0));
    EXPECT_EQ(&second->GetFactoryTree(), &first->GetFactoryTree());

    // A preset of the list, as a menu loads it, and one asked by index load in their own store.
    auto& preset = const_cast<IPreset&>(second->GetFactoryPresets().GetItem(1));
    EXPECT_STREQ(preset.GetName(), "F1");
    // The listing is shared with the first store, yet this load has to arrive at the second
    // store's loader.
    EXPECT_TRUE(preset.Load());
    second->LoadAtIndex(2);
    ASSERT_EQ(otherLoader.loads.size(), 2u);
    EXPECT_EQ(otherLoader.loads[0].path, paths.factory + "F1.preset");
    EXPECT_EQ(otherLoader.loads[0].index, 1);
    EXPECT_EQ(otherLoader.loads[1].index, 2);
    EXPECT_TRUE(loader.loads.empty());

    // A folder listed differently since gives the stores made after their own listing; the
    // earlier ones keep theirs. The factory "Default" loads through the store that found it.
    std::filesystem::remove(paths.user + "Default.preset");
    Write(paths.factory + "Default.preset");
    // The assignment destroys the previous second store while first still uses the listing they
    // shared; the count of 3 below needs that listing to live on.
    second = makeOther();
    auto third = makeOther();
    EXPECT_EQ(first->GetFactoryPresets().GetCount(), 3);
    ASSERT_EQ(second->GetFactoryPresets().GetCount(), 4);
    EXPECT_NE(&second->GetFactoryPresets().GetFile(0), &first->GetFactoryPresets().GetFile(0));
    EXPECT_EQ(&third->GetFactoryPresets().GetFile(0), &second->GetFactoryPresets().GetFile(0));
    otherLoader.loads.clear();
    EXPECT_TRUE(third->LoadDefault());
    ASSERT_EQ(otherLoader.loads.size(), 1u);
    EXPECT_EQ(otherLoader.loads[0].path, paths.factory + "Default.preset");
    EXPECT_EQ(otherLoader.loads[0].context, "Init");
    // Default is listed ahead of F0 to F2.
    EXPECT_EQ(otherLoader.loads[0].index, 0);
    EXPECT_TRUE(loader.loads.empty());
}

TEST_F(PresetStoreTest, TheStartModeIsDecidedByTheLastFactoryDefault)
{
    const struct
    {
        const char* file;
        // Modes 0 and 1 come back as they are. Mode 2 becomes 1 when a Default lies in "Factory
        // Presets" and 0 when there is none or it lies in another folder.
        int mode, resolved;
    } cases[] = {
        {nullptr, 2, 0},
        {"Factory Presets/Default.preset", 2, 1},
        {"Other/Default.preset", 2, 0},
        {"Factory Presets/Default.preset", 0, 0},
        {nullptr, 1, 1},
    };
    for (const auto& c : cases)
    {
        // Without this, the Default written for the second case would still be found in the third.
        std::filesystem::remove_all(paths.factory);
        std::filesystem::create_directories(paths.factory);
        if (c.file != nullptr)
            Write(paths.factory + c.file);
        EXPECT_EQ(Make()->ResolveStartPresetMode(c.mode), c.resolved) << (c.file != nullptr ? c.file : "none");
    }
}

TEST_F(PresetStoreTest, OnlyPresetDocumentsLoadAndSavedFilesBecomeCurrent)
{
    WriteLists();
    auto store = Make();
    CStateRecorder state;
    // Well-formed XML with the wrong root element, so it is refused for its kind and not for a
    // parse error.
    std::ofstream(folder.Path() + "/other.preset") << "<?xml version=\"1.0\"?>\n<State version=\"4\"/>\n";
    for (const std::string& refused : {folder.Path() + "/other.preset", folder.Path() + "/missing.preset"})
        EXPECT_FALSE(store->LoadFile(refused.c_str(), nullptr, -1, state)) << refused;
    EXPECT_FALSE(store->LoadFile(nullptr, nullptr, -1, state));
    EXPECT_EQ(state.reads, 0);
    EXPECT_EQ(store->GetCurrentIndex(), -1);

    EXPECT_TRUE(store->LoadFile((paths.user + "A/a1.preset").c_str(), nullptr, -1, state));
    EXPECT_EQ(state.reads, 1);
    // The call passed -1 as index; the store found 4 from the path.
    EXPECT_EQ(store->GetCurrentIndex(), 4);

    // A saved file is listed and current at once; one that cannot be written changes nothing.
    EXPECT_FALSE(store->SaveFile((folder.Path() + "/no/such/folder/x.preset").c_str(), nullptr, &state));
    EXPECT_EQ(store->GetCurrentIndex(), 4);
    EXPECT_TRUE(store->SaveFile((paths.user + "A/a2.preset").c_str(), nullptr, &state));
    // The new a2 follows a1, and SaveFile has updated the list without a Rescan by the test.
    EXPECT_EQ(store->GetCurrentIndex(), 5);
    EXPECT_EQ(Owned(store->GetCurrentName()), "a2");
    // Reading the saved file back proves that SaveFile wrote a document LoadFile accepts.
    EXPECT_TRUE(store->LoadFile((paths.user + "A/a2.preset").c_str(), nullptr, -1, state));
    EXPECT_EQ(state.reads, 2);
}

TEST_F(PresetStoreTest, TheIdentityTravelsRelativeToItsRoot)
{
    WriteLists();
    auto store = Make();
    CStateRecorder recorder;
    ASSERT_TRUE(store->LoadFile((paths.user + "A/a1.preset").c_str(), nullptr, -1, recorder));
    EXPECT_EQ(store->GetCurrentIndex(), 4);
    Serialization::CXmlDataObject state("State");
    ASSERT_TRUE(store->WriteIdentity(state));
    int root = -1;
    EXPECT_TRUE(state.ReadInt("currentPresetFileRoot", root));
    // 1 stands for the user folder as the root of the stored path.
    EXPECT_EQ(root, 1);

    // Another instance reads it back to the same file, index and name.
    auto other = Make();
    other->ReadIdentity(state, false);
    EXPECT_EQ(Owned(other->GetCurrentPath()), paths.user + "A/a1.preset");
    EXPECT_EQ(other->GetCurrentIndex(), 4);
    EXPECT_EQ(Owned(other->GetCurrentName()), "a1");

    // A saved file is current under its file's name; a stream without a path clears it.
    ASSERT_TRUE(other->SaveFile((paths.user + "Saved.preset").c_str(), nullptr, nullptr));
    EXPECT_EQ(Owned(other->GetCurrentName()), "Saved");
    Serialization::CXmlDataObject empty("State");
    // Another preset is current at this point, so an empty path afterwards shows that it was
    // cleared and not merely never set.
    other->ReadIdentity(empty, false);
    EXPECT_EQ(Owned(other->GetCurrentPath()), "");
    EXPECT_EQ(other->GetCurrentIndex(), -1);
}

} // namespace
} // namespace Velmor::Audio::Plugin::Detail
