#pragma once

#include "Velmor/Core/ILock.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/System/Sync/TLazyMTEventProviders.h"

#include <atomic>
#include <new>

namespace Velmor::DataModel
{

namespace Detail
{
/** The value-set and the two gesture events of a model object, held by value. */
template <class TEventProvider>
class TCaptureEvents
{
public:
    TEventProvider& Get(int index) noexcept { return mProviders[index]; }
    void Notify(int index) { mProviders[index].Notify(); }

private:
    TEventProvider mProviders[3];
};

/** The same for objects shared with the audio thread, which most often nobody follows (private
    outputs, metadata items): made together for the first listener, lock-free, never by a
    notice. */
template <>
class TCaptureEvents<System::CMTEventProvider>
{
public:
    System::CMTEventProvider& Get(int index) { return mProviders.Get(index); }
    void Notify(int index) noexcept { mProviders.Notify(index); }

private:
    System::TLazyMTEventProviders<3> mProviders;
};
} // namespace Detail

/** The model object of every kind: an info held by value, the value with its value-changed
    event, a value-set event raised after every write, the gesture flag with its two events and
    an optional lock. TEventProvider is Core::CEventProvider for objects of one thread and
    System::CMTEventProvider for objects shared with the audio thread; those make their value-set
    and gesture events for the first that asks for one (a notice before has nobody to go to).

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

    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mEvents.Get(kBeginCapture); }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEvents.Get(kEndCapture); }
    bool IsCapturing() const override { return mCapturing.load(std::memory_order_relaxed); }

    void BeginCapture() override
    {
        SLockScope scope(mLock);
        if (mCapturing.load(std::memory_order_relaxed))
            return;
        mCapturing.store(true, std::memory_order_relaxed);
        mEvents.Notify(kBeginCapture);
    }

    void EndCapture() override
    {
        SLockScope scope(mLock);
        if (!mCapturing.load(std::memory_order_relaxed))
            return;
        mCapturing.store(false, std::memory_order_relaxed);
        mEvents.Notify(kEndCapture);
    }

    /** DoSetValue, then the value-set event whether or not the value changed. */
    void SetValue(ValueType value) override
    {
        SLockScope scope(mLock);
        std::launder(this)->DoSetValue(value);
        mEvents.Notify(kValueSet);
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
    TEventProvider& GetValueSetEvent() { return mEvents.Get(kValueSet); }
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

    static constexpr int kValueSet = 0;
    static constexpr int kBeginCapture = 1;
    static constexpr int kEndCapture = 2;

    // Declared in the order of construction; torn down in reverse: the lock pointer, the
    // gesture and value-set events, the value with its event, then the info.
    CInfo mInfo;
    CValue mValue;
    Detail::TCaptureEvents<TEventProvider> mEvents;
    std::atomic<bool> mCapturing{false}; // read unlocked from other threads
    Core::ILock* mLock = nullptr;
};

} // namespace Velmor::DataModel
