/*
 * Keeps two parameters in step in both directions, values as well as gestures. Attach subscribes
 * to three events on each side and aligns the second parameter with the first; from then on a
 * value event leads to Transfer, which maps the value and writes the other side. That write can
 * raise an event in turn, and the transfer depth decides whether it is followed. Changing the
 * mapping while attached transfers the first value again.
 */
#include "Velmor/DataModel/Objects/Params/CCaptureParamConnection.h"

#include "Velmor/Core/Events/IEventProvider.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Params/ParamValueFunctions.h"
#include "Velmor/DataModel/Objects/ValueEquality.h"
#include "Velmor/Math/FunctionsLibrary.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::DataModel::Objects
{
// The second parameter is passed first. Nothing is subscribed here; the linear curve gives Map
// both of its functions before a curve is chosen.
CCaptureParamConnection::CCaptureParamConnection(IParam* second, IParam* first) : mFirst(first), mSecond(second)
{
    mFirstValueCommand.Set(this, &CCaptureParamConnection::OnFirstValueChanged);
    mFirstBeginCommand.Set(this, &CCaptureParamConnection::OnFirstBeginCapture);
    mFirstEndCommand.Set(this, &CCaptureParamConnection::OnFirstEndCapture);
    mSecondValueCommand.Set(this, &CCaptureParamConnection::OnSecondValueChanged);
    mSecondBeginCommand.Set(this, &CCaptureParamConnection::OnSecondBeginCapture);
    mSecondEndCommand.Set(this, &CCaptureParamConnection::OnSecondEndCapture);
    GetParamValueCurveFunctions(EParamValueCurve::Linear, mCurve, mInverse);
}

CCaptureParamConnection::~CCaptureParamConnection()
{
    // Removes the listeners and ends gestures the connection opened, so both parameters must still
    // exist here.
    CCaptureParamConnection::SetEnabled(false);
}

void CCaptureParamConnection::SetEnabled(bool enabled)
{
    // mConnected holds what was asked for and mAttached whether listeners are in place. They
    // differ when a parameter is missing: the connection is then enabled but not attached.
    if (enabled == mConnected)
        return;
    if (enabled)
        Attach();
    else
        Detach();
    mConnected = enabled;
    mEnabledChanged.Notify();
}

void CCaptureParamConnection::Attach()
{
    if (mAttached || mFirst == nullptr || mSecond == nullptr)
        return;
    // The begin event of a gesture already running has passed, so it is forwarded by hand. The
    // second's listeners are not yet in place, so its begin does not echo back.
    if (mFirst->IsCapturing())
        OnFirstBeginCapture();
    mFirst->GetValueChangedEventProvider()->AddListener(&mFirstValueCommand);
    mFirst->GetBeginCaptureEventProvider()->AddListener(&mFirstBeginCommand);
    mFirst->GetEndCaptureEventProvider()->AddListener(&mFirstEndCommand);
    if (!mFirst->IsCapturing() && mSecond->IsCapturing())
        OnSecondBeginCapture();
    mSecond->GetValueChangedEventProvider()->AddListener(&mSecondValueCommand);
    mSecond->GetBeginCaptureEventProvider()->AddListener(&mSecondBeginCommand);
    mSecond->GetEndCaptureEventProvider()->AddListener(&mSecondEndCommand);
    mAttached = true;
    // Recorded before the first transfer. In difference mode the change is then zero and the
    // second keeps its distance; otherwise it takes the mapped first value.
    mLastFirst = mFirst->GetValue();
    mLastSecond = mSecond->GetValue();
    OnFirstValueChanged();
}

void CCaptureParamConnection::Detach()
{
    if (!mAttached)
        return;
    // The listeners are removed before the gestures are ended, or each end event would be passed
    // on to the other parameter. Both pointers are valid here because SetFirst and SetSecond
    // detach before they replace one.
    mAttached = false;
    mSecond->GetValueChangedEventProvider()->PurgeListener(&mSecondValueCommand);
    mSecond->GetBeginCaptureEventProvider()->PurgeListener(&mSecondBeginCommand);
    mSecond->GetEndCaptureEventProvider()->PurgeListener(&mSecondEndCommand);
    mFirst->GetValueChangedEventProvider()->PurgeListener(&mFirstValueCommand);
    mFirst->GetBeginCaptureEventProvider()->PurgeListener(&mFirstBeginCommand);
    mFirst->GetEndCaptureEventProvider()->PurgeListener(&mFirstEndCommand);
    if (mSecondGestureOpened)
    {
        mSecondGestureOpened = false;
        mSecond->EndCapture();
    }
    if (mFirstGestureOpened)
    {
        mFirstGestureOpened = false;
        mFirst->EndCapture();
    }
}

void CCaptureParamConnection::Pause(bool paused)
{
    if (paused == mPaused)
        return;
    // Set before Attach, whose transfer would otherwise be dropped. Pausing stops values only;
    // gestures still pass.
    mPaused = paused;
    if (!paused && mConnected)
    {
        // Attaching afresh realigns the second parameter. In difference mode it records new
        // starting values instead, so movement made during the pause is not caught up.
        Detach();
        Attach();
    }
}

void CCaptureParamConnection::SetFirst(IParam* first)
{
    // Switching off around the exchange takes the listeners off the old parameter. When the
    // connection was on, the enabled event is raised twice.
    const bool wasConnected = mConnected;
    SetEnabled(false);
    mFirst = first;
    SetEnabled(wasConnected);
}

void CCaptureParamConnection::SetSecond(IParam* second)
{
    const bool wasConnected = mConnected;
    SetEnabled(false);
    mSecond = second;
    SetEnabled(wasConnected);
}

void CCaptureParamConnection::Disconnect()
{
    // The enabled state survives, so setting two parameters later attaches them without another
    // SetEnabled.
    SetFirst(nullptr);
    SetSecond(nullptr);
}

void CCaptureParamConnection::SetReverse(bool reverse)
{
    if (reverse == mReverse)
        return;
    mReverse = reverse;
    // In difference mode this moves nothing, because the first value equals the last recorded one.
    if (mAttached)
        OnFirstValueChanged();
    mReverseChanged.Notify();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
    if (normalized == mNormalized)
        return;
    mNormalized = normalized;
    if (mAttached)
        OnFirstValueChanged();
}

void CCaptureParamConnection::SetResponseCurve(EParamValueCurve curve)
{
    GetParamValueCurveFunctions(curve, mCurve, mInverse);
    if (mAttached)
        OnFirstValueChanged();
}

void CCaptureParamConnection::SetDiffMode(bool diffMode)
{
    if (diffMode == mDiffMode)
        return;
    mDiffMode = diffMode;
    // Leaving difference mode aligns the second with the first again. Entering it needs no
    // transfer, as the last values are refreshed after each one.
    if (!diffMode && mAttached)
        OnFirstValueChanged();
}

// A gesture is marked as the connection's own only when the connection really began it: the echo
// of a gesture on a parameter that is already in it must not make the connection end that
// gesture when it disconnects.
void CCaptureParamConnection::OnFirstBeginCapture()
{
    if (mSecond == nullptr)
        return;
    if (!mSecond->IsCapturing())
        mSecondGestureOpened = true;
    mSecond->BeginCapture();
}

void CCaptureParamConnection::OnFirstEndCapture()
{
    if (mSecond == nullptr)
        return;
    mSecondGestureOpened = false;
    mSecond->EndCapture();
}

void CCaptureParamConnection::OnSecondBeginCapture()
{
    if (mFirst == nullptr)
        return;
    if (!mFirst->IsCapturing())
        mFirstGestureOpened = true;
    mFirst->BeginCapture();
}

void CCaptureParamConnection::OnSecondEndCapture()
{
    if (mFirst == nullptr)
        return;
    mFirstGestureOpened = false;
    mFirst->EndCapture();
}

void CCaptureParamConnection::OnFirstValueChanged()
{
    Transfer(true);
}

void CCaptureParamConnection::OnSecondValueChanged()
{
    Transfer(false);
}

void CCaptureParamConnection::Transfer(bool fromFirst)
{
    if (mPaused)
        return;
    // Counts nested transfers and restores the count on every return; mOuter is the depth before
    // this call, 0 for a change from outside.
    struct SDepth
    {
        explicit SDepth(int& depth) : mDepth(depth), mOuter(depth++) {}
        ~SDepth() { --mDepth; }
        int& mDepth;
        int mOuter;
    } depth(mTransferDepth);
    // A nested call is normally the echo of the write below and is dropped. With the constraint
    // on, outside difference mode, it is mapped back, so that a limit met on one side also holds
    // the other.
    if (depth.mOuter > 0 && !(mConstraint && !mDiffMode))
        return;
    IParam* from = fromFirst ? mFirst : mSecond;
    IParam* to = fromFirst ? mSecond : mFirst;
    if (from == nullptr || to == nullptr)
        return;
    const double value = from->GetValue();
    if (mDiffMode)
    {
        const double last = fromFirst ? mLastFirst : mLastSecond;
        const IConstParamInfo& info = to->GetInfo();
        // Adds the change of the mapped value to where the target stands: from 2 to 5 with the
        // target at 10 gives 13. Mapping both ends before subtracting keeps this right for curves
        // that are not straight.
        const double target = Map(value, fromFirst) - Map(last, fromFirst) + to->GetValue();
        to->SetValue(LimitToRange(target, info.GetMinValue(), info.GetMaxValue()));
    }
    else
    {
        const double mapped = Map(value, fromFirst);
        to->SetValue(mapped);
        // The target may keep something other than what was written: asked for 12 with a maximum
        // of 10, it holds 10. That 10 is then mapped back to the source. Only the outermost
        // transfer does this, so corrections do not nest.
        if (!ParamFloatEquals()(to->GetValue(), mapped) && mConstraint && mTransferDepth <= 1)
            Transfer(!fromFirst);
    }
    // Tested again because a listener may have replaced a parameter during the write. The values
    // actually held are recorded, so that the next difference starts from them even after a limit
    // was met.
    if (mFirst != nullptr && mSecond != nullptr)
    {
        mLastFirst = mFirst->GetValue();
        mLastSecond = mSecond->GetValue();
    }
}

// From first to second: the curve, then the mirror within the second's range. The way back
// undoes it in reverse order (the mirror within the second's range, then the inverse curve), so
// that the echo of a write maps back to the value written for every curve and pair of ranges.
double CCaptureParamConnection::Map(double value, bool fromFirst) const
{
    // Both parameters must be set; the callers check this.
    IParam* from = fromFirst ? mFirst : mSecond;
    IParam* to = fromFirst ? mSecond : mFirst;
    const IConstParamInfo& fromInfo = from->GetInfo();
    const IConstParamInfo& toInfo = to->GetInfo();
    if (fromFirst)
    {
        if (!mNormalized)
        {
            const double y = mCurve->Evaluate(value);
            // In a range of 0 to 10, a curve result of 3 is mirrored to 7.
            return mReverse ? toInfo.GetMinValue() + toInfo.GetMaxValue() - y : y;
        }
        double y = mCurve->Evaluate(Math::Normalize(value, fromInfo.GetMinValue(), fromInfo.GetMaxValue()));
        if (mReverse)
            y = 1.0 - y;
        return Math::Denormalize(y, toInfo.GetMinValue(), toInfo.GetMaxValue());
    }
    if (!mNormalized)
    {
        // The source is now the second parameter, so this mirrors within the same range as the way
        // there: 7 becomes 3 again before the inverse curve.
        if (mReverse)
            value = fromInfo.GetMinValue() + fromInfo.GetMaxValue() - value;
        return mInverse->Evaluate(value);
    }
    double n = Math::Normalize(value, fromInfo.GetMinValue(), fromInfo.GetMaxValue());
    // Undone before the inverse curve, as the way there mirrored after the curve: 0.25 became 0.75
    // and is 0.25 again here.
    if (mReverse)
        n = 1.0 - n;
    return Math::Denormalize(mInverse->Evaluate(n), toInfo.GetMinValue(), toInfo.GetMaxValue());
}

} // namespace Velmor::DataModel::Objects
