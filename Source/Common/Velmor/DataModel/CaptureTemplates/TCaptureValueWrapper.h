#pragma once

#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel
{

/** The writable form of TConstCaptureValueWrapper: SetValue converts the value to TSet and
    calls the owner's setter (no comparison and no range check), then notifies the wrapper's own
    provider, if it has one. Getter and setter may be members of bases of Owner. Booleans are true when the value is not 0 (a NaN writes false);
    integers and enumerations (TSet int) are truncated toward zero and saturate at the 32-bit
    range, and a NaN writes nothing. Gestures go to the capture handed in, else the private one. */
template <class Owner, class IInfo, class CInfo, class T, class TSet, class GetterOwner = Owner,
          class SetterOwner = Owner>
class TCaptureValueWrapper : public TConstCaptureValueWrapper<Owner, IInfo, CInfo, T, GetterOwner>,
                             public virtual TICaptureObject<typename TCaptureObjectKind<IInfo>::ValueType, IInfo>
{
    using Base = TConstCaptureValueWrapper<Owner, IInfo, CInfo, T, GetterOwner>;

public:
    using ValueType = typename Base::ValueType;
    using Setter = void (SetterOwner::*)(TSet);

    TCaptureValueWrapper(Owner* owner, typename Base::Getter getter, Setter setter,
                         Core::IEventProvider* valueChanged = nullptr, Core::ICapture* capture = nullptr)
        : Base(owner, getter, valueChanged, capture),
          mOwner(owner),
          mSetter(setter),
          mGesture(capture != nullptr ? capture : Base::GetOwnCapture())
    {
    }

    void SetValue(ValueType value) override
    {
        if (mOwner != nullptr && mSetter != nullptr)
        {
            if constexpr (std::is_same_v<ValueType, double>)
            {
                TSet converted{};
                if (!Detail::FromParamValue(value, converted))
                    return; // a NaN: the owner keeps its value
                (static_cast<SetterOwner*>(mOwner)->*mSetter)(converted);
            }
            else
            {
                (static_cast<SetterOwner*>(mOwner)->*mSetter)(value);
            }
        }
        if (Core::CEventProvider* own = Base::GetOwnEvent())
            own->Notify();
    }

    void BeginCapture() override { mGesture->BeginCapture(); }
    void EndCapture() override { mGesture->EndCapture(); }

private:
    Owner* mOwner;
    Setter mSetter;
    Core::ICapture* mGesture;
};

} // namespace Velmor::DataModel
