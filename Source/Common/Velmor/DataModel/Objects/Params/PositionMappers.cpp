/*
 * Keeps the precomputed scales and the ownership behind the position mappers, and supplies the
 * curve functions that shape them. The linear and logarithmic mappers only work out a scale here,
 * which their inline conversions read through GetShape. The function mapper converts here: a value
 * is quantized, brought to a fraction of the range and sent through the inverse, and a position
 * takes the curve first and is quantized last. A curve name from text becomes an enumerator, and
 * the enumerator a pair of shared functions, which need cloning before a mapper may own them.
 */
#include "Velmor/DataModel/Objects/Params/PositionMappers.h"

#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

#include <cmath>
#include <cstring>

namespace Velmor::DataModel::Objects
{

namespace
{
// An empty range gives 1 instead of a division by zero, so its only value, min, still lands on
// position 0. For 20 to 70 the scale is 0.02, which puts 45 at 0.5.
double LinearScale(double min, double max) noexcept
{
    return max != min ? 1.0 / (max - min) : 1.0;
}

double Apply(const Math::IFunction* function, double x) noexcept
{
    return function != nullptr ? function->Evaluate(x) : x;
}
} // namespace

CLinearPositionMapper::CLinearPositionMapper(EParamType type, double min, double max) noexcept
    : mType(type), mMin(min), mMax(max), mScale(LinearScale(min, max))
{
}

void CLinearPositionMapper::SetMinValue(double min) noexcept
{
    mMin = min;
    UpdateScale();
}

void CLinearPositionMapper::SetMaxValue(double max) noexcept
{
    mMax = max;
    UpdateScale();
}

// Must follow every change of a bound, since conversions multiply by the kept scale and never
// derive it from the bounds.
void CLinearPositionMapper::UpdateScale() noexcept
{
    mScale = LinearScale(mMin, mMax);
}

IParamPositionMapper* CLinearPositionMapper::Clone() const
{
    return new CLinearPositionMapper(*this);
}

// The scale is 1 / ln(max / min): for 20 to 20000 a value of 200 gives ln 10 / ln 1000, a third of
// the way. A minimum of 0 or an empty range would divide by zero here and keeps 1 instead.
CLogPositionMapper::CLogPositionMapper(EParamType type, double min, double max) noexcept
    : mType(type), mMin(min), mMax(max), mScale(min != 0.0 && max != min ? 1.0 / std::log(max / min) : 1.0)
{
}

IParamPositionMapper* CLogPositionMapper::Clone() const
{
    return new CLogPositionMapper(*this);
}

CFunctionPositionMapper::CFunctionPositionMapper(EParamType type, Math::IFunction* curve, Math::IFunction* inverse,
                                                 double min, double max) noexcept
    : mType(type), mMin(min), mMax(max), mScale(LinearScale(min, max)), mCurve(curve), mInverse(inverse)
{
}

CFunctionPositionMapper::~CFunctionPositionMapper()
{
    delete mCurve;
    delete mInverse;
}

// Nothing is clamped: except for two-state types, a value outside the range hands the inverse a
// fraction outside 0 to 1.
double CFunctionPositionMapper::ValueToPosition(double value) const
{
    return Apply(mInverse, (QuantizeParamValue(mType, value, mMin, mMax) - mMin) * mScale);
}

// Quantizing comes after the curve, so an integer position may not survive the round trip: with x
// * x over 0 to 10, 0.5 gives 2.5, hence 3, which maps back to about 0.548.
double CFunctionPositionMapper::PositionToValue(double position) const
{
    return QuantizeParamValue(mType, mMin + Apply(mCurve, position) * (mMax - mMin), mMin, mMax);
}

// Each mapper deletes its functions, so sharing the pointers would delete them twice; a null stays
// null, the identity.
IParamPositionMapper* CFunctionPositionMapper::Clone() const
{
    return new CFunctionPositionMapper(mType, mCurve != nullptr ? mCurve->Clone() : nullptr,
                                       mInverse != nullptr ? mInverse->Clone() : nullptr, mMin, mMax);
}

// Both results are shared instances that the caller must not delete. Opposite curves use the same
// pair with the roles swapped.
void GetParamValueCurveFunctions(EParamValueCurve curve, const Math::IFunction*& function,
                                 const Math::IFunction*& inverse) noexcept
{
    using Math::FunctionsLibrary;
    using Math::TFunction;
    switch (curve)
    {
    case EParamValueCurve::Log3:
        function = TFunction<&FunctionsLibrary::NormLog3>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp3>::GetInstance();
        return;
    case EParamValueCurve::Log2:
        function = TFunction<&FunctionsLibrary::NormLog2>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp2>::GetInstance();
        return;
    case EParamValueCurve::Log1:
        function = TFunction<&FunctionsLibrary::NormLog1>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp1>::GetInstance();
        return;
    case EParamValueCurve::SquareRoot:
        function = TFunction<&FunctionsLibrary::SquareRoot>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::Square>::GetInstance();
        return;
    case EParamValueCurve::Log:
        function = TFunction<&FunctionsLibrary::NormLog>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormExp>::GetInstance();
        return;
    case EParamValueCurve::Exp:
        function = TFunction<&FunctionsLibrary::NormExp>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog>::GetInstance();
        return;
    case EParamValueCurve::Square:
        function = TFunction<&FunctionsLibrary::Square>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::SquareRoot>::GetInstance();
        return;
    case EParamValueCurve::Exp1:
        function = TFunction<&FunctionsLibrary::NormExp1>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog1>::GetInstance();
        return;
    case EParamValueCurve::Exp2:
        function = TFunction<&FunctionsLibrary::NormExp2>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog2>::GetInstance();
        return;
    case EParamValueCurve::Exp3:
        function = TFunction<&FunctionsLibrary::NormExp3>::GetInstance();
        inverse = TFunction<&FunctionsLibrary::NormLog3>::GetInstance();
        return;
    default:
        // Linear and any unlisted enumerator end here, with one instance serving both ways.
        function = TFunction<&FunctionsLibrary::Identity>::GetInstance();
        inverse = function;
        return;
    }
}

// The match is exact and case-sensitive; a null or unknown name gives Linear, which therefore
// needs no entry in the table.
EParamValueCurve ParseParamValueCurve(const char* name) noexcept
{
    if (name == nullptr)
        return EParamValueCurve::Linear;
    static const struct
    {
        const char* name;
        EParamValueCurve curve;
    } names[] = {{"log3", EParamValueCurve::Log3},     {"log2", EParamValueCurve::Log2},
                 {"log1", EParamValueCurve::Log1},     {"square_root", EParamValueCurve::SquareRoot},
                 {"log", EParamValueCurve::Log},       {"exp", EParamValueCurve::Exp},
                 {"square", EParamValueCurve::Square}, {"exp1", EParamValueCurve::Exp1},
                 {"exp2", EParamValueCurve::Exp2},     {"exp3", EParamValueCurve::Exp3}};
    for (const auto& entry : names)
        if (std::strcmp(name, entry.name) == 0)
            return entry.curve;
    return EParamValueCurve::Linear;
}

} // namespace Velmor::DataModel::Objects
