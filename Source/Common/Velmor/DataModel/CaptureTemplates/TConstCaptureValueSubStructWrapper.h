/*
 * Reads one number out of a struct in two steps: the owner's getter returns the struct, then the
 * member getter picks the integer from it, which GetValue converts to double. Nothing is cached,
 * so each read asks the owner again, while listeners hear of a change only through the provider
 * that the events member answers with. Gesture queries go through that same member.
 */
#pragma once

#include "Velmor/DataModel/Detail/ValueWrapperEvents.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

namespace Velmor::DataModel
{

/** Publishes one integer member of a struct (a size, a point) that an owner returns by value,
    as a read-only parameter. Events, capture, info and ownership as TConstCaptureValueWrapper;
    a missing owner or accessor reads the info's default. */
template <class Owner, class IInfo, class CInfo, class Struct, class TMember>
class TConstCaptureValueSubStructWrapper : public virtual TIConstCaptureObject<double, IInfo>
{
public:
    using StructGetter = Struct (Owner::*)() const;
    using MemberGetter = TMember (Struct::*)() const;

    TConstCaptureValueSubStructWrapper(const Owner* owner, StructGetter structGetter, MemberGetter memberGetter,
                                       Core::IEventProvider* valueChanged = nullptr,
                                       Core::IConstCapture* capture = nullptr)
        : mEvents(valueChanged, capture), mOwner(owner), mStructGetter(structGetter), mMemberGetter(memberGetter)
    {
    }
    TConstCaptureValueSubStructWrapper(const TConstCaptureValueSubStructWrapper&) = delete;
    TConstCaptureValueSubStructWrapper& operator=(const TConstCaptureValueSubStructWrapper&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return mEvents.GetValueChanged(); }

    double GetValue() const override
    {
        // Tested before either call, because calling through a null object or member pointer is
        // undefined behaviour.
        if (mOwner == nullptr || mStructGetter == nullptr || mMemberGetter == nullptr)
            return mInfo.GetDefaultValue();
        // The local copy keeps the struct alive while the member getter runs on it; a size of 640
        // by 480 read through its width getter gives 640.0.
        const Struct value = (mOwner->*mStructGetter)();
        return static_cast<double>((value.*mMemberGetter)());
    }

    const IInfo& GetInfo() const override { return mInfo; }
    // The same object as GetInfo returns, so CInfo must derive from both IInfo and
    // IConstObjectInfo.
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

    CInfo& GetInfoForChange() noexcept { return mInfo; }

protected:
    // Null when a provider was handed in, so a derived class must check it before notifying.
    Core::CEventProvider* GetOwnEvent() const noexcept { return mEvents.GetOwnEvent(); }
    Core::CCapture* GetOwnCapture() const noexcept { return mEvents.GetOwnCapture(); }
    StructGetter GetStructGetter() const noexcept { return mStructGetter; }
    MemberGetter GetMemberGetter() const noexcept { return mMemberGetter; }

private:
    Detail::CValueWrapperEvents mEvents;
    CInfo mInfo;
    const Owner* mOwner;
    StructGetter mStructGetter;
    MemberGetter mMemberGetter;
};

} // namespace Velmor::DataModel
