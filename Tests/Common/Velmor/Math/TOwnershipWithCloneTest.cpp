/*
 * Checks a holder that owns or borrows an object and clones it when copied, and the reader that
 * loads a stored object into such a holder. Addresses are compared as well as values, because the
 * same value can come from an update in place, a clone or a new object. What the holder has before
 * the read, and whether it owns it, decides which of these happens. The last test probes a record
 * without creating anything.
 */
#include "Velmor/Core/TOwnershipWithClone.h"

#include "Support/CMemoryDataStream.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Serialization/CTypeDeSerializerTester.h"
#include "Velmor/Serialization/CTypeSerializer.h"
#include "Velmor/Serialization/TOwnershipWithCloneTypeDeSerializer.h"

#include <gtest/gtest.h>

#include <utility>

using namespace Velmor::Math;
using Velmor::Core::TOwnershipWithClone;
using Velmor::Serialization::CTypeDeSerializerTester;
using Velmor::Serialization::CTypeSerializer;
using Velmor::Serialization::TOwnershipWithCloneTypeDeSerializer;
using Velmor::Testing::CMemoryDataStream;
using Holder = TOwnershipWithClone<const IFunction>;

TEST(TOwnershipWithClone, CopyingClonesAndOwnsTheClone)
{
    CConstantFunction borrowed(2.0);
    // The flag false means borrowed, so the holder does not delete the stack object. A copy must
    // still own its clone, as nobody else would delete it.
    Holder original(&borrowed, false);
    Holder copy(original);
    ASSERT_NE(copy.Get(), &borrowed);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(copy->Evaluate(0.0), 2.0);

    Holder assigned;
    assigned = copy;
    ASSERT_NE(assigned.Get(), copy.Get());
    EXPECT_EQ(assigned->Evaluate(0.0), 2.0);

    // Moving hands over the pointer and empties the source, so the clone keeps a single owner.
    Holder moved(std::move(assigned));
    EXPECT_EQ(assigned.Get(), nullptr);
    EXPECT_EQ(moved->Evaluate(0.0), 2.0);

    Holder empty;
    Holder emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Get(), nullptr);
}

TEST(TOwnershipWithCloneTypeDeSerializer, UpdatesAnOwnedObjectInPlace)
{
    CMemoryDataStream stream;
    const CConstantFunction stored(6.0);
    ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));

    // The raw pointer is kept for comparison while the holder owns the object. The same address
    // with the value 6 shows that the read wrote into the existing object.
    auto* owned = new CConstantFunction(1.0);
    Holder holder(owned, true);
    TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
    ASSERT_TRUE(stream.ReadObject("f", reader));
    EXPECT_EQ(holder.Get(), owned);
    EXPECT_EQ(owned->GetValue(), 6.0);
}

TEST(TOwnershipWithCloneTypeDeSerializer, NeverTouchesABorrowedObject)
{
    CMemoryDataStream stream;
    const CConstantFunction stored(6.0);
    ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));

    CConstantFunction borrowed(1.0);
    // The read must not write to an object the holder does not own, so it puts an owned one in its
    // place and the borrowed value stays 1.
    Holder holder(&borrowed, false);
    TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
    ASSERT_TRUE(stream.ReadObject("f", reader));
    EXPECT_NE(holder.Get(), &borrowed);
    EXPECT_TRUE(holder.IsOwned());
    EXPECT_EQ(holder->Evaluate(0.0), 6.0);
    EXPECT_EQ(borrowed.GetValue(), 1.0);

    // A partial record without a class updates a copy of a borrowed object.
    CConstantFunction borrowedAgain(1.0);
    Holder partialHolder(&borrowedAgain, false);
    CMemoryDataStream partial(true);
    // The record has the content child with the value 8 but no "type", so the class has to come
    // from the object already held.
    partial.MakeChild("f")
        .MakeChild(CTypeSerializer::GetContentName(CConstantFunction::ClassId).c_str())
        .Set("value", 8.0);
    TOwnershipWithCloneTypeDeSerializer<IFunction> partialReader(partialHolder);
    ASSERT_TRUE(partial.ReadObject("f", partialReader));
    EXPECT_NE(partialHolder.Get(), &borrowedAgain);
    EXPECT_EQ(partialHolder->Evaluate(0.0), 8.0);
    EXPECT_EQ(borrowedAgain.GetValue(), 1.0);
}

TEST(TOwnershipWithCloneTypeDeSerializer, FailedReadKeepsTheHolderAndAnswersTheModeFlag)
{
    // The same failure answers false on a full stream and true on a partial one, so on a partial
    // stream success does not prove that anything was loaded.
    for (const bool modeFlag : {false, true})
    {
        SCOPED_TRACE(modeFlag);
        CMemoryDataStream stream(modeFlag);
        const CConstantFunction stored(6.0);
        ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));
        stream.MakeChild("f").Set("type", std::string("{unknown}"));

        auto* owned = new CConstantFunction(1.0);
        Holder holder(owned, true);
        TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
        EXPECT_EQ(stream.ReadObject("f", reader), modeFlag);
        EXPECT_EQ(holder.Get(), owned);
        EXPECT_EQ(owned->GetValue(), 1.0);
    }
}

TEST(CTypeDeSerializerTester, ProbesWithoutCreating)
{
    CMemoryDataStream stream;
    const CConstantFunction stored(6.0);
    ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));

    CTypeDeSerializerTester full;
    EXPECT_TRUE(stream.ReadObject("f", full));
    EXPECT_TRUE(full.WasVisited());
    EXPECT_FALSE(full.GetModeFlag());
    EXPECT_FALSE(full.HasIsNull()) << "only looked at on partial streams";
    EXPECT_FALSE(full.HasType());

    // The same record is read again as a partial one. The null marker and the type are now
    // examined, so both answers turn true.
    stream.SetModeFlag(true);
    CTypeDeSerializerTester partial;
    EXPECT_TRUE(stream.ReadObject("f", partial));
    EXPECT_TRUE(partial.GetModeFlag());
    EXPECT_TRUE(partial.HasIsNull());
    EXPECT_TRUE(partial.HasType());

    // Nothing was stored as "g", so the read fails without calling the tester, which tells an
    // absent record from a visited one.
    CTypeDeSerializerTester absent;
    EXPECT_FALSE(stream.ReadObject("g", absent));
    EXPECT_FALSE(absent.WasVisited());
}
