/*
 * Covers an object that answers interface queries from a table keyed by identifier strings. Each
 * interface is added with a flag that says whether the object owns it. A static count of living
 * test instances shows when owned ones are destroyed, at a refused add or together with the
 * object.
 */
#include "Velmor/Runtime/CDynamicObject.h"

#include "RegisteredTestClasses.h"

#include <gtest/gtest.h>

using namespace Velmor::Runtime;
using RuntimeTests::CCounted;
using RuntimeTests::ICounted;
using RuntimeTests::IOther;

TEST(CDynamicObject, AnswersEachInterfaceByItsIdentifier)
{
    CCounted counted;
    CDynamicObject object;
    EXPECT_TRUE(object.AddInterfaceAs<ICounted>(&counted, false));
    EXPECT_TRUE(object.AddInterfaceAs<IOther>(&counted, false));

    // One instance serves both interfaces, and its base parts can have different addresses, so
    // each query is compared with the cast to its own interface.
    EXPECT_EQ(QueryInterfaceAs<ICounted>(object), static_cast<ICounted*>(&counted));
    EXPECT_EQ(QueryInterfaceAs<IOther>(object), static_cast<IOther*>(&counted));
    const CDynamicObject& constObject = object;
    EXPECT_EQ(QueryInterfaceAs<ICounted>(constObject), static_cast<const ICounted*>(&counted));
    EXPECT_EQ(object.QueryInterface(nullptr), nullptr);
    EXPECT_EQ(object.QueryInterface("{0b9d3c2e-55a1-4f60-9c33-7e0d2b6a1f01}"), nullptr); // case matters
    EXPECT_EQ(object.QueryInterface(ICounted::InterfaceName), nullptr);                  // names are never looked up
}

TEST(CDynamicObject, RefusedHoldersAreDestroyedWithWhatTheyOwn)
{
    const int before = CCounted::alive;
    {
        CDynamicObject object;
        EXPECT_TRUE(object.AddInterfaceAs<ICounted>(new CCounted, true));
        EXPECT_EQ(CCounted::alive, before + 1);
        const struct
        {
            const char* id;
        } refused[] = {{ICounted::InterfaceId}, {""}, {nullptr}};
        // A taken, an empty and a null identifier are refused alike. AddInterface takes the holder
        // over even when it fails, so the caller must not delete it again.
        for (const auto& c : refused)
        {
            SCOPED_TRACE(c.id ? c.id : "(null)");
            EXPECT_FALSE(object.AddInterface(new Velmor::Core::TOwnership<ICounted>(new CCounted, true), c.id));
            EXPECT_EQ(CCounted::alive, before + 1);
        }
        EXPECT_EQ(QueryInterfaceAs<ICounted>(object)->GetValue(), 42);
    }
    EXPECT_EQ(CCounted::alive, before); // the owned interface went with the object
}

TEST(CDynamicObject, SizesItsTableForTheExpectedInterfaces)
{
    const struct
    {
        // The table has at least four buckets and doubles to fit: 5 gives 8 and 9 gives 16.
        int expected;
        int buckets;
    } cases[] = {{0, 4}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {-2, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CDynamicObject::GetInitialBucketCount(c.expected), c.buckets);
    }
}
