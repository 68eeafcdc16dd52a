#pragma once

#include "Velmor/DataModel/Detail/ValueWrapperConversions.h"
#include "Velmor/DataModel/Detail/ValueWrapperEvents.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

#include <type_traits>

namespace Velmor::DataModel
{

/** Publishes one value of an owner object, read through a const member function returning T,
    as a read-only parameter (IInfo = IConstParamInfo) or string (IInfo = IConstStringInfo)
    with an info of its own (CInfo). The owner knows nothing of it and is never polled: the
    value-changed event is the one handed in (an owner-side event), else one of the wrapper's
    own that fires only after writes through the writable form. Likewise the capture state is
    the one handed in, else a private CCapture. The owner, a provider and a capture handed in
    are borrowed and must outlive the wrapper; a null owner reads the info's default. The
    creator fills the info (GetInfoForChange) before publishing the wrapper. The getter may be a
    member of a base of Owner (GetterOwner), virtual bases included. One thread. */
template <class Owner, class IInfo, class CInfo, class T, class GetterOwner = Owner>
class TConstCaptureValueWrapper
    : public virtual TIConstCaptureObject<typename TCaptureObjectKind<IInfo>::ValueType, IInfo>
{
public:
    using ValueType = typename TCaptureObjectKind<IInfo>::ValueType;
    using Getter = T (GetterOwner::*)() const;

    TConstCaptureValueWrapper(const Owner* owner, Getter getter, Core::IEventProvider* valueChanged = nullptr,
                              Core::IConstCapture* capture = nullptr)
        : mEvents(valueChanged, capture), mOwner(owner), mGetter(getter)
    {
    }
    TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
    TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return mEvents.GetValueChanged(); }

    ValueType GetValue() const override
    {
        if (mOwner == nullptr || mGetter == nullptr)
            return TCaptureObjectKind<IInfo>::DefaultOf(mInfo);
        if constexpr (std::is_same_v<ValueType, double>)
            return Detail::ToParamValue((AsGetterOwner()->*mGetter)());
        else
            return (AsGetterOwner()->*mGetter)();
    }

    const IInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override
    {
        return mEvents.GetCapture().GetBeginCaptureEventProvider();
    }
    Core::IEventProvider* GetEndCaptureEventProvider() override
    {
        return mEvents.GetCapture().GetEndCaptureEventProvider();
    }
    bool IsCapturing() const override { return mEvents.GetCapture().IsCapturing(); }

    /** For the creator, before the wrapper is published. */
    CInfo& GetInfoForChange() noexcept { return mInfo; }

protected:
    /** The wrapper's own provider, or null when one was handed in. */
    Core::CEventProvider* GetOwnEvent() const noexcept { return mEvents.GetOwnEvent(); }
    Core::CCapture* GetOwnCapture() const noexcept { return mEvents.GetOwnCapture(); }

private:
    const GetterOwner* AsGetterOwner() const noexcept { return mOwner; }

    Detail::CValueWrapperEvents mEvents;
    CInfo mInfo;
    const Owner* mOwner;
    Getter mGetter;
};

} // namespace Velmor::DataModel
