#pragma once

#include "Velmor/Core/CEventProvider.h"
#include "Velmor/Core/TCommand.h"
#include "Velmor/DataModel/Objects/CCapturedSources.h"
#include "Velmor/DataModel/Objects/CParamInfo.h"
#include "Velmor/DataModel/TIConstCaptureObject.h"
#include "Velmor/DataModel/TIConstCaptureObjectWrapper.h"

namespace Velmor::Math
{
class IBinaryFunction;
}

namespace Velmor::DataModel::Objects
{

/** A read-only parameter whose value is a surface read at two parameters' values. It raises
    value-changed whenever a source changes and computes the value only when asked; its info is
    a copy of the surface's z axis; it is in a gesture while any source is. Sources are
    borrowed: disconnect before they go. Model thread only. */
class CCaptureSurfaceValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    using IConstSurface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
    using IConstParam = TIConstCaptureObject<double, IConstParamInfo>;

    CCaptureSurfaceValueParam(IConstSurface* surface, IConstParam* x, IConstParam* y);
    ~CCaptureSurfaceValueParam() override;
    CCaptureSurfaceValueParam(const CCaptureSurfaceValueParam&) = delete;
    CCaptureSurfaceValueParam& operator=(const CCaptureSurfaceValueParam&) = delete;

    void Disconnect() override;
    const IConstParamInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    /** The surface at (x, y); the info's default while a source is missing. */
    double GetValue() const override;
    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mSources.IsCapturing(); }

    void AttachSurface(IConstSurface* surface);
    void AttachXParam(IConstParam* x);
    void AttachYParam(IConstParam* y);

private:
    void OnSourceValueChanged() { mValueChanged.Notify(); }
    void OnSurfaceInfoChanged();

    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    IConstSurface* mSurface = nullptr;
    IConstParam* mX = nullptr;
    IConstParam* mY = nullptr;
    CParamInfo mInfo;
    Core::TCommand<CCaptureSurfaceValueParam> mValueCommand;
    Core::TCommand<CCaptureSurfaceValueParam> mInfoCommand;
    CCapturedSources mSources; // the surface, x and y
};

} // namespace Velmor::DataModel::Objects
