#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/TLocalFormulaBuilder.h"

namespace Velmor::Math
{
/** Compiles a formula of two variables, named by the builder ("x" and "y" unless told), into a
    function of two variables. The first variable wins when both have the same name; an empty
    name matches nothing. */
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<IBinaryFunction>
{
public:
    explicit CBinaryFunctionFormulaBuilder(const char* firstName = "x", const char* secondName = "y")
        : mFirstName(firstName), mSecondName(secondName)
    {
    }

    void SetVariableNames(const char* firstName, const char* secondName)
    {
        mFirstName = firstName;
        mSecondName = secondName;
    }

protected:
    IBinaryFunction* BuildVariable(const char* name) override
    {
        if (!mFirstName.IsEmpty() && mFirstName == name)
            return TBinaryFunction<&FunctionsLibrary::X>::GetInstance()->Clone();
        if (!mSecondName.IsEmpty() && mSecondName == name)
            return TBinaryFunction<&FunctionsLibrary::Y>::GetInstance()->Clone();
        return nullptr;
    }

private:
    Core::CCharString mFirstName;
    Core::CCharString mSecondName;
};
} // namespace Velmor::Math
