#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/IDisconnectAndPause.h"

namespace Velmor::DataModel
{

/** Makes a destination model object follow a source: the source's value is moved to the
    destination (by Update) whenever it changes, and the source's edit gesture is repeated on the
    destination. TFrom is read-only (value, value-changed event, gesture events and state), TTo
    writable (SetValue, BeginCapture, EndCapture).

    Both ends are borrowed and must outlive the link or be detached first. A new link does
    nothing until it is enabled. Runs on the thread that notifies the source; takes no lock.
    Derived classes that override the hooks call Disconnect in their own destructor, so that
    their hooks still run when the ends are detached. */
template <class TFrom, class TTo>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    TBaseCaptureObjectLink(TFrom* source, TTo* destination)
    {
        mValueChangedCommand.Set(this, &TBaseCaptureObjectLink::OnSourceValueChanged);
        mBeginCaptureCommand.Set(this, &TBaseCaptureObjectLink::OnSourceBeginCapture);
        mEndCaptureCommand.Set(this, &TBaseCaptureObjectLink::OnSourceEndCapture);
        SetSource(source);
        SetDestination(destination);
    }

    TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
    TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;

    ~TBaseCaptureObjectLink() override
    {
        TBaseCaptureObjectLink::Disconnect();
        mEnabled = false;
    }

    bool IsEnabled() const override { return mEnabled; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }

    void SetEnabled(bool enabled) override
    {
        if (enabled == mEnabled)
            return;
        if (mSource != nullptr)
        {
            if (enabled)
            {
                mEnabled = true;
                RunEnableSequence();
            }
            else
            {
                mEnabled = false;
                RunDisableSequence();
            }
        }
        mEnabled = enabled;
        mEnabledChanged.Notify();
    }

    void Pause(bool paused) override
    {
        if (paused == mPaused)
            return;
        mPaused = paused;
        if (paused || !mEnabled || mSource == nullptr)
            return;
        RunDisableSequence();
        RunEnableSequence();
    }

    /** Ends a gesture that the link opened on the destination first: no begin without its end. */
    void Disconnect() override
    {
        EndOpenDestinationGesture();
        SetDestination(nullptr);
        SetSource(nullptr);
    }

    void SetSource(TFrom* source)
    {
        const bool wasEnabled = mEnabled;
        SetEnabled(false);
        if (mSource != nullptr)
        {
            mSource->GetValueChangedEventProvider()->PurgeListener(&mValueChangedCommand);
            mSource->GetBeginCaptureEventProvider()->PurgeListener(&mBeginCaptureCommand);
            mSource->GetEndCaptureEventProvider()->PurgeListener(&mEndCaptureCommand);
        }
        OnSourceDetached();
        mSource = source;
        if (mSource != nullptr)
        {
            mSource->GetValueChangedEventProvider()->AddListener(&mValueChangedCommand);
            mSource->GetBeginCaptureEventProvider()->AddListener(&mBeginCaptureCommand);
            mSource->GetEndCaptureEventProvider()->AddListener(&mEndCaptureCommand);
        }
        OnSourceAttached();
        SetEnabled(wasEnabled);
    }

    void SetDestination(TTo* destination)
    {
        OnDestinationDetach();
        mDestination = destination;
        OnDestinationAttach();
        if (!mModifyOnly && mDestination != nullptr)
            OnSourceValueChanged();
    }

    TFrom* GetSource() const noexcept { return mSource; }
    TTo* GetDestination() const noexcept { return mDestination; }

    /** When set, only a change of the source's value moves it: enabling, resuming and
        re-targeting copy nothing. */
    void SetTransferOnModifyOnly(bool modifyOnly) noexcept { mModifyOnly = modifyOnly; }
    bool IsTransferOnModifyOnly() const noexcept { return mModifyOnly; }

    /** When cleared, the source's gestures are tracked but not repeated on the destination. */
    void SetCaptureForwarding(bool forward) noexcept { mForwardCapture = forward; }
    bool IsCaptureForwarding() const noexcept { return mForwardCapture; }

    bool IsPaused() const noexcept { return mPaused; }
    /** Whether the link has begun a gesture on the destination that it has not ended. */
    bool IsDestinationGestureOpen() const noexcept { return mDestinationGestureOpen; }

protected:
    /** Moves the source's value to the destination. */
    virtual void Update() = 0;

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnSourceDetached() {}
    virtual void OnSourceAttached() {}
    virtual void OnDestinationDetach() {}
    virtual void OnDestinationAttach() {}

    virtual void OnSourceBeginCapture()
    {
        if (!mEnabled || mPaused || mDestination == nullptr)
            return;
        mDestinationGestureOpen = true;
        if (mForwardCapture)
            mDestination->BeginCapture();
    }

    virtual void OnSourceValueChanged()
    {
        if (mEnabled && !mPaused)
            Update();
    }

    virtual void OnSourceEndCapture()
    {
        if (!mEnabled || mPaused || mDestination == nullptr)
            return;
        mDestinationGestureOpen = false;
        if (mForwardCapture)
            mDestination->EndCapture();
    }

    /** Ends the gesture the link opened on the destination, whether or not gestures are
        forwarded: a destination outside a gesture ignores it. */
    void EndOpenDestinationGesture()
    {
        if (!mDestinationGestureOpen)
            return;
        mDestinationGestureOpen = false;
        if (mDestination != nullptr)
            mDestination->EndCapture();
    }

    void SetDestinationGestureOpen(bool open) noexcept { mDestinationGestureOpen = open; }

private:
    void RunEnableSequence()
    {
        if (mSource->IsCapturing())
            OnSourceBeginCapture();
        OnEnable();
        if (!mModifyOnly)
            OnSourceValueChanged();
    }

    void RunDisableSequence()
    {
        EndOpenDestinationGesture();
        OnDisable();
    }

    TFrom* mSource = nullptr;
    TTo* mDestination = nullptr;
    bool mModifyOnly = false;
    bool mDestinationGestureOpen = false;
    Core::TCommand<TBaseCaptureObjectLink> mValueChangedCommand;
    Core::TCommand<TBaseCaptureObjectLink> mBeginCaptureCommand;
    Core::TCommand<TBaseCaptureObjectLink> mEndCaptureCommand;
    bool mEnabled = false;
    bool mPaused = false;
    bool mForwardCapture = true;
    Core::CEventProvider mEnabledChanged;
};

} // namespace Velmor::DataModel
