#pragma once

#include "Velmor/Core/CAutoLock.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CPostedRelay.h"
#include "Velmor/DataModel/IConstObjectInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectMTProxyTraits.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObjectProxy.h"
#include "Velmor/System/Sync/CCriticalSection.h"
#include "Velmor/System/Threads/IThreadInvoker.h"

#include <atomic>
#include <thread>

namespace Velmor::DataModel
{

/** A read-only model object on one thread (the local thread, as a rule the main thread of a skin
    model) that mirrors a source object owned by another thread. Every read of the source runs
    on the source thread through the source invoker while the caller waits; the proxy keeps its
    own copies of the source's value and info, so the local thread never touches the source's
    members.

    With a local invoker, source notifications post a refresh (or a capture change) to the local
    thread, where the proxy raises its own events; one of each waits there at a time and serves
    every notification that arrives meanwhile. Without a local invoker, nothing is pushed and the
    events fire inside GetValue and IsCapturing on the reader's thread (a polled proxy). A source
    notification costs flag writes and at most one post: nothing is allocated, also not by a
    message loop it posts to. A post still queued when the proxy is released runs nothing of it.

    TIConst is the source's TIConstCaptureObject interface, CInfo the info class the proxy copies
    the source's info into; the copy refers to the source's metadata object. Source and invokers
    are borrowed and must outlive the proxy. Construct and release the proxy on the local thread;
    the rest belongs to the local thread, or to one reader at a time for a polled proxy. The
    source thread never waits for the local thread nor for the proxy's lock. */
template <class TIConst, class CInfo>
class TConstCaptureObjectMTProxy : public virtual TIConstCaptureObjectProxy<TIConst>
{
public:
    using IConstObject = TIConst;
    using IConstProxy = TIConstCaptureObjectProxy<TIConst>;
    using Traits = TCaptureObjectMTProxyTraits<TIConst>;
    using ValueType = typename Traits::ValueType;
    using IInfo = typename Traits::IInfo;

    TConstCaptureObjectMTProxy(TIConst& source, System::IThreadInvoker* localInvoker,
                               System::IThreadInvoker& sourceInvoker)
        : mLocalInvoker(localInvoker),
          mSourceInvoker(&sourceInvoker),
          mSource(&source),
          mRefreshCommand(this, &TConstCaptureObjectMTProxy::Refresh),
          mCaptureChangedCommand(this, &TConstCaptureObjectMTProxy::CaptureChanged),
          mReadValueCommand(this, &TConstCaptureObjectMTProxy::ReadValue),
          mReadInfoCommand(this, &TConstCaptureObjectMTProxy::ReadInfo),
          mConnectCommand(this, &TConstCaptureObjectMTProxy::ConnectToSource),
          mDisconnectCommand(this, &TConstCaptureObjectMTProxy::DisconnectFromSource)
    {
        if (mLocalInvoker != nullptr)
        {
            mRefreshRelay = new CPostedRelay(mRefreshCommand);
            mCaptureChangedRelay = new CPostedRelay(mCaptureChangedCommand);
        }
        // A source thread that refuses (a stopped loop) runs nothing: connect here instead, so
        // that the proxy always holds a value and knows which listeners to remove.
        if (!RunOnSource(mConnectCommand))
            ConnectToSource();
        if (mCaptured.load())
            mBeginCapture.Notify();
    }

    ~TConstCaptureObjectMTProxy() override
    {
        if (!RunOnSource(mDisconnectCommand))
            DisconnectFromSource(); // never leave listeners of a released proxy in the source
        // Each waits for its command running on the local thread; later posts do nothing.
        for (CPostedRelay* relay : {mRefreshRelay, mCaptureChangedRelay})
        {
            if (relay != nullptr)
            {
                relay->Detach();
                relay->Release();
            }
        }
    }

    TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
    TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;

    Core::IEventProvider* GetValueChangedEventProvider() override { return &mValueChanged; }
    Core::IEventProvider* GetBeginCaptureEventProvider() override { return &mBeginCapture; }
    Core::IEventProvider* GetEndCaptureEventProvider() override { return &mEndCapture; }

    /** The proxy's copy, fetched from the source first when the source changed since. It stays
        the proxy's until the next read after a change. A polled proxy raises its pending
        value-changed event first. */
    ValueType GetValue() const override
    {
        auto* self = const_cast<TConstCaptureObjectMTProxy*>(this);
        if (mLocalInvoker == nullptr)
            self->Refresh();
        self->ReadValueIfDirty();
        return mCache.GetValue();
    }

    /** The proxy's copy of the source's info; a polled proxy copies a changed info first. */
    const IInfo& GetInfo() const override
    {
        const_cast<TConstCaptureObjectMTProxy*>(this)->ReadInfoWhenPolled();
        return mInfo;
    }
    const IConstObjectInfo& GetObjectInfo() const override
    {
        const_cast<TConstCaptureObjectMTProxy*>(this)->ReadInfoWhenPolled();
        return mInfo;
    }

