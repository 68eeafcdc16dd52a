/*
 * Checks the mappers that turn a parameter value into a position, 0 at the minimum and 1 at the
 * maximum, and back. Matching values and positions go through ExpectMapping, while the curve tests
 * build their mapper with MakeCurveMapper. That helper relies on GetParamValueCurveFunctions for a
 * curve's function and inverse, and the last test pins down which pair each listed curve number
 * yields.
 */
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Velmor;
using namespace Velmor::DataModel::Objects;
using Math::FunctionsLibrary;

namespace
{

struct SMapping
{
    double value;
    double position;
};

// Rounding loses information, so some rows hold in one direction only: in 0 to 10 an integer
// position of 0.26 gives 3, but 3 lies at 0.3.
enum class EDirection
{
    Both,
    ToPosition,
    ToValue
};

void ExpectMapping(const IParamPositionMapper& mapper, double value, double position, EDirection direction)
{
    if (direction != EDirection::ToValue)
    {
        // Values get a wider tolerance than positions because they run up to 20000 and the tables
        // round them, as with 632.456.
        EXPECT_NEAR(mapper.ValueToPosition(value), position, 1e-4) << "value " << value;
    }
    if (direction != EDirection::ToPosition)
    {
        EXPECT_NEAR(mapper.PositionToValue(position), value, 1e-2) << "position " << position;
    }
}

// The lookup fills in pointers to shared instances, so the mapper is given clones. The order
// matters: the first function turns a position into a value, the second a value into a position.
std::unique_ptr<IParamPositionMapper> MakeCurveMapper(EParamValueCurve curve, double min, double max)
{
    const Math::IFunction* function = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetParamValueCurveFunctions(curve, function, inverse);
    return std::make_unique<CFunctionPositionMapper>(EParamType::Real, function->Clone(), inverse->Clone(), min, max);
}

} // namespace

// The position is (value - min) / (max - min), so 12 in 0 to 10 gives 1.2. The empty range 5 to 5
// must not divide by zero and gives 0. An integer position of 0.26 becomes 2.6 and rounds to 3. A
// boolean position switches just above the middle: 0.5 gives 0, 0.51 gives 1.
TEST(CLinearPositionMapper, MapsByTypeWithoutClamping)
{
    const struct
    {
        EParamType type;
        double min, max, value, position;
        EDirection direction;
    } cases[] = {
        {EParamType::Real, 0, 10, 2.5, 0.25, EDirection::Both},
        {EParamType::Real, 0, 10, 12, 1.2, EDirection::Both},
        {EParamType::Real, 5, 5, 5, 0, EDirection::ToPosition},
        {EParamType::Boolean, 0, 1, 0, 0.5, EDirection::ToValue},
        {EParamType::Boolean, 0, 1, 1, 0.51, EDirection::ToValue},
        {EParamType::Boolean, 0, 1, 0.7, 1, EDirection::ToPosition},
        {EParamType::Integer, 0, 10, 3, 0.26, EDirection::ToValue},
        {EParamType::Real, -10, 10, 0, 0.5, EDirection::Both},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const CLinearPositionMapper mapper(c.type, c.min, c.max);
        ExpectMapping(mapper, c.value, c.position, c.direction);
        std::unique_ptr<IParamPositionMapper> clone(mapper.Clone());
        ExpectMapping(*clone, c.value, c.position, c.direction);
    }
}

TEST(CLinearPositionMapper, FollowsItsSetters)
{
    CLinearPositionMapper mapper(EParamType::Real, 0, 10);
    // Each setter must show in the next call: 5 of 20 is 0.25, then 15 in 10 to 20 is 0.5.
    mapper.SetMaxValue(20);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(5), 0.25);
    mapper.SetMinValue(10);
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(15), 0.5);
    mapper.SetType(EParamType::Integer);
    // 10 + 0.26 * 10 is 12.6, which the integer type rounds to 13.
    EXPECT_DOUBLE_EQ(mapper.PositionToValue(0.26), 13);
    mapper.SetMinValue(20); // empty range: scale 1
    EXPECT_DOUBLE_EQ(mapper.ValueToPosition(21), 1);
}

