/*
 * Checks which objects and metadata items take part in saving and loading, depending on the
 * situation named in the context attributes. The decision rests on metadata entries: a persistent
 * flag, a list of situations for persistence, a locked flag and a list of situations for the lock.
 * Most fixture tests fill metadata and pass a table of expected answers to one helper, which asks
 * the policy about both directions.
 */
#include "Velmor/DataModel/CDataModelPersistencyPolicy.h"

#include "MetadataTestObjects.h"
#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/Runtime/IClonableNamedObjectsFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmor::DataModel
{
namespace
{

using Velmor::DataModel::Testing::CTestMetadata;

struct Situation
{
    const char* name; // null: the host's saved state
    bool save;
    bool load;
};

class CDataModelPersistencyPolicyTest : public ::testing::Test
{
protected:
    void Check(const Runtime::IClonableNamedObjectsFactory& metadata, std::initializer_list<Situation> situations)
    {
        CObjectInfo info("object", "", &metadata);
        for (const Situation& situation : situations)
        {
            SCOPED_TRACE(situation.name != nullptr ? situation.name : "(no situation)");
            Containers::CNamedAttributes context;
            // A null name leaves the attribute unset instead of empty. The difference matters: an
            // unset situation passes the list "Preset;Undo", whereas an empty name matches no
            // entry of an inclusion list.
            if (situation.name != nullptr)
                context.SetValue("ApplicativeContext", situation.name);
            EXPECT_EQ(policy.ShouldSaveObject(&context, &info), situation.save);
            EXPECT_EQ(policy.ShouldLoadObject(&context, &info), situation.load);
        }
    }

    // A reference to the instance that GetInstance returns, not a fresh policy for the test.
    CDataModelPersistencyPolicy& policy = CDataModelPersistencyPolicy::GetInstance();
};

TEST(CDataModelPersistencyPolicy, MatchesContextLists)
{
    struct Case
    {
        const char* situation;
        const char* list;
        bool matches;
    };
    // Entries are split at semicolons and compared whole and with case. A leading '-' turns the
    // list into an exclusion and a leading '+' is dropped, so "+Undo" holds the entry "Undo" and
    // does not match the situation "+Undo". In "Preset;-Undo" the sign is not in front, so "-Undo"
    // is an ordinary name. A lone "-" excludes nothing and matches everything.
    const Case cases[] = {
        {"Undo", "Preset;Undo", true},   {"Init", "Preset;Undo", false}, {"Undo", "Preset; Undo", false}, // no trimming
        {"Preset", "-Preset", false},    {"Undo", "-Preset", true},      {"Undo", "+Undo", true},
        {"+Undo", "+Undo", false}, // only the first character decides
        {"-Undo", "Preset;-Undo", true}, {"Pre", "Preset", false},       {"Preset", "", false},
        {"Preset", "-", true},           {"", "Preset;;Undo", false},    {"", "-Preset", true},
        {"undo", "Undo", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.situation) + " in '" + c.list + "'");
        EXPECT_EQ(CDataModelPersistencyPolicy::MatchesContextList(c.situation, c.list), c.matches);
    }
}

TEST_F(CDataModelPersistencyPolicyTest, PersistenceContextListsChooseTheSituations)
{
    CTestMetadata inclusion;
    inclusion.items["persistence_context"] = std::string("Preset;Undo");
    // Init is missing from the list and is refused both ways, while the host's saved state passes
    // without being listed.
    Check(inclusion, {{"Undo", true, true}, {"Init", false, false}, {nullptr, true, true}});

    CTestMetadata exclusion;
    exclusion.items["persistence_context"] = std::string("-Preset");
    Check(exclusion, {{"Preset", false, false}, {"Undo", true, true}, {nullptr, true, true}});

    CTestMetadata plus;
    plus.items["persistence_context"] = std::string("+Undo");
    Check(plus, {{"Undo", true, true}, {"Preset", false, false}});
}

TEST_F(CDataModelPersistencyPolicyTest, LockedObjectsAreSavedButNotLoadedInLockedSituations)
{
    CTestMetadata lockedInPresets;
    lockedInPresets.items["locked"] = 1.0;
    // Without a lock_context entry the lock applies to Preset but not to Undo, and it stops
    // loading while saving goes on.
    Check(lockedInPresets, {{"Preset", true, false}, {"Undo", true, true}, {nullptr, true, true}});

    CTestMetadata lockedInPresetsAndUndo = lockedInPresets;
    lockedInPresetsAndUndo.items["lock_context"] = std::string("Preset;Undo");
    // The copy keeps the locked flag, and the list now decides where it applies: Undo becomes
    // locked, Init stays free.
    Check(lockedInPresetsAndUndo, {{"Preset", true, false}, {"Undo", true, false}, {"Init", true, true}});

    // A value of 0.5 does not count as locked.
    CTestMetadata halfLocked;
    halfLocked.items["locked"] = 0.5;
    Check(halfLocked, {{"Preset", true, true}});
}

TEST_F(CDataModelPersistencyPolicyTest, NotPersistentWinsOverEveryList)
{
    CTestMetadata metadata;
    metadata.items["persistent"] = 0.0;
    // This list accepts every situation, so the refusals below can come only from the persistent
    // flag. That flag also covers the host's saved state, which the lists let through.
    metadata.items["persistence_context"] = std::string("-");
    Check(metadata, {{"Preset", false, false}, {nullptr, false, false}});

    CTestMetadata persistent;
    persistent.items["persistent"] = 1.0;
    Check(persistent, {{"Preset", true, true}});
}

TEST_F(CDataModelPersistencyPolicyTest, ObjectsWithoutMetadataAlwaysTakePart)
{
    CObjectInfo bare("object", "", nullptr);
    Containers::CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    // The casts give both elements one type, which the braced list needs in order to be deduced. A
    // missing context and a missing object info are thus tested in combination.
    for (const Containers::IConstNamedAttributes* context : {static_cast<Containers::IConstNamedAttributes*>(&preset),
                                                             static_cast<Containers::IConstNamedAttributes*>(nullptr)})
    {
        EXPECT_TRUE(policy.ShouldSaveObject(context, &bare));
        EXPECT_TRUE(policy.ShouldLoadObject(context, &bare));
        EXPECT_TRUE(policy.ShouldSaveObject(context, nullptr));
        EXPECT_TRUE(policy.ShouldLoadObject(context, nullptr));
    }
}

TEST_F(CDataModelPersistencyPolicyTest, LockFlagIsNotStoredInLockedSituations)
{
    CTestMetadata metadata;
    metadata.items["locked"] = 1.0;
    Containers::CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    Containers::CNamedAttributes undo;
    undo.SetValue("ApplicativeContext", "Undo");

    // Preset is a locked situation here, so the flag itself is neither written nor read. Other
    // items are unaffected, and so is the flag in Undo or without a context.
    EXPECT_FALSE(policy.ShouldSaveMetadataItem(&preset, metadata, "locked"));
    EXPECT_FALSE(policy.ShouldLoadMetadataItem(&preset, metadata, "locked"));
    EXPECT_TRUE(policy.ShouldSaveMetadataItem(&preset, metadata, "max_slope"));
    EXPECT_TRUE(policy.ShouldLoadMetadataItem(&undo, metadata, "locked"));
    EXPECT_TRUE(policy.ShouldSaveMetadataItem(nullptr, metadata, "locked"));
}

// The standard metadata answers through thread-safe proxies; the policy reads them the same way.
TEST_F(CDataModelPersistencyPolicyTest, ReadsTheStandardMetadata)
{
    Objects::CMTSharedMetadata metadata;
    metadata.AddConstLockedParam();
    metadata.AddLockContextString("Preset;Undo");
    metadata.AddPersistenceContextString("-Init");
    // Preset and Undo pass the "-Init" list, so their refused load comes from the lock. Copy is
    // named in neither list and goes through both ways.
    Check(metadata, {{"Preset", true, false},
                     {"Undo", true, false},
                     {"Copy", true, true},
                     {"Init", false, false},
                     {nullptr, true, true}});
}

// A derived policy that changes the save decision changes the load decision with it.
TEST(CDataModelPersistencyPolicy, LoadingAMetadataItemFollowsAnOverriddenSaveDecision)
{
    // Overrides the save decision alone, so a refused load shows that the inherited load method
    // consults the virtual save method.
    struct CNeverSaveItems : CDataModelPersistencyPolicy
    {
        bool ShouldSaveMetadataItem(const Containers::IConstNamedAttributes*, const Runtime::INamedObjectsFactory&,
                                    const char*) const override
        {
            return false;
        }
    } policy;
    CTestMetadata metadata;
    EXPECT_FALSE(
        static_cast<IDataModelPersistencyPolicy&>(policy).ShouldLoadMetadataItem(nullptr, metadata, "max_slope"));
}

} // namespace
} // namespace Velmor::DataModel
