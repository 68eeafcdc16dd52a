/*
 * Checks that the reference count decides when a shared value is destroyed. A new item starts with
 * one reference, AddRef and Release move the count, and the Release that takes it to zero destroys
 * both the item and the value it owns. CValue reports its destruction by incrementing an int that
 * lives in the test, so that int has to outlive the item. RefCountItemPtr does the same counting
 * through its copies, moves and assignments.
 */
#include "Velmor/Core/Ownership/RefCountItem.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Ownership/MTRefCountItem.h"
#include "Velmor/Core/Ownership/OwnedPtr.h"
#include "Velmor/Core/Ownership/RefCountItemPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Velmor::Core;

namespace
{
class IValue
{
public:
    virtual ~IValue() = default;
    virtual int Get() const = 0;
};

class CValue : public IValue
{
public:
    CValue(int value, int& destroyed) : mValue(value), mDestroyed(destroyed) {}
    ~CValue() override { ++mDestroyed; }
    int Get() const override { return mValue; }

private:
    int mValue;
    int& mDestroyed;
};

using CSharedValue = MTRefCountItem<const IValue&, OwnedPtr<IValue>>;
using CLocalValue = RefCountItem<IValue*, OwnedPtr<IValue>>;
} // namespace

TEST(MTRefCountItem, LastReleaseDestroysItemAndValueOnce)
{
    int destroyed = 0;
    IRefCountItem<const IValue&>* item = new CSharedValue(new CValue(42, destroyed));
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_EQ(item->GetItem().Get(), 42);
    // Both accessors return references here, so equal addresses prove that they lead to the one
    // held object and not to a copy.
    EXPECT_EQ(&item->GetValue(), &item->GetItem());

    item->AddRef();
    item->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(item->GetRefCount(), 1);
    item->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCountItem, HandsOutThePointerItOwns)
{
    int destroyed = 0;
    CValue* value = new CValue(3, destroyed);
    IRefCountItem<IValue*>* item = new CLocalValue(value);
    EXPECT_EQ(item->GetItem(), value);
    EXPECT_EQ(item->Get(), value);
    item->AddRef();
    EXPECT_EQ(item->GetRefCount(), 2);
    item->Release();
    item->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCountItem, KeepsItsOwnCopyOfAText)
{
    char text[] = "shared";
    RefCountItemPtr<const char*> holder(new RefCountItem<const char*, CCharString>(text));
    // Changing the source after construction shows whether the item copied the characters or only
    // kept the pointer.
    text[0] = 'X';
    EXPECT_STREQ(holder->GetItem(), "shared");
    RefCountItemPtr<const char*> copy(holder);
    EXPECT_EQ(copy->GetItem(), holder->GetItem());
    EXPECT_EQ(holder->GetRefCount(), 2);
}

TEST(RefCountItemPtr, CopiesShareAndTheLastHolderReleases)
{
    int destroyed = 0;
    {
        RefCountItemPtr<const IValue&> first(new CSharedValue(new CValue(1, destroyed)));
        std::vector<RefCountItemPtr<const IValue&>> copies(5, first);
        // One reference from first plus five from the copies in the vector.
        EXPECT_EQ(first->GetRefCount(), 6);

        RefCountItemPtr<const IValue&> other(new CSharedValue(new CValue(2, destroyed)));
        copies[0] = other;
        // Reassigning copies[0] gave back its reference to the first item, 6 - 1 = 5, and took one
        // on the second item, which now has 2.
        EXPECT_EQ(first->GetRefCount(), 5);
        copies[0] = copies[0];
        EXPECT_EQ(other->GetRefCount(), 2);

        // A move hands the reference over without counting, so the count stays at 2: moved and
        // copies[0].
        RefCountItemPtr<const IValue&> moved(std::move(other));
        EXPECT_FALSE(other);
        EXPECT_EQ(moved->GetRefCount(), 2);
        copies.clear();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(MTRefCountItem, CountsReferencesFromSeveralThreads)
{
    int destroyed = 0;
    auto* item = new CSharedValue(new CValue(0, destroyed));
    constexpr int threads = 4;
    constexpr int rounds = 10000;
    // Taken before the workers start: the closing Release of each thread gives one of these back,
    // so the count goes from 1 + 4 down to 1 and cannot reach zero while a worker still uses the
    // item.
    for (int i = 0; i < threads; ++i)
        item->AddRef();
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([item] {
            for (int r = 0; r < rounds; ++r)
            {
                item->AddRef();
                item->Release();
            }
            item->Release();
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(item->GetRefCount(), 1);
    item->Release();
    EXPECT_EQ(destroyed, 1);
}
