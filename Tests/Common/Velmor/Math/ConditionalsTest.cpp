/*
 * Tests conditionals that evaluate a condition and then return one of two parts, for constants,
 * functions of one argument and surfaces. The cases fix which condition values count as true, that
 * the part not chosen is left uncomputed, and that clones and stored copies behave like their
 * source. The last test removes or nulls entries of a stream: a missing part is replaced by a
 * default and reported as failure, while a null record keeps the current part and counts as
 * success.
 */
#include "Velmor/Math/Conditionals.h"

#include "Common/Velmor/Math/RoundTrip.h"
#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/CConstantBinaryFunction.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Velmor::Math;
using Velmor::Math::Testing::RoundTrip;
using Velmor::Testing::CMemoryDataStream;
using L = FunctionsLibrary;

namespace
{
/** A constant that counts how often it was asked. */
class CCountingConstant final : public CConstant
{
public:
    explicit CCountingConstant(double value) : CConstant(value) {}
    // Counting happens in the override the conditional calls, so each evaluation of a part leaves
    // a trace.
    double GetValue() const override
    {
        ++calls;
        return CConstant::GetValue();
    }
    // Mutable because GetValue() is const and still has to count.
    mutable int calls = 0;
};
} // namespace

TEST(CConstantsIf, ChoosesByTheConditionAndComputesOnlyTheChosenPart)
{
    // Zero of either sign and NaN, which log(-1) produces, choose the false part; other values,
    // negative ones included, choose the true part. A plain comparison with zero would not be
    // enough, because NaN != 0 holds in C++ and would count as true.
    const struct
    {
        double condition;
        double expected;
    } cases[] = {{1.0, 2.0}, {0.0, 3.0}, {-0.0, 3.0}, {std::log(-1.0), 3.0}, {-4.0, 2.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.condition);
        // The conditional takes ownership, but the raw pointers are kept to read the counters.
        // They stay valid until conditional is destroyed at the end of this pass.
        auto* condition = new CCountingConstant(c.condition);
        auto* valueIfTrue = new CCountingConstant(2.0);
        auto* valueIfFalse = new CCountingConstant(3.0);
        CConstantsIf conditional(condition, valueIfTrue, valueIfFalse, true);
        EXPECT_EQ(conditional.GetValue(), c.expected);
        EXPECT_EQ(condition->calls, 1);
        // The value check above tells which part was chosen; a total of one call shows that the
        // other was never asked.
        EXPECT_EQ(valueIfTrue->calls + valueIfFalse->calls, 1);
    }
}

TEST(CFunctionsIf, EvaluatesThePartsAtTheSameArgument)
{
    // if(x > 0, 1, -1) as built by hand.
    CFunctionsIf sign(TFunction<&L::Identity>::GetInstance()->Clone(), new CConstantFunction(1.0),
                      new CConstantFunction(-1.0), true);
    EXPECT_EQ(sign.Evaluate(0.5), 1.0);
    EXPECT_EQ(sign.Evaluate(0.0), -1.0);
    EXPECT_EQ(sign.Evaluate(-0.5), 1.0) << "the identity is not a comparison: -0.5 is true";

    // Picks the larger argument: at (3, 2) the comparison holds and X gives 3, at (1, 2) it does
    // not and Y gives 2.
    CBinaryFunctionsIf pick(TBinaryFunction<&L::GreaterThan>::GetInstance()->Clone(),
                            TBinaryFunction<&L::X>::GetInstance()->Clone(),
                            TBinaryFunction<&L::Y>::GetInstance()->Clone(), true);
    EXPECT_EQ(pick.Evaluate(3.0, 2.0), 3.0);
    EXPECT_EQ(pick.Evaluate(1.0, 2.0), 2.0);
}

TEST(CFunctionsIf, RegistryObjectsWorkBeforeAnyRead)
{
    // The defaults must already form a working conditional. At 2.5 the result is the argument
    // itself, the surface gives the average (1 + 3) / 2 = 2, and the constant gives 0.
    const std::unique_ptr<IFunction> f(Velmor::Runtime::CreateTypedObject<IFunction>(CFunctionsIf::ClassId));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Evaluate(2.5), 2.5);
    const std::unique_ptr<IBinaryFunction> b(
        Velmor::Runtime::CreateTypedObject<IBinaryFunction>(CBinaryFunctionsIf::ClassId));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Evaluate(1.0, 3.0), 2.0);
    const std::unique_ptr<IConstant> c(Velmor::Runtime::CreateTypedObject<IConstant>(CConstantsIf::ClassId));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetValue(), 0.0);
}

