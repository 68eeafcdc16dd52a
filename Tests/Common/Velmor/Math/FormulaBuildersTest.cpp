/*
 * Tests the compilers that turn formula text into constants, functions of a named variable,
 * surfaces of two variables, and parametrized objects whose unknown names can be set later. The
 * early tests fix the language: precedence, accepted literals, argument counts and what is refused
 * with a null result. The parametrized tests then follow a name from its neutral starting value
 * through the setters to each place that uses it. The last two tests probe the depth limit from
 * both sides: formulas at or beyond it must be refused on a small stack, and formulas just below
 * it must evaluate and also survive a store and load inside a deeply nested document.
 */
#include "Velmor/Math/FormulaBuilders.h"

#include "Common/Velmor/Math/RoundTrip.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Math/TLocalFormulaBuilder.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

using namespace Velmor::Math;
using L = FunctionsLibrary;

namespace
{
// Takes ownership of the iterator and copies its names into a set, so neither order nor repeats
// matter to the comparison. The caller has to spell out I, because it cannot be deduced from the
// argument.
template <class I>
std::set<std::string> Names(Velmor::Containers::IConstValueIterator<const char*>* iterator)
{
    std::unique_ptr<Velmor::Containers::IConstValueIterator<const char*>> owned(iterator);
    std::set<std::string> names;
    for (owned->First(); !owned->IsDone(); owned->Next())
        names.insert(owned->GetValue());
    return names;
}

// Formulas come from files; compiling one must not need more than a small thread stack.
void RunOnSmallStack(std::function<void()> work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 512 KiB is far below the usual 8 MB of a main thread on Linux, so recursion that grows with
    // the formula's length would overflow here.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create needs; the
    // real work travels through the void pointer.
    const auto run = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    // The thread gets the address of the local work object, so this function must not return
    // before the join below.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

std::string Repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Text applied count times around inner: Nested("sin(", "x", ")", 2) is sin(sin(x)).
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int count)
{
    return Repeated(open, count) + inner + Repeated(close, count);
}

// A function stored as a typed record below levels nested objects, as a state holds its curves.
template <class I>
struct CHeldFunction : Velmor::Serialization::ISerializable
{
    // The result is a reference passed down through all levels, so the innermost reader fills the
    // pointer of the outermost caller. When reading, stored is null and plays no part.
    CHeldFunction(int levelsBelow, const I* stored, std::unique_ptr<I>& readBack)
        : levels(levelsBelow), function(stored), result(readBack)
    {
    }
    bool SerializeTo(Velmor::Serialization::IWriteDataStream& stream) const override
    {
        // Each level wraps the next in one more "holder" object. With levels = 2 the path is
        // holder, holder, record.
        if (levels > 0)
            return stream.WriteObject("holder", CHeldFunction(levels - 1, function, result));
        return stream.WriteObject("record", Velmor::Serialization::CTypeSerializer(function));
    }
    bool DeSerializeFrom(const Velmor::Serialization::IReadDataStream& stream) override
    {
        if (levels > 0)
        {
            // Reading has to descend exactly as many levels as were written, because the record is
            // looked up only at level 0.
            CHeldFunction inner(levels - 1, function, result);
            return stream.ReadObject("holder", inner);
        }
        Velmor::Serialization::TRuntimeDeSerializer<I> reader;
        const bool read = stream.ReadObject("record", reader);
        // Takes over the object the reader created, whatever the read reported, so that it has an
        // owner in either case.
        result.reset(reader.Get());
        return read;
    }
    int levels;
    const I* function;
    std::unique_ptr<I>& result;
};

// Through the printed text of a state, whose parser limits how deep a document may nest.
template <class I>
std::unique_ptr<I> StoredInAState(const I& function, int levels)
{
    std::unique_ptr<I> result;
    Velmor::Serialization::CXmlDataObject state("Preset");
    if (!state.WriteObject("model", CHeldFunction<I>(levels, &function, result)))
        return nullptr;
    // Print allocates the text and leaves it to the caller, which frees it as an array.
    char* text = nullptr;
    state.Print(text);
    const std::unique_ptr<char[]> printed(text);
    Velmor::Serialization::CXmlDataObject loaded("Root");
    CHeldFunction<I> reader(levels, nullptr, result);
    // A parse that fails, for instance because the nesting is too deep, ends as a null result,
    // which the callers check.
    if (!loaded.Parse(printed.get()) || !loaded.ReadObject("model", reader))
        return nullptr;
    return result;
}
} // namespace

