#pragma once

#include "Velmor/Math/IConstant.h"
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
} // namespace Velmor::Math
