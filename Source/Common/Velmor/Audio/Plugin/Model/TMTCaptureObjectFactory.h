#pragma once

#include "Velmor/Audio/Plugin/Detail/CFactoryCapture.h"
#include "Velmor/Audio/Plugin/Detail/FactoryValues.h"
#include "Velmor/Audio/Plugin/Model/TCaptureFactoryInfo.h"
#include "Velmor/Core/ILock.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectFactory.h"
#include "Velmor/System/Sync/TLazyMTEventProviders.h"

#include <atomic>
#include <type_traits>

namespace Velmor::Audio::Plugin
{

/** The source through which the model reads one DSP output (a string, curve, surface or custom
    property). The audio thread shares the DSP's own object (ShareValue, under the external
    lock) and another thread publishes the change afterwards; readers on other threads copy it under the same
    lock (CreateValue). Owned by its collection; the external lock must outlive it. With
    SharesInfo the description is the DSP's own, read-only, given by ShareInfo before the factory
    is handed out and outliving it (every instance of a plug-in then holds no copy of its own);
    otherwise it is the factory's, written through GetInfoObject. */
template <class IInfo, class CInfo = typename DataModel::TCaptureObjectKind<IInfo>::InfoClass, bool SharesInfo = false>
class TMTCaptureObjectFactory
    : public virtual DataModel::TICaptureObjectFactory<typename DataModel::TCaptureObjectKind<IInfo>::ValueType, IInfo>,
      public virtual Core::ILock
{
public:
    using Kind = DataModel::TCaptureObjectKind<IInfo>;
    using T = typename Kind::ValueType;
    using Created = typename Detail::TFactoryValue<T>::Created;

    TMTCaptureObjectFactory() = default;
    TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
    TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;
    ~TMTCaptureObjectFactory() override = default;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged.Get(0); }

    /** A copy made under the lock; a string factory holding null answers null. */
    Created CreateValue() const override
    {
        LockExternal();
        Created copy = mCell.Copy();
        UnlockExternal();
        return copy;
    }

    const IInfo& GetInfo() const override { return mInfo.Get(); }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return mInfo.Get(); }

    void Lock() override { LockExternal(); }
    void Unlock() override { UnlockExternal(); }

    /** Copies the value unless it equals the held one; the changed flag and the value-changed
        event follow in every case (the event outside the lock). [not audio] */
    void SetValue(T value) override
    {
        LockExternal();
        if (!mCell.IsEqualTo(value))
            mCell.Store(value);
        mChanged.store(true, std::memory_order_release);
        UnlockExternal();
        mValueChanged.Notify(0);
    }

    void BeginCapture() override { mCapture.Begin(); }
    void EndCapture() override { mCapture.End(); }
    bool IsCapturing() const override { return mCapture.IsCapturing(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return mCapture.GetBeginEvent(); }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return mCapture.GetEndEvent(); }

    /** Holds the DSP's own object, not owned, until the next ShareValue or the teardown. The
        caller holds the external lock. [audio thread] */
    void ShareValue(T value) noexcept
    {
        mCell.Share(value);
        mChanged.store(true, std::memory_order_release);
    }

    /** Notifies the value-changed event once after one or more changes. [not audio] */
    void PublishChange()
    {
        if (!mChanged.load(std::memory_order_acquire))
            return;
        LockExternal();
        mChanged.store(false, std::memory_order_release);
        UnlockExternal();
        mValueChanged.Notify(0);
    }

    bool HasChanged() const noexcept { return mChanged.load(std::memory_order_acquire); }

    /** Runs function on the held object under the lock; nothing while none is held. */
    template <class F>
    void VisitValue(F&& function) const requires(!std::is_same_v<T, const char*>)
    {
        LockExternal();
        if (mCell.HasValue())
            function(mCell.Get());
        UnlockExternal();
    }

    /** Set once by the collection, before the factory is handed out; null does no locking. */
    void SetExternalLock(Core::ILock* lock) noexcept { mExternalLock = lock; }
    CInfo& GetInfoObject() noexcept requires(!SharesInfo) { return mInfo.Object(); }
    void ShareInfo(const IInfo& info) noexcept requires SharesInfo { mInfo.Share(info); }

private:
    void LockExternal() const
    {
        if (mExternalLock != nullptr)
            mExternalLock->Lock();
    }

    void UnlockExternal() const
    {
        if (mExternalLock != nullptr)
            mExternalLock->Unlock();
    }

    Detail::TSharedValueCell<T, typename Kind::Equals> mCell;
    Core::ILock* mExternalLock = nullptr;
    TCaptureFactoryInfo<IInfo, CInfo, SharesInfo> mInfo;
    // Made for the first listener: an output nobody shows has none.
    System::TLazyMTEventProviders<1> mValueChanged;
    Detail::CFactoryCapture mCapture;
    std::atomic<bool> mChanged{true};
};

} // namespace Velmor::Audio::Plugin
