#pragma once

// The weighted combinations of constants, functions of one and of two variables.

#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TNFunctionsCombination.h"

namespace Velmor::Math
{
/** combineFunction(value of func1, value of func2), func1 computed first. */
class CConstantsCombination final : public TNFunctionsCombination<IConstant>
{
public:
    static constexpr const char* ClassId = "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}";

    /** Two new zero constants and a new Average, owned. */
    CConstantsCombination();
    CConstantsCombination(IConstant* func1, IConstant* func2, IBinaryFunction* combineFunction, bool owned) noexcept
        : TNFunctionsCombination(func1, func2, combineFunction, owned)
    {
        mEvaluatesByCombine = true;
    }

    const char* GetTypeId() const override { return ClassId; }
    double GetValue() const override { return Combine(); }
    /** Owns clones of all three. */
    IConstant* Clone() const override
    {
        return new CConstantsCombination(mFunc1->Clone(), mFunc2->Clone(), mCombineFunction->Clone(), true);
    }
    IConstant* CreateDefaultItem() const override;
};

/** combineFunction(func1(x), func2(x)), func1 evaluated first. */
class CFunctionsCombination final : public TNFunctionsCombination<IFunction>
{
public:
    static constexpr const char* ClassId = "{FA439331-DF20-4e00-8922-1FEEE83F9B39}";

    /** The average of two shared Identities, all borrowed. */
    CFunctionsCombination();
    CFunctionsCombination(IFunction* func1, IFunction* func2, IBinaryFunction* combineFunction, bool owned) noexcept
        : TNFunctionsCombination(func1, func2, combineFunction, owned)
    {
        mEvaluatesByCombine = true;
    }

    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override { return Combine(x); }
    /** Owns clones of all three. */
    IFunction* Clone() const override
    {
        return new CFunctionsCombination(mFunc1->Clone(), mFunc2->Clone(), mCombineFunction->Clone(), true);
    }
    IFunction* CreateDefaultItem() const override;
};

/** combineFunction(func1(x, y), func2(x, y)), func1 evaluated first. */
class CBinaryFunctionsCombination final : public TNFunctionsCombination<IBinaryFunction>
{
public:
    static constexpr const char* ClassId = "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}";

    /** The shared Average in all three places, borrowed. */
    CBinaryFunctionsCombination();
    CBinaryFunctionsCombination(IBinaryFunction* func1, IBinaryFunction* func2, IBinaryFunction* combineFunction,
                                bool owned) noexcept
        : TNFunctionsCombination(func1, func2, combineFunction, owned)
    {
        mEvaluatesByCombine = true;
    }

    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x, double y) const override { return Combine(x, y); }
    /** Owns clones of all three. */
    IBinaryFunction* Clone() const override
    {
        return new CBinaryFunctionsCombination(mFunc1->Clone(), mFunc2->Clone(), mCombineFunction->Clone(), true);
    }
    IBinaryFunction* CreateDefaultItem() const override;
};
} // namespace Velmor::Math
