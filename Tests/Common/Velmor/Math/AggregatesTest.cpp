/*
 * Checks the function aggregates: a composition that feeds the result of one slot into the next,
 * and folds that combine the results of their slots with a binary operation. Both keep numbered
 * slots that may be empty, and a flag decides whether the aggregate deletes its functions or
 * borrows them. The tests follow that flag through resizing, cloning, storing and reading, and
 * count destructor calls to see who released what. Reading works on an aggregate that already has
 * slots, so it may update, replace, add or keep functions.
 */
#include "Velmor/Math/Compositions.h"
#include "Velmor/Math/TFunctionsOperation.h"

#include "Common/Velmor/Math/RoundTrip.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/TFunction.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velmor::Math;
using Velmor::Math::Testing::RoundTrip;
using Velmor::Testing::CMemoryDataStream;
using L = FunctionsLibrary;

namespace
{
/** A function that counts how often it was destroyed, to see who releases what. */
class CCountedFunction final : public CConstantFunction
{
public:
    CCountedFunction(double value, int& destroyed) : CConstantFunction(value), mDestroyed(destroyed) {}
    ~CCountedFunction() override { ++mDestroyed; }
    // A constant gives the same result for any argument, so evaluating at 0 yields its value. The
    // clone reports to the same counter as the original.
    IFunction* Clone() const override { return new CCountedFunction(Evaluate(0.0), mDestroyed); }

private:
    // Must outlive the function and its clones, as their destructors write to it.
    int& mDestroyed;
};
} // namespace

TEST(CFunctionsComposition, AppliesSlotsInOrderAndSkipsEmptyOnes)
{
    CFunctionsComposition none;
    // Without a function to apply, the argument comes back unchanged; empty slots behave the same
    // way.
    EXPECT_EQ(none.Evaluate(3.0), 3.0);
    CFunctionsComposition empty(3, true);
    EXPECT_EQ(empty.Evaluate(3.0), 3.0);

    CFunctionsComposition chain(3, false);
    chain.SetFunction(0, TFunction<&L::Negate>::GetInstance());
    chain.SetFunction(2, TFunction<&L::Square>::GetInstance());
    // Slot 0 runs first: 3 becomes -3 and then 9. The opposite order would give -9.
    EXPECT_EQ(chain.Evaluate(3.0), 9.0);
    // The composition borrows the shared instances, so replacing a slot must not delete the
    // earlier one.
    chain.SetFunction(0, TFunction<&L::Exp>::GetInstance());
    chain.SetFunction(2, TFunction<&L::Log>::GetInstance());
    EXPECT_NEAR(chain.Evaluate(0.7), 0.7, 1e-15);
}

