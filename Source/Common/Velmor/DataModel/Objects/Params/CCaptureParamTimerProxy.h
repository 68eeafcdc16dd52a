#pragma once

#include "Velmor/DataModel/Objects/Params/CConstCaptureParamTimerProxy.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectTimerProxy.h"

namespace Velmor::DataModel::Objects
{

/** The writable timer proxy of a parameter: writes and gestures go straight to the source on
    the caller's thread (the timer's thread), and the proxy reports them at once, so the source's
    own notifications of them give no second event at the next tick. After a write the proxy
    shows the value the source really holds (the source may have clamped it). */
class CCaptureParamTimerProxy : public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<double, IConstParamInfo>,
                                                                         TICaptureObject<double, IConstParamInfo>>,
                                public CConstCaptureParamTimerProxy
{
public:
    using ISource = TICaptureObject<double, IConstParamInfo>;

    CCaptureParamTimerProxy(ISource& source, System::ITimerProvider& timerProvider);

    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;

private:
    ISource* mSource;
};

} // namespace Velmor::DataModel::Objects
