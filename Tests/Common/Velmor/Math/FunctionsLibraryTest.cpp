/*
 * Checks a library of scalar math functions at three levels: the plain static functions, the
 * objects that wrap them behind IFunction or IBinaryFunction, and the tables that find them by
 * formula name. Rows of arguments and expected results fix the values, with NaN and infinity among
 * them, and inverse pairs are run there and back. The object tests then compare what the registry
 * or a name lookup makes with the shared instance or the plain function. The value rows and the
 * two instance lists are written by hand, so a new function has to be added to both.
 */
#include "Velmor/Math/FunctionsLibrary.h"

#include "Support/CMemoryDataStream.h"
#include "Velmor/Math/FunctionsLibraryTable.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"
#include "Velmor/Serialization/TypeSerializers/CTypeSerializer.h"
#include "Velmor/Serialization/TypeSerializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Velmor::Math;
using L = FunctionsLibrary;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Picks the comparison from the expected value. NaN differs even from itself, so it needs isnan,
// and the difference of two equal infinities is NaN, which no tolerance covers, so infinities are
// compared exactly. A tolerance of 0 also asks for an exact match, though 0.0 and -0.0 still count
// as equal.
void ExpectSame(double actual, double expected, double tolerance)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else if (std::isinf(expected) || tolerance == 0.0)
        EXPECT_EQ(actual, expected);
    else
        EXPECT_NEAR(actual, expected, tolerance);
}

// Lists the shared unary objects by hand; a function left out here escapes the identifier and
// registry test. The pointers are borrowed, so callers must not delete them.
std::vector<IFunction*> AllUnaryInstances()
{
    return {TFunction<&L::Identity>::GetInstance(),
            TFunction<&L::Negate>::GetInstance(),
            TFunction<&L::Square>::GetInstance(),
            TFunction<&L::SquareRoot>::GetInstance(),
            TFunction<&L::SignedSquare>::GetInstance(),
            TFunction<&L::SignedSquareRoot>::GetInstance(),
            TFunction<&L::NormSymSquare>::GetInstance(),
            TFunction<&L::NormSymSquareRoot>::GetInstance(),
            TFunction<&L::Exp>::GetInstance(),
            TFunction<&L::Log>::GetInstance(),
            TFunction<&L::NormExp>::GetInstance(),
            TFunction<&L::NormLog>::GetInstance(),
            TFunction<&L::NormExp1>::GetInstance(),
            TFunction<&L::NormLog1>::GetInstance(),
            TFunction<&L::NormExp2>::GetInstance(),
            TFunction<&L::NormLog2>::GetInstance(),
            TFunction<&L::NormExp3>::GetInstance(),
            TFunction<&L::NormLog3>::GetInstance(),
            TFunction<&L::TodB>::GetInstance(),
            TFunction<&L::FromdB>::GetInstance(),
            TFunction<&L::Not>::GetInstance(),
            TFunction<&L::Cos>::GetInstance(),
            TFunction<&L::Sin>::GetInstance(),
            TFunction<&L::Tan>::GetInstance(),
            TFunction<&L::Cosh>::GetInstance(),
            TFunction<&L::Sinh>::GetInstance(),
            TFunction<&L::Tanh>::GetInstance(),
            TFunction<&L::Floor>::GetInstance(),
            TFunction<&L::Ceil>::GetInstance(),
            TFunction<&L::Round>::GetInstance(),
            TFunction<&L::Abs>::GetInstance()};
}

std::vector<IBinaryFunction*> AllBinaryInstances()
{
    return {TBinaryFunction<&L::Average>::GetInstance(),     TBinaryFunction<&L::Max>::GetInstance(),
            TBinaryFunction<&L::Min>::GetInstance(),         TBinaryFunction<&L::Sum>::GetInstance(),
            TBinaryFunction<&L::Difference>::GetInstance(),  TBinaryFunction<&L::Product>::GetInstance(),
            TBinaryFunction<&L::Power>::GetInstance(),       TBinaryFunction<&L::Division>::GetInstance(),
            TBinaryFunction<&L::Module>::GetInstance(),      TBinaryFunction<&L::Distance>::GetInstance(),
            TBinaryFunction<&L::Equality>::GetInstance(),    TBinaryFunction<&L::NotEqual>::GetInstance(),
            TBinaryFunction<&L::LowerThan>::GetInstance(),   TBinaryFunction<&L::LowerThanEqual>::GetInstance(),
            TBinaryFunction<&L::GreaterThan>::GetInstance(), TBinaryFunction<&L::GreaterThanEqual>::GetInstance(),
            TBinaryFunction<&L::And>::GetInstance(),         TBinaryFunction<&L::Or>::GetInstance(),
            TBinaryFunction<&L::Modulo>::GetInstance(),      TBinaryFunction<&L::X>::GetInstance(),
            TBinaryFunction<&L::Y>::GetInstance(),           TBinaryFunction<&L::BitValue>::GetInstance()};
}
} // namespace

