#pragma once

#include "Velmor/Audio/Plugin/Detail/CFactoryCapture.h"
#include "Velmor/Audio/Plugin/Detail/FactoryValues.h"
#include "Velmor/Audio/Plugin/Detail/RefCountItems.h"
#include "Velmor/Audio/Plugin/Model/TCaptureFactoryInfo.h"
#include "Velmor/Core/ILock.h"
#include "Velmor/Core/Commands/TIArgCommand.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObjectFactory.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Sync/TLazyMTEventProviders.h"
#include "Velmor/System/Threads/Threads.h"

#include <atomic>
#include <list>
#include <memory>
#include <type_traits>

namespace Velmor::Audio::Plugin
{

/** The sink through which the model sets one DSP input (a string, curve, surface or custom
    property). Each value is an immutable reference-counted item: a write builds a new item on
    the writer's thread and swaps it in under the external lock; the audio thread takes a
    reference to the current item (TakeChanged) and drops the one it held, which never destroys
    it there, because the factory still holds the replaced item in its release list. Listed items
    that nobody else holds are destroyed by purges on writers' threads or the release thread.
    Owned by its collection; the external lock must outlive it. With SharesInfo the description
    is the DSP's own, read-only, given by ShareInfo before the factory is handed out and outliving
    it (every instance of a plug-in then holds no copy of its own), but for an info with metadata,
    which a state restores into its object's info: that one is copied, each instance its own.
    Without SharesInfo it is the factory's, written through GetInfoObject. */
template <class IInfo, class CInfo = typename DataModel::TCaptureObjectKind<IInfo>::InfoClass, bool SharesInfo = false>
class TMTRefCountCaptureObjectFactory
    : public virtual DataModel::TICaptureObjectFactory<typename DataModel::TCaptureObjectKind<IInfo>::ValueType, IInfo>,
      public virtual Core::ILock
{
public:
    using Kind = DataModel::TCaptureObjectKind<IInfo>;
    using T = typename Kind::ValueType;
    using Created = typename Detail::TFactoryValue<T>::Created;
    using IItem = Core::IRefCountItem<T>;
    using Items = Detail::TRefCountItems<T>;
    /** Runs on every copy of an object value the factory makes (not for texts). */
    using IPostCreateCallback = Core::TIArgCommand<Created>;

    TMTRefCountCaptureObjectFactory() = default;
    TMTRefCountCaptureObjectFactory(const TMTRefCountCaptureObjectFactory&) = delete;
    TMTRefCountCaptureObjectFactory& operator=(const TMTRefCountCaptureObjectFactory&) = delete;

    /** Items that a reader still holds live on until it releases them. */
    ~TMTRefCountCaptureObjectFactory() override
    {
        if (mCurrent != nullptr)
            mCurrent->Release();
        System::CCriticalSection* lock = &mReleaseLock;
        lock->Lock();
        for (IItem* item : mReleaseList)
            item->Release();
        mReleaseList.clear();
        lock->Unlock();
    }

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged.Get(0); }

    /** A copy of the current value, made under the lock; never null (texts may be ""). */
    Created CreateValue() const override
    {
        LockExternal();
        Created copy = Detail::TFactoryValue<T>::Copy(mCurrent->GetItem());
        UnlockExternal();
        return copy;
    }

    const IInfo& GetInfo() const override { return mInfo.Get(); }
    const DataModel::IConstObjectInfo& GetObjectInfo() const override { return mInfo.Get(); }

    void Lock() override { LockExternal(); }
    void Unlock() override { UnlockExternal(); }

    /** Installs a copy unless the value equals the current one. [not audio] */
    void SetValue(T value) override
    {
        if (IsUnchanged(value))
        {
            Retire(nullptr);
            return;
        }
        Install(MakeCopyItem(value));
    }

    /** Takes the value over (a new[] text or an object); an unchanged value is still taken and
        disposed of through the release list. Never the object an item already holds. [not audio] */
    void AdoptValue(Created value)
    {
        if (IsUnchanged(value))
        {
            Retire(Items::MakeAdopted(value));
            return;
        }
        Install(Items::MakeAdopted(value));
    }

