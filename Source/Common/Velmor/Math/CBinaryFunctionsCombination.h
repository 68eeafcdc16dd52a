#pragma once

#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/TNFunctionsCombination.h"

namespace Velmor::Math
{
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