TEST(FunctionsLibrary, UnaryFunctionsGiveTheirValues)
{
    // The rows fix the choices at the edges. SquareRoot gives 0 for -4 but passes NaN on, while
    // Log(-1) is NaN. Round takes halves away from zero (2.5 to 3, -2.5 to -3) and stops at the
    // 32-bit integer limits, so 1e12 becomes 2147483647. Not gives 1 for both zeros and 0 for NaN.
    // The NormSymSquare rows fit 0.5 plus or minus 2 * (x - 0.5)^2: 0.25 gives 0.5 - 0.125 =
    // 0.375.
    const struct
    {
        const char* name;
        double (*f)(double);
        double x;
        double expected;
        // Zero demands the exact double. The other rows pass through rounding or have an expected
        // value written with few digits, such as 0.501187 for 10^(-6/20), so their tolerance
        // follows the digits given.
        double tolerance;
    } cases[] = {
        {"Identity", L::Identity, -3.5, -3.5, 0},
        {"Negate", L::Negate, 2.0, -2.0, 0},
        {"Square", L::Square, -3.0, 9.0, 0},
        {"SquareRoot", L::SquareRoot, 9.0, 3.0, 0},
        {"SquareRoot", L::SquareRoot, -4.0, 0.0, 0},
        {"SquareRoot", L::SquareRoot, kNaN, kNaN, 0},
        {"SignedSquare", L::SignedSquare, -3.0, -9.0, 0},
        {"SignedSquareRoot", L::SignedSquareRoot, -4.0, -2.0, 0},
        {"SignedSquareRoot", L::SignedSquareRoot, 4.0, 2.0, 0},
        {"NormSymSquare", L::NormSymSquare, 0.25, 0.375, 1e-15},
        {"NormSymSquare", L::NormSymSquare, 0.75, 0.625, 1e-15},
        {"NormSymSquareRoot", L::NormSymSquareRoot, 0.375, 0.25, 1e-15},
        {"Exp", L::Exp, 1.0, M_E, 1e-15},
        {"Log", L::Log, M_E, 1.0, 1e-15},
        {"Log", L::Log, 0.0, -kInf, 0},
        {"Log", L::Log, -1.0, kNaN, 0},
        {"NormExp", L::NormExp, 1.0, 1.0, 1e-15},
        {"NormLog", L::NormLog, 1.0, 1.0, 1e-15},
        {"NormExp3", L::NormExp3, 0.5, 0.0306386, 1e-7},
        {"TodB", L::TodB, 10.0, 20.0, 1e-12},
        {"TodB", L::TodB, 0.0, -kInf, 0},
        {"FromdB", L::FromdB, -6.0, 0.501187, 1e-6},
        {"FromdB", L::FromdB, 20.0, 10.0, 1e-12},
        {"Not", L::Not, 0.0, 1.0, 0},
        {"Not", L::Not, -0.0, 1.0, 0},
        {"Not", L::Not, 5.0, 0.0, 0},
        {"Not", L::Not, kNaN, 0.0, 0},
        {"Cos", L::Cos, 0.0, 1.0, 0},
        {"Sin", L::Sin, M_PI / 2, 1.0, 1e-15},
        {"Tan", L::Tan, M_PI / 4, 1.0, 1e-15},
        {"Cosh", L::Cosh, 0.0, 1.0, 0},
        {"Sinh", L::Sinh, 0.0, 0.0, 0},
        {"Tanh", L::Tanh, 100.0, 1.0, 0},
        {"Floor", L::Floor, -1.5, -2.0, 0},
        {"Ceil", L::Ceil, -1.5, -1.0, 0},
        {"Round", L::Round, 2.5, 3.0, 0},
        {"Round", L::Round, -2.5, -3.0, 0},
        {"Round", L::Round, 0.49, 0.0, 0},
        {"Round", L::Round, 0.0, 0.0, 0},
        {"Round", L::Round, 1e12, 2147483647.0, 0},
        {"Round", L::Round, -1e12, -2147483648.0, 0},
        {"Round", L::Round, kNaN, kNaN, 0},
        {"Abs", L::Abs, -2.0, 2.0, 0},
    };
    for (const auto& c : cases)
    {
        // The loop goes on after a failed row, so the trace is what tells which function and
        // argument failed.
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ")");
        ExpectSame(c.f(c.x), c.expected, c.tolerance);
    }
    // The sign of zero is tested apart because 0.0 == -0.0 would let a table row pass either way.
    // Negating by 0.0 - x would give +0.0 here and fail.
    EXPECT_TRUE(std::signbit(L::Negate(0.0))) << "negation flips the sign bit";
    // An absolute value written as x < 0 ? -x : x would return -0.0 unchanged, since -0.0 is not
    // below zero.
    EXPECT_FALSE(std::signbit(L::Abs(-0.0)));
}

