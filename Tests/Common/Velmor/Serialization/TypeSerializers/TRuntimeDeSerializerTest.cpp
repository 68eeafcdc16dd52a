/*
 * Exercises reading an object whose class is named in the stream, into a caller's pointer slot or
 * into the reader's own. The tests write records through CTypeSerializer, often damage or rename
 * parts of them, and check whether the reader updates the present object, makes a new one, empties
 * the slot or fails. Ownership is the common thread: a created object belongs to whoever takes it
 * from the reader or slot, while a replaced one stays with its old owner. The last tests put many
 * readers into containers, where copying and failed reads must not lose or leak objects.
 */
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

#include "Support/CMemoryDataStream.h"
#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TDynamicVectorDeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TStdContainerDeSerializer.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

using namespace Velmor::Math;
using Velmor::Serialization::CTypeSerializer;
using Velmor::Serialization::TDynamicVectorDeSerializer;
using Velmor::Serialization::TRuntimeDeSerializer;
using Velmor::Serialization::TStdContainerDeSerializer;
using Velmor::Testing::CMemoryDataStream;

namespace
{
/** A stream holding one typed record under "f". */
CMemoryDataStream StoreRecord(const Velmor::Serialization::ITypeSerializable* object)
{
    // The object need only live during this call, since the stream keeps the written values.
    // Callers therefore pass pointers to temporaries, and a null pointer gives a null record.
    CMemoryDataStream stream;
    EXPECT_TRUE(stream.WriteObject("f", CTypeSerializer(object)));
    return stream;
}

// Records how often a new object is reported and which one came last. It only observes: the
// pointer is not owned here.
class CCountCreated final : public Velmor::Core::TIArgCommand<IFunction*>
{
public:
    void Execute(IFunction* created) override
    {
        ++count;
        last = created;
    }
    int count = 0;
    IFunction* last = nullptr;
};
} // namespace

TEST(TRuntimeDeSerializer, RecreatesTheStoredClassThroughTheRegistry)
{
    const CConstantFunction stored(3.5);
    const CMemoryDataStream stream = StoreRecord(&stored);

    CCountCreated created;
    TRuntimeDeSerializer<IFunction> reader;
    reader.SetOnCreated(&created);
    ASSERT_TRUE(stream.ReadObject("f", reader));
    // The created object is taken over by the caller, so it goes straight into a unique_ptr.
    const std::unique_ptr<IFunction> function(reader.Get());
    ASSERT_NE(function, nullptr);
    EXPECT_STREQ(function->GetTypeId(), CConstantFunction::ClassId);
    EXPECT_EQ(function->Evaluate(0.0), 3.5);
    EXPECT_EQ(created.count, 1);
    EXPECT_EQ(created.last, function.get());
}

TEST(TRuntimeDeSerializer, UpdatesAnObjectOfTheSameClassInPlace)
{
    const CMemoryDataStream stream = StoreRecord(std::make_unique<CConstantFunction>(7.0).get());
    CConstantFunction current(1.0);
    // The reader gets the address of the pointer, so it can either update the object behind it or
    // put another pointer in its place.
    IFunction* slot = &current;
    TRuntimeDeSerializer<IFunction> reader(&slot);
    ASSERT_TRUE(stream.ReadObject("f", reader));
    EXPECT_EQ(slot, &current);
    EXPECT_EQ(current.GetValue(), 7.0);
}

