#pragma once

#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TNFunctionsAggregate.h"

namespace Velmor::Math
{
/** Functions applied one after the other: slot 0 first, then slot 1 on its result, and so on;
    empty slots are skipped, and with none at all x comes back unchanged. */
class CFunctionsComposition : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* ClassId = "{C6B18AB7-10C4-46c3-975E-91255060ECA9}";

    explicit CFunctionsComposition(int count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
    CFunctionsComposition(const CFunctionsComposition& other) = default;

    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override
    {
        const int count = mSlots.GetCount();
        for (int i = 0; i < count; ++i)
            if (const IFunction* function = mSlots[i])
                x = function->Evaluate(x);
        return x;
    }
    IFunction* Clone() const override { return CloneAggregate(); }
    CFunctionsComposition* CloneAggregate() const override { return new CFunctionsComposition(*this); }
};
} // namespace Velmor::Math