TEST(FormulaBuilders, ConstantsFollowTheLanguagesPrecedenceAndOperators)
{
    // Some rows differ from common habits. Powers group from the left, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64
    // and not 512, and a leading minus binds tighter than the power, so -2 ^ 2 is 4. The remainder
    // takes the sign of the dividend. Both = and == compare, logical results are 1 or 0,
    // round(2.5) goes up to 3, and a trailing question mark is accepted.
    const struct
    {
        const char* formula;
        double expected;
    } cases[] = {
        {"2 + 3 * 4", 14},
        {"(2 + 3) * 4", 20},
        {"2 ^ 3 ^ 2", 64},
        {"-2 ^ 2", 4},
        {"2 ^ -1", 0.5},
        {"7 % 3", 1},
        {"-7 % 3", -1},
        {"1 - 2 - 3", -4},
        {"12 / 3 / 2", 2},
        {"true + true", 2},
        {"3 > 2", 1},
        {"2 == 2.0", 1},
        {"2 = 3", 0},
        {"2 <> 3", 1},
        {"1 <= 1", 1},
        {"not 0", 1},
        {"not 5", 0},
        {"!0", 1},
        {"1 and 0", 0},
        {"0 or 2", 1},
        {"1 && 2 || 0", 1},
        {"pi", 3.141592653589793},
        {"2 - -3", 5},
        {"-(-3)", 3},
        {".5 + 12.25", 12.75},
        {"sqrt(16) + abs(-2) + floor(1.5) + ceil(1.5) + round(2.5)", 4 + 2 + 1 + 2 + 3},
        {"min(3, 1) + max(3, 1)", 4},
        {"bitvalue(6, 1)", 1},
        {"exp(0) + log(1) + cos(0) + sin(0) + tan(0) + cosh(0) + sinh(0) + tanh(0)", 3},
        {"if(1 > 2, 10, 20)", 20},
        {"if(0, 1, 2) + 1 ? ", 3},
        {"007", 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.formula);
        const std::unique_ptr<IConstant> constant(CreateConstantFromFormula(c.formula));
        ASSERT_NE(constant, nullptr);
        EXPECT_DOUBLE_EQ(constant->GetValue(), c.expected);
    }
}

TEST(FormulaBuilders, RefusesWhatCannotBeGivenAValue)
{
    // Covers unknown names, literals that are not numbers, wrong argument counts and broken
    // syntax. Names are case-sensitive, so PI fails where pi works. A doubled leading minus and
    // exponents such as 1e5 are not part of the language. In if(1, 2, x) the unknown x is refused
    // although the condition would never choose it.
    const char* const formulas[] = {
        "PI",     "x",         "x * 2",    "'text'",       "#2020-01-01#",   "f()",
        "min(1)", "exp(1, 2)", "if(1, 2)", "foo(1, 2, 3)", "if(1, 2, 3, 4)", "",
        "1 +",    "--3",       "3x",       "1e5",          "sqrt('a')",      "if(1, 2, x)",
    };
    for (const char* formula : formulas)
    {
        SCOPED_TRACE(formula);
        EXPECT_EQ(CreateConstantFromFormula(formula), nullptr);
    }
    // A null text is refused in the same way as a malformed one.
    EXPECT_EQ(CreateConstantFromFormula(nullptr), nullptr);
    EXPECT_EQ(CreateFunctionFromFormula(nullptr, "x"), nullptr);
}

TEST(FormulaBuilders, ConstantIsComputedAtEveryCallAndStoredLikeAnyObject)
{
    const std::unique_ptr<IConstant> constant(CreateConstantFromFormula("1 + 2"));
    ASSERT_NE(constant, nullptr);
    EXPECT_STRNE(constant->GetTypeId(), "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}") << "nothing is folded";
    const std::unique_ptr<IConstant> read = Velmor::Math::Testing::RoundTrip<IConstant>(*constant);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValue(), 3.0);
}

