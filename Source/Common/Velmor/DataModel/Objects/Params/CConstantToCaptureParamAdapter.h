#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Ownership/TOwnershipWithClone.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/Math/IConstant.h"

namespace Velmor::DataModel::Objects
{

/** Shows the current value of a formula constant as a read-only parameter. The value is read
    from the constant at every call; the adapter raises no event itself: its owner fills the
    info, raises the events when the constant's inputs change or are edited, and sets the
    gesture state. Model thread only. */
class CConstantToCaptureParamAdapter : public virtual TIConstCaptureObject<double, IConstParamInfo>
{
public:
    /** A null constant stands for a constant 0 of the adapter's own. */
    CConstantToCaptureParamAdapter(const Math::IConstant* constant, bool owned);
    ~CConstantToCaptureParamAdapter() override = default;
    CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter&) = delete;
    CConstantToCaptureParamAdapter& operator=(const CConstantToCaptureParamAdapter&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    double GetValue() const override { return mConstant->GetValue(); }
    const IConstParamInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCaptured; }

    // For the owner.
    CParamInfo& GetInfoObject() noexcept { return mInfo; }
    const Math::IConstant& GetConstant() const noexcept { return *mConstant.Get(); }
    void SetCapturing(bool captured) noexcept { mCaptured = captured; }
    Core::CEventProvider& GetValueChangedEvent() noexcept { return mValueChanged; }
    Core::CEventProvider& GetBeginCaptureEvent() noexcept { return mBeginCapture; }
    Core::CEventProvider& GetEndCaptureEvent() noexcept { return mEndCapture; }
    /** An event no interface hands out, kept for the owner's own use. */
    Core::CEventProvider& GetOwnerEvent() noexcept { return mOwnerEvent; }

private:
    // Torn down in reverse: the events, then the constant, then the info.
    CParamInfo mInfo;
    Core::TOwnershipWithClone<const Math::IConstant> mConstant;
    bool mCaptured = false;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    Core::CEventProvider mOwnerEvent;
};

} // namespace Velmor::DataModel::Objects
