#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TLocalFormulaBuilder.h"

namespace Velmor::Math
{
/** Compiles a formula of one variable, named by the builder, into a function. An empty variable
    name matches no name. */
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<IFunction>
{
public:
    explicit CFunctionFormulaBuilder(const char* variableName = "x") : mVariableName(variableName) {}

    const char* GetVariableName() const noexcept { return mVariableName.GetString(); }
    void SetVariableName(const char* name) { mVariableName = name; }

protected:
    IFunction* BuildVariable(const char* name) override
    {
        if (!mVariableName.IsEmpty() && mVariableName == name)
            return TFunction<&FunctionsLibrary::Identity>::GetInstance()->Clone();
        return nullptr;
    }

private:
    Core::CCharString mVariableName;
};
} // namespace Velmor::Math