TEST(TRuntimeDeSerializer, MakesANewObjectForAnotherClassAndLeavesTheOldOneToItsOwner)
{
    const CMemoryDataStream stream = StoreRecord(std::make_unique<CConstantFunction>(7.0).get());
    // Same class name as far as the slot knows, but a different class: a fresh object comes.
    class COther final : public CConstantFunction
    {
    public:
        // The object is a CConstantFunction by inheritance, but its id differs from the stored
        // one. Classes must thus be compared by id, not by whether a cast would succeed.
        const char* GetTypeId() const override { return "{other}"; }
    } current;
    IFunction* slot = &current;
    TRuntimeDeSerializer<IFunction> reader(&slot);
    ASSERT_TRUE(stream.ReadObject("f", reader));
    ASSERT_NE(slot, &current);
    // The slot now holds a heap object that the test must free. The old one lives on the stack, so
    // a reader that deleted it would crash.
    const std::unique_ptr<IFunction> made(slot);
    EXPECT_EQ(made->Evaluate(0.0), 7.0);
}

TEST(TRuntimeDeSerializer, NullRecordEmptiesTheSlot)
{
    const CMemoryDataStream stream = StoreRecord(nullptr);
    CConstantFunction current(1.0);
    IFunction* slot = &current;
    TRuntimeDeSerializer<IFunction> reader(&slot);
    EXPECT_TRUE(stream.ReadObject("f", reader));
    EXPECT_EQ(slot, nullptr);
}

TEST(TRuntimeDeSerializer, FailsOnClassesTheRegistryDoesNotKnowForTheInterface)
{
    // The first two ids belong to real classes that do not serve as IFunction, so knowing an id is
    // not enough: the class must also fit the interface asked for.
    const char* const types[] = {CConstant::ClassId, CConstantBinaryFunction::ClassId, "{unknown}"};
    for (const char* type : types)
    {
        SCOPED_TRACE(type);
        CMemoryDataStream stream = StoreRecord(std::make_unique<CConstantFunction>(7.0).get());
        stream.MakeChild("f").Set("type", std::string(type));
        CConstantFunction current(1.0);
        IFunction* slot = &current;
        TRuntimeDeSerializer<IFunction> reader(&slot);
        EXPECT_FALSE(stream.ReadObject("f", reader));
        // Failure here empties the slot instead of keeping the old pointer, so a caller needs its
        // own pointer to the old object to free it later.
        EXPECT_EQ(slot, nullptr);
    }
}

TEST(TRuntimeDeSerializer, ReadsContentStoredUnderThePlainName)
{
    CMemoryDataStream stream = StoreRecord(std::make_unique<CConstantFunction>(7.0).get());
    CMemoryDataStream& record = stream.MakeChild("f");
    // The content moves from the name derived from the class id to the fixed name "content", and
    // the reader must find it there as well.
    record.RenameChild(CTypeSerializer::GetContentName(CConstantFunction::ClassId).c_str(), "content");
    TRuntimeDeSerializer<IFunction> reader;
    ASSERT_TRUE(stream.ReadObject("f", reader));
    const std::unique_ptr<IFunction> function(reader.Get());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->Evaluate(0.0), 7.0);
}

TEST(TRuntimeDeSerializer, ReleasesAHalfReadObject)
{
    // The content lacks "value", so the new constant cannot be read: nothing may leak.
    CMemoryDataStream stream = StoreRecord(std::make_unique<CConstantFunction>(7.0).get());
    stream.MakeChild("f")
        .MakeChild(CTypeSerializer::GetContentName(CConstantFunction::ClassId).c_str())
        .Remove("value");
    TRuntimeDeSerializer<IFunction> reader;
    EXPECT_FALSE(stream.ReadObject("f", reader));
    // With null returned the caller has nothing to delete, so the reader itself must free the
    // constant it had made.
    EXPECT_EQ(reader.Get(), nullptr);
}

