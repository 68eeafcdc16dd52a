/*
 * Checks how a memory object that knows its parent shares value buffers with it and reports
 * whether it differs. WriteAll fills a parent and then a child with the same names, so the tests
 * can compare buffer pointers to tell sharing from mere equality. Later tests hand a parent and
 * child pair to BuildDifference and read back what it kept. Values reach a child only by being
 * written to it; the parent serves for comparison and is not a fallback for reads.
 */
#include "Velmor/Serialization/Documents/CIncrementalMemDataObject.h"

#include "Velmor/Serialization/Buffers/CIncrementalDataBuffer.h"
#include "Velmor/Serialization/ISerialize.h"
#include "Velmor/Serialization/IWriteDataStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace Velmor::Serialization;

namespace
{

class CPair final : public ISerialize
{
public:
    // Nested in the tests as "pair": its x stays 1 while y goes from 2 to 5, so a difference
    // inside an object can be told from a replaced object.
    CPair(int x, int y) : mX(x), mY(y) {}
    bool SerializeTo(IWriteDataStream& stream) const override
    {
        return stream.WriteInt("x", mX) && stream.WriteInt("y", mY);
    }

private:
    int mX, mY;
};

// One value of every kind, the text and the bytes chosen by the caller.
void WriteAll(CIncrementalMemDataObject& object, const char* text, const char* bytes)
{
    object.WriteBool("bool", true);
    object.WriteInt("int", 1);
    object.WriteInt64("int64", std::int64_t(1) << 40);
    // NaN is not equal to itself under ==, so the child can share this buffer with its parent only
    // if floats are compared in some other way.
    object.WriteFloat("float", NAN);
    object.WriteDouble("double", 0.5);
    object.WriteString("text", text);
    object.WriteString("null", nullptr);
    object.WriteBinary("bytes", bytes, 2);
    object.WriteObject("pair", CPair(1, 2));
}

const char* const kAllNames[] = {"bool", "int", "int64", "float", "double", "text", "null", "bytes", "pair"};

} // namespace

TEST(CIncrementalMemDataObject, SharesEqualValuesWithItsParent)
{
    CIncrementalMemDataObject parent(nullptr);
    WriteAll(parent, "same", "ab");
    EXPECT_FALSE(parent.IsUnchanged());

    CIncrementalMemDataObject child(&parent, false, nullptr);
    // A child starts as unchanged although it holds nothing yet; rewriting equal values keeps that
    // state, and one differing write ends it.
    EXPECT_TRUE(child.IsUnchanged());
    WriteAll(child, "same", "ab");
    EXPECT_TRUE(child.IsUnchanged());
    for (const char* name : kAllNames)
    {
        SCOPED_TRACE(name);
        // These are pointer comparisons: the child must hold the very buffer of the parent, not an
        // equal copy.
        EXPECT_EQ(child.GetBuffer(name), parent.GetBuffer(name));
    }

    CIncrementalMemDataObject changed(&parent, false, nullptr);
    WriteAll(changed, "other", "ac");
    EXPECT_FALSE(changed.IsUnchanged());
    EXPECT_NE(changed.GetBuffer("text"), parent.GetBuffer("text"));
    EXPECT_NE(changed.GetBuffer("bytes"), parent.GetBuffer("bytes"));
    // The flag covers the whole object, but sharing is decided per value: "int" is still shared
    // after "text" and "bytes" have changed.
    EXPECT_EQ(changed.GetBuffer("int"), parent.GetBuffer("int"));

    // a kind change is a change even for an equal number
    CIncrementalMemDataObject kinds(&parent, false, nullptr);
    kinds.WriteDouble("int", 1.0);
    EXPECT_FALSE(kinds.IsUnchanged());
}

