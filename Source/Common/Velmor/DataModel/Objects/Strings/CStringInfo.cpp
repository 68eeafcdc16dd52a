/*
 * Keeps the default text beside the object info; assignment goes through CopyFrom, so it notifies,
 * unlike copy construction.
 */
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"

namespace Velmor::DataModel::Objects
{

CStringInfo::CStringInfo(const char* name, const char* comment, const char* defaultValue)
    : CObjectInfo(name, comment, nullptr), mDefaultValue(defaultValue)
{
}

// The interface bases are simply default-constructed; the copied state comes from CObjectInfo and
// the text.
CStringInfo::CStringInfo(const CStringInfo& other)
    : IConstObjectInfo(),
      IObjectInfo(),
      IConstStringInfo(),
      IStringInfo(),
      CObjectInfo(other),
      mDefaultValue(other.mDefaultValue)
{
}

CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
    CopyFrom(static_cast<const IConstStringInfo&>(other));
    return *this;
}

void CStringInfo::SetDefaultValue(const char* text)
{
    mDefaultValue.Assign(text, true);
    // Sent even when the new text equals the old one.
    NotifyChange();
}

void CStringInfo::CopyFrom(const IConstStringInfo& other)
{
    CopyObjectInfo(other);
    mDefaultValue.Assign(other.GetDefaultValue(), true);
    // One notification, after both parts are in place.
    NotifyChange();
}

} // namespace Velmor::DataModel::Objects
