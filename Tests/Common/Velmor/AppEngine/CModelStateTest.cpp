/*
 * Checks how a model's state is stored, read back, captured from live objects and restored to
 * them. The first tests work on streams alone: round trips, the lists belonging to each version,
 * wrong list counts and sorting. The last one builds a dictionary of parameters, a collection and
 * a group, then runs capture and restore over it. What a restore does there depends on the stream
 * the state was read from, through its mode flag and its context, as well as on the metadata of
 * each parameter.
 */
#include "Velmor/AppEngine/CModelState.h"

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/Groups/CObjectsGroup.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"
#include "Velmor/DataModel/Objects/Strings/CCaptureString.h"
#include "Velmor/DataModel/Objects/CMTSharedMetadata.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/Runtime/CDynamicObjectsDictionary.h"
#include "Velmor/Serialization/Documents/CIniDataObject.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Velmor;
using AppEngine::CModelState;
using DataModel::CDynamicObjectContext;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;

namespace
{

// The range is 0 to 10 and the values set by the tests stay inside it, so the results do not
// depend on how a parameter treats values beyond its limits.
CParamInfo RealInfo(double defaultValue, const Runtime::IClonableNamedObjectsFactory* metadata = nullptr)
{
    return CParamInfo(EParamType::Real, "p", "", "", nullptr, 0.0, 10.0, defaultValue, nullptr, metadata);
}

// A collection that is only a count.
class CCountOnly final : public DataModel::ICollection
{
public:
    explicit CCountOnly(int count) : count(count) {}
    int GetCount() const override { return count; }
    // Takes the value as it is, raises neither event and reports success, so a test can read count
    // to see what a restore wrote.
    bool SetCount(int value) override
    {
        order.push_back("count");
        count = value;
        return true;
    }
    void Disconnect() override {}
    Core::TIArgEventProvider<int>& GetCountChangingEvent() override { return mChanging; }
    Core::IEventProvider& GetCountChangedEvent() override { return mChanged; }
    // Only the number exists here; code that asks for an item gets null whatever the index.
    DataModel::ICollectionItem* GetItem(int) override { return nullptr; }
    void PreCompile(bool) override {}

    int count;
    std::vector<std::string> order;

private:
    Core::TArgEventProvider<int> mChanging;
    Core::CEventProvider mChanged;
};

// A dictionary of model objects built for one test; objects outlive it.
struct SModel
{
    Runtime::CDynamicObjectsDictionary objects;
    // ASSERT_TRUE needs a function that returns void. On failure it leaves this helper only, and
    // the calling test goes on.
    void Add(const char* id, Runtime::IDynamicObject* object) { ASSERT_TRUE(objects.AddObject(id, object, 1)); }
};

// Copies the info in before setting the value, so that the value is set on a parameter that
// already has its range, default and metadata. The caller owns the result and has to keep it alive
// as long as a model refers to it.
std::unique_ptr<CCaptureParam> MakeParam(double value, double defaultValue = 1.0,
                                         const Runtime::IClonableNamedObjectsFactory* metadata = nullptr)
{
    auto param = std::make_unique<CCaptureParam>();
    param->GetInfoObject().CopyFrom(RealInfo(defaultValue, metadata));
    param->SetValue(value);
    return param;
}

CModelState::CParam Named(const char* name, double value)
{
    CModelState::CParam element;
    element.name = name;
    element.value = value;
    return element;
}

} // namespace