TEST(TFunctionsOperation, FoldsLeftToRight)
{
    // The values tell the fold directions apart: 12 - 3 - 2 is 7 but 12 - (3 - 2) is 11, and 12 /
    // 3 / 2 is 2 but 12 / (3 / 2) is 8. The folds must borrow these functions, which live on the
    // stack.
    CConstantFunction f0(12.0), f1(3.0), f2(2.0);
    const struct
    {
        const char* name;
        std::unique_ptr<TNFunctionsAggregate<IFunction>> fold;
        double expected;
    } cases[] = {
        {"Sum", std::make_unique<TFunctionsOperation<&L::Sum>>(3), 17.0},
        {"Difference", std::make_unique<TFunctionsOperation<&L::Difference>>(3), 7.0},
        {"Product", std::make_unique<TFunctionsOperation<&L::Product>>(3), 72.0},
        {"Division", std::make_unique<TFunctionsOperation<&L::Division>>(3), 2.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.fold->SetFunction(0, &f0);
        c.fold->SetFunction(1, &f1);
        c.fold->SetFunction(2, &f2);
        EXPECT_EQ(c.fold->Evaluate(0.0), c.expected);
    }

    TFunctionsOperation<&L::Sum> noSlot;
    // A fold without slots gives 0, unlike a composition, which returns its argument.
    EXPECT_EQ(noSlot.Evaluate(1.0), 0.0);
    // An empty first slot starts the fold at 0, so the product is 0 * 3 = 0 while the sum below is
    // 0 + 3 = 3.
    TFunctionsOperation<&L::Product> emptyFirst(2);
    emptyFirst.SetFunction(1, &f1);
    EXPECT_EQ(emptyFirst.Evaluate(1.0), 0.0);
    TFunctionsOperation<&L::Sum> emptyFirstSum(2);
    emptyFirstSum.SetFunction(1, &f1);
    EXPECT_EQ(emptyFirstSum.Evaluate(1.0), 3.0);
}

TEST(TNFunctionsAggregate, SetCountReleasesCutSlotsOnlyWhenOwned)
{
    int destroyed = 0;
    {
        TFunctionsOperation<&L::Sum> owned(3, true);
        for (int i = 0; i < 3; ++i)
            owned.SetFunction(i, new CCountedFunction(i, destroyed));
        ASSERT_TRUE(owned.SetCount(1));
        // Slots 1 and 2 were cut off and their functions deleted; slot 0 stays until the aggregate
        // goes.
        EXPECT_EQ(destroyed, 2);
        ASSERT_TRUE(owned.SetCount(3));
        // Growing again gives empty slots and must not bring back the deleted pointers.
        EXPECT_EQ(owned.GetFunction(1), nullptr);
        EXPECT_EQ(owned.GetFunction(2), nullptr);
        // A negative count is refused and leaves the slots as they were.
        EXPECT_FALSE(owned.SetCount(-1));
        EXPECT_EQ(owned.GetCount(), 3);
    }
    EXPECT_EQ(destroyed, 3);

    destroyed = 0;
    // These stand on the stack and outlive the inner block, so a count above 0 after it could come
    // only from the aggregate deleting what it borrowed.
    CCountedFunction a(1.0, destroyed), b(2.0, destroyed);
    {
        TFunctionsOperation<&L::Sum> borrowed(2, false);
        borrowed.SetFunction(0, &a);
        borrowed.SetFunction(1, &b);
        ASSERT_TRUE(borrowed.SetCount(0));
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(TNFunctionsAggregate, CloneOwnsClonesOfBorrowedFunctions)
{
    CFunctionsComposition composition(2, false);
    composition.SetFunction(0, TFunction<&L::Square>::GetInstance());
    composition.SetFunction(1, TFunction<&L::Negate>::GetInstance());
    const std::unique_ptr<IFunction> clone(composition.Clone());
    auto* copy = dynamic_cast<CFunctionsComposition*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // A clone owns its functions even when the original borrows them. It therefore needs copies of
    // its own, as deleting the shared instances would break their other users.
    EXPECT_TRUE(copy->IsOwned());
    EXPECT_NE(copy->GetFunction(0), TFunction<&L::Square>::GetInstance());
    EXPECT_EQ(copy->Evaluate(3.0), -9.0);
}

TEST(TNFunctionsAggregate, StoresItsSlotsAndIsRecreated)
{
    TFunctionsOperation<&L::Difference> fold(3, true);
    fold.SetFunction(0, new CConstantFunction(10.0));
    // The fold owns its slots, so it gets a clone and not the shared instance, which it would
    // delete.
    fold.SetFunction(2, TFunction<&L::Identity>::GetInstance()->Clone());
    const std::unique_ptr<IFunction> read = RoundTrip<IFunction>(fold);
    ASSERT_NE(read, nullptr);
    auto* copy = dynamic_cast<TFunctionsOperation<&L::Difference>*>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(copy->GetFunction(1), nullptr);
    // The empty slot 1 is stored, read back as empty and skipped: 10 - 4 = 6.
    EXPECT_EQ(copy->Evaluate(4.0), 6.0);
}

TEST(TNFunctionsAggregate, ReadingMoreItemsAddsSlotsAndNullItemsKeepOrLeaveEmpty)
{
    TFunctionsOperation<&L::Sum> stored(3, true);
    stored.SetFunction(0, new CConstantFunction(1.0));
    stored.SetFunction(2, new CConstantFunction(4.0));
    CMemoryDataStream stream;
    // The stream now holds 1, a null item and 4, and is read twice below.
    ASSERT_TRUE(stored.SerializeTo(stream));

    int destroyed = 0;
    // The plain pointers stay usable for comparison because the target is expected to keep both
    // objects alive.
    auto* sameClass = new CConstantFunction(50.0);
    auto* kept = new CCountedFunction(100.0, destroyed);
    TFunctionsOperation<&L::Sum> target(2, true);
    target.SetFunction(0, sameClass);
    target.SetFunction(1, kept);
    ASSERT_TRUE(target.DeSerializeFrom(stream));
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.GetFunction(0), sameClass) << "a record of the same class is read in place";
    EXPECT_EQ(sameClass->GetValue(), 1.0);
    EXPECT_EQ(target.GetFunction(1), kept) << "a null item keeps the slot";
    EXPECT_EQ(destroyed, 0);
    // The sum shows all three cases: 1 read in place, 100 kept and 4 in the added slot.
    EXPECT_EQ(target.Evaluate(0.0), 105.0);

    // A record of another class replaces the owned function, which is released.
    TFunctionsOperation<&L::Sum> replaced(1, true);
    replaced.SetFunction(0, new CCountedFunction(7.0, destroyed));
    TFunctionsOperation<&L::Sum> source(1, true);
    source.SetFunction(0, TFunction<&L::Square>::GetInstance()->Clone());
    CMemoryDataStream other;
    ASSERT_TRUE(source.SerializeTo(other));
    ASSERT_TRUE(replaced.DeSerializeFrom(other));
    EXPECT_EQ(destroyed, 1);
    // The slot now squares its argument, where the old function would have given 7.
    EXPECT_EQ(replaced.Evaluate(3.0), 9.0);

    // An item added by the read and stored as null stays empty.
    TFunctionsOperation<&L::Sum> fromEmpty;
    ASSERT_TRUE(fromEmpty.DeSerializeFrom(stream));
    EXPECT_EQ(fromEmpty.GetCount(), 3);
    EXPECT_EQ(fromEmpty.GetFunction(1), nullptr);
    // The same stream gives 1 + 4 = 5 here, as no earlier function fills the slot of the null
    // item.
    EXPECT_EQ(fromEmpty.Evaluate(0.0), 5.0);
}

TEST(TNFunctionsAggregate, BrokenListEmptiesTheAggregateUnlessPartial)
{
    TFunctionsOperation<&L::Sum> stored(2, true);
    stored.SetFunction(0, new CConstantFunction(1.0));
    stored.SetFunction(1, new CConstantFunction(2.0));
    CMemoryDataStream stream;
    ASSERT_TRUE(stored.SerializeTo(stream));
    // Spoils the type of one stored item, so no function can be made for it while the rest of the
    // list stays readable.
    stream.MakeChild("functions").MakeChild("item1").Set("type", std::string("{unknown}"));

    for (const bool modeFlag : {false, true})
    {
        SCOPED_TRACE(modeFlag);
        stream.SetModeFlag(modeFlag);
        TFunctionsOperation<&L::Sum> target(1, true);
        target.SetFunction(0, new CConstantFunction(9.0));
        // Without the mode flag the read fails and the old slot is dropped too, leaving a count of
        // 0. With the flag the read succeeds and the single slot remains.
        EXPECT_EQ(target.DeSerializeFrom(stream), modeFlag);
        EXPECT_EQ(target.GetCount(), modeFlag ? 1 : 0);
    }

    // A count the stream does not back fails at the first missing item.
    CMemoryDataStream huge;
    // Announces two billion items but holds none, and the target must end up empty.
    huge.MakeChild("functions").Set("itemCount", 2000000000);
    TFunctionsOperation<&L::Sum> target;
    EXPECT_FALSE(target.DeSerializeFrom(huge));
    EXPECT_EQ(target.GetCount(), 0);
    CMemoryDataStream negative;
    negative.MakeChild("functions").Set("itemCount", -1);
    EXPECT_FALSE(target.DeSerializeFrom(negative));
}

TEST(TNFunctionsAggregate, RegistryMakesEveryAggregateEmptyAndBorrowing)
{
    for (const char* id : {CFunctionsComposition::ClassId, TFunctionsOperation<&L::Sum>::ClassId,
                           TFunctionsOperation<&L::Difference>::ClassId, TFunctionsOperation<&L::Product>::ClassId,
                           TFunctionsOperation<&L::Division>::ClassId})
    {
        SCOPED_TRACE(id);
        const std::unique_ptr<IFunction> made(Velmor::Runtime::CreateTypedObject<IFunction>(id));
        ASSERT_NE(made, nullptr);
        // The cast to the common base lets one loop check five classes.
        auto* aggregate = dynamic_cast<TNFunctionsAggregate<IFunction>*>(made.get());
        ASSERT_NE(aggregate, nullptr);
        EXPECT_EQ(aggregate->GetCount(), 0);
        // Functions put into an aggregate fresh from the registry are not deleted by it.
        EXPECT_FALSE(aggregate->IsOwned());
    }
}