    /** A polled proxy raises a pending begin or end event first. */
    bool IsCapturing() const override
    {
        if (mLocalInvoker == nullptr)
            const_cast<TConstCaptureObjectMTProxy*>(this)->CaptureChanged();
        return mCaptured.load();
    }

    /** Raises value-changed once for any number of source changes since the last refresh, then
        copies a changed info and raises the info's change event once. Nothing while updates are
        off. */
    void Refresh() override
    {
        Core::CAutoLock guard(mLock);
        if (!mUpdatesEnabled.load())
            return;
        if (mValueChangePending.exchange(false))
            mValueChanged.Notify();
        if (mInfoDirty.load())
        {
            bool copied = false;
            {
                Core::CAutoLock again(mLock);
                // A value-changed listener may have switched updates off meanwhile.
                if (mUpdatesEnabled.load())
                    copied = RunOnSource(mReadInfoCommand);
            }
            if (copied)
                mInfo.GetChangeEvent().Notify();
        }
    }

    /** While off, reads serve the copies unchanged and source changes wait for the first Refresh
        after it is on again; writes and gestures still reach the source. */
    void SetUpdateEnabled(bool enabled) override
    {
        Core::CAutoLock guard(mLock);
        mUpdatesEnabled.store(enabled);
    }

protected:
    /** Source thread (inside an Invoke the caller waits for): copies the source's value. The
        flag is cleared first, so a change that lands during the copy is fetched again later. */
    void ReadValue()
    {
        mValueDirty.store(false);
        mCache.SetValue(mSource->GetValue());
    }

    /** Fetches the source's value when it changed since the last copy and updates are on. */
    void ReadValueIfDirty()
    {
        if (!mValueDirty.load())
            return;
        Core::CAutoLock guard(mLock);
        if (mUpdatesEnabled.load())
            RunOnSource(mReadValueCommand);
    }

    /** Publishes the source's gesture state when it differs from what the proxy shows. A begin
        and an end that both arrive before it runs publish nothing. */
    void CaptureChanged()
    {
        // Checked again after publishing: a source listener that ran in between compared with
        // the old state and posted nothing.
        bool sourceCaptured = mSourceCaptured.load();
        for (;;)
        {
            if (mCaptured.exchange(sourceCaptured) != sourceCaptured)
                NotifyCapture(sourceCaptured);
            const bool now = mSourceCaptured.load();
            if (now == sourceCaptured)
                return;
            sourceCaptured = now;
        }
    }

    /** Answers whether the source thread ran the command (false: a stopped source loop). */
    bool RunOnSource(Core::ICommand& command) { return mSourceInvoker->Invoke(&command, false); }

    /** Source thread: while set to the running thread, the source's value notifications on that
        thread are the proxy's own write coming back, and are ignored. */
    void SetWritingThread(std::thread::id thread) noexcept { mWritingThread.store(thread); }

    /** Stores a copy unless the kind's equality finds it equal to the cached value; answers
        whether it stored. */
    bool StoreIfChanged(ValueType value)
    {
        if (mCache.IsEqual(value))
            return false;
        mCache.SetValue(value);
        return true;
    }
    ValueType GetCachedValue() const { return mCache.GetValue(); }

    /** Answers what the proxy showed before. */
    bool SetCaptured(bool captured) noexcept { return mCaptured.exchange(captured); }
    void NotifyCapture(bool captured)
    {
        if (captured)
            mBeginCapture.Notify();
        else
            mEndCapture.Notify();
    }
    void NotifyValueChanged() { mValueChanged.Notify(); }

    TIConst& GetSource() const noexcept { return *mSource; }
    System::CCriticalSection& GetLock() const noexcept { return mLock; }

private:
    // The source's listeners; they run on whichever thread notifies the source.
    void OnSourceValueChanged() noexcept
    {
        if (mWritingThread.load() == std::this_thread::get_id())
            return;
        mValueDirty.store(true);
        mValueChangePending.store(true);
        if (mRefreshRelay != nullptr)
            mRefreshRelay->PostTo(*mLocalInvoker);
    }
    void OnSourceInfoChanged() noexcept
    {
        mInfoDirty.store(true);
        if (mRefreshRelay != nullptr)
            mRefreshRelay->PostTo(*mLocalInvoker);
    }
    void OnSourceBeginCapture() noexcept { OnSourceCapture(true); }
    void OnSourceEndCapture() noexcept { OnSourceCapture(false); }
    void OnSourceCapture(bool capturing) noexcept
    {
        mSourceCaptured.store(capturing);
        if (mCaptured.load() != capturing && mCaptureChangedRelay != nullptr)
            mCaptureChangedRelay->PostTo(*mLocalInvoker);
    }