TEST(CModelState, RoundTripsOverEveryStream)
{
    CModelState state;
    state.params.push_back(Named("gain", 0.5));
    CModelState::CString text;
    text.name = "title";
    // The characters <, & and > have a meaning in XML, so this text comes back intact only if the
    // stream escapes them.
    text.value = "Hello <&> world";
    state.strings.push_back(text);
    CModelState::CNested group;
    group.name = "grp";
    // A group's value is itself a whole state, so writing it exercises the nesting of one state
    // inside another.
    group.value->params.push_back(Named("inner", 2.0));
    state.groups.push_back(group);

    Serialization::CMemDataObject memory;
    Serialization::CXmlDataObject xml("Root");
    Serialization::CIniDataObject ini("Root");
    Serialization::IReadWriteDataStream* streams[] = {&memory, &xml, &ini};
    for (Serialization::IReadWriteDataStream* stream : streams)
    {
        ASSERT_TRUE(stream->WriteObject("state", state));
        // A fresh state for each stream, so that nothing read from the previous one can satisfy
        // the checks.
        CModelState read;
        ASSERT_TRUE(stream->ReadObject("state", read));
        ASSERT_EQ(read.params.size(), 1u);
        EXPECT_STREQ(read.params[0].name.GetString(), "gain");
        EXPECT_EQ(read.params[0].value, 0.5);
        ASSERT_EQ(read.strings.size(), 1u);
        EXPECT_STREQ(read.strings[0].value.GetString(), "Hello <&> world");
        ASSERT_EQ(read.groups.size(), 1u);
        ASSERT_EQ(read.groups[0].value->params.size(), 1u);
        EXPECT_EQ(read.groups[0].value->params[0].value, 2.0);
    }

    // The stored form: a version and one list object with its count and items.
    Serialization::CMemDataObject plain;
    CModelState one;
    one.params.push_back(Named("gain", 0.5));
    ASSERT_TRUE(one.SerializeTo(plain));
    int version = 0, count = 0;
    EXPECT_TRUE(plain.ReadInt("version", version));
    EXPECT_EQ(version, 5);
    // Looks inside the stored "params" object without going through CModelState. The count starts
    // at -1, so a missing "pCount" cannot be mistaken for an empty list.
    struct SCount : Serialization::IDeSerialize
    {
        int count = -1;
        bool DeSerializeFrom(const Serialization::IReadDataStream& s) override { return s.ReadInt("pCount", count); }
    } probe;
    EXPECT_TRUE(plain.ReadObject("params", probe));
    EXPECT_EQ(probe.count, 1);
    (void)count;
}

TEST(CModelState, ReadsTheListsItsVersionCarries)
{
    // Every list written, under each version: which ones a fresh state takes.
    const struct
    {
        // Collection counts are taken from version 2 on, properties from 3, groups from 4 and meta
        // from 5. Parameters are taken in each case, even without a version.
        int version; // -1: no version value
        bool counts, properties, groups, meta;
    } cases[] = {{-1, false, false, false, false}, {1, false, false, false, false}, {2, true, false, false, false},
                 {3, true, true, false, false},    {4, true, true, true, false},    {5, true, true, true, true}};
    CModelState full;
    full.params.push_back(Named("a", 1.0));
    CModelState::CCount count;
    count.name = "c.count";
    count.value = 3;
    full.collectionCounts.push_back(count);
    CModelState::CProperty property;
    property.name = "prop"; // a null value
    full.properties.push_back(property);
    CModelState::CNested nested;
    nested.name = "n";
    full.groups.push_back(nested);
    full.meta.push_back(nested);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        Serialization::CMemDataObject stream;
        // The full state is written first and its version changed afterwards. The stream thus
        // holds all the lists in each case, and the version alone decides which of them are read.
        ASSERT_TRUE(full.SerializeTo(stream));
        if (c.version < 0)
            ASSERT_TRUE(stream.RemoveValue("version"));
        else
            ASSERT_TRUE(stream.WriteInt("version", c.version));
        CModelState read;
        read.collectionCounts.push_back(count); // a list the version lacks stays as it was
        // The stream holds 3 and the state 9, which tells the two outcomes apart: under version 1
        // the 9 survives, under version 2 it becomes 3.
        read.collectionCounts[0].value = 9;
        EXPECT_TRUE(read.DeSerializeFrom(stream));
        EXPECT_EQ(read.params.size(), 1u);
        ASSERT_EQ(read.collectionCounts.size(), 1u);
        EXPECT_EQ(read.collectionCounts[0].value, c.counts ? 3 : 9);
        EXPECT_EQ(read.properties.size(), c.properties ? 1u : 0u);
        EXPECT_EQ(read.groups.size(), c.groups ? 1u : 0u);
        EXPECT_EQ(read.meta.size(), c.meta ? 1u : 0u);
    }
}

