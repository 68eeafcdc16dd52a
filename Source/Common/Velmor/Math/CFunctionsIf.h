#pragma once

#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TIfFunction.h"

namespace Velmor::Math
{
/** if(condition, value if true, value if false) over parts of interface IFunction; only the chosen
    part is computed after the condition. */
class CFunctionsIf : public TIfFunction<IFunction>
{
public:
    static constexpr const char* ClassId = "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}";

    /** The shared Identity as all three parts, borrowed. */
    CFunctionsIf();
    CFunctionsIf(IFunction* condition, IFunction* valueIfTrue, IFunction* valueIfFalse, bool ownsParts) noexcept
        : TIfFunction(condition, valueIfTrue, valueIfFalse, ownsParts)
    {
    }

    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override
    {
        return IsTrue(mCondition->Evaluate(x)) ? mValueIfTrue->Evaluate(x) : mValueIfFalse->Evaluate(x);
    }
    /** Owns clones of the three parts. */
    IFunction* Clone() const override
    {
        return new CFunctionsIf(mCondition->Clone(), mValueIfTrue->Clone(), mValueIfFalse->Clone(), true);
    }
    IFunction* CreateDefaultItem() const override;
};
} // namespace Velmor::Math
