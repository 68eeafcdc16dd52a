/*
 * Checks what happens to a holder, and to the object in it, when a stored object is read over it.
 * Each test puts a CConstantFunction under "f", normally or by hand, reads it through a reader
 * bound to the holder, then compares pointers and values. An unchanged pointer means the held
 * object was kept, and its value shows whether the read reached it.
 */
#include "Velmor/Serialization/TypeSerializers/TOwnershipWithCloneTypeDeSerializer.h"

#include "Support/CMemoryDataStream.h"
#include "Velmor/Core/Ownership/TOwnershipWithClone.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"

#include <gtest/gtest.h>

#include <string>

// The registered function objects of Math serve as stored classes.
using namespace Velmor::Math;
using Velmor::Core::TOwnershipWithClone;
using Velmor::Serialization::CTypeSerializer;
using Velmor::Serialization::TOwnershipWithCloneTypeDeSerializer;
using Velmor::Testing::CMemoryDataStream;
using Holder = TOwnershipWithClone<const IFunction>;

TEST(TOwnershipWithCloneTypeDeSerializer, UpdatesAnOwnedObjectInPlace)
{
    CMemoryDataStream stream;
    const CConstantFunction stored(6.0);
    ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));

    auto* owned = new CConstantFunction(1.0);
    Holder holder(owned, true);
    TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
    ASSERT_TRUE(stream.ReadObject("f", reader));
    // The raw pointer stays usable here because an owned object of the stored class is updated,
    // not replaced: 1.0 becomes 6.0 at the same address.
    EXPECT_EQ(holder.Get(), owned);
    EXPECT_EQ(owned->GetValue(), 6.0);
}

TEST(TOwnershipWithCloneTypeDeSerializer, NeverTouchesABorrowedObject)
{
    CMemoryDataStream stream;
    const CConstantFunction stored(6.0);
    ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));

    CConstantFunction borrowed(1.0);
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
    // Neither "type" nor "isNull" is set, so the class must come from the object already held,
    // whose id also gives the content its name.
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
    for (const bool modeFlag : {false, true})
    {
        SCOPED_TRACE(modeFlag);
        CMemoryDataStream stream(modeFlag);
        const CConstantFunction stored(6.0);
        ASSERT_TRUE(stream.WriteObject("f", CTypeSerializer(&stored)));
        // Only the class id of a complete record is overwritten, so the failure comes from the
        // class.
        stream.MakeChild("f").Set("type", std::string("{unknown}"));

        auto* owned = new CConstantFunction(1.0);
        Holder holder(owned, true);
        TOwnershipWithCloneTypeDeSerializer<IFunction> reader(holder);
        // On a partial stream the failed read still answers true, so the result alone does not
        // prove that anything was read.
        EXPECT_EQ(stream.ReadObject("f", reader), modeFlag);
        EXPECT_EQ(holder.Get(), owned);
        EXPECT_EQ(owned->GetValue(), 1.0);
    }
}
