#pragma once

#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TNFunctionsAggregate.h"

namespace Velmor::Math
{
using FoldOperation = double (*)(double, double);

/** The class identifier of the fold with operation Op; there is none for other operations. */
template <FoldOperation Op>
struct TFunctionsOperationClassId;
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Sum>
{
    static constexpr const char* ClassId = "{B8280134-87FF-44ae-809E-1B645160B214}";
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Difference>
{
    static constexpr const char* ClassId = "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}";
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Product>
{
    static constexpr const char* ClassId = "{3D5E106B-C306-476c-8817-24E755168A5C}";
};
template <>
struct TFunctionsOperationClassId<&FunctionsLibrary::Division>
{
    static constexpr const char* ClassId = "{41B8F3B2-540C-4c85-B874-FFA435C71129}";
};

/** The values of the slots folded left to right with Op: (f0 Op f1) Op f2... An empty slot 0
    counts as 0, further empty slots are skipped, and no slot at all gives 0. */
template <FoldOperation Op>
class TFunctionsOperation : public TNFunctionsAggregate<IFunction>
{
public:
    static constexpr const char* ClassId = TFunctionsOperationClassId<Op>::ClassId;

    explicit TFunctionsOperation(int count = 0, bool owned = false) : TNFunctionsAggregate(count, owned) {}
    TFunctionsOperation(const TFunctionsOperation& other) = default;

    const char* GetTypeId() const override { return ClassId; }
    double Evaluate(double x) const override
    {
        const int count = mSlots.GetCount();
        if (count == 0)
            return 0.0;
        double result = mSlots[0] != nullptr ? mSlots[0]->Evaluate(x) : 0.0;
        for (int i = 1; i < count; ++i)
            if (const IFunction* function = mSlots[i])
                result = Op(result, function->Evaluate(x));
        return result;
    }
    IFunction* Clone() const override { return CloneAggregate(); }
    TFunctionsOperation* CloneAggregate() const override { return new TFunctionsOperation(*this); }
};
} // namespace Velmor::Math