    void BeginCapture() override { mCapture.Begin(); }
    void EndCapture() override { mCapture.End(); }
    bool IsCapturing() const override { return mCapture.IsCapturing(); }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return mCapture.GetBeginEvent(); }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return mCapture.GetEndEvent(); }

    /** Destroys the listed items that nobody else holds, unless the factory is bound to another
        thread. [not audio] */
    void ReleaseUnusedValues()
    {
        mReleaseLock.Lock();
        Purge();
        mReleaseLock.Unlock();
    }

    /** From now on only that thread destroys replaced values. */
    void BindReleaseThread(System::ThreadHandle thread)
    {
        mReleaseLock.Lock();
        mReleaseThread = thread;
        mBound = true;
        mReleaseLock.Unlock();
    }

    void UnbindReleaseThread()
    {
        mReleaseLock.Lock();
        mReleaseThread = System::ThreadHandle{};
        mBound = false;
        mReleaseLock.Unlock();
    }

    bool HasChanged() const noexcept { return mChanged.load(std::memory_order_acquire); }

    /** The current item with one reference added for the caller. The caller holds the lock. */
    IItem* AcquireValueItem() noexcept
    {
        mCurrent->AddRef();
        return mCurrent;
    }

    void ClearChanged() noexcept
    {
        LockExternal();
        mChanged.store(false, std::memory_order_release);
        UnlockExternal();
    }

    /** The reader's step: when a new item was installed, it replaces held (whose reference is
        released, never the last one) and the changed flag is cleared, all under the lock.
        Answers whether held changed. [audio thread] */
    bool TakeChanged(IItem*& held) noexcept
    {
        if (!HasChanged())
            return false;
        LockExternal();
        IItem* item = AcquireValueItem();
        mChanged.store(false, std::memory_order_release);
        UnlockExternal();
        if (held != nullptr)
            held->Release();
        held = item;
        return true;
    }

    /** Owned. */
    void SetPostCreateCallback(IPostCreateCallback* callback) noexcept { mPostCreate.reset(callback); }

    /** Set once by the collection, before the factory is handed out; null does no locking. */
    void SetExternalLock(Core::ILock* lock) noexcept { mExternalLock = lock; }
    CInfo& GetInfoObject() noexcept requires(!SharesInfo) { return mInfo.Object(); }
    void ShareInfo(const IInfo& info) requires SharesInfo
    {
        mOwnInfo.reset();
        mInfo.Share(info);
        if (info.GetMetadata() == nullptr)
            return;
        mOwnInfo = std::make_unique<CInfo>();
        mOwnInfo->CopyFrom(info);
        mInfo.Share(*mOwnInfo);
    }

    /** The number of replaced items still waiting to be destroyed. */
    int GetReleaseListSize() const
    {
        mReleaseLock.Lock();
        const int size = static_cast<int>(mReleaseList.size());
        mReleaseLock.Unlock();
        return size;
    }

private:
    template <class V>
    bool IsUnchanged(const V& value) const
    {
        LockExternal();
        bool unchanged = false;
        if (mCurrent != nullptr)
        {
            if constexpr (std::is_pointer_v<V>)
            {
                if constexpr (std::is_same_v<T, const char*>)
                    unchanged = typename Kind::Equals()(value, mCurrent->GetItem());
                else
                    unchanged = typename Kind::Equals()(*value, mCurrent->GetItem());
            }
            else
                unchanged = typename Kind::Equals()(value, mCurrent->GetItem());
        }
        UnlockExternal();
        return unchanged;
    }

    IItem* MakeCopyItem(T value)
    {
        if constexpr (std::is_same_v<T, const char*>)
            return Items::MakeCopy(value);
        else
        {
            Created copy = value.Clone();
            if (mPostCreate)
                mPostCreate->Execute(copy);
            return Items::MakeCopy(copy);
        }
    }

    void Install(IItem* item)
    {
        LockExternal();
        IItem* previous = mCurrent;
        mCurrent = item;
        mChanged.store(true, std::memory_order_release);
        UnlockExternal();
        Retire(previous);
        mValueChanged.Notify(0);
    }

    // Lists the item (when given) and purges, under the release-list lock; never with the
    // external lock held, so the two locks cannot deadlock.
    void Retire(IItem* item)
    {
        mReleaseLock.Lock();
        if (item != nullptr)
            mReleaseList.push_back(item);
        Purge();
        mReleaseLock.Unlock();
    }

    void Purge()
    {
        if (mBound && !System::AreThreadHandlesEqual(System::GetCurrentThreadHandle(), mReleaseThread))
            return;
        for (auto it = mReleaseList.begin(); it != mReleaseList.end();)
        {
            if ((*it)->GetRefCount() == 1)
            {
                (*it)->Release();
                it = mReleaseList.erase(it);
            }
            else
                ++it;
        }
    }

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

    IItem* mCurrent = nullptr;
    Core::ILock* mExternalLock = nullptr;
    TCaptureFactoryInfo<IInfo, CInfo, SharesInfo> mInfo;
    struct SNoOwnInfo
    {
    };
    [[no_unique_address]] std::conditional_t<SharesInfo, std::unique_ptr<CInfo>, SNoOwnInfo> mOwnInfo;
    mutable System::CCriticalSection mReleaseLock;
    std::list<IItem*> mReleaseList;
    System::ThreadHandle mReleaseThread{};
    bool mBound = false;
    // Made for the first listener: an output nobody shows has none.
    System::TLazyMTEventProviders<1> mValueChanged;
    Detail::CFactoryCapture mCapture;
    std::atomic<bool> mChanged{true};
    std::unique_ptr<IPostCreateCallback> mPostCreate;
};

} // namespace Velmor::Audio::Plugin
