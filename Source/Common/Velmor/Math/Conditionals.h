#pragma once

// The conditionals if(condition, value if true, value if false) over constants, functions of one
// and of two variables.

#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IConstant.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TIfFunction.h"

namespace Velmor::Math
{
/** if(condition, value if true, value if false) over parts of interface IConstant; only the chosen
    part is computed after the condition. */
class CConstantsIf : public TIfFunction<IConstant>
{
public:
    static constexpr const char* ClassId = "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}";

    /** Three new zero constants, owned. */
    CConstantsIf();
    CConstantsIf(IConstant* condition, IConstant* valueIfTrue, IConstant* valueIfFalse, bool ownsParts) noexcept
        : TIfFunction(condition, valueIfTrue, valueIfFalse, ownsParts)
    {
    }

    const char* GetTypeId() const override { return ClassId; }
    double GetValue() const override
    {
        return IsTrue(mCondition->GetValue()) ? mValueIfTrue->GetValue() : mValueIfFalse->GetValue();
    }
    /** Owns clones of the three parts. */
    IConstant* Clone() const override
    {
        return new CConstantsIf(mCondition->Clone(), mValueIfTrue->Clone(), mValueIfFalse->Clone(), true);
    }
    IConstant* CreateDefaultItem() const override;
};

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