TEST(FormulaBuilders, FunctionsOfANamedVariable)
{
    const std::unique_ptr<IFunction> twice(CreateFunctionFromFormula("t * 2", "t"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->Evaluate(3.0), 6.0);
    // Only the given name is a variable; x has no special meaning when the variable is called t.
    EXPECT_EQ(CreateFunctionFromFormula("x * 2", "t"), nullptr);

    const std::unique_ptr<IFunction> piNamed(CreateFunctionFromFormula("pi", "pi"));
    ASSERT_NE(piNamed, nullptr);
    EXPECT_EQ(piNamed->Evaluate(1.0), 3.141592653589793) << "pi wins over a variable named pi";

    const std::unique_ptr<IFunction> sign(CreateFunctionFromFormula("if(x > 0, 1, -1)", "x"));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->Evaluate(0.5), 1.0);
    EXPECT_EQ(sign->Evaluate(0.0), -1.0);
    // The comparison yields 0 here, so the false part is taken. A bare x as the condition would
    // count -0.5 as true.
    EXPECT_EQ(sign->Evaluate(-0.5), -1.0);

    const std::unique_ptr<IFunction> curve(CreateFunctionFromFormula("3 * x ^ 2 - 2 * x + sqrt(abs(x))", "x"));
    ASSERT_NE(curve, nullptr);
    // At -4 the terms are 3 * 16 = 48, -2 * -4 = 8 and sqrt(4) = 2.
    EXPECT_DOUBLE_EQ(curve->Evaluate(-4.0), 48.0 + 8.0 + 2.0);
    const std::unique_ptr<IFunction> read = Velmor::Math::Testing::RoundTrip<IFunction>(*curve);
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->Evaluate(-4.0), 58.0);

    // Without a variable name x cannot be resolved, but a formula that needs no variable still
    // compiles to a function.
    for (const char* name : {"", static_cast<const char*>(nullptr)})
    {
        EXPECT_EQ(CreateFunctionFromFormula("x", name), nullptr);
        const std::unique_ptr<IFunction> constant(CreateFunctionFromFormula("pi / 2", name));
        ASSERT_NE(constant, nullptr);
    }
}

TEST(FormulaBuilders, NumbersIgnoreTheProcessLocale)
{
    // A locale with a decimal comma, when the machine has one; the result must not change.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // The second locale is tried only when the first is not installed.
    const bool switched =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    const std::unique_ptr<IConstant> constant(CreateConstantFromFormula("12.25 + .5"));
    // previous is a string copy because later setlocale calls may overwrite the text behind the
    // returned pointer. The locale is restored before the first assertion, so a failure cannot
    // leave the comma locale active for other tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetValue(), 12.75);
    if (!switched)
        GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked in the classic locale only";

    // 400 digits exceed the largest double, about 1.8e308. The number becomes infinity and the
    // formula is not refused.
    const std::unique_ptr<IConstant> huge(CreateConstantFromFormula(std::string(400, '9').c_str()));
    ASSERT_NE(huge, nullptr);
    EXPECT_TRUE(std::isinf(huge->GetValue()));
}

TEST(TParametrizedFunction, ValueParametersShareTheirName)
{
    // Both uses of gain must be tied to one parameter that starts at 0. Setting it once to 3 gives
    // 9; if only one use changed, the product would stay 0.
    const std::unique_ptr<TIParametrizedFunction<IConstant>> constant(
        CreateParametrizedConstantFromFormula("gain * gain"));
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetFunction()->GetValue(), 0.0);
    EXPECT_TRUE(constant->SetConstantParameter("gain", 3.0));
    EXPECT_EQ(constant->GetFunction()->GetValue(), 9.0);
    EXPECT_FALSE(constant->SetConstantParameter("other", 1.0));
    EXPECT_FALSE(constant->SetConstantParameter(nullptr, 1.0));
    EXPECT_EQ(Names<IConstant>(constant->CreateConstantNamesIterator()), std::set<std::string>{"gain"});
    EXPECT_TRUE(Names<IConstant>(constant->CreateFunctionNamesIterator()).empty());

    // This builder has no variable, so x becomes a parameter like any other unknown name, where
    // CreateConstantFromFormula refuses it.
    const std::unique_ptr<TIParametrizedFunction<IConstant>> withX(CreateParametrizedConstantFromFormula("x * 2"));
    ASSERT_NE(withX, nullptr);
    EXPECT_TRUE(withX->SetConstantParameter("x", 4.0));
    EXPECT_EQ(withX->GetFunction()->GetValue(), 8.0);

    // A known name must not turn into a parameter, so all three kinds of name list have to be
    // empty.
    const std::unique_ptr<TIParametrizedFunction<IConstant>> known(CreateParametrizedConstantFromFormula("pi * 2"));
    ASSERT_NE(known, nullptr);
    for (auto* iterator : {known->CreateConstantNamesIterator(), known->CreateFunctionNamesIterator(),
                           known->CreateBinaryFunctionNamesIterator()})
    {
        // All three iterators already exist when the loop starts; each is handed to an owner in
        // its own pass.
        std::unique_ptr<Velmor::Containers::IConstValueIterator<const char*>> owned(iterator);
        owned->First();
        EXPECT_TRUE(owned->IsDone());
    }
}

