/*
 * Turns gestures and positions between 0 and 1 into writes on a parameter object. The object is
 * known twice, as mWritable for writing and in the base viewer for reading, and Connect and
 * Disconnect change both together. A capture flag kept by the base lets each gesture begin and end
 * once. The positions zoom swaps the positions count for a finer one and back.
 */
#include "Velmor/Views/Controls/CParamControl.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Velmor::DataModel::Controls
{

CParamControl::CParamControl(IParamObject* object) : CBaseParamViewer(object)
{
    mWritable = object;
}

CParamControl::~CParamControl()
{
    // Runs while the object must still be alive, since an open gesture is ended on it.
    CParamControl::Disconnect();
}

void CParamControl::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    mEnabledChanged.Notify();
}

void CParamControl::Connect(IParamObject* object)
{
    if (object != mWritable)
        EndCapture(); // the gesture belongs to the object it began on
    mWritable = object;
    CBaseParamViewer::Connect(object);
}

void CParamControl::Disconnect()
{
    // Must come before mWritable is cleared, or the object would never get its EndCapture.
    EndCapture();
    mWritable = nullptr;
    CBaseParamViewer::Disconnect();
}

void CParamControl::BeginCapture()
{
    if (IsCapturing())
        return;
    // Set before anyone is told, so a listener that calls BeginCapture again returns at once.
    SetCapturing(true);
    GetOwnBeginCapture().Notify();
    if (mWritable != nullptr)
        mWritable->BeginCapture();
}

void CParamControl::EndCapture()
{
    if (!IsCapturing())
        return;
    SetCapturing(false);
    // The reverse order of BeginCapture: the object ends first and the listeners hear last.
    if (mWritable != nullptr)
        mWritable->EndCapture();
    GetOwnEndCapture().Notify();
}

void CParamControl::SetValue(double position)
{
    if (!mEnabled || mWritable == nullptr)
        return;
    double p = position < 1.0 ? position : 1.0;
    p = p > 0.0 ? p : 0.0;
    mWritable->SetValue(PositionToValue(p));
}

void CParamControl::ResetToDefault()
{
    if (!mEnabled || mWritable == nullptr)
        return;
    // Written as a value, not through a position, so the snapping to positions cannot shift the
    // default.
    mWritable->SetValue(mWritable->GetInfo().GetDefaultValue());
}

void CParamControl::SetPositionsZoomed(bool zoomed)
{
    if (zoomed == mPositionsZoomed)
        return;
    mPositionsZoomed = zoomed;
    const int64_t factor = mPositionsZoomFactor;
    if (factor == 0)
        return;
    const int count = GetPositionsCount();
    // Without discrete positions there is nothing to multiply; only the flag changes.
    if (count == -1)
        return;
    if (zoomed)
    {
        // Multiplies the steps between positions, so the old positions stay on the finer grid: 11
        // positions at factor 10 give 10 * 10 + 1 = 101.
        const int64_t wanted64 = factor * (static_cast<int64_t>(count) - 1) + 1;
        const int wanted = wanted64 > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                      : static_cast<int>(wanted64);
        SetPositionsCount(wanted);
        if (GetPositionsCount() != wanted)
        {
            SetPositionsCount(count); // the parameter cannot take more positions
            mPositionsZoomed = false;
        }
    }
    else
    {
        // The way back: 101 positions at factor 10 give 100 / 10 + 1 = 11.
        ApplyPositionsCount(static_cast<int>((static_cast<int64_t>(count) - 1) / factor + 1));
    }
}

void CParamControl::SetPositionsZoomFactor(int factor)
{
    if (factor < 1)
        factor = 1;
    if (factor == mPositionsZoomFactor)
        return;
    if (mPositionsZoomed)
    {
        // The old factor must undo the zoom before the new one is stored, or the count would not
        // return to its base.
        SetPositionsZoomed(false);
        mPositionsZoomFactor = factor;
        SetPositionsZoomed(true);
    }
    else
    {
        mPositionsZoomFactor = factor;
    }
}

} // namespace Velmor::DataModel::Controls
