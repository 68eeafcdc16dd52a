/*
 * Follows a pointee through TOwnership, which pairs a pointer with a flag saying whether to delete
 * it. CCountedShape counts its destructions in an int of the test, so both a leak and a double
 * delete show as a wrong number.
 */
#include "Velmor/Core/Ownership/TOwnership.h"

#include <gtest/gtest.h>

using namespace Velmor::Core;

namespace
{
class IShape
{
public:
    virtual ~IShape() = default;
};

class CCountedShape : public IShape
{
public:
    explicit CCountedShape(int& destroyed) : mDestroyed(destroyed) {}
    ~CCountedShape() override { ++mDestroyed; }

private:
    int& mDestroyed;
};
} // namespace

TEST(TOwnership, DestroysOnlyAnOwnedPointeeExactlyOnce)
{
    for (bool owned : {true, false})
    {
        SCOPED_TRACE(owned);
        int destroyed = 0;
        CCountedShape* shape = new CCountedShape(destroyed);
        {
            TOwnership<IShape> holder(shape, owned);
            EXPECT_EQ(holder.Get(), shape);
            EXPECT_EQ(holder.IsOwned(), owned);
        }
        EXPECT_EQ(destroyed, owned ? 1 : 0);
        // The holder left the borrowed shape alive, so the test has to delete it.
        if (!owned)
            delete shape;
    }
}

TEST(TOwnership, DestructionThroughIVoidReleasesThePointee)
{
    int destroyed = 0;
    IVoid* holder = new TOwnership<const IShape>(new CCountedShape(destroyed), true);
    delete holder;
    EXPECT_EQ(destroyed, 1);

    // Owning a null pointer is allowed, and destroying such a holder does nothing to a pointee.
    IVoid* empty = new TOwnership<IShape>(nullptr, true);
    delete empty;
}

TEST(TOwnership, SetReleasesThePreviousOwnedPointee)
{
    int destroyed = 0;
    TOwnership<IShape> holder(new CCountedShape(destroyed), true);
    IShape* same = holder.Get();
    // Setting the pointer already held must not delete it, or the holder would keep a dangling
    // pointer.
    holder.Set(same, true);
    EXPECT_EQ(destroyed, 0);

    holder.Set(new CCountedShape(destroyed), true);
    EXPECT_EQ(destroyed, 1);

    TOwnership<IShape> moved(std::move(holder));
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(destroyed, 1);

    IShape* detached = moved.Detach();
    EXPECT_EQ(moved.Get(), nullptr);
    // Detach clears the pointer but leaves the ownership flag set; the caller now has to delete
    // the shape.
    EXPECT_TRUE(moved.IsOwned());
    delete detached;
    EXPECT_EQ(destroyed, 2);
}