TEST(TParametrizedFunction, FunctionParametersStartAsIdentityAndAverage)
{
    // An unknown name with one argument becomes a function parameter that starts as the identity,
    // so shape(0.5) is 0.5 at first.
    const std::unique_ptr<TIParametrizedFunction<IConstant>> shaped(
        CreateParametrizedConstantFromFormula("shape(0.5)"));
    ASSERT_NE(shaped, nullptr);
    EXPECT_EQ(shaped->GetFunction()->GetValue(), 0.5);
    {
        // The block destroys f before the next evaluation, so the setter has to keep its own copy.
        const CConstantFunction f(7.0);
        EXPECT_TRUE(shaped->SetFunctionParameter("shape", f));
    }
    EXPECT_EQ(shaped->GetFunction()->GetValue(), 7.0) << "the caller's function may be gone";
    EXPECT_TRUE(shaped->SetFunctionParameter("shape", *TFunction<&L::Square>::GetInstance()));
    // A second call replaces the earlier function: 0.5 squared is 0.25, no longer 7.
    EXPECT_EQ(shaped->GetFunction()->GetValue(), 0.25);
    EXPECT_FALSE(shaped->SetFunctionParameter("mix", *TFunction<&L::Square>::GetInstance()));

    // With two arguments the parameter is a binary function that starts as the average: (2 + 4) /
    // 2 = 3, and 2 * 4 = 8 once the product is set.
    const std::unique_ptr<TIParametrizedFunction<IConstant>> mixed(CreateParametrizedConstantFromFormula("mix(2, 4)"));
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->GetFunction()->GetValue(), 3.0);
    EXPECT_TRUE(mixed->SetBinaryFunctionParameter("mix", *TBinaryFunction<&L::Product>::GetInstance()));
    EXPECT_EQ(mixed->GetFunction()->GetValue(), 8.0);
    EXPECT_EQ(Names<IConstant>(mixed->CreateBinaryFunctionNamesIterator()), std::set<std::string>{"mix"});
}

TEST(TParametrizedFunction, ThreePlaceholdersShareOneClone)
{
    // All three uses of env must follow each change together, whether they take x or a number. At
    // x = 2 the identity gives 2 + 2 + 1 = 5, the square 4 + 4 + 1 = 9 and the negation -5.
    const std::unique_ptr<TIParametrizedFunction<IFunction>> curve(
        CreateParametrizedFunctionFromFormula("env(x) + env(x) + env(1)", "x"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 5.0);
    ASSERT_TRUE(curve->SetFunctionParameter("env", *TFunction<&L::Square>::GetInstance()));
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 9.0);
    // Setting the name again checks that the placeholders follow the replacement and do not hold
    // on to the first clone.
    ASSERT_TRUE(curve->SetFunctionParameter("env", *TFunction<&L::Negate>::GetInstance()));
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), -5.0);
}

