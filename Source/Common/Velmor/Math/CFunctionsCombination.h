#pragma once

#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TNFunctionsCombination.h"

namespace Velmor::Math
{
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
} // namespace Velmor::Math
