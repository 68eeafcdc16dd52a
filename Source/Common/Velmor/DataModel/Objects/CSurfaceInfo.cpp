/*
 * Describes a surface by three axis infos and a default function. The default is either a clone
 * that was set or, without one, a constant function built on demand from the Z axis default and
 * cached. An axis change drops the cached function, so the next request builds a new one.
 */
#include "Velmor/DataModel/Objects/CSurfaceInfo.h"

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
      mDefaultFunction(other.mDefaultFunction != nullptr ? other.mDefaultFunction->Clone() : nullptr)
{
    ListenToAxes();
}

CSurfaceInfo::~CSurfaceInfo()
{
    DropDefaults();
    StopListeningToAxes();
}

CSurfaceInfo& CSurfaceInfo::operator=(const CSurfaceInfo& other)
{
    CopyFrom(static_cast<const IConstSurfaceInfo&>(other));
    return *this;
}

const Math::IBinaryFunction* CSurfaceInfo::GetDefaultFunction() const
{
    if (mDefaultFunction != nullptr)
        return mDefaultFunction;
    Math::IBinaryFunction* cached = mCachedDefault.load(std::memory_order_acquire);
    if (cached != nullptr)
        return cached;
    auto* made = new Math::CConstantBinaryFunction(mZInfo.GetDefaultValue());
    // A reader that lost the race takes the winner's function and drops its own.
    if (mCachedDefault.compare_exchange_strong(cached, made, std::memory_order_acq_rel))
        return made;
    // The failed exchange has written the winner's pointer into cached.
    delete made;
    return cached;
}

void CSurfaceInfo::SetDefaultFunction(const Math::IBinaryFunction& function)
{
    // Cloned before DropDefaults, since function may be the very default deleted there.
    Math::IBinaryFunction* clone = function.Clone();
    DropDefaults();
    mDefaultFunction = clone;
    NotifyChange();
}

void CSurfaceInfo::CopyFrom(const IConstSurfaceInfo& other)
{
    // Cloned first, because with other being this object DropDefaults would delete the source. A
    // source with only a constant default passes it on as a set one.
    Math::IBinaryFunction* defaultFunction = other.GetDefaultFunction()->Clone();
    // Silences the axes while they are copied; a single NotifyChange follows at the end.
    StopListeningToAxes();
    CopyObjectInfo(other);
    if (&other != static_cast<const IConstSurfaceInfo*>(this))
    {
        mXInfo.CopyFrom(other.GetXInfo());
        mYInfo.CopyFrom(other.GetYInfo());
        mZInfo.CopyFrom(other.GetZInfo());
    }
    DropDefaults();
    mDefaultFunction = defaultFunction;
    ListenToAxes();
    NotifyChange();
}

void CSurfaceInfo::OnAxisInfoChanged()
{
    // The exchange empties the slot before the delete. Pointers to the cached function obtained
    // earlier end here.
    delete mCachedDefault.exchange(nullptr);
    NotifyChange();
}

void CSurfaceInfo::ListenToAxes()
{
    // Purging first keeps a repeated call from registering the listener twice.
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

void CSurfaceInfo::DropDefaults()
{
    delete mCachedDefault.exchange(nullptr);
    delete mDefaultFunction;
    mDefaultFunction = nullptr;
}

} // namespace Velmor::DataModel::Objects
