#include "Velmor/Math/Combinations.h"

#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/SharedFunctions.h"
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Math
{
CFunctionsCombination::CFunctionsCombination()
    : TNFunctionsCombination(SharedIdentity(), SharedIdentity(), SharedAverage(), false)
{
    mEvaluatesByCombine = true;
}

IFunction* CFunctionsCombination::CreateDefaultItem() const
{
    return SharedIdentity()->Clone();
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
    : TNFunctionsCombination(SharedAverage(), SharedAverage(), SharedAverage(), false)
{
    mEvaluatesByCombine = true;
}

IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultItem() const
{
    return SharedAverage()->Clone();
}

CConstantsCombination::CConstantsCombination()
    : TNFunctionsCombination(new CConstant(0.0), new CConstant(0.0), SharedAverage()->Clone(), true)
{
    mEvaluatesByCombine = true;
}

IConstant* CConstantsCombination::CreateDefaultItem() const
{
    return new CConstant(0.0);
}

namespace
{
bool RegisterCombinations()
{
    bool registered = Runtime::RegisterClass<CFunctionsCombination, IFunction>();
    registered = Runtime::RegisterClass<CBinaryFunctionsCombination, IBinaryFunction>() && registered;
    registered = Runtime::RegisterClass<CConstantsCombination, IConstant>() && registered;
    return registered;
}

[[maybe_unused]] const bool kCombinationsRegistered = RegisterCombinations();
} // namespace
} // namespace Velmor::Math