TEST(FunctionsLibrary, BinaryFunctionsGiveTheirValues)
{
    // Argument order matters with NaN: Max(NaN, 4) is 4 but Max(4, NaN) is NaN, as when a failed
    // comparison selects the second argument. And and Or treat NaN as false and other nonzero
    // numbers, negative ones too, as true. Modulo keeps the sign of its first argument, so -7 and
    // 3 give -1. The BitValue rows fit a nonzero test of x & (2 * y) on whole numbers, not of bit
    // number y: (6, 3) is 6 & 6 and gives 1, (8, 3) is 8 & 6 and gives 0, and (4.9, 2.7) is 4 & 4.
    const struct
    {
        const char* name;
        double (*f)(double, double);
        double x, y, expected;
    } cases[] = {
        {"Average", L::Average, 1, 4, 2.5},
        {"Max", L::Max, 1, 4, 4},
        {"Max", L::Max, kNaN, 4, 4},
        {"Max", L::Max, 4, kNaN, kNaN},
        {"Min", L::Min, 1, 4, 1},
        {"Min", L::Min, kNaN, 4, 4},
        {"Sum", L::Sum, 1, 4, 5},
        {"Difference", L::Difference, 1, 4, -3},
        {"Product", L::Product, 3, 4, 12},
        {"Power", L::Power, 2, 10, 1024},
        {"Division", L::Division, 1, 4, 0.25},
        {"Division", L::Division, 1, 0, kInf},
        {"Module", L::Module, 3, 4, 5},
        {"Distance", L::Distance, 3, 5, 2},
        {"Equality", L::Equality, 2, 2, 1},
        {"Equality", L::Equality, kNaN, kNaN, 0},
        {"NotEqual", L::NotEqual, 2, 2, 0},
        {"NotEqual", L::NotEqual, kNaN, kNaN, 1},
        {"LowerThan", L::LowerThan, 1, 2, 1},
        {"LowerThan", L::LowerThan, kNaN, 2, 0},
        {"LowerThanEqual", L::LowerThanEqual, 2, 2, 1},
        {"GreaterThan", L::GreaterThan, 2, 2, 0},
        {"GreaterThan", L::GreaterThan, 3, kNaN, 0},
        {"GreaterThanEqual", L::GreaterThanEqual, 2, 2, 1},
        {"And", L::And, 2, -1, 1},
        {"And", L::And, 1, 0, 0},
        {"And", L::And, kNaN, 1, 0},
        {"Or", L::Or, 0, 2, 1},
        {"Or", L::Or, 0, 0, 0},
        {"Or", L::Or, kNaN, 0, 0},
        {"Modulo", L::Modulo, -7, 3, -1},
        {"Modulo", L::Modulo, 7, 3, 1},
        {"X", L::X, 1, 2, 1},
        {"Y", L::Y, 1, 2, 2},
        {"BitValue", L::BitValue, 6, 1, 1},
        {"BitValue", L::BitValue, 6, 3, 1},
        {"BitValue", L::BitValue, 8, 3, 0},
        {"BitValue", L::BitValue, 5, 0, 0},
        {"BitValue", L::BitValue, 4.9, 2.7, 1},
        {"BitValue", L::BitValue, 1e300, 1e300, 1},
        {"BitValue", L::BitValue, kNaN, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        // Every expected value in this table is a whole number, a short binary fraction, an
        // infinity or NaN, so no tolerance is needed.
        ExpectSame(c.f(c.x, c.y), c.expected, 0.0);
    }
}

TEST(FunctionsLibrary, PairsAreInversesOfEachOther)
{
    const struct
    {
        const char* name;
        double (*f)(double);
        double (*inverse)(double);
        // The range must be one on which the function can be undone. Square starts at 0 because
        // its root loses the sign, whereas SignedSquare keeps it and can run from -3 to 3.
        double from, to;
    } pairs[] = {
        {"NormExp", L::NormExp, L::NormLog, 0, 1},
        {"NormExp1", L::NormExp1, L::NormLog1, 0, 1},
        {"NormExp2", L::NormExp2, L::NormLog2, 0, 1},
        {"NormExp3", L::NormExp3, L::NormLog3, 0, 1},
        {"NormSymSquare", L::NormSymSquare, L::NormSymSquareRoot, 0, 1},
        {"SignedSquare", L::SignedSquare, L::SignedSquareRoot, -3, 3},
        {"Square", L::Square, L::SquareRoot, 0, 3},
        {"FromdB", L::FromdB, L::TodB, -60, 12},
    };
    for (const auto& p : pairs)
    {
        SCOPED_TRACE(p.name);
        for (int i = 0; i <= 16; ++i)
        {
            // Gives 17 evenly spaced points with both ends included. For SignedSquare i = 4 gives
            // -3 + 6 * 4 / 16 = -1.5. The factors are doubles, so i / 16 is not cut to a whole
            // number.
            const double x = p.from + (p.to - p.from) * i / 16.0;
            EXPECT_NEAR(p.inverse(p.f(x)), x, 1e-9) << x;
        }
    }
    // The normalised curves must keep both ends of 0 to 1 in place. The inverse check alone would
    // not show a shift that a function and its inverse share.
    for (double (*f)(double) : {L::NormExp, L::NormExp1, L::NormExp2, L::NormExp3, L::NormLog, L::NormLog1, L::NormLog2,
                                L::NormLog3, L::NormSymSquare, L::NormSymSquareRoot})
    {
        EXPECT_NEAR(f(0.0), 0.0, 1e-15);
        EXPECT_NEAR(f(1.0), 1.0, 1e-15);
    }
    // 0.5 is where the two halves of the symmetric curves meet, so it has to map to itself exactly
    // from both functions.
    EXPECT_EQ(L::NormSymSquare(0.5), 0.5);
    EXPECT_EQ(L::NormSymSquareRoot(0.5), 0.5);
}

TEST(FunctionsLibrary, NormalizeAndDenormalize)
{
    // (15 - 10) / (20 - 10) is 0.5, and with the bounds swapped (15 - 20) / (10 - 20) is 0.5
    // again, so a reversed range needs no sorting.
    EXPECT_EQ(Normalize(15, 10, 20), 0.5);
    EXPECT_EQ(Normalize(15, 20, 10), 0.5);
    // An empty range would divide by zero; the expected result is the bare difference, 15 - 10 =
    // 5.
    EXPECT_EQ(Normalize(15, 10, 10), 5);
    EXPECT_EQ(Normalize(15, 10, kNaN), 5) << "an undefined range acts as an empty one";
    EXPECT_EQ(Denormalize(0.5, 10, 20), 15);
    // -3 lies 5 above -8 in a range of 10, so it goes to 0.5 and back as -8 + 0.5 * 10.
    EXPECT_EQ(Denormalize(Normalize(-3, -8, 2), -8, 2), -3);
}

TEST(TFunction, EachClassHasItsOwnIdentifierAndIsRegistered)
{
    // One set serves both loops, so a unary and a binary class may not share an identifier either.
    std::set<std::string> ids;
    for (IFunction* instance : AllUnaryInstances())
    {
        SCOPED_TRACE(instance->GetTypeId());
        EXPECT_TRUE(ids.insert(instance->GetTypeId()).second) << "identifier used twice";
        // The registry hands over a new object that the caller owns, unlike the shared instance it
        // is compared with.
        const std::unique_ptr<IFunction> created(Velmor::Runtime::CreateTypedObject<IFunction>(instance->GetTypeId()));
        // Asserts rather than expects, because the next lines dereference the pointer.
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetTypeId(), instance->GetTypeId());
        // 0.3 lies in the domain of the logarithms and roots, so no result is NaN, which would
        // fail an equality check even between identical functions. Both objects run the same
        // function, so the results must match to the last bit.
        EXPECT_EQ(created->Evaluate(0.3), instance->Evaluate(0.3));
    }
    for (IBinaryFunction* instance : AllBinaryInstances())
    {
        SCOPED_TRACE(instance->GetTypeId());
        EXPECT_TRUE(ids.insert(instance->GetTypeId()).second) << "identifier used twice";
        const std::unique_ptr<IBinaryFunction> created(
            Velmor::Runtime::CreateTypedObject<IBinaryFunction>(instance->GetTypeId()));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->Evaluate(0.3, 0.7), instance->Evaluate(0.3, 0.7));
        // An identifier that exists but belongs to the other interface must give null, not an
        // object seen through the wrong type.
        EXPECT_EQ(Velmor::Runtime::CreateTypedObject<IFunction>(instance->GetTypeId()), nullptr);
    }
}

