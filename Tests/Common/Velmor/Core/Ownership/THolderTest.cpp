/*
 * Records construction and destruction in a shared string to prove that an object held by a
 * THolder base exists before a later base is built from it, and is destroyed after that base. The
 * log must outlive the objects, since their destructors still write to it.
 */
#include "Velmor/Core/Ownership/THolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct SOrderLog
{
    std::string log;
};

struct SHeld
{
    SOrderLog& order;
    int value;
    SHeld(SOrderLog& log, int v) : order(log), value(v) { order.log += "h+"; }
    ~SHeld() { order.log += "h-"; }
};

// Built over the held object: it must already exist when this base runs.
struct SUser
{
    SOrderLog& order;
    int seen;
    SUser(SOrderLog& log, const SHeld& held) : order(log), seen(held.value) { order.log += "u+"; }
    ~SUser() { order.log += "u-"; }
};

struct SHolderFirst : Velmor::Core::THolder<SHeld>, SUser
{
    // Bases are built in the order of the base list, not of this initializer list. THolder comes
    // first there and passes its arguments on to SHeld, so mHeld is complete when SUser reads the
    // value 7 from it.
    explicit SHolderFirst(SOrderLog& log) : THolder(log, 7), SUser(log, mHeld) {}
};

} // namespace

TEST(THolder, HeldObjectIsBuiltBeforeLaterBasesAndTornDownAfterThem)
{
    SOrderLog order;
    {
        SHolderFirst object(order);
        EXPECT_EQ(object.seen, 7);
        EXPECT_EQ(order.log, "h+u+");
    }
    EXPECT_EQ(order.log, "h+u+u-h-");
}

TEST(THolder, TeardownThroughTheHolderReleasesTheHeldObject)
{
    SOrderLog order;
    Velmor::Core::THolder<SHeld>* holder = new SHolderFirst(order);
    delete holder;
    EXPECT_EQ(order.log, "h+u+u-h-");
}
