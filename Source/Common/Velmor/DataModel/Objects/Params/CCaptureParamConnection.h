#pragma once

#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IEnable.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/DataModel/IDisconnectAndPause.h"
#include "Velmor/DataModel/IReverse.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::Math
{
class IFunction;
}

namespace Velmor::DataModel::Objects
{

/** Ties two parameters in both directions: a change of either one is carried to the other
    through a response curve (its inverse on the way back), on values or, normalized, on linear
    positions within the ranges, optionally mirrored (reverse) or as differences. Gestures on
    either parameter are repeated on the other, also while paused.

    With the constraint flag, a parameter that cannot take a carried value (it clamped it) moves
    the other back to what it could take. Nested transfers caused by the connection's own writes
    are counted; they stop once a write changes nothing. Both parameters are borrowed and must
    outlive the connection or be detached first. One thread; no lock. */
class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
    using IParam = TICaptureObject<double, IConstParamInfo>;

    CCaptureParamConnection(IParam* second, IParam* first);
    ~CCaptureParamConnection() override;
    CCaptureParamConnection(const CCaptureParamConnection&) = delete;
    CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;

    bool IsEnabled() const override { return mConnected; }
    Core::IEventProvider* GetEnabledChangedEventProvider() override { return &mEnabledChanged; }
    void SetEnabled(bool enabled) override;
    void Pause(bool paused) override;
    /** Detaches both parameters, ending the gestures the connection began on them. */
    void Disconnect() override;
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return mReverse; }
    Core::IEventProvider* GetReverseEventProvider() override { return &mReverseChanged; }

    void SetFirst(IParam* first);
    void SetSecond(IParam* second);
    IParam* GetFirst() const noexcept { return mFirst; }
    IParam* GetSecond() const noexcept { return mSecond; }
    void SetResponseCurve(EParamValueCurve curve);
    void SetDiffMode(bool diffMode);
    bool IsDiffMode() const noexcept { return mDiffMode; }
    void SetConstraint(bool constraint) noexcept { mConstraint = constraint; }
    bool IsConstraint() const noexcept { return mConstraint; }
    void SetNormalized(bool normalized);
    bool IsNormalized() const noexcept { return mNormalized; }
    bool IsPaused() const noexcept { return mPaused; }

protected:
    virtual void OnFirstBeginCapture();
    virtual void OnFirstValueChanged();
    virtual void OnFirstEndCapture();
    virtual void OnSecondBeginCapture();
    virtual void OnSecondValueChanged();
    virtual void OnSecondEndCapture();

private:
    void Attach();
    void Detach();
    void Transfer(bool fromFirst);
    double Map(double value, bool fromFirst) const;

    IParam* mFirst = nullptr;
    IParam* mSecond = nullptr;
    Core::TCommand<CCaptureParamConnection> mFirstValueCommand;
    Core::TCommand<CCaptureParamConnection> mFirstBeginCommand;
    Core::TCommand<CCaptureParamConnection> mFirstEndCommand;
    Core::TCommand<CCaptureParamConnection> mSecondValueCommand;
    Core::TCommand<CCaptureParamConnection> mSecondBeginCommand;
    Core::TCommand<CCaptureParamConnection> mSecondEndCommand;
    bool mAttached = false; // listeners are on both parameters
    bool mConnected = false;
    const Math::IFunction* mCurve = nullptr;
    const Math::IFunction* mInverse = nullptr;
    bool mReverse = false;
    Core::CEventProvider mReverseChanged;
    bool mNormalized = false;
    bool mConstraint = false;
    int mTransferDepth = 0;
    bool mDiffMode = false;
    double mLastFirst = 0.0;
    double mLastSecond = 0.0;
    Core::CEventProvider mEnabledChanged;
    bool mPaused = false;
    bool mSecondGestureOpened = false;
    bool mFirstGestureOpened = false;
};

} // namespace Velmor::DataModel::Objects
