#pragma once

#include "Velmor/Math/IConstant.h"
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
} // namespace Velmor::Math