TEST(CModelState, ListCountsFromOutsideAreChecked)
{
    // Builds a stream whose stated count may disagree with the items really written. A negative
    // count leaves "pCount" out; items are named x0, x1 and so on, with their index as value.
    const auto writeParams = [](int count, int items) {
        auto stream = std::make_unique<Serialization::CMemDataObject>();
        EXPECT_TRUE(stream->WriteInt("version", 5));
        struct SList : Serialization::ISerialize
        {
            int count, items;
            bool SerializeTo(Serialization::IWriteDataStream& s) const override
            {
                bool ok = count < 0 || s.WriteInt("pCount", count);
                for (int i = 0; i < items; ++i)
                    ok = ok &&
                         s.WriteObject(("p" + std::to_string(i)).c_str(), Named(("x" + std::to_string(i)).c_str(), i));
                return ok;
            }
        } list;
        list.count = count;
        list.items = items;
        EXPECT_TRUE(stream->WriteObject("params", list));
        return stream;
    };
    CModelState state;
    // Three elements to begin with, so that reading two has to shrink the list as well as
    // overwrite it.
    for (const char* name : {"a", "b", "c"})
        state.params.push_back(Named(name, 7.0));

    // A smaller count overwrites the first elements and drops the rest.
    EXPECT_TRUE(state.DeSerializeFrom(*writeParams(2, 2)));
    ASSERT_EQ(state.params.size(), 2u);
    EXPECT_STREQ(state.params[0].name.GetString(), "x0");

    // A missing count, or a huge one whose items are not there, fails and leaves the list.
    for (const int count : {-1, 1000000000, 2147483647})
    {
        SCOPED_TRACE(count);
        EXPECT_FALSE(state.DeSerializeFrom(*writeParams(count, 2)));
        EXPECT_EQ(state.params.size(), 2u);
    }
}

TEST(CModelState, SortsElementsByTheirBytes)
{
    Serialization::CMemDataObject stream;
    CModelState written;
    // Given out of order on purpose, with one empty name and one capital letter.
    for (const char* name : {"zeta", "alpha", "mid", "Beta", ""})
        written.params.push_back(Named(name, 0.0));
    ASSERT_TRUE(written.SerializeTo(stream));
    CModelState read;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    std::string order;
    for (const auto& element : read.params)
        order += std::string(element.name.GetString()) + ",";
    // The empty name comes first, and "Beta" precedes "alpha" because the byte of a capital B (66)
    // is smaller than that of a small a (97). An order that ignores case would put "alpha" first.
    EXPECT_EQ(order, ",Beta,alpha,mid,zeta,");
}

