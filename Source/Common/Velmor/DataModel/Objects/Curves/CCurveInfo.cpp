/*
 * Keeps a curve's two axis infos and its default function in step. One listener command sits on
 * both axes, so an axis change drops the default made on demand and is passed on as the info's own
 * change event. Constructors start the listening, the destructor ends it, and CopyFrom suspends it
 * so that a whole copy raises one notification.
 */
#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"

#include "Velmor/Math/CConstantFunction.h"

namespace Velmor::DataModel::Objects
{

CCurveInfo::CCurveInfo(const char* name, const char* comment) : CObjectInfo(name, comment, nullptr)
{
    ListenToAxes();
}

CCurveInfo::CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                       const IConstParamInfo& yInfo, const Math::IFunction* defaultFunction)
    : CObjectInfo(name, comment, nullptr), mXInfo(xInfo), mYInfo(yInfo), mDefault(defaultFunction)
{
    ListenToAxes();
}

CCurveInfo::CCurveInfo(const CCurveInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstCurveInfo(),
      ICurveInfo(),
      CObjectInfo(other),
      mXInfo(other.mXInfo),
      mYInfo(other.mYInfo),
      mDefault(other.mDefault)
{
    // The listener command is bound to this object and not copied from other, so the new axes must
    // be connected to it here.
    ListenToAxes();
}

CCurveInfo::~CCurveInfo()
{
    StopListeningToAxes();
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    CopyFrom(static_cast<const IConstCurveInfo&>(other));
    return *this;
}

const Math::IFunction* CCurveInfo::GetDefaultFunction() const
{
    return mDefault.Get(mYInfo.GetDefaultValue());
}

void CCurveInfo::SetXInfo(const IConstParamInfo& info)
{
    // No NotifyChange here: the axis raises its own event, which arrives through
    // OnAxisInfoChanged.
    mXInfo.CopyFrom(info);
}

void CCurveInfo::SetYInfo(const IConstParamInfo& info)
{
    mYInfo.CopyFrom(info);
}

void CCurveInfo::SetDefaultFunction(const Math::IFunction& function)
{
    Math::IFunction* clone = function.Clone(); // before releasing: function may be ours
    mDefault.Set(clone);
    NotifyChange();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& other)
{
    // Cloned first, since other may be this info, whose default is replaced below.
    Math::IFunction* defaultFunction = other.GetDefaultFunction()->Clone();
    // While the listener is attached, each axis copy would notify on its own, with the copy half
    // done.
    StopListeningToAxes();
    CopyObjectInfo(other);
    if (&other != static_cast<const IConstCurveInfo*>(this))
    {
        mXInfo.CopyFrom(other.GetXInfo());
        mYInfo.CopyFrom(other.GetYInfo());
    }
    mDefault.Set(defaultFunction);
    ListenToAxes();
    NotifyChange();
}

void CCurveInfo::OnAxisInfoChanged()
{
    // Dropped before notifying, so a listener that asks for a default made on demand gets one
    // built from the changed axis.
    mDefault.Forget();
    NotifyChange();
}

void CCurveInfo::ListenToAxes()
{
    StopListeningToAxes(); // never twice
    mXInfo.GetEventProvider()->AddListener(mAxisListener);
    mYInfo.GetEventProvider()->AddListener(mAxisListener);
}

void CCurveInfo::StopListeningToAxes()
{
    mXInfo.GetEventProvider()->PurgeListener(&mAxisListener);
    mYInfo.GetEventProvider()->PurgeListener(&mAxisListener);
}

} // namespace Velmor::DataModel::Objects
