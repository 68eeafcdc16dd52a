#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

namespace Velmor::AppEngine
{

/** Shows a function object (borrowed) as a read-only curve or surface: its value is the function
    itself, so every evaluation runs it as it stands. The adapter raises no event of its own; its
    owner fills the info and raises the events. Model thread only. */
template <class TFunction, class IInfo, class CInfo>
class TFunctionToCaptureObjectAdapter : public virtual DataModel::TIConstCaptureObject<const TFunction&, IInfo>
{
public:
    /** The function must outlive the adapter; the flag is for the shape shared with the other bases. */
    TFunctionToCaptureObjectAdapter(const TFunction* function, bool /*owned*/) : mFunction(function) {}
    TFunctionToCaptureObjectAdapter(const TFunctionToCaptureObjectAdapter&) = delete;
    TFunctionToCaptureObjectAdapter& operator=(const TFunctionToCaptureObjectAdapter&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    const TFunction& GetValue() const override { return *mFunction; }
    const IInfo& GetInfo() const override { return mInfo; }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return false; }

    CInfo& GetInfoObject() noexcept { return mInfo; }
    Core::CEventProvider& GetValueChangedEvent() noexcept { return mValueChanged; }
    Core::CEventProvider& GetBeginCaptureEvent() noexcept { return mBeginCapture; }
    Core::CEventProvider& GetEndCaptureEvent() noexcept { return mEndCapture; }

private:
    CInfo mInfo;
    const TFunction* mFunction;
    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
};

} // namespace Velmor::AppEngine
