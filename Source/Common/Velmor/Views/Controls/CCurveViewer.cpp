/*
 * Shows a curve or surface through one viewer config per axis, converting between positions on the
 * axes and the object's values. The shared template hooks the object's events and gives each axis
 * its info; the two viewers add evaluation, which goes from input positions to values, through the
 * function, and back to a position on the last axis. Attach is the one place where the object
 * changes, and with null it also disconnects the axes.
 */
#include "Velmor/Views/Controls/CCurveViewer.h"

#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

namespace Velmor::DataModel::Controls
{

template <int N, class TObject>
TAxesViewer<N, TObject>::TAxesViewer()
    : mConfigListener(this, &TAxesViewer::OnConfigChanged), mZoomListener(this, &TAxesViewer::OnZoomChanged)
{
    for (CParamViewerConfig& config : mConfigs)
    {
        config.GetConfigChangedEventProvider()->AddListener(mConfigListener);
        config.GetZoomChangedEventProvider()->AddListener(mZoomListener);
    }
}

template <int N, class TObject>
TAxesViewer<N, TObject>::~TAxesViewer()
{
    DropObjectListeners();
    for (CParamViewerConfig& config : mConfigs)
    {
        config.GetConfigChangedEventProvider()->PurgeListener(&mConfigListener);
        config.GetZoomChangedEventProvider()->PurgeListener(&mZoomListener);
    }
}

template <int N, class TObject>
void TAxesViewer<N, TObject>::DropObjectListeners()
{
    if (mObject != nullptr)
    {
        // Purged before the resets below, or the object's providers would keep pointers to freed
        // commands. A non-null object implies that these listeners exist, because Attach creates
        // them whenever it stores one.
        mObject->GetValueChangedEventProvider()->PurgeListener(mValueListener.get());
        mObject->GetBeginCaptureEventProvider()->PurgeListener(mBeginListener.get());
        mObject->GetEndCaptureEventProvider()->PurgeListener(mEndListener.get());
    }
    mValueListener.reset();
    mBeginListener.reset();
    mEndListener.reset();
}

template <int N, class TObject>
bool TAxesViewer<N, TObject>::Attach(TObject* object)
{
    DropObjectListeners();
    // Stored before the axes are connected, so a handler that a config event reaches during Attach
    // already sees the new object.
    mObject = object;
    if (mObject == nullptr)
    {
        for (CParamViewerConfig& config : mConfigs)
            config.Disconnect();
        return false;
    }
    mValueListener = std::make_unique<Core::TCommand<TAxesViewer>>(this, &TAxesViewer::OnObjectValueChanged);
    mBeginListener = std::make_unique<Core::TCommand<TAxesViewer>>(this, &TAxesViewer::OnBeginCapture);
    mEndListener = std::make_unique<Core::TCommand<TAxesViewer>>(this, &TAxesViewer::OnEndCapture);
    mObject->GetValueChangedEventProvider()->AddListener(*mValueListener);
    mObject->GetBeginCaptureEventProvider()->AddListener(*mBeginListener);
    mObject->GetEndCaptureEventProvider()->AddListener(*mEndListener);
    const auto& info = mObject->GetInfo();
    mConfigs[0].Connect(info.GetXInfo());
    mConfigs[1].Connect(info.GetYInfo());
    // The branch is discarded at compile time for N == 2, so a curve's info needs no GetZInfo.
    if constexpr (N == 3)
        mConfigs[2].Connect(info.GetZInfo());
    return true;
}

// The template's members are defined in this source file, so other sources can link only against
// the instantiations named here.
template class TAxesViewer<2, IConstCurveObject>;
template class TAxesViewer<3, IConstSurfaceObject>;

CCurveViewer::CCurveViewer(IConstCurveObject* curve)
{
    if (curve != nullptr)
        Connect(curve);
}

CCurveViewer::~CCurveViewer()
{
    // Leaves the object null, so the base destructor has only the axis listeners left to remove.
    Attach(nullptr);
}

void CCurveViewer::SetVertical(bool vertical)
{
    if (vertical == mVertical)
        return;
    mVertical = vertical;
    mConfigChanged.Notify();
    mChanged.Notify();
}

void CCurveViewer::Connect(IConstCurveObject* curve)
{
    // Attach returns false for null, so disconnecting raises no changed event from here.
    if (Attach(curve))
        mChanged.Notify();
}

double CCurveViewer::GetPositionAt(bool clamp, double xPosition) const
{
    // With linear axes of 0..10 and 0..40 over positions 0..1, position 0.5 gives x = 5; if the
    // curve yields 20 there, the result is 0.5. The clamp flag applies to the resulting y position
    // only. Without a curve the y axis's default position is returned.
    const double x = mConfigs[0].PositionToValue(xPosition);
    if (mObject == nullptr)
        return mConfigs[1].GetDefaultPosition(true);
    return mConfigs[1].ValueToPosition(clamp, mObject->GetValue().Evaluate(x));
}

void CCurveViewer::ResetPositionsCount()
{
    for (CParamViewerConfig& config : mConfigs)
        config.ResetPositionsCount();
}

CSurfaceViewer::CSurfaceViewer(IConstSurfaceObject* surface)
{
    if (surface != nullptr)
        SetSurface(surface);
}

CSurfaceViewer::~CSurfaceViewer()
{
    Attach(nullptr);
}

void CSurfaceViewer::SetSurface(IConstSurfaceObject* surface)
{
    // Null detaches the surface and disconnects its axes.
    Attach(surface);
}

double CSurfaceViewer::GetPositionAt(bool clamp, double xPosition, double yPosition) const
{
    // Without a surface the result is a fixed 0.0, not an axis default as for a curve.
    if (mObject == nullptr)
        return 0.0;
    const double x = mConfigs[0].PositionToValue(xPosition);
    const double y = mConfigs[1].PositionToValue(yPosition);
    // The first two axes supply the inputs and the third only scales the result, so changing the z
    // config moves the returned position without changing what is evaluated.
    return mConfigs[2].ValueToPosition(clamp, mObject->GetValue().Evaluate(x, y));
}

void CSurfaceViewer::ResetPositionsCount()
{
    for (CParamViewerConfig& config : mConfigs)
        config.ResetPositionsCount();
}

} // namespace Velmor::DataModel::Controls