TEST(FunctionsLibraryTable, FormulaNamesAreDistinctAndMakeTheirRowsFunction)
{
    // Names from both tables go into one set, so a formula name stands for one function whatever
    // its number of arguments.
    std::set<std::string> names;
    for (const SUnaryLibraryEntry& entry : kUnaryLibraryFunctions)
    {
        // A null name marks a row that formulas cannot reach by name. Such rows are skipped, so
        // their class identifier and function are not compared here.
        if (entry.formulaName == nullptr)
            continue;
        SCOPED_TRACE(entry.formulaName);
        EXPECT_TRUE(names.insert(entry.formulaName).second) << "name used twice";
        const std::unique_ptr<IFunction> made(NewFormulaLibraryFunction(entry.formulaName));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetTypeId(), entry.classId);
        // Ties the two columns of a row together: the object made from the name must compute what
        // the row's function pointer computes. A row with a mismatched class or pointer shows up
        // here or in the identifier check above.
        EXPECT_EQ(made->Evaluate(0.3), entry.function(0.3));
    }
    for (const SBinaryLibraryEntry& entry : kBinaryLibraryFunctions)
    {
        if (entry.formulaName == nullptr)
            continue;
        SCOPED_TRACE(entry.formulaName);
        EXPECT_TRUE(names.insert(entry.formulaName).second) << "name used twice";
        const std::unique_ptr<IBinaryFunction> made(NewFormulaLibraryBinaryFunction(entry.formulaName));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetTypeId(), entry.classId);
        EXPECT_EQ(made->Evaluate(0.3, 0.7), entry.function(0.3, 0.7));
    }
    // Each lookup searches just its own kind, so "min" is unknown to the unary one although it is
    // a valid binary name. An unknown name gives null.
    EXPECT_EQ(NewFormulaLibraryFunction("min"), nullptr) << "a name of the other kind";
    EXPECT_EQ(NewFormulaLibraryBinaryFunction("exp"), nullptr);
    EXPECT_EQ(NewFormulaLibraryFunction("nosuch"), nullptr);
}