TEST(CModelState, CapturesAndRestoresAModel)
{
    // These two attribute sets are handed to streams further down, to tell a preset load from the
    // loading of the initial state.
    Containers::CNamedAttributes preset;
    preset.SetValue("ApplicativeContext", "Preset");
    Containers::CNamedAttributes init;
    init.SetValue("ApplicativeContext", "Init");
    DataModel::Objects::CMTSharedMetadata notPersistent;
    // The last argument is the default value: 0.0 makes "persistent" false for a parameter that
    // carries this metadata.
    notPersistent.AddConstParam("persistent", CParamInfo(EParamType::Boolean, "", "", "", nullptr, 0.0, 1.0, 0.0));
    DataModel::Objects::CMTSharedMetadata locked;
    locked.AddLockedParam(true);

    // Each value differs from the default of 1.0, so a reset to the default can be told from a
    // value left alone.
    auto a = MakeParam(5.0), b = MakeParam(6.0), hidden = MakeParam(7.0, 1.0, &notPersistent),
         lockedParam = MakeParam(8.0, 1.0, &locked), member = MakeParam(4.0);
    auto readOnly = MakeParam(3.0);
    CCountOnly collection(3);
    DataModel::CObjectsGroup group;
    // The group receives a plain pointer while this variable keeps the ownership, hence the
    // explicit disconnect at the end of the test.
    std::unique_ptr<Runtime::IDynamicObject> memberObject(
        DataModel::CreateDynamicObject(CDynamicObjectContext{}, member.get(), false));
    ASSERT_TRUE(group.AddObject("m", memberObject.get()));

    SModel model;
    const CDynamicObjectContext context;
    model.Add("a", DataModel::CreateDynamicObject(context, a.get(), false));
    model.Add("b", DataModel::CreateDynamicObject(context, b.get(), false));
    model.Add("hidden", DataModel::CreateDynamicObject(context, hidden.get(), false));
    model.Add("locked", DataModel::CreateDynamicObject(context, lockedParam.get(), false));
    // The cast selects the read-only interface. The object behind it is an ordinary parameter, but
    // the model sees it as one that cannot be written.
    model.Add("ro", DataModel::CreateDynamicObject(context, static_cast<DataModel::IConstCaptureParam*>(readOnly.get()),
                                                   false));
    model.Add("list",
              DataModel::CreateDynamicObject(context, static_cast<DataModel::ICollection*>(&collection), false));
    model.Add("grp", DataModel::CreateDynamicObject(context, static_cast<DataModel::IObjectsGroup*>(&group), false));

    CModelState state;
    state.CaptureFromModel(model.objects, nullptr, false);
    std::string names;
    for (const auto& element : state.params)
        names += std::string(element.name.GetString()) + ",";
    EXPECT_EQ(names, "a,b,locked,"); // not the read-only one, not the one that is not persistent
    ASSERT_EQ(state.collectionCounts.size(), 1u);
    // A collection is stored under its id with ".count" appended, and a restore finds it again by
    // that name.
    EXPECT_STREQ(state.collectionCounts[0].name.GetString(), "list.count");
    EXPECT_EQ(state.collectionCounts[0].value, 3);
    ASSERT_EQ(state.groups.size(), 1u); // the group is captured as one nested state
    ASSERT_EQ(state.groups[0].value->params.size(), 1u);
    EXPECT_EQ(state.groups[0].value->params[0].value, 4.0);

    // A complete state naming only a: b goes to its default; the not-persistent one stays.
    CModelState onlyA;
    onlyA.params.push_back(Named("a", 2.0));
    onlyA.params.push_back(Named("gone", 2.0));
    onlyA.strings.push_back({});
    onlyA.strings.back().name = "a"; // a string of a parameter's name is skipped
    CModelState::CCount count;
    count.name = "list.count";
    count.value = 4;
    onlyA.collectionCounts.push_back(count);
    onlyA.RestoreToModel(model.objects);
    EXPECT_EQ(a->GetValue(), 2.0);
    EXPECT_EQ(b->GetValue(), 1.0);
    EXPECT_EQ(hidden->GetValue(), 7.0);
    EXPECT_EQ(collection.count, 4);

    // A partial state touches only what it names.
    b->SetValue(6.0);
    Serialization::CMemDataObject partialStream;
    ASSERT_TRUE(onlyA.SerializeTo(partialStream));
    // The flag belongs to the stream, not to the written state: the same content that acted as a
    // complete state above becomes a partial one when read from here.
    partialStream.SetModeFlag(true);
    CModelState partial;
    ASSERT_TRUE(partial.DeSerializeFrom(partialStream));
    // Moved away from the stored 2.0, so that finding 2.0 afterwards proves the restore wrote it.
    // Meanwhile b has to stay at 6 instead of falling to its default of 1.
    a->SetValue(9.0);
    partial.RestoreToModel(model.objects);
    EXPECT_EQ(a->GetValue(), 2.0);
    EXPECT_EQ(b->GetValue(), 6.0);

    // A locked parameter keeps its value when a preset is loaded, not when the default is.
    const struct
    {
        const Containers::CNamedAttributes* context;
        double expected;
    } contexts[] = {{&preset, 8.0}, {&init, 5.5}};
    for (const auto& c : contexts)
    {
        SCOPED_TRACE(c.expected);
        // Set again for each case: 8.0 afterwards means the stored 5.5 was held back, 5.5 means it
        // was applied.
        lockedParam->SetValue(8.0);
        CModelState stored;
        stored.params.push_back(Named("locked", 5.5));
        // The context given to this stream is the only difference between the two cases.
        // RestoreToModel receives just the dictionary, so the state has to bring the context along
        // from reading.
        Serialization::CMemDataObject stream(c.context);
        ASSERT_TRUE(stored.SerializeTo(stream));
        CModelState read;
        ASSERT_TRUE(read.DeSerializeFrom(stream));
        read.RestoreToModel(model.objects);
        EXPECT_EQ(lockedParam->GetValue(), c.expected);
    }

    // Capture followed by restore gives every object its value back.
    a->SetValue(3.0);
    member->SetValue(6.0);
    CModelState snapshot;
    snapshot.CaptureFromModel(model.objects, nullptr, false);
    // Both values are overwritten between capture and restore. The member is reached through the
    // nested state of its group, the other parameter directly.
    a->SetValue(0.0);
    member->SetValue(0.0);
    snapshot.RestoreToModel(model.objects);
    EXPECT_EQ(a->GetValue(), 3.0);
    EXPECT_EQ(member->GetValue(), 6.0);
    // The dictionary lets go of its objects while the parameters, the collection and the group
    // they refer to still exist.
    model.objects.Clear();
    // Locals are destroyed in reverse order of declaration, so memberObject goes before group.
    // Without this call the group would still hold a pointer to it at that moment.
    group.Disconnect(); // before its member's dynamic object goes
}
