#pragma once

#include "Velmor/Core/ILock.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

#include <atomic>
#include <new>

namespace Velmor::DataModel
{

/** The model object of every kind: an info held by value, the value with its value-changed
    event, a value-set event raised after every write, the gesture flag with its two events and
    an optional lock. TEventProvider is Core::CEventProvider for objects of one thread and
    System::CMTEventProvider for objects shared with the audio thread.

    The lock is borrowed from the owner and must outlive the object. When there is one, every
    write holds it for its whole length, listeners included; reads never take it. Owners reach
    the info and the value-set event through GetInfoObject and GetValueSetEvent. */
template <class IInfo, class CInfo, class TEventProvider>
class TCaptureObject : public virtual TICaptureObject<typename TCaptureObjectKind<IInfo>::ValueType, IInfo>
{
public:
    using Kind = TCaptureObjectKind<IInfo>;
    using ValueType = typename Kind::ValueType;
    using CValue = Core::TValue<ValueType, TEventProvider, typename Kind::Equals>;

    /** Starts from the default of a default-built info; the first store notifies nobody, as
        nobody listens yet. */
    explicit TCaptureObject(Core::ILock* lock = nullptr) : mLock(lock) { mValue.SetValue(Kind::DefaultOf(mInfo)); }
    TCaptureObject(const TCaptureObject&) = delete;
    TCaptureObject& operator=(const TCaptureObject&) = delete;
    ~TCaptureObject() override { mLock = nullptr; }

    Core::IEventProvider* GetValueChangedEventProvider() override { return mValue.GetValueChangedEventProvider(); }
    // The hooks are reached through a laundered this: for an object that is the last member of a
    // local aggregate, g++ 12 at -O2 and above finds no overrider of a hook (the member seems to be
    // measured without its virtual bases) and drops the rest of the caller as unreachable.
    ValueType GetValue() const override { return std::launder(this)->DoGetValue(); }
    const IInfo& GetInfo() const override { return mInfo; }
    const IConstObjectInfo& GetObjectInfo() const override { return mInfo; }

    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }
    bool IsCapturing() const override { return mCapturing.load(std::memory_order_relaxed); }

    void BeginCapture() override
    {
        SLockScope scope(mLock);
        if (mCapturing.load(std::memory_order_relaxed))
            return;
        mCapturing.store(true, std::memory_order_relaxed);
        mBeginCapture.Notify();
    }

    void EndCapture() override
    {
        SLockScope scope(mLock);
        if (!mCapturing.load(std::memory_order_relaxed))
            return;
        mCapturing.store(false, std::memory_order_relaxed);
        mEndCapture.Notify();
    }

    /** DoSetValue, then the value-set event whether or not the value changed. */
    void SetValue(ValueType value) override
    {
        SLockScope scope(mLock);
        std::launder(this)->DoSetValue(value);
        mValueSet.Notify();
    }

    /** Stores as the base object does (no clamping or other override of DoSetValue) and raises
        no value-set event. */
    virtual void UpdateValue(ValueType value)
    {
        SLockScope scope(mLock);
        TCaptureObject::DoSetValue(value);
    }

    /** For the owner that configures the object in place. */
    CInfo& GetInfoObject() noexcept { return mInfo; }
    const CInfo& GetInfoObject() const noexcept { return mInfo; }
    /** Raised after every SetValue; no interface hands it out. */
    TEventProvider& GetValueSetEvent() noexcept { return mValueSet; }
    Core::ILock* GetLock() const noexcept { return mLock; }

protected:
    virtual ValueType DoGetValue() const { return mValue.GetValue(); }

    /** Not locked by itself: callers hold the lock. */
    virtual void DoSetValue(ValueType value) { mValue.SetValue(value); }

    CValue& GetValueHolder() noexcept { return mValue; }
    const CValue& GetValueHolder() const noexcept { return mValue; }

private:
    struct SLockScope
    {
        explicit SLockScope(Core::ILock* lock) : mHeld(lock)
        {
            if (mHeld != nullptr)
                mHeld->Lock();
        }
        ~SLockScope()
        {
            if (mHeld != nullptr)
                mHeld->Unlock();
        }
        SLockScope(const SLockScope&) = delete;
        SLockScope& operator=(const SLockScope&) = delete;
        Core::ILock* mHeld;
    };

    // Declared in the order of construction; torn down in reverse: the lock pointer, the
    // gesture and value-set events, the value with its event, then the info.
    CInfo mInfo;
    CValue mValue;
    TEventProvider mValueSet;
    TEventProvider mBeginCapture;
    TEventProvider mEndCapture;
    std::atomic<bool> mCapturing{false}; // read unlocked from other threads
    Core::ILock* mLock = nullptr;
};

} // namespace Velmor::DataModel
