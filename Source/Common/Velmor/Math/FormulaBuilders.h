#pragma once

#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TIParametrizedFunction.h"

namespace Velmor::Math
{
// Compiling formula text into function objects. Each returns a new object that the caller
// releases, or null for a null text, a syntax error or a formula that names something the
// builder cannot give a value; nothing is reported, the caller says it in its own words.
// Any thread may compile.

IConstant* CreateConstantFromFormula(const char* formula);
/** A function of the named variable (an empty or null name matches no name). */
IFunction* CreateFunctionFromFormula(const char* formula, const char* variableName);
/** Unknown names become parameters, bound later by name. */
TIParametrizedFunction<IConstant>* CreateParametrizedConstantFromFormula(const char* formula);
TIParametrizedFunction<IFunction>* CreateParametrizedFunctionFromFormula(const char* formula, const char* variableName);
TIParametrizedFunction<IBinaryFunction>* CreateParametrizedBinaryFunctionFromFormula(const char* formula,
                                                                                     const char* firstVariableName,
                                                                                     const char* secondVariableName);
} // namespace Velmor::Math
