/*
 * Computes one link value from all sources and writes it to the targets, either after a source
 * change or after a change of the link's settings. Update decides whether and where to write;
 * ComputeLinkValue reads the sources through a small iterator, mixes them, applies the response
 * and then the reversal. In normalized mode sources and targets meet as fractions of their own
 * ranges, otherwise raw values pass through. A null source passed to Update means that no
 * particular source caused it, which changes how the trigger window is used.
 */
#include "Velmor/DataModel/Objects/Params/CMultipleCaptureParamLink.h"

#include "Velmor/Core/Storage/DefaultEqualFunctor.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IFunction.h"
#include "Velmor/Math/TFunction.h"

namespace Velmor::DataModel::Objects
{
namespace
{
// One shared instance, so whoever stores it must mark it as not owned.
const Math::IFunction* IdentityResponse()
{
    return Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance();
}

/** Walks items 0 to count - 1 of something indexable as values. */
template <class Get>
class CIndexValues final : public MuxValues
{
public:
    CIndexValues(int count, Get get) : mCount(count), mGet(get) {}
    bool IsDone() const override { return mIndex >= mCount; }
    void Close() override { mIndex = mCount; }
    void First() override { mIndex = 0; }
    void Next() override
    {
        // Stops at the count, so extra calls after the end leave the iterator done.
        if (mIndex < mCount)
            ++mIndex;
    }
    // The pointer may be to a cell that the next call refills, so a mux function has to use a
    // value before asking for another.
    const Core::TIConstValue<double>* GetValue() const override { return IsDone() ? nullptr : mGet(mIndex); }

private:
    int mCount;
    int mIndex = 0;
    Get mGet;
};

using CCell = Core::TValue<double, Core::CEventProvider, Core::DefaultEqualFunctor<double>>;
} // namespace

CMultipleCaptureParamLink::CMultipleCaptureParamLink() : mResponse(IdentityResponse(), false)
{
}

CMultipleCaptureParamLink::~CMultipleCaptureParamLink()
{
    // Done here while Update is still this class's override and the members it reads still exist.
    Disconnect();
}

void CMultipleCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == mReverse)
        return;
    mReverse = reverse;
    // Listeners hear of the new direction before the targets are rewritten.
    mReverseChanged.Notify();
    UpdateAfterSettingChange();
}

void CMultipleCaptureParamLink::SetMuxFunction(MuxFunction function)
{
    mMux = function;
    UpdateAfterSettingChange();
}

void CMultipleCaptureParamLink::SetResponseCurve(EParamValueCurve curve)
{
    const Math::IFunction* function = nullptr;
    // The lookup fills in both directions, but the link only maps from sources to targets.
    const Math::IFunction* inverse = nullptr;
    GetParamValueCurveFunctions(curve, function, inverse);
    mResponse.Set(function, false);
    UpdateAfterSettingChange();
}

void CMultipleCaptureParamLink::SetResponseFunction(const Math::IFunction* function, bool owned)
{
    if (function == nullptr)
    {
        // The caller's flag is dropped with its null pointer: the shared identity must not be
        // released by this link.
        function = IdentityResponse();
        owned = false;
    }
    mResponse.Set(function, owned);
    if (!IsUpdateOnlyOnSourceChange())
        Update(nullptr);
}

void CMultipleCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == mNormalized)
        return;
    mNormalized = normalized;
    UpdateAfterSettingChange();
}

double CMultipleCaptureParamLink::Position(IConstParam& param) const
{
    const double value = param.GetValue();
    if (!mNormalized)
        return value;
    // Uses the range ends alone, not the info's position mapper: 25 in a range of 20 to 40 is
    // 0.25.
    const IConstParamInfo& info = param.GetInfo();
    return Math::Normalize(value, info.GetMinValue(), info.GetMaxValue());
}

bool CMultipleCaptureParamLink::PassesTrigger(double value) const
{
    // Both bounds are inclusive, and the negated comparisons make NaN fail any enabled bound. With
    // 0.2 and 0.8 enabled, 0.2 passes and 0.81 does not.
    if (mTriggerMinEnabled && !(value >= mTriggerMin))
        return false;
    if (mTriggerMaxEnabled && !(value <= mTriggerMax))
        return false;
    return true;
}

double CMultipleCaptureParamLink::ComputeLinkValue() const
{
    const int count = GetSourceCount();
    double mixed = 0.0;
    if (mNormalized)
    {
        // One cell refilled for the position being read: a source write may run on the audio
        // thread, so nothing is allocated per update.
        CCell position;
        auto get = [this, &position](int i) -> const Core::TIConstValue<double>* {
            position.SetValue(Position(*GetSource(i)));
            return &position;
        };
        CIndexValues<decltype(get)> values(count, get);
        mixed = mMux(values);
    }
    else
    {
        auto get = [this](int i) -> const Core::TIConstValue<double>* { return GetSource(i); };
        CIndexValues<decltype(get)> values(count, get);
        mixed = mMux(values);
    }
    // The response sees the raw mix; limiting to 0..1 follows it, so a curve that overshoots
    // cannot push a normalized target out of its range.
    double result = mResponse->Evaluate(mixed);
    if (mNormalized)
        result = result < 0.0 ? 0.0 : (result > 1.0 ? 1.0 : result);
    // Mirrors around 0.5 in normalized mode, 0.3 becoming 0.7. Raw values get the same formula, so
    // 5 becomes -4.
    if (mReverse)
        result = 1.0 - result;
    return result;
}

void CMultipleCaptureParamLink::Update(IConstParam* source)
{
    // Only the source that changed is tested; once it passes, the mix takes in every source,
    // including those outside the window.
    if (source != nullptr && !PassesTrigger(Position(*source)))
        return;
    // ComputeLinkValue calls the mux function directly, so a null one has to stop here.
    if (GetSourceCount() == 0 || mMux == nullptr)
        return;
    // Computed once before the loop, so a target that is also a source cannot alter what later
    // targets receive.
    const double value = ComputeLinkValue();
    const bool anyTrigger = mTriggerMinEnabled || mTriggerMaxEnabled;
    for (int i = 0; i < GetTargetCount(); ++i)
    {
        IParam* target = GetTarget(i);
        if (target == nullptr)
            continue;
        // A parameter on both sides is not overwritten in answer to its own change.
        if (source != nullptr && static_cast<IConstParam*>(target) == source)
            continue;
        // After a settings change, targets already inside the window are left alone. With a window
        // of 0.2 to 0.8, a target at 0.5 is skipped and one at 0.9 is written.
        if (source == nullptr && anyTrigger && PassesTrigger(Position(*target)))
            continue;
        if (mNormalized)
        {
            const IConstParamInfo& info = target->GetInfo();
            // Each target uses its own range: 0.25 becomes 50 in a range of 0 to 200.
            target->SetValue(Math::Denormalize(value, info.GetMinValue(), info.GetMaxValue()));
        }
        else
        {
            target->SetValue(value);
        }
    }
}

} // namespace Velmor::DataModel::Objects
