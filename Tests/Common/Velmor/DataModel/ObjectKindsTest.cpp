/*
 * Tests the compile-time lists of object kinds and the container that holds one member per kind.
 * One test follows a counter through making, visiting and copying the members. The other walks the
 * kinds and gathers their ids and names in sets, where a duplicate shows as a set that is too
 * small. The static asserts pin the serializer of three kinds and the index of one at compile
 * time.
 */
#include "Velmor/DataModel/ObjectKinds.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Velmor::DataModel
{
namespace
{

// A member that records the order it was made in and whether it was copied.
template <class TKind>
struct TKindOrderRecorder
{
    explicit TKindOrderRecorder(int made) : order(made) {}
    TKindOrderRecorder(const TKindOrderRecorder& other) : order(other.order), copied(true) {}
    int order;
    bool copied = false;
};

TEST(ObjectKindsTest, MembersAreMadeVisitedAndCopiedInTheListsOrder)
{
    int made = 0;
    // The maker returns the counter before raising it, so the four members get 0 to 3 in the order
    // of the list.
    TPerKind<TKindOrderRecorder, CObjectValueKinds> members([&](auto) { return made++; });
    EXPECT_EQ(members.Get<CStringKind>().order, 0);
    EXPECT_EQ(members.Get<CCustomPropertyKind>().order, 3);

    std::vector<int> visited;
    members.ForEach([&](auto& member, auto) { visited.push_back(member.order); });
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));

    // A copy from a non-const object copies; it must not take the source for a maker.
    TPerKind<TKindOrderRecorder, CObjectValueKinds> copy(members);
    EXPECT_TRUE(copy.Get<CCurveKind>().copied);
    EXPECT_EQ(copy.Get<CSurfaceKind>().order, 2);
    // Still 4: building the copy did not call the maker again.
    EXPECT_EQ(made, 4);
}

TEST(ObjectKindsTest, EveryKindHasInterfaceIdsAndNamesOfItsOwn)
{
    std::set<std::string> ids;
    std::set<std::string> names;
    std::size_t count = 0;
    ForEachKind([&](auto tag) {
        using Kind = TCaptureObjectKind<typename decltype(tag)::Kind::IInfo>;
        for (const char* id : {Kind::ConstObjectId, Kind::ObjectId, Kind::ConstProxyId, Kind::ProxyId})
            ids.insert(id);
        names.insert(Kind::ConstObjectName);
        names.insert(Kind::ObjectName);
        ++count;
    });
    EXPECT_EQ(count, CObjectKinds::Count);
    EXPECT_EQ(ids.size(), 4 * CObjectKinds::Count);
    EXPECT_EQ(names.size(), 2 * CObjectKinds::Count);
}

static_assert(CParamKind::Serializer == EValueSerializer::Number);
static_assert(CStringKind::Serializer == EValueSerializer::Text);
static_assert(CCustomPropertyKind::Serializer == EValueSerializer::TypedRecord);
// Not the surface kind's place in CObjectValueKinds, which is 2 in the test above, so the two
// positions must not be mixed.
static_assert(kKindIndex<Objects::IConstSurfaceInfo> == 3);

} // namespace
} // namespace Velmor::DataModel