TEST(CLogPositionMapper, MapsLogarithmically)
{
    const CLogPositionMapper audio(EParamType::Real, 20, 20000);
    // The position is log(value / min) / log(max / min). For 200 that is log 10 / log 1000, a
    // third; 632.456 is about the square root of 20 * 20000.
    const SMapping mappings[] = {{20, 0}, {20000, 1}, {632.456, 0.5}, {200, 1.0 / 3}};
    for (const auto& m : mappings)
    {
        SCOPED_TRACE(m.value);
        ExpectMapping(audio, m.value, m.position, EDirection::Both);
    }

    // A minimum of 0 has no logarithm, so the mapping becomes a step: 1 maps to 1, and 0.5 gives 0
    // in both directions.
    const CLogPositionMapper fromZero(EParamType::Real, 0, 1);
    EXPECT_EQ(fromZero.ValueToPosition(1), 1);
    EXPECT_EQ(fromZero.ValueToPosition(0.5), 0);
    EXPECT_EQ(fromZero.PositionToValue(0.5), 0);
    EXPECT_EQ(fromZero.PositionToValue(1), 1);

    std::unique_ptr<IParamPositionMapper> clone(audio.Clone());
    EXPECT_NEAR(clone->PositionToValue(0.5), 632.456, 1e-3);
}

TEST(CFunctionPositionMapper, MapsThroughTheCurveAndItsInverse)
{
    auto exp = MakeCurveMapper(EParamValueCurve::Exp, 0, 1000);
    for (double p : {0.0, 0.25, 0.5, 0.9, 1.0})
    {
        SCOPED_TRACE(p);
        const double value = exp->PositionToValue(p);
        EXPECT_NEAR(value, 1000 * FunctionsLibrary::NormExp(p), 1e-9);
        EXPECT_NEAR(exp->ValueToPosition(value), p, 1e-9);
    }

    // The gate's time parameters.
    auto time = MakeCurveMapper(EParamValueCurve::Exp3, 0, 1000);
    EXPECT_NEAR(time->PositionToValue(0.5), 1000 * FunctionsLibrary::NormExp3(0.5), 1e-9);
    std::unique_ptr<IParamPositionMapper> clone(time->Clone());
    time.reset(); // the clone owns its own functions
    EXPECT_NEAR(clone->ValueToPosition(1000 * FunctionsLibrary::NormExp3(0.3)), 0.3, 1e-9);
}

TEST(EParamValueCurve, NamesAndFunctionPairs)
{
    using Math::IFunction;
    using Math::TFunction;
    // Functions are compared by address, so GetInstance has to return one object per function.
    const IFunction* identity = TFunction<&FunctionsLibrary::Identity>::GetInstance();
    const struct
    {
        uint32_t curve;
        const IFunction* function;
        const IFunction* inverse;
    } cases[] = {
        {0, TFunction<&FunctionsLibrary::NormLog3>::GetInstance(),
         TFunction<&FunctionsLibrary::NormExp3>::GetInstance()},
        {4, TFunction<&FunctionsLibrary::SquareRoot>::GetInstance(),
         TFunction<&FunctionsLibrary::Square>::GetInstance()},
        {7, TFunction<&FunctionsLibrary::NormExp>::GetInstance(), TFunction<&FunctionsLibrary::NormLog>::GetInstance()},
        {12, TFunction<&FunctionsLibrary::NormExp3>::GetInstance(),
         TFunction<&FunctionsLibrary::NormLog3>::GetInstance()},
        {3, identity, identity},
        {6, identity, identity},
        {9, identity, identity},
        {13, identity, identity},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.curve);
        const IFunction* function = nullptr;
        const IFunction* inverse = nullptr;
        // The cast from plain numbers ties each pair to a numeric code, so renumbering the curves
        // fails here.
        GetParamValueCurveFunctions(static_cast<EParamValueCurve>(c.curve), function, inverse);
        EXPECT_EQ(function, c.function);
        EXPECT_EQ(inverse, c.inverse);
    }

    // Names are case-sensitive, and null or an unknown name such as "Exp" falls back to Linear.
    const struct
    {
        const char* name;
        EParamValueCurve curve;
    } names[] = {{"log3", EParamValueCurve::Log3},    {"square_root", EParamValueCurve::SquareRoot},
                 {"exp", EParamValueCurve::Exp},      {"exp2", EParamValueCurve::Exp2},
                 {nullptr, EParamValueCurve::Linear}, {"Exp", EParamValueCurve::Linear},
                 {"linear", EParamValueCurve::Linear}};
    for (const auto& n : names)
    {
        SCOPED_TRACE(n.name != nullptr ? n.name : "<null>");
        EXPECT_EQ(ParseParamValueCurve(n.name), n.curve);
    }
}
