/*
 * Tests objects that join two operands through a binary function, and compositions that apply one
 * function to the result of another. Each group is checked for its computed value, for surviving a
 * store and load through RoundTrip, and for the state left behind by an incomplete stream. Many
 * cases borrow the shared GetInstance() objects by passing false as the last argument, so
 * comparing a getter with the same instance later shows whether a read replaced the part with a
 * copy. CMemoryDataStream(true) starts a stream in partial mode, where a missing entry normally
 * does not fail the read; removed entries and null records drive the other paths.
 */
#include "Velmor/Math/Combinations.h"
#include "Velmor/Math/Compositions.h"

#include "Common/Velmor/Math/RoundTrip.h"
#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Velmor::Math;
using Velmor::Math::Testing::RoundTrip;
using Velmor::Testing::CMemoryDataStream;
using L = FunctionsLibrary;

namespace
{
/** Notes the order in which it is evaluated. */
class COrderFunction final : public CConstantFunction
{
public:
    COrderFunction(double value, std::vector<double>& order) : CConstantFunction(value), mOrder(order) {}
    // Logs the function's own constant as its label, so the log identifies the operand whatever
    // argument it receives.
    double Evaluate(double x) const override
    {
        mOrder.push_back(GetValue());
        return CConstantFunction::Evaluate(x);
    }

private:
    // Held by reference so that two operands can write into one log; the vector must outlive both
    // functions.
    std::vector<double>& mOrder;
};
} // namespace

TEST(CFunctionsCombination, CombinesTheOperandsFirstOperandFirst)
{
    std::vector<double> order;
    COrderFunction first(8.0, order), second(2.0, order);
    // The operands live on the stack and the combine function is shared, so the combination must
    // not own them. Division exposes a swap: 8 / 2 is 4, while 2 / 8 would be 0.25.
    CFunctionsCombination combination(&first, &second, TBinaryFunction<&L::Division>::GetInstance(), false);
    EXPECT_EQ(combination.Evaluate(0.0), 4.0);
    EXPECT_EQ(order, (std::vector<double>{8.0, 2.0}));

    EXPECT_EQ(CFunctionsCombination().Evaluate(3.0), 3.0) << "average of two identities";
    EXPECT_EQ(CBinaryFunctionsCombination().Evaluate(1.0, 3.0), 2.0);
    EXPECT_EQ(CConstantsCombination().GetValue(), 0.0);

    // Difference is sensitive to order as well: X gives 1, Y gives 2, and 1 - 2 is -1.
    CBinaryFunctionsCombination surface(TBinaryFunction<&L::X>::GetInstance(), TBinaryFunction<&L::Y>::GetInstance(),
                                        TBinaryFunction<&L::Difference>::GetInstance(), false);
    EXPECT_EQ(surface.Evaluate(1.0, 2.0), -1.0);
    // With true the combination releases its parts, so it gets a clone of the shared Power and
    // never the instance itself. The result is 2 ^ 5 = 32; swapped operands would give 25.
    CConstantsCombination constant(new CConstant(2.0), new CConstant(5.0),
                                   TBinaryFunction<&L::Power>::GetInstance()->Clone(), true);
    EXPECT_EQ(constant.GetValue(), 32.0);
}

TEST(CFunctionsCombination, ClonesStoresAndIsRecreated)
{
    // Nothing is owned here, not even the newly allocated constant, which the test has to delete
    // itself.
    CFunctionsCombination combination(TFunction<&L::Square>::GetInstance(), new CConstantFunction(1.0),
                                      TBinaryFunction<&L::Sum>::GetInstance(), false);
    const std::unique_ptr<IFunction> clone(combination.Clone());
    // A clone owns its parts even when its source only borrows them. The next check confirms that
    // the shared Square was copied and not just referenced.
    EXPECT_TRUE(static_cast<CFunctionsCombination*>(clone.get())->IsOwned());
    EXPECT_NE(static_cast<CFunctionsCombination*>(clone.get())->GetFunc1(), TFunction<&L::Square>::GetInstance());
    // Square gives 9 and the constant adds 1.
    EXPECT_EQ(clone->Evaluate(3.0), 10.0);
    const std::unique_ptr<IFunction> read = RoundTrip<IFunction>(combination);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Evaluate(3.0), 10.0);
    // This must follow the last use of combination, which keeps a dangling pointer afterwards. Its
    // destructor leaves the pointer alone because the combination owns nothing, and clone and read
    // have constants of their own.
    delete combination.GetFunc2(); // borrowed by the combination

    CConstantsCombination constant(new CConstant(2.0), new CConstant(5.0),
                                   TBinaryFunction<&L::Product>::GetInstance()->Clone(), true);
    const std::unique_ptr<IConstant> readConstant = RoundTrip<IConstant>(constant);
    ASSERT_NE(readConstant, nullptr);
    EXPECT_EQ(readConstant->GetValue(), 10.0);
}

