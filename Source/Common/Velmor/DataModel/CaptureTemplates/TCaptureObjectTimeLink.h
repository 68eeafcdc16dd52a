#pragma once

#include "Velmor/Core/IRefreshTime.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/CaptureTemplates/TBaseCaptureObjectLink.h"
#include "Velmor/System/Timers/CPreciseCPUWatch.h"
#include "Velmor/System/Timers/ITimerProvider.h"

#include <cstdint>

namespace Velmor::DataModel
{

/** A link whose destination moves to the source's value over a duration: each source change
    starts an animation (StartAnimation) that the timer of the given provider advances every
    refresh period (Step with the elapsed fraction t of the duration). A gesture forwarded to
    the destination ends only once the animation is over.

    The timer provider is borrowed and must outlive the link; the link steps on the provider's
    thread. Time is read from the monotonic tick counter unless a tick source is set. */
template <class TFrom, class TTo>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<TFrom, TTo>, public virtual Core::IRefreshTime
{
    using Base = TBaseCaptureObjectLink<TFrom, TTo>;

public:
    /** The monotonic tick counter the stopwatch converts with. */
    using TickSource = uint64_t (*)();

    TCaptureObjectTimeLink(System::ITimerProvider* timer, TFrom* source, TTo* destination)
        : Base(source, destination), mTimer(timer)
    {
        mTimerCommand.Set(this, &TCaptureObjectTimeLink::Tick);
        mRefreshTimeMs = Core::kDefaultRefreshPeriodMs;
        if (mTimer != nullptr)
            mTimer->StartTimer(mRefreshTimeMs, &mTimerCommand);
    }

    ~TCaptureObjectTimeLink() override
    {
        if (mTimer != nullptr)
            mTimer->StopTimer(&mTimerCommand, false);
        this->Disconnect();
    }

    void SetRefreshTime(int milliseconds) override
    {
        milliseconds = System::TimerPeriodOf(milliseconds);
        if (milliseconds == mRefreshTimeMs)
            return;
        mRefreshTimeMs = milliseconds;
        if (mTimer == nullptr)
            return;
        mTimer->StopTimer(&mTimerCommand, false);
        mTimer->StartTimer(mRefreshTimeMs, &mTimerCommand);
    }

    int GetRefreshTime() const override { return mRefreshTimeMs; }

    /** A duration of 0 or less moves the destination at once; falling to it from a positive
        duration finishes a running animation now (unless paused). */
    virtual void SetDuration(int milliseconds)
    {
        const double duration = milliseconds;
        if (duration == mDurationMs)
            return;
        const double previous = mDurationMs;
        mDurationMs = duration;
        if (duration <= 0.0 && previous > 0.0 && !this->IsPaused())
            Tick();
    }

    double GetDuration() const noexcept { return mDurationMs; }
    bool IsAnimating() const noexcept { return mAnimating; }
    /** Raised while Step writes, so that owners can tell the link's own writes from others. */
    bool IsStepping() const noexcept { return mStepping; }
    bool IsEndOfGesturePending() const noexcept { return mEndPending; }

    /** For callers that drive time themselves; null restores the monotonic counter. */
    void SetTickSource(TickSource source) noexcept
    {
        mTickSource = source != nullptr ? source : &System::CPreciseCPUWatch::GetCurrentTicks;
    }

    /** One timer period: advances a running animation. */
    void Tick()
    {
        if (!mAnimating)
            return;
        double t = 1.0;
        if (mDurationMs > 0.0)
        {
            t = mWatch.TicksToMilliseconds(mTickSource() - mStartTicks) / mDurationMs;
            t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        }
        const bool last = t >= 1.0;
        if (last)
            mAnimating = false;
        mStepping = true;
        const bool moreToGo = Step(t);
        mStepping = false;
        // The last step ends the animation even when the destination could not take the target
        // (it clamped it): a gesture forwarded to it must not stay open.
        if (moreToGo && !last)
            return;
        if (last && mAnimating)
            return; // a new animation began during the last step
        mAnimating = false;
        CarryOutPendingEnd();
    }

protected:
    /** Prepares an animation from the ends' current values; true when there is one to run. */
    virtual bool StartAnimation() = 0;
    /** Moves the destination to fraction t of the way; true while it has not arrived. */
    virtual bool Step(double t) = 0;

    void Update() override
    {
        mStartTicks = mTickSource();
        mWatch.StartAt(mStartTicks);
        mAnimating = StartAnimation();
        if (!mAnimating)
            CarryOutPendingEnd();
        if (mDurationMs <= 0.0)
            Tick();
    }

    void OnSourceBeginCapture() override
    {
        if (this->IsDestinationGestureOpen())
            return; // a pending end stays pending: the gesture simply goes on
        Base::OnSourceBeginCapture();
        mEndPending = false;
    }

    void OnSourceEndCapture() override
    {
        if (!this->IsDestinationGestureOpen())
            return;
        if (mAnimating)
        {
            mEndPending = true;
            return;
        }
        Base::OnSourceEndCapture();
    }

    void OnDisable() override { mEndPending = false; }

private:
    void CarryOutPendingEnd()
    {
        if (!mEndPending)
            return;
        mEndPending = false;
        this->SetDestinationGestureOpen(false);
        TTo* destination = this->GetDestination();
        if (destination != nullptr && this->IsCaptureForwarding())
            destination->EndCapture();
    }

    System::CPreciseCPUWatch mWatch;
    uint64_t mStartTicks = 0;
    TickSource mTickSource = &System::CPreciseCPUWatch::GetCurrentTicks;
    bool mAnimating = false;
    bool mStepping = false;
    bool mEndPending = false;
    System::ITimerProvider* mTimer = nullptr;
    double mDurationMs = 250.0;
    int mRefreshTimeMs = 0;
    Core::TCommand<TCaptureObjectTimeLink> mTimerCommand;
};

} // namespace Velmor::DataModel
