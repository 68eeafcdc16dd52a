#pragma once

#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/TIfFunction.h"

namespace Velmor::Math
{
/** if(condition, value if true, value if false) over parts of interface IBinaryFunction; only the chosen
    part is computed after the condition. */
class CBinaryFunctionsIf : public TIfFunction<IBinaryFunction>
{
public:
    static constexpr const char* ClassId = "{3CBEA486-8961-436A-8448-1A70D5E80E37}";

    /** The shared Average as all three parts, borrowed. */
    CBinaryFunctionsIf();
    CBinaryFunctionsIf(IBinaryFunction* condition, IBinaryFunction* valueIfTrue, IBinaryFunction* valueIfFalse,
                       bool ownsParts) noexcept
        : TIfFunction(condition, valueIfTrue, valueIfFalse, ownsParts)
    {
    }

    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x, double y) const override
    {
        return IsTrue(mCondition->Evaluate(x, y)) ? mValueIfTrue->Evaluate(x, y) : mValueIfFalse->Evaluate(x, y);
    }
    /** Owns clones of the three parts. */
    IBinaryFunction* Clone() const override
    {
        return new CBinaryFunctionsIf(mCondition->Clone(), mValueIfTrue->Clone(), mValueIfFalse->Clone(), true);
    }
    IBinaryFunction* CreateDefaultItem() const override;
};
} // namespace Velmor::Math
