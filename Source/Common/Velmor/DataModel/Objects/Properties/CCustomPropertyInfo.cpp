/*
 * Gives every info a default value object of its own: a new empty value at first, or a clone of
 * another info's. Assignment runs through CopyFrom, which ends in a change notification, while the
 * constructors send none.
 */
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"

#include "Velmor/DataModel/Objects/Properties/CEmptyDynamicPropertyValue.h"

namespace Velmor::DataModel::Objects
{

CCustomPropertyInfo::CCustomPropertyInfo(const char* name, const char* comment,
                                         const Runtime::IClonableNamedObjectsFactory* metadata)
    : CObjectInfo(name, comment, metadata), mDefaultValue(new CEmptyDynamicPropertyValue())
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const IConstCustomPropertyInfo& other)
    : CObjectInfo(other), mDefaultValue(other.GetDefaultValue()->Clone())
{
}

CCustomPropertyInfo::CCustomPropertyInfo(const CCustomPropertyInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstCustomPropertyInfo(),
      CObjectInfo(other),
      mDefaultValue(other.GetDefaultValue()->Clone())
{
}

CCustomPropertyInfo& CCustomPropertyInfo::operator=(const CCustomPropertyInfo& other)
{
    // The cast selects the overload that also copies the default value, not one inherited from
    // CObjectInfo.
    CopyFrom(static_cast<const IConstCustomPropertyInfo&>(other));
    return *this;
}

void CCustomPropertyInfo::CopyFrom(const IConstCustomPropertyInfo& other)
{
    IDynamicPropertyValue* value = other.GetDefaultValue()->Clone(); // other may be this info
    CopyObjectInfo(other);
    mDefaultValue.reset(value);
    // Sent last, so listeners reading the info find the object info and default value both
    // replaced.
    NotifyChange();
}

} // namespace Velmor::DataModel::Objects
