/*
 * Tests how COLLECTION, FOREACH and GROUP elements of a model file become live objects. A test
 * loads a small XML body through the fixture, looks the resulting objects up by id, then changes
 * item counts and checks which objects appeared or left, in what order, and what was logged. Item
 * objects carry ids such as C[1].x, so their presence in the model shows which items exist. Tests
 * that load several bodies clear the model in between, because the bodies reuse ids. The last test
 * needs no model and checks only how group member names are derived from a pattern.
 */
#include "Velmor/AppEngine/CSkinCollection.h"
#include "ModelFileFixture.h"
#include "Velmor/AppEngine/Connect/CGroupModelListener.h"
#include "Velmor/AppEngine/CModelState.h"
#include "Velmor/DataModel/Groups/ICollection.h"
#include "Velmor/DataModel/Groups/ICollectionItem.h"
#include "Velmor/DataModel/Groups/IObjectsGroup.h"
#include "Velmor/DataModel/Objects/Params/IParamInfo.h"

#include <memory>

namespace Velmor::AppEngine
{
namespace
{

using DataModel::ICaptureParam;
using DataModel::ICaptureString;
using DataModel::ICollection;

class CollectionTest : public Testing::CModelFileTest
{
protected:
    ICollection* Collection(const char* id) { return Find<ICollection>(id); }
    // A FOREACH is looked up through the read-only interface, because its count follows its source
    // collections.
    DataModel::IConstCollection* ConstCollection(const char* id) { return Find<DataModel::IConstCollection>(id); }
    // The id has to name an existing parameter, as the lookup result is used without a check.
    double Value(const std::string& id) { return Find<ICaptureParam>(id)->GetValue(); }
};

// Items declare a parameter whose default is their index, so each item can be told apart.
constexpr const char* kIndexedItem = "<PARAM id='$item_id$.x' max='1000' default='$item_index$'/>";

TEST_F(CollectionTest, TheInitialCountIsClampedToItsRange)
{
    // The maximum wins where the limits contradict each other: a count of 5 with a minimum of 7
    // and a maximum of 3 ends as 3.
    const struct
    {
        const char* attributes;
        int count;
    } cases[] = {{"count='5' max_count='3'", 3},
                 {"count='1' min_count='2'", 2},
                 {"count='5' min_count='7' max_count='3'", 3},
                 {"", 0},
                 {"count='2'", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Every case reuses the id C, so the objects of the previous case have to go first.
        model.Clear();
        ASSERT_TRUE(Load(std::string("<COLLECTION id='C' ") + c.attributes + ">" + kIndexedItem + "</COLLECTION>"))
            << Log();
        EXPECT_EQ(Collection("C")->GetCount(), c.count);
        // The count is also a parameter of the model, named after the collection, and has to agree
        // with GetCount.
        EXPECT_EQ(Find<ICaptureParam>("C.count")->GetValue(), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(Value("C[" + std::to_string(i) + "].x"), i);
        // The index one past the end must be absent: with a count of 3 the ids C[0].x to C[2].x
        // exist and C[3].x does not.
        EXPECT_FALSE(Has("C[" + std::to_string(c.count) + "].x"));
    }
}

TEST_F(CollectionTest, CountChangesBuildAndTearDownItemsInOrder)
{
    ASSERT_TRUE(Load(std::string("<COLLECTION id='C' count='3'>") + kIndexedItem + "</COLLECTION>")) << Log();
    ICollection& collection = *Collection("C");
    ICaptureParam& count = *Find<ICaptureParam>("C.count");
    // The recorder notes objects entering the model with a plus and objects leaving it with a
    // minus. The count events below are pushed into the same vector, so that their order relative
    // to the registry changes can be checked.
    Testing::CRegistryRecorder registry(model.GetObjects());
    std::vector<std::string>& events = registry.events;
    struct SEvents
    {
        std::vector<std::string>* events;
        // Receives the count that is about to apply, not the current one: going from 3 to 1
        // records "changing 1".
        void Changing(int n) { events->push_back("changing " + std::to_string(n)); }
        void Changed() { events->push_back("changed"); }
    } marks{&events};
    Core::TArgCommand<SEvents, int> changing(&marks, &SEvents::Changing);
    Core::TCommand<SEvents> changed(&marks, &SEvents::Changed);
    collection.GetCountChangingEvent().AddListener(&changing);
    collection.GetCountChangedEvent().AddListener(&changed);

    // 3 -> 1: announced first, then items 1 and 2 leave the root model in order, then the end.
    count.SetValue(1);
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(registry.Joined(".x"), "-C[1].x -C[2].x");
    // Guards front() and back(), which must not be called on an empty vector.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "changing 1");
    EXPECT_EQ(events.back(), "changed");
    EXPECT_EQ(collection.GetItem(1), nullptr);

    // The written value is truncated toward zero; the same count again changes nothing.
    events.clear();
    count.SetValue(2.9);
    EXPECT_EQ(collection.GetCount(), 2);
    EXPECT_EQ(registry.Joined(".x"), "+C[1].x");
    // An item that is built again starts from its default, here its index 1.
    EXPECT_EQ(Value("C[1].x"), 1);
    events.clear();
    count.SetValue(2);
    // Asking for the count already held is a success, although nothing is built and no event is
    // sent.
    EXPECT_TRUE(collection.SetCount(2));
    EXPECT_TRUE(events.empty());

    // An item answers its objects by their short names.
    ASSERT_NE(collection.GetItem(1), nullptr);
    EXPECT_EQ(collection.GetItem(1)->GetObject("x"), model.GetObjects().GetObject("C[1].x"));
    EXPECT_EQ(collection.GetItem(1)->GetObject("nothing"), nullptr);

    // A negative count counts as no item, from scripts and the model state alike.
    EXPECT_TRUE(collection.SetCount(-3));
    EXPECT_EQ(collection.GetCount(), 0);
    EXPECT_FALSE(Has("C[0].x"));
    // An index outside the held items, negative ones included, gives null instead of an item.
    EXPECT_EQ(collection.GetItem(0), nullptr);
    EXPECT_EQ(collection.GetItem(-1), nullptr);
    // The commands are locals of this test while the collection belongs to the fixture's model, so
    // they have to be taken off before they go out of scope.
    collection.GetCountChangingEvent().PurgeListener(&changing);
    collection.GetCountChangedEvent().PurgeListener(&changed);
}

TEST_F(CollectionTest, OneModelHoldsABoundedNumberOfItems)
{
    // The budget is set before the load, because the items built while loading already count
    // against it.
    factory.SetItemBudget(std::make_shared<CCollectionItemBudget>(5));
    ASSERT_TRUE(Load(std::string("<COLLECTION id='A' count='3'>") + kIndexedItem +
                     "</COLLECTION><COLLECTION id='B' count='1'>" + kIndexedItem + "</COLLECTION>"))
        << Log();
    ICollection& a = *Collection("A");
    // Log() is compared as a whole below, so it may hold nothing but the refusal.
    log.Clear();
    // 3 + 1 held: A may grow by one more item only.
    EXPECT_FALSE(a.SetCount(5));
    // A refused count leaves the collection as it was. It is not filled up to the limit: 5 items
    // here and 1 in B would make 6, so A stays at 3 even though a fourth item would fit.
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_FALSE(Has("A[3].x"));
    EXPECT_EQ(Log(), "E:A: cannot hold 5 items, a model holds at most 5 collection items.");
    EXPECT_TRUE(a.SetCount(4));
    EXPECT_TRUE(Has("A[3].x"));
    // Released items return to the budget.
    EXPECT_TRUE(Collection("B")->SetCount(0));
    // With B empty, A may take the whole budget of 5, the very count that was refused before.
    EXPECT_TRUE(a.SetCount(5));
    EXPECT_TRUE(Has("A[4].x"));
    EXPECT_EQ(CCollectionItemBudget::kDefaultLimit, 10000);
}

TEST_F(CollectionTest, ForEachFollowsTheSmallestSource)
{
    // The item_name N forms the placeholder names: $N_id$ and $N_index$ stand for the FOREACH item
    // itself, $A_N_id$ and $B_N_id$ for the items of the sources A and B at the same index. For
    // index 1 the default text becomes "F[1] 1 A[1] B[1]".
    ASSERT_TRUE(Load(std::string("<COLLECTION id='A' count='4'>") + kIndexedItem +
                     "</COLLECTION><COLLECTION id='B' count='2'>" + kIndexedItem +
                     "</COLLECTION><FOREACH id='F' collection_id='A;B' item_name='N'>"
                     "<STRING id='$N_id$.s' default='$N_id$ $N_index$ $A_N_id$ $B_N_id$'/></FOREACH>"))
        << Log();
    DataModel::IConstCollection& each = *ConstCollection("F");
    EXPECT_EQ(each.GetCount(), 2);
    EXPECT_EQ(Find<DataModel::IConstCaptureParam>("F.count")->GetValue(), 2);
    EXPECT_STREQ(Find<ICaptureString>("F[1].s")->GetValue(), "F[1] 1 A[1] B[1]");

    ASSERT_TRUE(Collection("B")->SetCount(5));
    // B now holds 5 items, so A with its 4 is the smaller source and sets the count.
    EXPECT_EQ(each.GetCount(), 4);
    EXPECT_STREQ(Find<ICaptureString>("F[3].s")->GetValue(), "F[3] 3 A[3] B[3]");

    // A shrinks to 1: our items leave before A's own items do.
    Testing::CRegistryRecorder registry(model.GetObjects());
    ASSERT_TRUE(Collection("A")->SetCount(1));
    EXPECT_EQ(each.GetCount(), 1);
    const std::string removed = registry.Joined(".s") + " " + registry.Joined(".x");
    EXPECT_EQ(removed, "-F[1].s -F[2].s -F[3].s -A[1].x -A[2].x -A[3].x");
    // Each Joined call above lists one kind of object, which loses the order between the two
    // kinds. The positions in the full event list show that the last FOREACH item left before the
    // first item of A. This order matters because FOREACH items may refer to the source items.
    const auto firstSource = std::find(registry.events.begin(), registry.events.end(), "-A[1].x");
    const auto lastOwn = std::find(registry.events.begin(), registry.events.end(), "-F[3].s");
    EXPECT_LT(lastOwn - registry.events.begin(), firstSource - registry.events.begin());
}

TEST_F(CollectionTest, ElementFailuresAreReported)
{
    const struct
    {
        const char* body;
        bool ok;
        const char* message;
    } cases[] = {
        {"<COLLECTION><PARAM id='x'/></COLLECTION>", false, "E:Cannot create collection, id field is empty."},
        {"<FOREACH id='F'><PARAM id='$item_id$.x'/></FOREACH>", false,
         "E:Cannot create \"foreach\" collection, collection_id field is empty."},
        {"<FOREACH id='F' collection_id='Nope'/>", false, "E:Nope: Unknown identifier (object does not exist)."},
        {"<PARAM id='p'/><FOREACH id='F' collection_id='p'/>", false,
         "E:p: Unknown read only collection identifier (wrong object type)."},
        {"<FOREACH id='F' collection_id=''/>", true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        model.Clear();
        log.Clear();
        EXPECT_EQ(Load(c.body), c.ok);
        std::string errors;
        // Only entries of type 0 are gathered, and they get the prefix used in the expected
        // messages, so other log entries cannot disturb the case that expects no error.
        for (const auto& entry : log.GetEntries())
            if (entry.type == 0)
                errors += (errors.empty() ? "E:" : " | E:") + std::string(entry.text.GetString());
        // An expected message is searched for within the text, since a failed load may log more
        // than one error. A case without a message must log no error at all.
        if (*c.message != '\0')
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        else
            EXPECT_EQ(errors, "");
        // Content of a failed collection is never handled as the model's own.
        EXPECT_FALSE(Has("x"));
    }
    // The model still holds the last case of the table here, so that case has to stay last: its
    // FOREACH loads without an error and has no items.
    EXPECT_EQ(ConstCollection("F")->GetCount(), 0);
}

TEST_F(CollectionTest, NestedCollectionsExistOncePerOuterItem)
{
    // The inner collection sets its own item_name, so its content can use $inner_id$ and
    // $inner_index$ while $item_id$ keeps standing for the outer item. Outer item 1 gives the
    // inner collection C[1].In, whose item 1 holds C[1].In[1].p.
    ASSERT_TRUE(Load("<COLLECTION id='C' count='2'><COLLECTION id='$item_id$.In' item_name='inner' count='2'>"
                     "<PARAM id='$inner_id$.p' max='9' default='$inner_index$'/></COLLECTION></COLLECTION>"))
        << Log();
    for (const char* id : {"C[0].In[0].p", "C[0].In[1].p", "C[1].In[0].p", "C[1].In[1].p"})
        EXPECT_TRUE(Has(id)) << id;
    EXPECT_EQ(Value("C[1].In[1].p"), 1);
    EXPECT_FALSE(Has("In"));
    // Prototypes are gone once the model is built.
    for (const auto& event : std::vector<std::string>{"C[]", "C[].In", "C[].In[].p", "C[0].In[].p"})
        EXPECT_FALSE(Has(event)) << event;
    // Removing an outer item takes its inner collection along, together with all items of that
    // collection.
    ASSERT_TRUE(Collection("C")->SetCount(1));
    EXPECT_FALSE(Has("C[1].In[0].p"));
    EXPECT_FALSE(Has("C[1].In"));
}

TEST_F(CollectionTest, AnEmptyCollectionKeepsNoPrototype)
{
    ASSERT_TRUE(Load(std::string("<COLLECTION id='C'>") + kIndexedItem + "</COLLECTION>")) << Log();
    EXPECT_EQ(Collection("C")->GetItem(0), nullptr);
    // Empty brackets mark the id of a prototype. It must not stay in the model even when no item
    // was built from it.
    EXPECT_FALSE(Has("C[].x"));
}

TEST_F(CollectionTest, OnlyRequiredItemObjectsAreBuilt)
{
    // Only C is named as required. Inside the items, x and y are needed by the PARAM_LINK, while
    // nothing refers to z, so z is left out of every item.
    const std::string path =
        Write("<MODEL><REQUIRED_OBJECTS object_ids='C'/><COLLECTION id='C' count='2'>"
              "<PARAM id='$item_id$.x' max='1'/><PARAM id='$item_id$.y' max='1'/><PARAM id='$item_id$.z'/>"
              "<PARAM_LINK from='$item_id$.x' to='$item_id$.y'/></COLLECTION></MODEL>");
    ASSERT_TRUE(factory.ParseModel(path.c_str(), true)) << Log();
    EXPECT_TRUE(Has("C[1].x"));
    EXPECT_TRUE(Has("C[1].y"));
    EXPECT_FALSE(Has("C[1].z"));
    // The link has to exist for each item, not just for the prototype: writing x of item 1 must
    // reach y of the same item.
    Find<ICaptureParam>("C[1].x")->SetValue(0.5);
    EXPECT_EQ(Value("C[1].y"), 0.5);
}

TEST_F(CollectionTest, AStoredCountIsRestoredBeforeItsItemsValues)
{
    // The body gives no count, so a newly loaded model starts without items. C[2].x can take its
    // stored 0.75 only if the stored count of 3 is applied first and builds that item.
    const std::string body = "<COLLECTION id='C' persistent='true'><PARAM id='$item_id$.x' max='1' persistent='true'/>"
                             "</COLLECTION>";
    ASSERT_TRUE(Load(body)) << Log();
    ASSERT_TRUE(Collection("C")->SetCount(3));
    Find<ICaptureParam>("C[2].x")->SetValue(0.75);
    CModelState state;
    model.CaptureState(state, nullptr, false);

    CSkinModel other(&timer, &invoker, nullptr, &log);
    CSkinParser otherParser(&log);
    CSkinModelFactory otherFactory(&log, &otherParser, &other, nullptr);
    // The state has to be handed over before the parse, because the restoring takes place within
    // ParseModel.
    otherFactory.SetStateToRestore(&state);
    const std::string path = Write("<MODEL>" + body + "</MODEL>", "other.model");
    ASSERT_TRUE(otherFactory.ParseModel(path.c_str(), true)) << Log();
    EXPECT_EQ(Runtime::QueryInterfaceAs<ICollection>(*other.GetObjects().GetObject("C"))->GetCount(), 3);
    EXPECT_EQ(FindAppObject<ICaptureParam>(other.GetObjects(), "C[2].x", false)->GetValue(), 0.75);
}

// ---- groups ----

TEST_F(CollectionTest, GroupMembersAreNamedByAliasOrId)
{
    // The load reports errors, yet G and H are both created. An empty alias falls back to the
    // member's id, so "first;;" names the members first, b and c. H has fewer aliases than
    // members, and its second member also goes by its id.
    ASSERT_FALSE(Load("<PARAM id='a'/><PARAM id='b'/><PARAM id='c'/>"
                      "<GROUP id='G' object_ids='a;b;c' object_aliases='first;;'/>"
                      "<GROUP id='H' object_ids='a;b' object_aliases='one'/><GROUP object_ids='a'/>"));
    EXPECT_NE(Log().find("E:Cannot create group with empty alias."), std::string::npos) << Log();
    EXPECT_NE(Log().find("E:Cannot create group, id field is empty."), std::string::npos) << Log();
    auto* g = Find<DataModel::IObjectsGroup>("G");
    auto* h = Find<DataModel::IObjectsGroup>("H");
    ASSERT_NE(g, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(g->GetObjects().GetObject("first"), nullptr);
    EXPECT_NE(g->GetObjects().GetObject("b"), nullptr);
    EXPECT_NE(g->GetObjects().GetObject("c"), nullptr);
    // A group refers to the model's own object under another name and holds no copy of it, so the
    // pointers are equal.
    EXPECT_EQ(h->GetObjects().GetObject("one"), model.GetObjects().GetObject("a"));
    EXPECT_EQ(h->GetObjects().GetObject("b"), model.GetObjects().GetObject("b"));

    log.Clear();
    model.Clear();
    EXPECT_FALSE(Load("<GROUP id='G' object_ids='missing'/>"));
    EXPECT_NE(Log().find("E:missing: Unknown identifier (object does not exist)."), std::string::npos) << Log();
}

TEST_F(CollectionTest, PatternMembersFollowTheRegistry)
{
    // The star of the alias takes the text matched by the star of the pattern, so P[1].x becomes
    // y1. Without an alias the members keep their full ids. The w parameters do not match and stay
    // out.
    ASSERT_TRUE(Load("<COLLECTION id='P' count='2'><PARAM id='$item_id$.x'/><PARAM id='$item_id$.w'/></COLLECTION>"
                     "<GROUP id='G' object_ids='P[*].x' object_aliases='y*'/><GROUP id='All' object_ids='P[*].x'/>"))
        << Log();
    auto& g = *Find<DataModel::IObjectsGroup>("G");
    auto& all = *Find<DataModel::IObjectsGroup>("All");
    auto members = [](DataModel::IObjectsGroup& group) {
        std::string text;
        std::unique_ptr<Containers::IConstValueIterator<const char*>> names(group.GetObjects().CreateNamesIterator());
        std::vector<std::string> sorted;
        for (names->First(); !names->IsDone(); names->Next())
            sorted.push_back(names->GetValue());
        std::sort(sorted.begin(), sorted.end());
        for (const auto& name : sorted)
            text += (text.empty() ? "" : " ") + name;
        return text;
    };
    EXPECT_EQ(members(g), "y0 y1");
    EXPECT_EQ(members(all), "P[0].x P[1].x");
    ASSERT_TRUE(Collection("P")->SetCount(3));
    EXPECT_EQ(members(g), "y0 y1 y2");
    EXPECT_EQ(g.GetObjects().GetObject("y2"), model.GetObjects().GetObject("P[2].x"));
    ASSERT_TRUE(Collection("P")->SetCount(1));
    EXPECT_EQ(members(g), "y0");
    EXPECT_EQ(members(all), "P[0].x");
    // Disconnected, the group no longer follows.
    model.DisconnectAll();
    ASSERT_TRUE(Collection("P")->SetCount(2));
    // Disconnecting also empties the group, it does not freeze the last member list: P[0].x and
    // P[1].x both exist in the model at this point.
    EXPECT_EQ(members(all), "");
}

TEST(GroupModelListener, MemberNamesReplaceStarsInOrder)
{
    // Each star of the alias takes the text of the pattern's star at the same place, and an
    // earlier star matches as little as it can. "*.*" splits a.b.c into a and b.c, so "*-*" gives
    // a-b.c. The pattern has to cover the whole id, and case counts: a trailing .value_changed or
    // a lower case p is no match, shown by a null name.
    const struct
    {
        const char* pattern;
        const char* alias;
        const char* id;
        const char* name;
    } cases[] = {
        {"P[*].x", "y*", "P[3].x", "y3"},
        {"P[*].x", "P[*].x", "P[12].x", "P[12].x"},
        {"*.*", "*-*", "a.b.c", "a-b.c"},
        {"P[?].x", "z", "P[7].x", "z"},
        {"P[*].x", "y*", "P[3].x.value_changed", nullptr},
        {"P[*].x", "y*", "p[3].x", nullptr},
        {"*a*b", "*|*", "xaab", "x|a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto name = CGroupModelListener::MemberName(c.pattern, c.alias, c.id);
        if (c.name == nullptr)
            EXPECT_FALSE(name.has_value());
        else
            EXPECT_EQ(name.value_or("<none>"), c.name);
    }
}

} // namespace
} // namespace Velmor::AppEngine
