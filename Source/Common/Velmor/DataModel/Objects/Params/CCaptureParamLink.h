#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/Core/Ownership/TOwnership.h"
#include "Velmor/DataModel/IReverse.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectLink.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

using CParamLinkBase =
    TCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>, TICaptureObject<double, IConstParamInfo>>;

/** A parameter that follows another through a mapping function: either on the values
    themselves or, normalized, on their linear positions within the two ranges. Reversed, the
    result is mirrored within the destination's range. In difference mode only the change of
    the mapped source value is added to the destination. A change of the destination's info
    (its range) applies the mapping again. */
class CCaptureParamLink : public CParamLinkBase, public virtual IReverse
{
public:
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;
    using IParam = TICaptureObject<double, IConstParamInfo>;

    /** Starts with the library's identity as mapping. */
    CCaptureParamLink(IConstParam* source, IParam* destination);
    ~CCaptureParamLink() override;

    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return mReverse; }
    Core::IEventProvider* GetReverseEventProvider() override { return &mReverseChanged; }

    void SetNormalized(bool normalized);
    bool IsNormalized() const noexcept { return mNormalized; }
    void SetDiffMode(bool diffMode);
    bool IsDiffMode() const noexcept { return mDiffMode; }
    /** The curve's library function becomes the mapping (borrowed). */
    void SetResponseCurve(EParamValueCurve curve);
    /** Null stands for the identity; an owned previous function is released. */
    void SetMappingFunction(const Math::IFunction* function, bool owned);

    /** The destination value for a source value. Both ends must be set. */
    double Map(double sourceValue) const;

protected:
    void Update() override;
    void OnEnable() override;
    void OnDestinationDetach() override;
    void OnDestinationAttach() override;

private:
    void OnDestinationInfoChanged();

    Core::TOwnership<const Math::IFunction> mFunction;
    bool mReverse = false;
    Core::CEventProvider mReverseChanged;
    bool mNormalized = false;
    bool mDiffMode = false;
    double mLastSourceValue = 0.0;
    Core::TCommand<CCaptureParamLink> mDestinationInfoCommand;
    IParam* mWatchedDestination = nullptr;
};

} // namespace Velmor::DataModel::Objects
