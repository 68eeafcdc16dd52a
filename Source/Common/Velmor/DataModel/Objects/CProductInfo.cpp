/*
 * Fills, copies and changes the texts of a product description. The copy constructors and CopyFrom
 * share CopyProductFields for what the base class does not hold; CopyFrom and SetShortName also
 * raise the change event.
 */
#include "Velmor/DataModel/Objects/CProductInfo.h"

namespace Velmor::DataModel::Objects
{

CProductInfo::CProductInfo(const char* vendor, const char* name, const char* version, const char* rightsNotice,
                           const char* comment)
    : CObjectInfo(name, comment, nullptr), mVendor(vendor)
{
    mVersion.Store(version);
    mRightsNotice.Store(rightsNotice);
}

CProductInfo::CProductInfo(const IConstProductInfo& other) : CObjectInfo(other)
{
    CopyProductFields(other);
}

CProductInfo::CProductInfo(const CProductInfo& other)
    : IConstObjectInfo(), IObjectInfo(), IConstProductInfo(), CObjectInfo(other)
{
    CopyProductFields(other);
}

CProductInfo::~CProductInfo() = default;

CProductInfo& CProductInfo::operator=(const CProductInfo& other)
{
    CopyFrom(static_cast<const IConstProductInfo&>(other));
    return *this;
}

void CProductInfo::SetShortName(const char* shortName)
{
    // Null counts as empty text, so passing null while the short name is empty raises no event.
    if (mShortName == (shortName != nullptr ? shortName : ""))
        return;
    mShortName.Assign(shortName, true);
    NotifyChange();
}

void CProductInfo::CopyProductFields(const IConstProductInfo& other)
{
    // Without this check, copying an object without a short name onto itself would store its name
    // as the short name.
    if (&other == static_cast<const IConstProductInfo*>(this))
        return;
    mVendor.Assign(other.GetVendor(), true);
    mShortName.Assign(other.GetShortName(), true);
    mVersion.Store(other.GetVersion());
    mRightsNotice.Store(other.GetRightsNotice());
}

void CProductInfo::CopyFrom(const IConstProductInfo& other)
{
    CopyObjectInfo(other);
    CopyProductFields(other);
    NotifyChange();
}

} // namespace Velmor::DataModel::Objects
