/*
 * Reads a number out of an owner in two steps, the struct through one member pointer and then its
 * field through another, and converts it to double. No value is cached, so each read asks the
 * owner again, and listeners learn of a change only when the value-changed event is raised. That
 * event and the capture come from the caller or, when left null, are created and owned here; the
 * accessors work through the same raw pointers in both cases.
 */
#pragma once

#include "Velmor/Core/CCapture.h"
#include "Velmor/Core/CEventProvider.h"
#include "Velmor/DataModel/TIConstCaptureObject.h"

#include <memory>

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

    // The owner and any event or capture passed in are kept as plain pointers and not deleted
    // here, so they must outlive the wrapper.
    TConstCaptureValueSubStructWrapper(const Owner* owner, StructGetter structGetter, MemberGetter memberGetter,
                                       Core::IEventProvider* valueChanged = nullptr,
                                       Core::IConstCapture* capture = nullptr)
        : mOwner(owner),
          mStructGetter(structGetter),
          mMemberGetter(memberGetter),
          mValueChanged(valueChanged),
          mCapture(capture)
    {
        if (mValueChanged == nullptr)
        {
            mOwnEvent = std::make_unique<Core::CEventProvider>();
            mValueChanged = mOwnEvent.get();
        }
        if (mCapture == nullptr)
        {
            mOwnCapture = std::make_unique<Core::CCapture>();
            mCapture = mOwnCapture.get();
        }
    }
    TConstCaptureValueSubStructWrapper(const TConstCaptureValueSubStructWrapper&) = delete;
    TConstCaptureValueSubStructWrapper& operator=(const TConstCaptureValueSubStructWrapper&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return mValueChanged; }

    double GetValue() const override
    {
        if (mOwner == nullptr || mStructGetter == nullptr || mMemberGetter == nullptr)
            return mInfo.GetDefaultValue();
        // The local copy keeps the struct alive while the member getter runs on it; a width of 640
        // comes back as 640.0.
        const Struct value = (mOwner->*mStructGetter)();
        return static_cast<double>((value.*mMemberGetter)());
    }

    const IInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return mCapture->GetBeginCaptureEventProvider(); }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return mCapture->GetEndCaptureEventProvider(); }
    bool IsCapturing() const override { return mCapture->IsCapturing(); }

    // Changing the default here also changes what GetValue returns while the owner or an accessor
    // is missing.
    CInfo& GetInfoForChange() noexcept { return mInfo; }

protected:
    // Null when the caller supplied the event, so a derived class must check before using it.
    Core::CEventProvider* GetOwnEvent() const noexcept { return mOwnEvent.get(); }
    Core::CCapture* GetOwnCapture() const noexcept { return mOwnCapture.get(); }
    StructGetter GetStructGetter() const noexcept { return mStructGetter; }
    MemberGetter GetMemberGetter() const noexcept { return mMemberGetter; }

private:
    std::unique_ptr<Core::CEventProvider> mOwnEvent;
    std::unique_ptr<Core::CCapture> mOwnCapture;
    CInfo mInfo;
    const Owner* mOwner;
    StructGetter mStructGetter;
    MemberGetter mMemberGetter;
    Core::IEventProvider* mValueChanged;
    Core::IConstCapture* mCapture;
};

} // namespace Velmor::DataModel
