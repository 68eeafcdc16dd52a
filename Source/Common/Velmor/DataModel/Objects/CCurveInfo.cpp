/*
 * Describes a curve by two axis infos and a default function. When no function was set, a constant
 * at the y axis's default value is made on first request and cached until an axis changes. Both
 * axis infos get the same listener, so that a change to either one also counts as a change of the
 * curve info. A bulk copy detaches that listener while it rewrites the axes and then notifies once
 * itself.
 */
#include "Velmor/DataModel/Objects/CCurveInfo.h"

#include "Velmor/Math/CConstantFunction.h"

namespace Velmor::DataModel::Objects
{

CCurveInfo::CCurveInfo(const char* name, const char* comment) : CObjectInfo(name, comment, nullptr)
{
    ListenToAxes();
}

CCurveInfo::CCurveInfo(const char* name, const char* comment, const IConstParamInfo& xInfo,
                       const IConstParamInfo& yInfo, const Math::IFunction* defaultFunction)
    : CObjectInfo(name, comment, nullptr),
      mXInfo(xInfo),
      mYInfo(yInfo),
      mDefaultFunction(defaultFunction != nullptr ? defaultFunction->Clone() : nullptr)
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
      mDefaultFunction(other.mDefaultFunction != nullptr ? other.mDefaultFunction->Clone() : nullptr)
{
    ListenToAxes();
}

CCurveInfo::~CCurveInfo()
{
    DropDefaults();
    StopListeningToAxes();
}

CCurveInfo& CCurveInfo::operator=(const CCurveInfo& other)
{
    CopyFrom(static_cast<const IConstCurveInfo&>(other));
    return *this;
}

const Math::IFunction* CCurveInfo::GetDefaultFunction() const
{
    if (mDefaultFunction != nullptr)
        return mDefaultFunction;
    Math::IFunction* cached = mCachedDefault.load(std::memory_order_acquire);
    if (cached != nullptr)
        return cached;
    auto* made = new Math::CConstantFunction(mYInfo.GetDefaultValue());
    // A reader that lost the race takes the winner's function and drops its own.
    if (mCachedDefault.compare_exchange_strong(cached, made, std::memory_order_acq_rel))
        return made;
    // The failed exchange has loaded the winner's pointer into cached, so the return below hands
    // out the function that stays.
    delete made;
    return cached;
}

void CCurveInfo::SetXInfo(const IConstParamInfo& info)
{
    mXInfo.CopyFrom(info);
}

void CCurveInfo::SetYInfo(const IConstParamInfo& info)
{
    mYInfo.CopyFrom(info);
}

void CCurveInfo::SetDefaultFunction(const Math::IFunction& function)
{
    Math::IFunction* clone = function.Clone(); // before releasing: function may be ours
    DropDefaults();
    mDefaultFunction = clone;
    NotifyChange();
}

void CCurveInfo::CopyFrom(const IConstCurveInfo& other)
{
    // Cloned before anything changes: other may be this object, whose functions DropDefaults frees
    // below. The clone becomes an explicit default even if other only had the cached constant, so
    // a constant 5 stays 5 when the y axis default later moves to 7.
    Math::IFunction* defaultFunction = other.GetDefaultFunction()->Clone();
    StopListeningToAxes();
    CopyObjectInfo(other);
    if (&other != static_cast<const IConstCurveInfo*>(this))
    {
        mXInfo.CopyFrom(other.GetXInfo());
        mYInfo.CopyFrom(other.GetYInfo());
    }
    DropDefaults();
    mDefaultFunction = defaultFunction;
    ListenToAxes();
    NotifyChange();
}

void CCurveInfo::OnAxisInfoChanged()
{
    // The cached constant was built from the previous y default. Dropping it makes the next
    // GetDefaultFunction build a new one, and ends the life of a pointer to it returned earlier.
    delete mCachedDefault.exchange(nullptr);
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

void CCurveInfo::DropDefaults()
{
    delete mCachedDefault.exchange(nullptr);
    delete mDefaultFunction;
    mDefaultFunction = nullptr;
}

} // namespace Velmor::DataModel::Objects
