/*
 * Checks that copying a TOwnershipWithClone duplicates the pointee through its Clone method, while
 * moving transfers the pointer and leaves the source null. The copy owns its clone even if the
 * source only borrowed.
 */
#include "Velmor/Core/Ownership/TOwnershipWithClone.h"

#include <gtest/gtest.h>

#include <utility>

using Velmor::Core::TOwnershipWithClone;

namespace
{

/** The smallest cloneable interface: a constant function of one variable. */
class IFunction
{
public:
    virtual ~IFunction() = default;
    virtual double Evaluate(double x) const = 0;
    virtual IFunction* Clone() const = 0;
};

class CConstantFunction final : public IFunction
{
public:
    explicit CConstantFunction(double value) : mValue(value) {}
    double Evaluate(double) const override { return mValue; }
    IFunction* Clone() const override { return new CConstantFunction(mValue); }

private:
    double mValue;
};

using Holder = TOwnershipWithClone<const IFunction>;

} // namespace

TEST(TOwnershipWithClone, CopyingClonesAndOwnsTheClone)
{
    // Lives on the stack, so the holder must be given false: deleting this object would be
    // undefined behaviour.
    CConstantFunction borrowed(2.0);
    Holder original(&borrowed, false);
    Holder copy(original);
    ASSERT_NE(copy.Get(), &borrowed);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(copy->Evaluate(0.0), 2.0);

    Holder assigned;
    assigned = copy;
    // Different addresses show that assignment cloned too; a shared pointer would be deleted
    // twice, because both holders own theirs.
    ASSERT_NE(assigned.Get(), copy.Get());
    EXPECT_EQ(assigned->Evaluate(0.0), 2.0);

    Holder moved(std::move(assigned));
    EXPECT_EQ(assigned.Get(), nullptr);
    EXPECT_EQ(moved->Evaluate(0.0), 2.0);

    Holder empty;
    // With no pointee there is nothing to call Clone on, so the copy is null as well.
    Holder emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Get(), nullptr);
}
