/*
 * Reads a surface at the point given by two parameters, computing it on request. Slots 0, 1 and 2
 * of the source tracker hold the surface, x and y; a value change in one of them raises
 * value-changed here without evaluating anything. The surface's z-axis info is copied on attach
 * and again whenever the surface's object info reports a change.
 */
#include "Velmor/DataModel/Objects/CCaptureSurfaceValueParam.h"

#include "Velmor/Core/IEventProvider.h"
#include "Velmor/DataModel/Objects/IConstSurfaceInfo.h"
#include "Velmor/Math/IBinaryFunction.h"

namespace Velmor::DataModel::Objects
{

// mSources keeps pointers to the value command and both capture event providers, so it is declared
// after them and destroyed before them.
CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstSurface* surface, IConstParam* x, IConstParam* y)
    : mValueCommand(this, &CCaptureSurfaceValueParam::OnSourceValueChanged),
      mInfoCommand(this, &CCaptureSurfaceValueParam::OnSurfaceInfoChanged),
      mSources(3, mValueCommand, mBeginCapture, mEndCapture)
{
    AttachSurface(surface);
    AttachXParam(x);
    AttachYParam(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    CCaptureSurfaceValueParam::Disconnect();
}

void CCaptureSurfaceValueParam::Disconnect()
{
    AttachSurface(nullptr);
    AttachXParam(nullptr);
    AttachYParam(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const
{
    // One missing source is enough for the default, so a half-attached parameter can be read.
    if (mSurface == nullptr || mX == nullptr || mY == nullptr)
        return mInfo.GetDefaultValue();
    return mSurface->GetValue().Evaluate(mX->GetValue(), mY->GetValue());
}

void CCaptureSurfaceValueParam::AttachSurface(IConstSurface* surface)
{
    if (mSurface != nullptr)
        mSurface->GetObjectInfo().GetEventProvider()->PurgeListener(&mInfoCommand);
    mSources.Attach(0, surface);
    mSurface = surface;
    if (mSurface == nullptr)
        return;
    mInfo.CopyFrom(mSurface->GetInfo().GetZInfo());
    mSurface->GetObjectInfo().GetEventProvider()->AddListener(&mInfoCommand);
}

void CCaptureSurfaceValueParam::AttachXParam(IConstParam* x)
{
    mSources.Attach(1, x);
    mX = x;
}

void CCaptureSurfaceValueParam::AttachYParam(IConstParam* y)
{
    mSources.Attach(2, y);
    mY = y;
}

void CCaptureSurfaceValueParam::OnSurfaceInfoChanged()
{
    if (mSurface != nullptr)
        mInfo.CopyFrom(mSurface->GetInfo().GetZInfo());
}

} // namespace Velmor::DataModel::Objects
