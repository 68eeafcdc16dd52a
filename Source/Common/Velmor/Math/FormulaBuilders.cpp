#include "Velmor/Math/FormulaBuilders.h"

#include "Velmor/Math/TParametrizedFunctionFormulaBuilder.h"

#include <memory>
#include <new>

namespace Velmor::Math
{
namespace
{
template <class I, class Builder>
I* BuildWith(Builder& builder, const char* formula) noexcept
{
    try
    {
        return builder.Build(formula);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

template <class I, class Builder>
TIParametrizedFunction<I>* BuildParametrized(Builder& builder, const char* formula) noexcept
{
    try
    {
        auto target = std::make_unique<TParametrizedFunction<I>>();
        builder.SetTarget(target.get());
        I* function = builder.Build(formula);
        if (function == nullptr)
            return nullptr;
        target->SetFunction(function);
        return target.release();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace

IConstant* CreateConstantFromFormula(const char* formula)
{
    CConstantFormulaBuilder builder;
    return BuildWith<IConstant>(builder, formula);
}

IFunction* CreateFunctionFromFormula(const char* formula, const char* variableName)
{
    CFunctionFormulaBuilder builder(variableName);
    return BuildWith<IFunction>(builder, formula);
}

TIParametrizedFunction<IConstant>* CreateParametrizedConstantFromFormula(const char* formula)
{
    TParametrizedFunctionFormulaBuilder<IConstant> builder;
    return BuildParametrized<IConstant>(builder, formula);
}

TIParametrizedFunction<IFunction>* CreateParametrizedFunctionFromFormula(const char* formula, const char* variableName)
{
    CParametrizedFunctionFormulaBuilder builder(variableName);
    return BuildParametrized<IFunction>(builder, formula);
}

TIParametrizedFunction<IBinaryFunction>* CreateParametrizedBinaryFunctionFromFormula(const char* formula,
                                                                                     const char* firstVariableName,
                                                                                     const char* secondVariableName)
{
    CParametrizedBinaryFunctionFormulaBuilder builder(firstVariableName, secondVariableName);
    return BuildParametrized<IBinaryFunction>(builder, formula);
}
} // namespace Velmor::Math
