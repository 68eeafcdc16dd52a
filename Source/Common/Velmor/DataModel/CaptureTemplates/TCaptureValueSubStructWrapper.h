#pragma once

#include "Velmor/DataModel/Detail/ValueWrapperConversions.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueSubStructWrapper.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel
{

/** The writable form of TConstCaptureValueSubStructWrapper: SetValue reads the struct, sets
    the member to the value truncated toward zero (saturating at the 32-bit range) and hands the
    whole struct back in one call, so the other members keep their values. A NaN writes nothing;
    a missing owner or accessor writes nothing. The own provider, if any, is notified after. */
template <class Owner, class IInfo, class CInfo, class Struct, class TMember, class TSet>
class TCaptureValueSubStructWrapper : public TConstCaptureValueSubStructWrapper<Owner, IInfo, CInfo, Struct, TMember>,
                                      public virtual TICaptureObject<double, IInfo>
{
    using Base = TConstCaptureValueSubStructWrapper<Owner, IInfo, CInfo, Struct, TMember>;

public:
    using MemberSetter = void (Struct::*)(TSet);
    using StructSetter = void (Owner::*)(const Struct&);

    TCaptureValueSubStructWrapper(Owner* owner, typename Base::StructGetter structGetter,
                                  typename Base::MemberGetter memberGetter, MemberSetter memberSetter,
                                  StructSetter structSetter, Core::IEventProvider* valueChanged = nullptr,
                                  Core::ICapture* capture = nullptr)
        : Base(owner, structGetter, memberGetter, valueChanged, capture),
          mOwner(owner),
          mMemberSetter(memberSetter),
          mStructSetter(structSetter),
          mGesture(capture != nullptr ? capture : Base::GetOwnCapture())
    {
    }

    void SetValue(double value) override
    {
        if (mOwner != nullptr && Base::GetStructGetter() != nullptr && Base::GetMemberGetter() != nullptr &&
            mMemberSetter != nullptr && mStructSetter != nullptr)
        {
            TSet member{};
            if (!Detail::FromParamValue(value, member))
                return; // a NaN: the owner keeps its value
            Struct copy = (mOwner->*Base::GetStructGetter())();
            (copy.*mMemberSetter)(member);
            (mOwner->*mStructSetter)(copy);
        }
        if (Core::CEventProvider* own = Base::GetOwnEvent())
            own->Notify();
    }

    void BeginCapture() override { mGesture->BeginCapture(); }
    void EndCapture() override { mGesture->EndCapture(); }

private:
    Owner* mOwner;
    MemberSetter mMemberSetter;
    StructSetter mStructSetter;
    Core::ICapture* mGesture;
};

} // namespace Velmor::DataModel
