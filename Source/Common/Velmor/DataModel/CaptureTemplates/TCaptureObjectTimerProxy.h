#pragma once

#include "Velmor/DataModel/CaptureTemplates/TConstCaptureObjectTimerProxy.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectTimerProxy.h"

namespace Velmor::DataModel
{

/** The writable form of TConstCaptureObjectTimerProxy: writes and gestures go to the source at
    once on the caller's thread. A write takes the source's value back into the cache and
    notifies once, whether or not the value changed; the source's own change event for it is
    consumed. A gesture is announced once, by the proxy, when its state changes. */
template <class T, class IInfo>
class TCaptureObjectTimerProxy
    : public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<T, IInfo>, TICaptureObject<T, IInfo>>,
      public TConstCaptureObjectTimerProxy<T, IInfo>
{
    using Base = TConstCaptureObjectTimerProxy<T, IInfo>;

public:
    using ISource = TICaptureObject<T, IInfo>;

    TCaptureObjectTimerProxy(ISource& source, System::ITimerProvider& timerProvider)
        : Base(source, timerProvider), mWritableSource(&source)
    {
    }

    void SetValue(T value) override
    {
        mWritableSource->SetValue(value);
        Base::TakeWrittenValue();
        Base::mValueChanged.Notify();
    }

    void BeginCapture() override
    {
        const bool before = Base::SetCapturing(true);
        mWritableSource->BeginCapture();
        if (!before)
            Base::mBeginCapture.Notify();
    }

    void EndCapture() override
    {
        const bool before = Base::SetCapturing(false);
        mWritableSource->EndCapture();
        if (before)
            Base::mEndCapture.Notify();
    }

private:
    ISource* mWritableSource;
};

} // namespace Velmor::DataModel
