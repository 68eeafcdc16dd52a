/*
 * Keeps a surface's three axis infos and its default function together. The axes share one
 * listener command, through which a change of any of them drops the default made on demand and
 * reaches the info's own listeners. Copying detaches that command, replaces the parts, attaches it
 * again and notifies once.
 */
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"

#include "Velmor/Math/CConstantBinaryFunction.h"

namespace Velmor::DataModel::Objects
{

CSurfaceInfo::CSurfaceInfo(const char* name, const char* comment) : CObjectInfo(name, comment, nullptr)
{
    ListenToAxes();
}

CSurfaceInfo::CSurfaceInfo(const CSurfaceInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstSurfaceInfo(),
      ISurfaceInfo(),
      CObjectInfo(other),
      mXInfo(other.mXInfo),
      mYInfo(other.mYInfo),
      mZInfo(other.mZInfo),
      mDefault(other.mDefault)
{
    // mAxisListener is made anew for this object, so the copied axes still have to be connected to
    // it.
    ListenToAxes();
}

CSurfaceInfo::~CSurfaceInfo()
{
    // Members are destroyed in reverse order, so without this the listener would go before the
    // axes it is registered with.
    StopListeningToAxes();
}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(static_cast<const IConstSurfaceInfo&>(other));
    return *this;
}

const Math::IBinaryFunction* CSurfaceInfo::GetDefaultFunction() const
{
    // Only the z axis supplies the constant: a z default of 0.25 gives 0.25 at every x and y.
    return mDefault.Get(mZInfo.GetDefaultValue());
}

void CSurfaceInfo::SetDefaultFunction(const Math::IBinaryFunction& function)
{
    // Cloned before Set replaces the old default, because function may be that very object.
    Math::IBinaryFunction* clone = function.Clone();
    mDefault.Set(clone);
    NotifyChange();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& other)
{
    Math::IBinaryFunction* defaultFunction = other.GetDefaultFunction()->Clone();
    StopListeningToAxes();
    CopyObjectInfo(other);
    // On a self copy the axes already hold their values; the default still becomes an explicit
    // clone.
    if (&other != static_cast<const IConstSurfaceInfo*>(this))
    {
        mXInfo.CopyFrom(other.GetXInfo());
        mYInfo.CopyFrom(other.GetYInfo());
        mZInfo.CopyFrom(other.GetZInfo());
    }
    mDefault.Set(defaultFunction);
    ListenToAxes();
    NotifyChange();
}

void CSurfaceInfo::OnAxisInfoChanged()
{
    mDefault.Forget();
    NotifyChange();
}

void CSurfaceInfo::ListenToAxes()
{
    // Removing first keeps one registration per axis, so one axis change gives one notification
    // even after repeated calls.
    StopListeningToAxes();
    mXInfo.GetEventProvider()->AddListener(mAxisListener);
    mYInfo.GetEventProvider()->AddListener(mAxisListener);
    mZInfo.GetEventProvider()->AddListener(mAxisListener);
}

void CSurfaceInfo::StopListeningToAxes()
{
    mXInfo.GetEventProvider()->PurgeListener(&mAxisListener);
    mYInfo.GetEventProvider()->PurgeListener(&mAxisListener);
    mZInfo.GetEventProvider()->PurgeListener(&mAxisListener);
}

} // namespace Velmor::DataModel::Objects
