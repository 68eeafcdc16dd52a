/*
 * Combines clones of the source curves in one aggregate and writes it to the targets. The
 * aggregate holds elements only while Update runs: it is filled, copied by each target, then
 * emptied again.
 */
#include "Velmor/DataModel/Objects/Curves/CMultipleCaptureCurveLink.h"

#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunctionsOperation.h"

namespace Velmor::DataModel::Objects
{

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
    : mAggregate(new Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>(0, true))
{
}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink()
{
    // Done here because the base destructor runs when mAggregate is gone and calls no longer reach
    // this class's Update.
    Disconnect();
}

void CMultipleCaptureCurveLink::SetOperation(const Aggregate& operation)
{
    std::unique_ptr<Aggregate> copy(operation.CloneAggregate()); // a clone owns its elements
    // Elements that came with the given operation are dropped; only its way of combining is kept.
    copy->SetCount(0);
    mAggregate = std::move(copy);
    UpdateAfterSettingChange();
}

void CMultipleCaptureCurveLink::Update(IConstCurve* source)
{
    const int count = GetSourceCount();
    mAggregate->SetCount(count);
    for (int i = 0; i < count; ++i)
        mAggregate->SetFunction(i, GetSource(i)->GetValue().Clone());
    for (int i = 0; i < GetTargetCount(); ++i)
    {
        auto* target = GetTarget(i);
        // The curve that caused the update is not written back to. With the sum, sources A and B
        // and targets B and C, a change of B writes A + B to C only.
        if (target != nullptr && static_cast<IConstCurve*>(target) != source)
            target->SetValue(*mAggregate);
    }
    mAggregate->SetCount(0);
}

} // namespace Velmor::DataModel::Objects