    /** Source thread, at construction. */
    void ConnectToSource()
    {
        Core::IConstCapture& capture = *mSource;
        mBeginProvider = capture.GetBeginCaptureEventProvider();
        mEndProvider = capture.GetEndCaptureEventProvider();
        mValueProvider = mSource->GetValueChangedEventProvider();
        mInfoProvider = mSource->GetObjectInfo().GetEventProvider();
        mBeginListener = Listen(mBeginProvider, &TConstCaptureObjectMTProxy::OnSourceBeginCapture);
        mEndListener = Listen(mEndProvider, &TConstCaptureObjectMTProxy::OnSourceEndCapture);
        mValueListener = Listen(mValueProvider, &TConstCaptureObjectMTProxy::OnSourceValueChanged);
        mInfoListener = Listen(mInfoProvider, &TConstCaptureObjectMTProxy::OnSourceInfoChanged);
        ReadValue();
        ReadInfo();
        const bool capturing = mSource->IsCapturing();
        mCaptured.store(capturing);
        mSourceCaptured.store(capturing);
    }

    /** Source thread, at teardown. */
    void DisconnectFromSource()
    {
        Unlisten(mBeginProvider, mBeginListener);
        Unlisten(mEndProvider, mEndListener);
        Unlisten(mValueProvider, mValueListener);
        Unlisten(mInfoProvider, mInfoListener);
    }

    Core::ICommand* Listen(Core::IEventProvider* provider, void (TConstCaptureObjectMTProxy::*method)())
    {
        if (provider == nullptr)
            return nullptr;
        Core::ICommand* listener = new Core::TCommand<TConstCaptureObjectMTProxy>(this, method);
        provider->AddListener(listener);
        return listener;
    }
    static void Unlisten(Core::IEventProvider* provider, Core::ICommand*& listener)
    {
        if (provider != nullptr && listener != nullptr)
            provider->RemoveListener(listener, true);
    }

    /** Source thread: copies the source's info without raising the copy's own event. */
    void ReadInfo()
    {
        mInfoDirty.store(false);
        const IConstObjectInfo& sourceInfo = mSource->GetObjectInfo();
        Core::CEventProvider& changeEvent = mInfo.GetChangeEvent();
        changeEvent.SetNotificationsEnabled(false);
        mInfo.CopyFrom(static_cast<const IInfo&>(mSource->GetInfo()));
        mInfo.AttachMetadata(sourceInfo.GetMetadata(), false);
        changeEvent.SetNotificationsEnabled(true);
    }

    void ReadInfoWhenPolled()
    {
        if (mLocalInvoker != nullptr || !mInfoDirty.load())
            return;
        Core::CAutoLock guard(mLock);
        if (mUpdatesEnabled.load())
            RunOnSource(mReadInfoCommand);
    }

    Core::CEventProvider mValueChanged;
    Core::CEventProvider mBeginCapture;
    Core::CEventProvider mEndCapture;
    System::IThreadInvoker* const mLocalInvoker;
    System::IThreadInvoker* const mSourceInvoker;
    typename Traits::CCache mCache;
    CInfo mInfo;
    // Written by the source's listeners on any thread, read unlocked everywhere.
    std::atomic<bool> mValueDirty{true};
    // A value change not announced yet; apart from mValueDirty, so that a read between a source
    // change and the posted refresh does not swallow the event.
    std::atomic<bool> mValueChangePending{false};
    std::atomic<bool> mInfoDirty{true};
    std::atomic<bool> mCaptured{false};
    std::atomic<bool> mSourceCaptured{false};
    std::atomic<std::thread::id> mWritingThread{};
    TIConst* const mSource;
    // Registered with these providers, found on the source thread at construction.
    Core::IEventProvider* mBeginProvider = nullptr;
    Core::IEventProvider* mEndProvider = nullptr;
    Core::IEventProvider* mValueProvider = nullptr;
    Core::IEventProvider* mInfoProvider = nullptr;
    Core::ICommand* mBeginListener = nullptr;
    Core::ICommand* mEndListener = nullptr;
    Core::ICommand* mValueListener = nullptr;
    Core::ICommand* mInfoListener = nullptr;
    Core::TCommand<TConstCaptureObjectMTProxy> mRefreshCommand;
    Core::TCommand<TConstCaptureObjectMTProxy> mCaptureChangedCommand;
    Core::TCommand<TConstCaptureObjectMTProxy> mReadValueCommand;
    Core::TCommand<TConstCaptureObjectMTProxy> mReadInfoCommand;
    Core::TCommand<TConstCaptureObjectMTProxy> mConnectCommand;
    Core::TCommand<TConstCaptureObjectMTProxy> mDisconnectCommand;
    std::atomic<bool> mUpdatesEnabled{true};
    mutable System::CCriticalSection mLock;
    // What is posted to the local thread in place of the proxy (null without a local thread).
    CPostedRelay* mRefreshRelay = nullptr;
    CPostedRelay* mCaptureChangedRelay = nullptr;
};

} // namespace Velmor::DataModel