TEST(CFunctionsCombination, MissingCombineFunctionBecomesANewAverage)
{
    CFunctionsCombination combination(TFunction<&L::Square>::GetInstance(), TFunction<&L::Negate>::GetInstance(),
                                      TBinaryFunction<&L::Sum>::GetInstance(), false);
    CMemoryDataStream stream;
    ASSERT_TRUE(combination.SerializeTo(stream));
    // Only the combine function goes missing; both operands can still be read from the stream.
    stream.Remove("combineFunction");

    // Reading into a combination over shared instances must never release them.
    EXPECT_FALSE(combination.DeSerializeFrom(stream));
    // A failed read still leaves a complete object that owns its parts. That is why the fallback
    // average has to be a new object: the destructor would otherwise delete the shared instance.
    EXPECT_TRUE(combination.IsOwned());
    EXPECT_NE(combination.GetCombineFunction(), TBinaryFunction<&L::Average>::GetInstance());
    // The ids are compared as text, since the pointer check above already requires a different
    // object of the same class.
    EXPECT_STREQ(combination.GetCombineFunction()->GetTypeId(), TBinaryFunction<&L::Average>::ClassId);
    EXPECT_EQ(combination.Evaluate(3.0), 3.0) << "the average of 9 and -3";
}

TEST(CFunctionsCombination, PartialStreamKeepsOperandsAndNullRecordsKeepThemOwned)
{
    CFunctionsCombination combination(TFunction<&L::Square>::GetInstance(), TFunction<&L::Negate>::GetInstance(),
                                      TBinaryFunction<&L::Sum>::GetInstance(), false);
    // The stream holds no entries at all, and partial mode turns each missing part into "keep what
    // is there".
    CMemoryDataStream partial(true);
    EXPECT_TRUE(combination.DeSerializeFrom(partial));
    EXPECT_TRUE(combination.IsOwned());
    EXPECT_NE(combination.GetFunc1(), TFunction<&L::Square>::GetInstance());
    // The sum was kept: 9 + -3 = 6. A fallback to the average would have given 3.
    EXPECT_EQ(combination.Evaluate(3.0), 6.0);

    CFunctionsCombination borrowing(TFunction<&L::Square>::GetInstance(), TFunction<&L::Negate>::GetInstance(),
                                    TBinaryFunction<&L::Sum>::GetInstance(), false);
    CMemoryDataStream nulls;
    // Here the entries exist but each describes a null object, which is a different case from a
    // missing entry. This stream is not in partial mode, yet the read below succeeds and keeps the
    // old parts as owned copies.
    for (const char* name : {"func1", "func2", "combineFunction"})
        ASSERT_TRUE(nulls.WriteObject(name, Velmor::Serialization::CTypeSerializer(nullptr)));
    EXPECT_TRUE(borrowing.DeSerializeFrom(nulls));
    EXPECT_NE(borrowing.GetFunc1(), TFunction<&L::Square>::GetInstance());
    EXPECT_EQ(borrowing.Evaluate(3.0), 6.0);
}