TEST(TFunction, SharedInstanceIsOneObjectAndClonesAreNew)
{
    IFunction* shared = TFunction<&L::Square>::GetInstance();
    EXPECT_EQ(shared, TFunction<&L::Square>::GetInstance());
    // A clone belongs to the caller and is deleted here, while the shared instance must not be.
    const std::unique_ptr<IFunction> clone(shared->Clone());
    EXPECT_NE(clone.get(), shared);
    EXPECT_STREQ(clone->GetTypeId(), shared->GetTypeId());
    EXPECT_EQ(clone->Evaluate(3.0), 9.0);

    IBinaryFunction* sharedBinary = TBinaryFunction<&L::Average>::GetInstance();
    EXPECT_EQ(sharedBinary, TBinaryFunction<&L::Average>::GetInstance());
    const std::unique_ptr<IBinaryFunction> binaryClone(sharedBinary->Clone());
    EXPECT_NE(binaryClone.get(), sharedBinary);
    EXPECT_EQ(binaryClone->Evaluate(1.0, 2.0), 1.5);
}

TEST(TFunction, StoresOnlyItsClass)
{
    Velmor::Testing::CMemoryDataStream content;
    // A library function has no state, so its own content is empty and writing nothing still
    // counts as success.
    EXPECT_TRUE(TFunction<&L::Exp>::GetInstance()->SerializeTo(content));
    EXPECT_EQ(content.Size(), 0u);

    Velmor::Testing::CMemoryDataStream stream;
    // The type serializer adds what the empty content lacks, the class, and that is enough for the
    // reader to make the function again.
    ASSERT_TRUE(stream.WriteObject("f", Velmor::Serialization::CTypeSerializer(TFunction<&L::Exp>::GetInstance())));
    Velmor::Serialization::TRuntimeDeSerializer<IFunction> reader;
    ASSERT_TRUE(stream.ReadObject("f", reader));
    // The object read is taken over and freed here. It must therefore be a new one, as the check
    // against the shared instance confirms.
    const std::unique_ptr<IFunction> read(reader.Get());
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read.get(), TFunction<&L::Exp>::GetInstance());
    EXPECT_EQ(read->Evaluate(0.0), 1.0);
}
