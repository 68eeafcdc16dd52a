/*
 * Exercises a registry that creates objects from a pair of string identifiers, one for a class and
 * one for an interface. No test takes a registration back, so the tests that register use
 * identifiers of their own and factories with static storage. The lookup tests rely on pairs that
 * static initialisers have already registered. The last test drives the factory template directly,
 * with no registry in between.
 */
#include "Velmor/Runtime/CObjectsFactory.h"

#include "RegisteredTestClasses.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velmor::Runtime;
using RuntimeTests::CCounted;
using RuntimeTests::ICounted;
using RuntimeTests::IOther;

namespace
{
const char* const FloatId = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
const char* const DoubleId = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
const char* const CharId = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";

// Returns null for each request but counts it, so a test can tell which of two factories the
// registry asked.
class CCountingFactory final : public IObjectFactory
{
public:
    int created = 0;
    void* CreateObject(const char*, const char*) override
    {
        ++created;
        return nullptr;
    }
    bool DestroyObject(const char*, void*) override { return false; }
};
} // namespace

TEST(CObjectsFactory, FindsTheValueTypesTheLibraryRegistersItself)
{
    // Nothing in this binary names the code that registers these.
    for (const char* id : {FloatId, DoubleId, CharId})
    {
        SCOPED_TRACE(id);
        EXPECT_TRUE(IsObjectFactoryRegistered(id, id));
    }
    // The caller owns the new object. The registry returns a void pointer, so the cast must name
    // the very type that belongs to the identifier.
    std::unique_ptr<double> value(static_cast<double*>(CreateObject(DoubleId, DoubleId)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 0.0);
}

TEST(CObjectsFactory, CreatesARegisteredClassOnlyForItsRegisteredInterfaces)
{
    std::unique_ptr<ICounted> counted(CreateTypedObject<ICounted>(CCounted::ClassId));
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->GetValue(), 42);
    // The same class identifier works with a second interface because that pair has its own
    // registration. Both interfaces have virtual destructors, so each pointer can delete the whole
    // object.
    std::unique_ptr<IOther> other(CreateTypedObject<IOther>(CCounted::ClassId));
    EXPECT_NE(other, nullptr);

    const struct
    {
        const char* classId;
        const char* interfaceId;
    } unknown[] = {
        {CCounted::ClassId, FloatId},     // a class asked for an interface it does not offer
        {FloatId, ICounted::InterfaceId}, // an interface asked of the wrong class
        {nullptr, ICounted::InterfaceId},
        {CCounted::ClassId, nullptr},
        {"{0b9d3c2e-55a1-4f60-9c33-7e0d2b6a1f03}", ICounted::InterfaceId}, // identifiers are case-sensitive
    };
    for (const auto& c : unknown)
    {
        SCOPED_TRACE(c.classId ? c.classId : "(null)");
        EXPECT_EQ(CreateObject(c.classId, c.interfaceId), nullptr);
        EXPECT_FALSE(IsObjectFactoryRegistered(c.classId, c.interfaceId));
    }
}

TEST(CObjectsFactory, KeepsTheFirstFactoryOfAPair)
{
    // The registry goes on holding these addresses after the test returns, which is why they are
    // static and not locals.
    static CCountingFactory first;
    static CCountingFactory second;
    const char* classId = "{6E1F3A52-2B7C-4C59-9A11-D0C3F1B2A001}";
    const char* interfaceId = "{6E1F3A52-2B7C-4C59-9A11-D0C3F1B2A002}";
    EXPECT_TRUE(RegisterObjectFactory(classId, interfaceId, &first));
    EXPECT_FALSE(RegisterObjectFactory(classId, interfaceId, &second));
    // This null is the factory's own answer and not a failed lookup; the two counters below tell
    // the cases apart.
    EXPECT_EQ(CreateObject(classId, interfaceId), nullptr);
    EXPECT_EQ(first.created, 1);
    EXPECT_EQ(second.created, 0);
    // A static initialiser took this pair before the tests ran, so a repeat reports false. The
    // extra parentheses keep the comma between the template arguments from splitting the macro
    // argument.
    EXPECT_FALSE((RegisterClass<CCounted, ICounted>()));
}

TEST(CObjectsFactory, KeysJoinBothIdentifiersWithADash)
{
    EXPECT_EQ(CObjectsFactory::MakeKey("{A}", "{B}"), "{A}-{B}");
    // A null identifier counts as empty text, and the dash stays, so the place of the missing half
    // can still be seen.
    EXPECT_EQ(CObjectsFactory::MakeKey(nullptr, "{B}"), "-{B}");
    EXPECT_EQ(CObjectsFactory::MakeKey("{A}", nullptr), "{A}-");
    // a pair registered with an absent identifier is found as an empty one
    static CCountingFactory factory;
    EXPECT_TRUE(RegisterObjectFactory("{6E1F3A52-2B7C-4C59-9A11-D0C3F1B2A003}", nullptr, &factory));
    EXPECT_TRUE(IsObjectFactoryRegistered("{6E1F3A52-2B7C-4C59-9A11-D0C3F1B2A003}", ""));
}

TEST(TObjectFactory, CreatesAndDestroysOnlyItsOwnClass)
{
    TObjectFactory<CCounted, ICounted> factory;
    // The count is shared by the process, so the checks compare with a starting value and not with
    // zero.
    const int before = CCounted::alive;
    EXPECT_EQ(factory.CreateObject(CCounted::ClassId, IOther::InterfaceId), nullptr);
    EXPECT_EQ(factory.CreateObject(FloatId, ICounted::InterfaceId), nullptr);
    void* object = factory.CreateObject(CCounted::ClassId, ICounted::InterfaceId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(CCounted::alive, before + 1);
    EXPECT_EQ(static_cast<ICounted*>(object)->GetValue(), 42);
    // A refused destroy must leave the object untouched, because the same pointer is used again
    // for the destroy that succeeds.
    EXPECT_FALSE(factory.DestroyObject(FloatId, object));
    EXPECT_EQ(CCounted::alive, before + 1);
    EXPECT_TRUE(factory.DestroyObject(CCounted::ClassId, object));
    EXPECT_EQ(CCounted::alive, before);
}
