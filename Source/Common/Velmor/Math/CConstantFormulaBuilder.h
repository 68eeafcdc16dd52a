#pragma once

#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/TLocalFormulaBuilder.h"

namespace Velmor::Math
{
/** Compiles a formula without variables into a constant, computed anew at every GetValue. */
class CConstantFormulaBuilder : public TLocalFormulaBuilder<IConstant>
{};
} // namespace Velmor::Math