TEST(TRuntimeDeSerializer, PartialRecordsUpdateThePresentObject)
{
    CMemoryDataStream stream(true);
    stream.MakeChild("f")
        .MakeChild(CTypeSerializer::GetContentName(CConstantFunction::ClassId).c_str())
        .Set("value", 5.0);

    CConstantFunction current(1.0);
    IFunction* slot = &current;
    TRuntimeDeSerializer<IFunction> reader(&slot);
    EXPECT_TRUE(stream.ReadObject("f", reader)) << "no isNull, no type, but a partial stream";
    EXPECT_EQ(slot, &current);
    EXPECT_EQ(current.GetValue(), 5.0);

    // This reader holds no object and the record names no class, so nothing tells it what to
    // create, even on a partial stream.
    TRuntimeDeSerializer<IFunction> emptyReader;
    EXPECT_FALSE(stream.ReadObject("f", emptyReader)) << "nothing to update";

    // Record and reader stay the same and only the flag changes, so the missing "isNull" is what
    // fails this read.
    stream.SetModeFlag(false);
    EXPECT_FALSE(stream.ReadObject("f", reader)) << "a full stream needs isNull";
}

TEST(TRuntimeDeSerializer, NullTargetFails)
{
    const CMemoryDataStream stream = StoreRecord(nullptr);
    // The cast selects the constructor that takes a slot address. The record itself is a valid
    // null record, so the failure is due to the missing slot.
    TRuntimeDeSerializer<IFunction> reader(static_cast<IFunction**>(nullptr));
    EXPECT_FALSE(stream.ReadObject("f", reader));
}

TEST(TRuntimeDeSerializer, CopiesInAGrowingVectorKeepTheirOwnSlots)
{
    CMemoryDataStream stream;
    for (int i = 0; i < 20; ++i)
    {
        const CConstant value(i);
        ASSERT_TRUE(stream.WriteObject(("c" + std::to_string(i)).c_str(), CTypeSerializer(&value)));
    }
    // No space is reserved, so growth moves readers that already hold results. A moved reader
    // still pointing at the slot of its former self would give a wrong or dead pointer below.
    std::vector<TRuntimeDeSerializer<IConstant>> readers;
    for (int i = 0; i < 20; ++i)
    {
        readers.emplace_back();
        ASSERT_TRUE(stream.ReadObject(("c" + std::to_string(i)).c_str(), readers.back()));
    }
    for (int i = 0; i < 20; ++i)
    {
        const std::unique_ptr<IConstant> constant(readers[i].Get());
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->GetValue(), i);
    }
}

TEST(TRuntimeDeSerializer, ListsAndVectorsOfReadersThatFailReleaseTheObjectsTheyCreated)
{
    // Items 0 and 2 make new constants before the absent item 1 fails the list: each container
    // must come back as it was, and nothing the read made may leak.
    CMemoryDataStream stream;
    // The count and items lie at the top level of the stream, so the container readers below run
    // on it directly instead of through ReadObject.
    ASSERT_TRUE(stream.WriteInt("fCount", 3));
    for (const char* name : {"f0", "f2"})
        ASSERT_TRUE(stream.WriteObject(name, CTypeSerializer(std::make_unique<CConstantFunction>(2.0).get())));

    std::vector<TRuntimeDeSerializer<IFunction>> vector;
    EXPECT_FALSE(TDynamicVectorDeSerializer<decltype(vector)>(vector, "f").DeSerializeFrom(stream));
    EXPECT_TRUE(vector.empty());

    std::list<TRuntimeDeSerializer<IFunction>> list;
    EXPECT_FALSE(TStdContainerDeSerializer<decltype(list)>(list, "f").DeSerializeFrom(stream));
    EXPECT_TRUE(list.empty());

    // Complete, the vector hands its objects over to its owner.
    ASSERT_TRUE(stream.WriteObject("f1", CTypeSerializer(std::make_unique<CConstantFunction>(2.0).get())));
    // The same vector can be used again because the failed read left it empty.
    ASSERT_TRUE(TDynamicVectorDeSerializer<decltype(vector)>(vector, "f").DeSerializeFrom(stream));
    ASSERT_EQ(vector.size(), 3u);
    for (auto& reader : vector)
    {
        const std::unique_ptr<IFunction> function(reader.Get());
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->Evaluate(0.0), 2.0);
    }
}
