#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/Objects/CCapturedSources.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/TIConstCaptureObject.h"
#include "Velmor/DataModel/TIConstCaptureObjectWrapper.h"

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

/** A read-only parameter whose value is a curve read at another parameter's value (say the gain
    a transfer curve gives at the current input level). It raises value-changed whenever either
    source changes and computes the value only when asked; its info is a copy of the curve's y
    axis; it is in a gesture while any source is. Sources are borrowed: disconnect before they
    go. Model thread only. */
class CCaptureCurveValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    using IConstCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;

    CCaptureCurveValueParam(IConstCurve* curve, IConstParam* x);
    ~CCaptureCurveValueParam() override;
    CCaptureCurveValueParam(const CCaptureCurveValueParam&) = delete;
    CCaptureCurveValueParam& operator=(const CCaptureCurveValueParam&) = delete;

    void Disconnect() override;
    const IConstParamInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    /** The curve at x's value; the info's default while a source is missing. */
    double GetValue() const override;
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mSources.IsCapturing(); }

    void AttachCurve(IConstCurve* curve);
    void AttachXParam(IConstParam* x);

private:
    void OnSourceValueChanged() { mValueChanged.Notify(); }
    void OnCurveInfoChanged();

    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    IConstCurve* mCurve = nullptr;
    IConstParam* mX = nullptr;
    CParamInfo mInfo;
    Core::TCommand<CCaptureCurveValueParam> mValueCommand;
    Core::TCommand<CCaptureCurveValueParam> mInfoCommand;
    CCapturedSources mSources; // the curve and x
};

} // namespace Velmor::DataModel::Objects