TEST(CBinaryFunctionComposition, AppliesTheFunctionToTheSurface)
{
    // The surface is evaluated first and the function is applied to its result: (1 + 2) squared is
    // 9. Squaring each argument first would give 5.
    CBinaryFunctionComposition composition(TFunction<&L::Square>::GetInstance(),
                                           TBinaryFunction<&L::Sum>::GetInstance(), false);
    EXPECT_EQ(composition.Evaluate(1.0, 2.0), 9.0);
    EXPECT_EQ(CBinaryFunctionComposition().Evaluate(1.0, 2.0), 1.5);

    const std::unique_ptr<IBinaryFunction> read = RoundTrip<IBinaryFunction>(composition);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Evaluate(1.0, 2.0), 9.0);

    // Outside partial mode a read without entries fails, and the composition returns to the shared
    // identity and average. The combination above differs here, as it creates new default objects.
    CMemoryDataStream empty;
    EXPECT_FALSE(composition.DeSerializeFrom(empty));
    EXPECT_EQ(composition.GetFunction(), TFunction<&L::Identity>::GetInstance());
    EXPECT_EQ(composition.GetBinaryFunction(), TBinaryFunction<&L::Average>::GetInstance());
    CMemoryDataStream partial(true);
    EXPECT_TRUE(composition.DeSerializeFrom(partial));
}

TEST(CConstantComposition, ComputesAndFailsWithoutAConstantEvenOnPartialStreams)
{
    // The composition owns both parts, hence the clone of the shared Square.
    CConstantComposition composition(TFunction<&L::Square>::GetInstance()->Clone(), new CConstant(3.0), true);
    EXPECT_EQ(composition.GetValue(), 9.0);
    const std::unique_ptr<IConstant> read = RoundTrip<IConstant>(composition);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValue(), 9.0);
    // The temporary owns its parts and dies at the end of this statement, so composition must end
    // up with parts that outlive it. The read at the end of the test then works on this assigned
    // object.
    composition = CConstantComposition(TFunction<&L::Square>::GetInstance()->Clone(), new CConstant(3.0), true);

    // Partial mode usually forgives a missing entry, but the constant is required: the read below
    // reports failure even so. The target still gets a constant of value 0, so it can be evaluated
    // afterwards.
    CMemoryDataStream stream(true);
    const CConstantComposition defaults;
    ASSERT_TRUE(defaults.SerializeTo(stream));
    stream.Remove("constFunction");
    CConstantComposition target;
    EXPECT_FALSE(target.DeSerializeFrom(stream));
    ASSERT_NE(target.GetConstFunction(), nullptr);
    EXPECT_EQ(target.GetConstFunction()->GetValue(), 0.0);

    // The same stream, still without its constant, is now read in full mode. The target held 3
    // squared = 9 before, so a result of 0 shows that the old constant was not kept.
    stream.SetModeFlag(false);
    EXPECT_FALSE(composition.DeSerializeFrom(stream));
    EXPECT_EQ(composition.GetValue(), 0.0) << "the constant fell back to a new zero";
}

TEST(Combinations, RegistryDefaults)
{
    // CreateTypedObject knows the class only by its id and returns an object the caller must
    // delete. Each object has to be usable at once, without a read to supply its parts.
    const std::unique_ptr<IFunction> f(Velmor::Runtime::CreateTypedObject<IFunction>(CFunctionsCombination::ClassId));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Evaluate(2.0), 2.0);
    const std::unique_ptr<IBinaryFunction> b(
        Velmor::Runtime::CreateTypedObject<IBinaryFunction>(CBinaryFunctionsCombination::ClassId));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Evaluate(2.0, 4.0), 3.0);
    const std::unique_ptr<IConstant> c(Velmor::Runtime::CreateTypedObject<IConstant>(CConstantsCombination::ClassId));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetValue(), 0.0);
    const std::unique_ptr<IBinaryFunction> bc(
        Velmor::Runtime::CreateTypedObject<IBinaryFunction>(CBinaryFunctionComposition::ClassId));
    ASSERT_NE(bc, nullptr);
    // The default composition passes the average through the identity: (2 + 4) / 2 = 3.
    EXPECT_EQ(bc->Evaluate(2.0, 4.0), 3.0);
    const std::unique_ptr<IConstant> cc(Velmor::Runtime::CreateTypedObject<IConstant>(CConstantComposition::ClassId));
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->GetValue(), 0.0);
}
