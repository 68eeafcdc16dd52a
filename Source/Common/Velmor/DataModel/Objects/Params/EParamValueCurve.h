#pragma once

#include <cstdint>

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

/** Response curves of model files, links and MIDI controller settings; stored by value. */
enum class EParamValueCurve : uint32_t
{
    Log3 = 0,
    Log2 = 1,
    Log1 = 2,
    Identity3 = 3, // no model-file name
    SquareRoot = 4,
    Log = 5,
    Linear = 6, // the default
    Exp = 7,
    Square = 8,
    Identity9 = 9, // no model-file name
    Exp1 = 10,
    Exp2 = 11,
    Exp3 = 12,
};

/** The curve and its inverse: shared library functions, borrowed (values above 12 are linear). */
void GetParamValueCurveFunctions(EParamValueCurve curve, const Math::IFunction*& function,
                                 const Math::IFunction*& inverse) noexcept;

/** The curve a model-file name stands for ("log3" ... "exp3"); null or any other text is Linear. */
EParamValueCurve ParseParamValueCurve(const char* name) noexcept;

} // namespace Velmor::DataModel::Objects