TEST(CFunctionsIf, StoresAndReadsBackTheSameClass)
{
    CFunctionsIf conditional(TFunction<&L::Sin>::GetInstance()->Clone(), TFunction<&L::Square>::GetInstance()->Clone(),
                             new CConstantFunction(7.0), true);
    const std::unique_ptr<IFunction> read = RoundTrip<IFunction>(conditional);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetTypeId(), CFunctionsIf::ClassId);
    // The step 0.25 is exact in binary, so the loop hits x = 0 precisely. That is the only sample
    // where the sine is zero and the constant 7 is chosen; all others give the square.
    for (double x = -4.0; x <= 4.0; x += 0.25)
        EXPECT_EQ(read->Evaluate(x), conditional.Evaluate(x)) << x;

    const std::unique_ptr<IFunction> clone(conditional.Clone());
    {
        // Both objects are destroyed when this block ends, so a clone that owned the same parts as
        // its source would release them twice.
        CFunctionsIf temporary(TFunction<&L::Identity>::GetInstance()->Clone(), new CConstantFunction(1.0),
                               new CConstantFunction(2.0), true);
        const std::unique_ptr<IFunction> survivor(temporary.Clone());
        EXPECT_EQ(survivor->Evaluate(0.0), 2.0);
    }
    // sin(2) is not zero, so the square is chosen.
    EXPECT_EQ(clone->Evaluate(2.0), 4.0);
}

TEST(CFunctionsIf, MissingPartGetsTheDefaultAndReportsFailure)
{
    CMemoryDataStream stream;
    // The condition is always 1, which makes func2 the part that is returned. Removing that entry
    // therefore shows directly in the result.
    const CFunctionsIf stored(new CConstantFunction(1.0), new CConstantFunction(5.0), new CConstantFunction(6.0), true);
    ASSERT_TRUE(stored.SerializeTo(stream));
    stream.Remove("func2");
    CFunctionsIf target;
    EXPECT_FALSE(target.DeSerializeFrom(stream));
    EXPECT_TRUE(target.OwnsParts());
    EXPECT_NE(target.GetValueIfTrue(), TFunction<&L::Identity>::GetInstance()) << "a new default, never the shared one";
    // The identity now stands in for the missing part and returns 3.5, neither the stored 5 nor
    // the 6 of the other branch.
    EXPECT_EQ(target.Evaluate(3.5), 3.5);

    CMemoryDataStream binaryStream;
    const CBinaryFunctionsIf binaryStored(new CConstantBinaryFunction(1.0), new CConstantBinaryFunction(5.0),
                                          new CConstantBinaryFunction(6.0), true);
    ASSERT_TRUE(binaryStored.SerializeTo(binaryStream));
    binaryStream.Remove("func2");
    CBinaryFunctionsIf binaryTarget;
    EXPECT_FALSE(binaryTarget.DeSerializeFrom(binaryStream));
    // A surface falls back to the average: (1 + 4) / 2 = 2.5.
    EXPECT_EQ(binaryTarget.Evaluate(1.0, 4.0), 2.5);

    CMemoryDataStream constantStream;
    const CConstantsIf constantStored(new CConstant(1.0), new CConstant(5.0), new CConstant(6.0), true);
    ASSERT_TRUE(constantStored.SerializeTo(constantStream));
    constantStream.Remove("func2");
    CConstantsIf constantTarget;
    EXPECT_FALSE(constantTarget.DeSerializeFrom(constantStream));
    // A missing constant becomes 0; the stored 6 belongs to the branch that is not taken.
    EXPECT_EQ(constantTarget.GetValue(), 0.0);

    // Null parts keep the borrowed shared parts as owned copies.
    CMemoryDataStream nulls;
    for (const char* name : {"func1", "func2", "func3"})
        ASSERT_TRUE(nulls.WriteObject(name, Velmor::Serialization::CTypeSerializer(nullptr)));
    CFunctionsIf borrowing;
    EXPECT_TRUE(borrowing.DeSerializeFrom(nulls));
    EXPECT_NE(borrowing.GetCondition(), TFunction<&L::Identity>::GetInstance());
    EXPECT_EQ(borrowing.Evaluate(2.0), 2.0);
}
