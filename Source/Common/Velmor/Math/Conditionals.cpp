#include "Velmor/Math/Conditionals.h"

#include "Velmor/Math/CConstant.h"
#include "Velmor/Math/SharedFunctions.h"
#include "Velmor/Runtime/CObjectsFactory.h"

namespace Velmor::Math
{
CConstantsIf::CConstantsIf() : TIfFunction(new CConstant(0.0), new CConstant(0.0), new CConstant(0.0), true)
{
}

IConstant* CConstantsIf::CreateDefaultItem() const
{
    return new CConstant(0.0);
}

CFunctionsIf::CFunctionsIf() : TIfFunction(SharedIdentity(), SharedIdentity(), SharedIdentity(), false)
{
}

IFunction* CFunctionsIf::CreateDefaultItem() const
{
    return SharedIdentity()->Clone();
}

CBinaryFunctionsIf::CBinaryFunctionsIf() : TIfFunction(SharedAverage(), SharedAverage(), SharedAverage(), false)
{
}

IBinaryFunction* CBinaryFunctionsIf::CreateDefaultItem() const
{
    return SharedAverage()->Clone();
}

namespace
{
bool RegisterConditionals()
{
    bool registered = Runtime::RegisterClass<CConstantsIf, IConstant>();
    registered = Runtime::RegisterClass<CFunctionsIf, IFunction>() && registered;
    registered = Runtime::RegisterClass<CBinaryFunctionsIf, IBinaryFunction>() && registered;
    return registered;
}

[[maybe_unused]] const bool kConditionalsRegistered = RegisterConditionals();
} // namespace
} // namespace Velmor::Math