TEST(CIncrementalMemDataObject, ReadsOnlyItsOwnValues)
{
    CIncrementalMemDataObject parent(nullptr);
    parent.WriteInt("a", 1);
    // The address is only a marker to compare with GetContext later; the test does not dereference
    // it.
    CIncrementalMemDataObject child(&parent, false, reinterpret_cast<const void*>(0x8));
    int a = 0;
    EXPECT_FALSE(child.ReadInt("a", a));
    EXPECT_FALSE(child.HasValue("a"));
    child.WriteInt("a", 1);
    EXPECT_TRUE(child.ReadInt("a", a));
    double asDouble = 0;
    EXPECT_FALSE(child.ReadDouble("a", asDouble));
    EXPECT_EQ(child.GetContext(), reinterpret_cast<const void*>(0x8));
    EXPECT_FALSE(child.WriteInt(nullptr, 1));
    EXPECT_FALSE(child.WriteInt("", 1));
    // The two refused writes, with a null and an empty name, add nothing, so only "a" is counted.
    EXPECT_EQ(child.GetCount(), 1);

    // the shared value outlives the parent that wrote it
    CIncrementalMemDataObject* first = new CIncrementalMemDataObject(nullptr);
    first->WriteString("t", "kept");
    CIncrementalMemDataObject second(first, false, nullptr);
    second.WriteString("t", "kept");
    delete first;
    second.SetParent(nullptr);
    // With no parent left there is nothing to be unchanged against, so the flag turns false
    // although no value was written.
    EXPECT_FALSE(second.IsUnchanged());
    char* text = nullptr;
    ASSERT_TRUE(second.ReadString("t", text));
    EXPECT_STREQ(text, "kept");
    // ReadString hands out an array that the caller must release with delete[].
    delete[] text;
}

TEST(CIncrementalMemDataObject, DifferenceHoldsWhatChangedAndIsPartialWhenSomethingWasLeftOut)
{
    CIncrementalMemDataObject from(nullptr);
    from.WriteInt("same", 1);
    from.WriteInt("changed", 1);
    from.WriteObject("pair", CPair(1, 2));
    // The parent link to "from" is what makes the two neighbours, which BuildDifference requires.
    CIncrementalMemDataObject to(&from, false, nullptr);
    to.WriteInt("same", 1);
    to.WriteInt("changed", 2);
    to.WriteInt("added", 3);
    to.WriteObject("pair", CPair(1, 5));

    CIncrementalMemDataObject difference(nullptr);
    ASSERT_TRUE(CIncrementalMemDataObject::BuildDifference(from, to, difference));
    EXPECT_TRUE(difference.GetModeFlag());
    EXPECT_FALSE(difference.HasValue("same"));
    // The difference holds the buffers of "to" themselves, so building it copies neither of these
    // values.
    EXPECT_EQ(difference.GetBuffer("changed"), to.GetBuffer("changed"));
    EXPECT_EQ(difference.GetBuffer("added"), to.GetBuffer("added"));
    const CIncrementalMemDataObject* pair = difference.GetBuffer("pair")->GetObject();
    ASSERT_NE(pair, nullptr);
    // The nested pair is partial in its own right: x is 1 on both sides and left out, y went from
    // 2 to 5 and is kept.
    EXPECT_TRUE(pair->GetModeFlag());
    EXPECT_FALSE(pair->HasValue("x"));
    int y = 0;
    EXPECT_TRUE(pair->ReadInt("y", y));
    EXPECT_EQ(y, 5);

    // the other direction, and a difference where everything changed
    CIncrementalMemDataObject back(nullptr);
    ASSERT_TRUE(CIncrementalMemDataObject::BuildDifference(to, from, back));
    int changed = 0;
    EXPECT_TRUE(back.ReadInt("changed", changed));
    EXPECT_EQ(changed, 1);
    CIncrementalMemDataObject all(&from, false, nullptr);
    all.WriteInt("changed", 9);
    CIncrementalMemDataObject complete(nullptr);
    ASSERT_TRUE(CIncrementalMemDataObject::BuildDifference(from, all, complete));
    // "all" never wrote "same" or "pair", and their absence does not make the result partial. The
    // flag tells of equal values that were skipped, and here there were none.
    EXPECT_FALSE(complete.GetModeFlag());

    // only neighbours have a difference
    CIncrementalMemDataObject stranger(nullptr);
    CIncrementalMemDataObject untouched(nullptr);
    EXPECT_FALSE(CIncrementalMemDataObject::BuildDifference(stranger, to, untouched));
    EXPECT_EQ(untouched.GetCount(), 0);
}

TEST(CIncrementalMemDataObject, RemovingValuesDropsOnlyThisObjectsShare)
{
    CIncrementalMemDataObject parent(nullptr);
    parent.WriteInt("a", 1);
    CIncrementalMemDataObject child(&parent, false, nullptr);
    child.WriteInt("a", 1);
    child.RemoveAll();
    // An emptied child counts as changed until ResetUnchanged is called, which sets the flag back
    // without restoring any value.
    EXPECT_FALSE(child.IsUnchanged());
    EXPECT_EQ(child.GetCount(), 0);
    int a = 0;
    EXPECT_TRUE(parent.ReadInt("a", a));
    child.ResetUnchanged();
    EXPECT_TRUE(child.IsUnchanged());
    EXPECT_TRUE(child.RemoveValue("missing"));
    EXPECT_TRUE(child.RemoveValue(nullptr));
}