TEST(TParametrizedFunction, BuildersFallBackToParametersOnlyForUnknownNames)
{
    const std::unique_ptr<TIParametrizedFunction<IFunction>> gainEnv(
        CreateParametrizedFunctionFromFormula("gain * env(x)", "x"));
    ASSERT_NE(gainEnv, nullptr);
    // Here gain starts at 0 and env as the identity, so the product is 0 until gain is set to 1.
    EXPECT_EQ(gainEnv->GetFunction()->Evaluate(0.7), 0.0);
    ASSERT_TRUE(gainEnv->SetConstantParameter("gain", 1.0));
    EXPECT_EQ(gainEnv->GetFunction()->Evaluate(0.7), 0.7);

    // A built-in name is matched together with its argument count. min with one argument, exp with
    // two and if with two match no built-in, so they become parameters of the fitting kind.
    const std::unique_ptr<TIParametrizedFunction<IFunction>> minOne(
        CreateParametrizedFunctionFromFormula("min(x)", "x"));
    ASSERT_NE(minOne, nullptr);
    EXPECT_EQ(Names<IFunction>(minOne->CreateFunctionNamesIterator()), std::set<std::string>{"min"});
    const std::unique_ptr<TIParametrizedFunction<IFunction>> expTwo(
        CreateParametrizedFunctionFromFormula("exp(1, 2)", "x"));
    ASSERT_NE(expTwo, nullptr);
    EXPECT_EQ(Names<IFunction>(expTwo->CreateBinaryFunctionNamesIterator()), std::set<std::string>{"exp"});
    const std::unique_ptr<TIParametrizedFunction<IFunction>> ifTwo(
        CreateParametrizedFunctionFromFormula("if(1, 2)", "x"));
    ASSERT_NE(ifTwo, nullptr);
    EXPECT_EQ(Names<IFunction>(ifTwo->CreateBinaryFunctionNamesIterator()), std::set<std::string>{"if"});

    // Falling back to parameters does not rescue everything: calls with no or three arguments have
    // no matching kind of parameter, and text literals and syntax errors stay refused in both
    // builders.
    for (const char* formula : {"foo(1, 2, 3)", "f()", "'text'", "1 +", "gain * 'a'"})
    {
        SCOPED_TRACE(formula);
        EXPECT_EQ(CreateParametrizedFunctionFromFormula(formula, "x"), nullptr);
        EXPECT_EQ(CreateParametrizedConstantFromFormula(formula), nullptr);
    }

    // An empty variable name leaves x unknown, which makes it a constant parameter instead of the
    // argument.
    const std::unique_ptr<TIParametrizedFunction<IFunction>> noName(CreateParametrizedFunctionFromFormula("x", ""));
    ASSERT_NE(noName, nullptr);
    EXPECT_EQ(Names<IFunction>(noName->CreateConstantNamesIterator()), std::set<std::string>{"x"});
}

