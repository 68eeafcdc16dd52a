/*
 * Checks the containers under the audio code: sizes and masks of the circular buffer, the dirty
 * flag, and how value and pointer vectors treat their slots when the count changes. Reference
 * counts and addresses serve as evidence of what a slot holds.
 */
#include "Velmor/Containers/TPointersValueVector.h"
#include "Velmor/Containers/ValueVector.h"
#include "Velmor/Core/CDirty.h"
#include "Velmor/Core/Ownership/RefCountItem.h"
#include "Velmor/Core/Storage/TCircularBuffer.h"

#include <gtest/gtest.h>

using namespace Velmor;

TEST(TCircularBuffer, SizesArePowersOfTwo)
{
    // The size is the smallest power of two not below the count, except that 1 gives 2.
    const struct
    {
        int count, size;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {1000, 1024}, {1024, 1024}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        Core::TCircularBuffer<double> buffer;
        ASSERT_TRUE(buffer.SetSize(c.count));
        EXPECT_EQ(buffer.GetCount(), c.size);
        EXPECT_EQ(buffer.GetMask(), c.size - 1);
    }
    Core::TCircularBuffer<int> buffer;
    EXPECT_FALSE(buffer.SetSize(-1));
    // The next power of two above INT32_MAX is 2^31, which does not fit an int.
    EXPECT_FALSE(buffer.SetSize(INT32_MAX));
    EXPECT_EQ(buffer.GetCount(), 0);
}

TEST(CDirty, StartsClear)
{
    Core::CDirty flag;
    EXPECT_FALSE(flag.IsDirty());
    flag.SetDirty();
    EXPECT_TRUE(flag.IsDirty());
    flag.ClearDirty();
    EXPECT_FALSE(flag.IsDirty());
}

TEST(ValueVector, SharedItemsKeepTheirSlotsUntilStorageChanges)
{
    using CItem = Core::RefCountItem<const char*, Core::CCharString>;
    Containers::ValueVector<Core::IRefCountItem<const char*>*, Core::RefCountItemPtr<const char*>> items;
    ASSERT_TRUE(items.SetCount(3));
    auto* item = new CItem("text");
    items.SetValue(2, item);
    // One reference belongs to the test since new, the other to slot 2.
    EXPECT_EQ(item->GetRefCount(), 2);
    // One below the capacity: only the count moves, the slot keeps its reference.
    ASSERT_TRUE(items.SetCount(2));
    EXPECT_EQ(item->GetRefCount(), 2);
    ASSERT_TRUE(items.SetCount(3));
    EXPECT_EQ(items.GetValue(2), item);
    // New storage: the kept slots move over, the rest is released.
    ASSERT_TRUE(items.SetCount(1));
    // The test's own reference is left, so item must not be used after the Release below.
    EXPECT_EQ(item->GetRefCount(), 1);
    item->Release();

    Containers::ValueVector<const char*, Core::CCharString> texts;
    ASSERT_TRUE(texts.SetCount(2));
    texts.SetValue(0, "a");
    EXPECT_STREQ(texts.GetValue(0), "a");
    EXPECT_STREQ(texts.GetValue(1), "");
}

TEST(TPointersValueVector, NewSlotsAreEmpty)
{
    Containers::TPointersValueVector<Core::CDirty> pointers;
    Core::CDirty flag;
    ASSERT_TRUE(pointers.SetCount(1));
    pointers.SetValue(0, flag);
    ASSERT_TRUE(pointers.SetCount(3));
    EXPECT_EQ(&pointers.GetValue(0), &flag);
    // GetPointer serves for the empty slot because GetValue returns a reference, which cannot be
    // null.
    EXPECT_EQ(pointers.GetPointer(2), nullptr);
}
