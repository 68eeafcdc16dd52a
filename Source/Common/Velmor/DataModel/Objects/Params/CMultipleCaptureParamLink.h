#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/DataModel/IReverse.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/Objects/MuxFunctions.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TMultipleCaptureObjectLink.h"

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

using CMultipleParamLinkBase =
    TMultipleCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>, TICaptureObject<double, IConstParamInfo>>;

/** Drives several parameters from several others: the sources' values (or their normalized
    positions) are combined by a mux function, shaped by a response function, optionally
    reversed, and written to every target (denormalized into each target's range). Optional
    trigger bounds let only source values inside a window update the targets. */
class CMultipleCaptureParamLink : public CMultipleParamLinkBase, public virtual IReverse
{
public:
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
    using IParam = TICaptureObject<double, IConstParamInfo>;

    /** "max", the identity response, not normalized, no trigger bounds. */
    CMultipleCaptureParamLink();
    ~CMultipleCaptureParamLink() override;

    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return mReverse; }
    Core::IEventProvider* GetReverseEventProvider() override { return &mReverseChanged; }

    /** Null stops the link from writing. */
    void SetMuxFunction(MuxFunction function);
    void SetResponseCurve(EParamValueCurve curve);
    /** Null stands for the identity; an owned previous function is released. Updates even a
        disabled link (unless only source changes update). */
    void SetResponseFunction(const Math::IFunction* function, bool owned);
    void SetNormalized(bool normalized);
    bool IsNormalized() const noexcept { return mNormalized; }
    void SetTriggerMin(double value) noexcept { mTriggerMin = value; }
    void SetTriggerMax(double value) noexcept { mTriggerMax = value; }
    void SetTriggerMinEnabled(bool enabled) noexcept { mTriggerMinEnabled = enabled; }
    void SetTriggerMaxEnabled(bool enabled) noexcept { mTriggerMaxEnabled = enabled; }

    /** The value the sources give now, before denormalizing into a target's range. */
    double ComputeLinkValue() const;

protected:
    void Update(IConstParam* source) override;

private:
    bool PassesTrigger(double value) const;
    double Position(IConstParam& param) const;

    Core::TOwnership<const Math::IFunction> mResponse;
    bool mReverse = false;
    MuxFunction mMux = &MuxMax;
    Core::CEventProvider mReverseChanged;
    bool mNormalized = false;
    double mTriggerMin = 0.0;
    double mTriggerMax = 0.0;
    bool mTriggerMinEnabled = false;
    bool mTriggerMaxEnabled = false;
};

} // namespace Velmor::DataModel::Objects
