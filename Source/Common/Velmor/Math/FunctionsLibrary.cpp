#include "Velmor/Math/FunctionsLibrary.h"

#include "Velmor/Math/TBinaryFunction.h"
#include "Velmor/Math/TFunction.h"
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Math
{
namespace
{
template <UnaryLibraryFunction... Fs>
bool RegisterUnary()
{
    bool registered = true;
    ((registered = Runtime::RegisterClass<TFunction<Fs>, IFunction>() && registered), ...);
    return registered;
}

template <BinaryLibraryFunction... Fs>
bool RegisterBinary()
{
    bool registered = true;
    ((registered = Runtime::RegisterClass<TBinaryFunction<Fs>, IBinaryFunction>() && registered), ...);
    return registered;
}

using L = FunctionsLibrary;

[[maybe_unused]] const bool kUnaryRegistered =
    RegisterUnary<&L::Identity, &L::Negate, &L::Square, &L::SquareRoot, &L::SignedSquare, &L::SignedSquareRoot,
                  &L::NormSymSquare, &L::NormSymSquareRoot, &L::Exp, &L::Log, &L::NormExp, &L::NormLog, &L::NormExp1,
                  &L::NormLog1, &L::NormExp2, &L::NormLog2, &L::NormExp3, &L::NormLog3, &L::TodB, &L::FromdB, &L::Not,
                  &L::Cos, &L::Sin, &L::Tan, &L::Cosh, &L::Sinh, &L::Tanh, &L::Floor, &L::Ceil, &L::Round, &L::Abs>();

[[maybe_unused]] const bool kBinaryRegistered =
    RegisterBinary<&L::Average, &L::Max, &L::Min, &L::Sum, &L::Difference, &L::Product, &L::Power, &L::Division,
                   &L::Module, &L::Distance, &L::Equality, &L::NotEqual, &L::LowerThan, &L::LowerThanEqual,
                   &L::GreaterThan, &L::GreaterThanEqual, &L::And, &L::Or, &L::Modulo, &L::X, &L::Y, &L::BitValue>();
} // namespace
} // namespace Velmor::Math
