#pragma once

#include "Velmor/Math/CBinaryFunctionFormulaBuilder.h"
#include "Velmor/Math/CConstantFormulaBuilder.h"
#include "Velmor/Math/CFunctionFormulaBuilder.h"
#include "Velmor/Math/TParametrizedFunction.h"

#include <type_traits>

namespace Velmor::Math
{
/** The plain builder of interface I. */
template <class I>
using TPlainFormulaBuilder = std::conditional_t<
    std::is_same_v<I, IConstant>, CConstantFormulaBuilder,
    std::conditional_t<std::is_same_v<I, IFunction>, CFunctionFormulaBuilder, CBinaryFunctionFormulaBuilder>>;

/** A builder that turns the names the language does not know into parameters of a target
    parametrized function (borrowed): a value name becomes a value placeholder, a call of one or
    two arguments a function placeholder. Every occurrence gets its own placeholder. The
    language's own meaning always wins: the parameters are only the fallback. */
template <class I>
class TParametrizedFunctionFormulaBuilder : public TPlainFormulaBuilder<I>
{
    using Base = TPlainFormulaBuilder<I>;

public:
    using Node = typename Base::Node;
    using Base::Base;

    void SetTarget(TParametrizedFunction<I>* target) noexcept { mTarget = target; }
    TParametrizedFunction<I>* GetTarget() const noexcept { return mTarget; }

    I* BuildParameter(const Node& node) override
    {
        if (I* built = Base::BuildParameter(node))
            return built;
        const char* name = ParameterName(node, 1);
        if (name == nullptr)
            return nullptr;
        return mTarget->AddConstantPlaceholder(name);
    }

    I* BuildUnaryCall(const Node& node) override
    {
        if (I* built = Base::BuildUnaryCall(node))
            return built;
        const char* name = ParameterName(node, 1);
        if (name == nullptr)
            return nullptr;
        return this->BuildUnaryOperation(node, mTarget->AddFunctionPlaceholder(name));
    }

    I* BuildBinaryCall(const Node& node) override
    {
        if (I* built = Base::BuildBinaryCall(node))
            return built;
        const char* name = ParameterName(node, 2);
        if (name == nullptr)
            return nullptr;
        return this->BuildBinaryOperation(node, mTarget->AddBinaryFunctionPlaceholder(name));
    }

private:
    // The name a node can give a parameter: its own for a call, its child's for a value; null
    // when there is no target, the node has not the expected children, or the name is empty.
    const char* ParameterName(const Node& node, int childCount) const
    {
        if (mTarget == nullptr || node.GetChildCount() != childCount)
            return nullptr;
        const bool isValue = node.GetType() == AppEngine::Formula::EFormulaTokenType::PARAM;
        const char* name = isValue ? node.GetChild(0).GetText() : node.GetText();
        return *name != '\0' ? name : nullptr;
    }

    TParametrizedFunction<I>* mTarget = nullptr;
};

/** The parametrized builder of a function of one variable. */
class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<IFunction>
{
public:
    explicit CParametrizedFunctionFormulaBuilder(const char* variableName) { SetVariableName(variableName); }
};

/** The parametrized builder of a function of two variables. */
class CParametrizedBinaryFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<IBinaryFunction>
{
public:
    CParametrizedBinaryFunctionFormulaBuilder(const char* firstName, const char* secondName)
    {
        SetVariableNames(firstName, secondName);
    }
};
} // namespace Velmor::Math
