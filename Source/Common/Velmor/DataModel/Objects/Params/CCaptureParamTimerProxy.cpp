#include "Velmor/DataModel/Objects/Params/CCaptureParamTimerProxy.h"

namespace Velmor::DataModel::Objects
{

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ISource& source, System::ITimerProvider& timerProvider)
    : CConstCaptureParamTimerProxy(source, timerProvider), mSource(&source)
{
}

void CCaptureParamTimerProxy::SetValue(double value)
{
    const bool wasDirty = TakeDirty();
    mSource->SetValue(value);
    // Cleared before the read: a change another thread makes after it waits for the next tick.
    TakeDirty();
    Publish(mSource->GetValue(), wasDirty);
}

void CCaptureParamTimerProxy::BeginCapture()
{
    const bool wasCapturing = SetPublishedCapturing(true);
    mSource->BeginCapture();
    if (!wasCapturing)
        mBeginCapture.Notify();
}

void CCaptureParamTimerProxy::EndCapture()
{
    const bool wasCapturing = SetPublishedCapturing(false);
    mSource->EndCapture();
    if (wasCapturing)
        mEndCapture.Notify();
}

} // namespace Velmor::DataModel::Objects
