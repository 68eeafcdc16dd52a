/*
 * Carries a source parameter's value to a destination parameter through a mapping function. Most
 * setters store a mapping option and run Update, which reads the source, gets the result from Map
 * and writes it. The source value last read is kept between runs, as the base for differences and
 * to tell whether the source moved. A listener on the destination's info starts another transfer
 * when the range may have changed.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamLink.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"
#include "Velmor/DataModel/Objects/ValueEquality.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/TFunction.h"

namespace Velmor::DataModel::Objects
{
namespace
{
const Math::IFunction* Identity()
{
    return Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance();
}
} // namespace

CCaptureParamLink::CCaptureParamLink(IConstParam* source, IParam* destination)
    : CParamLinkBase(source, destination), mFunction(Identity(), false)
{
    mDestinationInfoCommand.Set(this, &CCaptureParamLink::OnDestinationInfoChanged);
    // The base ran its own hooks while constructing; watch the destination's range from now on.
    OnDestinationAttach();
}

CCaptureParamLink::~CCaptureParamLink()
{
    // Disconnects while this class's overrides are still in force; from the base destructor,
    // virtual calls no longer reach them.
    Disconnect();
}

void CCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == mReverse)
        return;
    mReverse = reverse;
    if (!IsTransferOnModifyOnly())
        Update();
    // Raised last, so listeners see the new flag and any rewritten destination value.
    mReverseChanged.Notify();
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == mNormalized)
        return;
    mNormalized = normalized;
    if (!IsTransferOnModifyOnly())
        Update();
}

void CCaptureParamLink::SetDiffMode(bool diffMode)
{
    if (diffMode == mDiffMode)
        return;
    mDiffMode = diffMode;
    // Entering difference mode writes nothing, so the destination stays where it is; leaving it
    // asks for the plain mapped value again.
    if (!diffMode)
        Update();
}

void CCaptureParamLink::SetResponseCurve(EParamValueCurve curve)
{
    const Math::IFunction* function = nullptr;
    const Math::IFunction* inverse = nullptr;
    GetParamValueCurveFunctions(curve, function, inverse);
    // The link runs one way only, so the inverse is dropped.
    SetMappingFunction(function, false);
}

void CCaptureParamLink::SetMappingFunction(const Math::IFunction* function, bool owned)
{
    if (function == nullptr)
    {
        // Keeps mFunction non-null for Map; the identity is a shared instance, so it is never
        // owned, whatever the caller passed.
        function = Identity();
        owned = false;
    }
    mFunction.Set(function, owned);
    if (!IsTransferOnModifyOnly())
        Update();
}

double CCaptureParamLink::Map(double sourceValue) const
{
    const IConstParamInfo& to = GetDestination()->GetInfo();
    const double toMin = to.GetMinValue();
    const double toMax = to.GetMaxValue();
    if (!mNormalized)
    {
        const double y = mFunction->Evaluate(sourceValue);
        // Mirrors about the middle of the destination's range: with -20 to 60, a mapped 10 becomes
        // 40 - 10 = 30.
        return mReverse ? toMin + toMax - y : y;
    }
    const IConstParamInfo& from = GetSource()->GetInfo();
    double y = mFunction->Evaluate(Math::Normalize(sourceValue, from.GetMinValue(), from.GetMaxValue()));
    if (mReverse)
        y = 1.0 - y;
    return Math::Denormalize(y, toMin, toMax);
}

void CCaptureParamLink::Update()
{
    IConstParam* source = GetSource();
    if (source == nullptr)
        return;
    const double value = source->GetValue();
    const bool unchanged = ParamFloatEquals()(value, mLastSourceValue);
    IParam* destination = GetDestination();
    if (destination != nullptr && !(IsTransferOnModifyOnly() && unchanged))
    {
        if (mDiffMode)
        {
            const IConstParamInfo& to = destination->GetInfo();
            // With identity, normalized ranges 0 to 10 and 0 to 100, a source move from 2 to 5 and
            // a destination at 60, this gives 50 - 20 + 60 = 90; from 80 it gives 110, limited to
            // 100. An unmoved source cancels out, leaving only the limiting.
            const double target = Map(value) - Map(mLastSourceValue) + destination->GetValue();
            destination->SetValue(LimitToRange(target, to.GetMinValue(), to.GetMaxValue()));
        }
        else
        {
            destination->SetValue(Map(value));
        }
    }
    // Stored even when nothing was written, so a later difference does not count this move again.
    mLastSourceValue = value;
}

void CCaptureParamLink::OnEnable()
{
    // Sets the base for differences to the present value, so earlier source moves are not added
    // later.
    if (GetSource() != nullptr)
        mLastSourceValue = GetSource()->GetValue();
}

void CCaptureParamLink::OnDestinationDetach()
{
    // Uses the remembered parameter, the one that holds the listener, rather than asking
    // GetDestination.
    if (mWatchedDestination != nullptr)
        mWatchedDestination->GetObjectInfo().GetEventProvider()->PurgeListener(&mDestinationInfoCommand);
    mWatchedDestination = nullptr;
}

void CCaptureParamLink::OnDestinationAttach()
{
    IParam* destination = GetDestination();
    if (destination == nullptr || destination == mWatchedDestination)
        return;
    OnDestinationDetach();
    mWatchedDestination = destination;
    destination->GetObjectInfo().GetEventProvider()->AddListener(&mDestinationInfoCommand);
}

void CCaptureParamLink::OnDestinationInfoChanged()
{
    if (!IsTransferOnModifyOnly())
        OnSourceValueChanged();
}

} // namespace Velmor::DataModel::Objects
