/*
 * Keeps a parameter's value as a position on the viewer's configured scale and raises
 * value-changed when that position moves. Both a new value and a changed config lead to
 * UpdateValue, which recomputes the position. The parameter's capture events drive the capture
 * mirror directly, without passing through this class's methods.
 */
#include "Velmor/Views/Controls/CBaseParamViewer.h"

#include <cmath>

namespace Velmor::DataModel::Controls
{

CBaseParamViewer::CBaseParamViewer(IConstParamObject* object)
    : mValueListener(this, &CBaseParamViewer::OnObjectValueChanged),
      mBeginCaptureListener(&mCaptureMirror, &Core::CCapture::BeginCapture),
      mEndCaptureListener(&mCaptureMirror, &Core::CCapture::EndCapture),
      mConfigListener(this, &CBaseParamViewer::OnConfigChanged)
{
    GetConfigChangedEventProvider()->AddListener(mConfigListener);
    if (object != nullptr)
        Connect(object);
}

CBaseParamViewer::~CBaseParamViewer()
{
    CBaseParamViewer::Disconnect();
    GetConfigChangedEventProvider()->PurgeListener(&mConfigListener);
}

void CBaseParamViewer::Connect(IConstParamObject* object)
{
    if (mParam != nullptr)
    {
        mParam->GetValueChangedEventProvider()->PurgeListener(&mValueListener);
        mParam->GetBeginCaptureEventProvider()->PurgeListener(&mBeginCaptureListener);
        mParam->GetEndCaptureEventProvider()->PurgeListener(&mEndCaptureListener);
    }
    mParam = object;
    if (mParam == nullptr)
    {
        // The parameter pointer is already null, so a config change raised from here ends in
        // UpdateValue without reaching the old object.
        SetParamInfo(nullptr);
        return;
    }
    mParam->GetValueChangedEventProvider()->AddListener(mValueListener);
    mParam->GetBeginCaptureEventProvider()->AddListener(mBeginCaptureListener);
    mParam->GetEndCaptureEventProvider()->AddListener(mEndCaptureListener);
    // Qualified because this class's own Connect hides the base one. The scale must be in place
    // before UpdateValue computes the position.
    CParamViewerConfig::Connect(mParam->GetInfo());
    UpdateValue();
}

void CBaseParamViewer::Disconnect()
{
    Connect(nullptr);
}

void CBaseParamViewer::UpdateValue()
{
    if (mParam == nullptr)
        return;
    const double position = ValueToPosition(true, mParam->GetValue());
    // A NaN equals nothing, itself included, so it would raise an event at each update; the last
    // good position stays instead. Different values can share a position: on linear scales, 5 of
    // 0..10 and 50 of 0..100 are both halfway, and switching between them raises nothing.
    if (std::isnan(position) || position == mPosition)
        return;
    mPosition = position;
    mValueChanged.Notify();
}

} // namespace Velmor::DataModel::Controls