TEST(TParametrizedFunction, SurfacesOfTwoNamedVariables)
{
    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> surface(
        CreateParametrizedBinaryFunctionFromFormula("x - y", "x", "y"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetFunction()->Evaluate(1.0, 2.0), -1.0);

    // a and b take the two arguments by position, and the unmatched z becomes a parameter: 2 * 3 +
    // 1 = 7.
    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> withZ(
        CreateParametrizedBinaryFunctionFromFormula("a * b + z", "a", "b"));
    ASSERT_NE(withZ, nullptr);
    EXPECT_EQ(Names<IBinaryFunction>(withZ->CreateConstantNamesIterator()), std::set<std::string>{"z"});
    ASSERT_TRUE(withZ->SetConstantParameter("z", 1.0));
    EXPECT_EQ(withZ->GetFunction()->Evaluate(2.0, 3.0), 7.0);

    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> sameNames(
        CreateParametrizedBinaryFunctionFromFormula("v", "v", "v"));
    ASSERT_NE(sameNames, nullptr);
    EXPECT_EQ(sameNames->GetFunction()->Evaluate(1.0, 2.0), 1.0) << "the first variable wins";
}

TEST(FormulaBuilders, HostileFormulasAreRefusedOnASmallStack)
{
    // kMaxDepth is itself already too deep: the last two formulas below use exactly this count and
    // must fail, while the next test accepts one level less.
    const int depth = TLocalFormulaBuilder<IFunction>::kMaxDepth;
    const std::string longSum = "x" + Repeated("+x", 19999);
    // Capturing by reference is possible because RunOnSmallStack joins the thread before the
    // captured locals go away.
    RunOnSmallStack([&] {
        // Besides brackets and calls, the list holds chains that nest although they have no
        // brackets: alternating + and -, powers, and comparisons. They count against the depth as
        // well.
        for (const std::string& formula :
             {Nested("(", "x", ")", 5000), Nested("-(", "x", ")", 5000), Nested("sin(", "x", ")", 5000),
              Nested("if(1,", "x", ",0)", 2000), Nested("max(x,", "x", ")", 2000), "x" + Repeated("+x-x", 2500),
              "x" + Repeated("^x", 5000), Nested("sin(", "x", ")", depth), "x" + Repeated("<x", depth)})
        {
            // The trace is cut to 40 characters, since these formulas run to thousands.
            SCOPED_TRACE(formula.substr(0, 40));
            // The unique_ptr releases the object if a formula is accepted against expectation.
            EXPECT_EQ(std::unique_ptr<IFunction>(CreateFunctionFromFormula(formula.c_str(), "x")), nullptr);
            EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IFunction>>(
                          CreateParametrizedFunctionFromFormula(formula.c_str(), "x")),
                      nullptr);
        }
        // The constant and surface builders nest every chain.
        const std::string ones = "1" + Repeated("+1", 4999);
        EXPECT_EQ(std::unique_ptr<IConstant>(CreateConstantFromFormula(ones.c_str())), nullptr);
        EXPECT_EQ(std::unique_ptr<TIParametrizedFunction<IBinaryFunction>>(
                      CreateParametrizedBinaryFunctionFromFormula(longSum.c_str(), "x", "y")),
                  nullptr);

        // Chains of one operator in a curve are folded: any length compiles, evaluates and is released.
        std::unique_ptr<IFunction> sum(CreateFunctionFromFormula(longSum.c_str(), "x"));
        // sum is destroyed at the end of this lambda, still on the small stack, so releasing 20000
        // terms must not recurse once per term either.
        ASSERT_NE(sum, nullptr);
        EXPECT_EQ(sum->Evaluate(1.0), 20000.0);
    });
}

TEST(FormulaBuilders, DeepestAndLongestFormulasStoreAndLoad)
{
    const int depth = TLocalFormulaBuilder<IFunction>::kMaxDepth;
    // Applies the sine depth - 1 times, just as the nested formula does, so the results can be
    // compared exactly.
    double sines = 0.5;
    for (int i = 0; i < depth - 1; ++i)
        sines = std::sin(sines);
    // Folded chains keep the left-to-right order and so the rounding of the nested form.
    const struct
    {
        std::string formula;
        double x;
        double expected;
    } cases[] = {
        {Nested("sin(", "x", ")", depth - 1), 0.5, sines},
        {Nested("-(", "x", ")", depth - 1), 2.0, -2.0},
        {"x" + Repeated("+x", 49), 1.0, 50.0},
        {"x" + Repeated("*x", 999) + "-x" + Repeated("/x", 99), 1.0, 0.0},
        {"0.1" + Repeated("+0.2", 9) + "-x", 0.0, 0.1 + 0.2 + 0.2 + 0.2 + 0.2 + 0.2 + 0.2 + 0.2 + 0.2 + 0.2},
        {"1-2-3", 0.0, -4.0},
        // Alternating operators are not folded: as deep as the chain is long.
        {"x" + Repeated("+x-1", (depth - 2) / 2), 3.0, 3.0 + (depth - 2) / 2 * 2.0},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.formula.substr(0, 60));
        std::unique_ptr<IFunction> function(CreateFunctionFromFormula(item.formula.c_str(), "x"));
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->Evaluate(item.x), item.expected);
        // Twenty levels of objects around the function, as a state holds a curve of a model.
        const std::unique_ptr<IFunction> loaded = StoredInAState(*function, 20);
        // The parser's nesting limit has to hold the twenty holders and the deepest function
        // together. Raising kMaxDepth beyond that room would make this null even though the
        // formula still compiles.
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Evaluate(item.x), item.expected);
    }
    // The constant builder accepts the same depth. The odd number of negations turns 1 into -1,
    // before and after loading.
    std::unique_ptr<IConstant> constant(CreateConstantFromFormula(Nested("-(", "1", ")", depth - 1).c_str()));
    ASSERT_NE(constant, nullptr);
    const std::unique_ptr<IConstant> loaded = StoredInAState(*constant, 20);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetValue(), -1.0);
}
