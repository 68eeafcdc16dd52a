#include "Velmor/DataModel/Objects/CProductInfo.h"

#include <cstring>

namespace Velmor::DataModel::Objects
{

namespace
{
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

CProductInfo::CProductInfo(const char* vendor, const char* name, const char* version, const char* rightsNotice,
                           const char* comment)
    : CObjectInfo(name, comment, nullptr), mVendor(vendor), mVersion(CopyText(version)),
      mRightsNotice(CopyText(rightsNotice))
{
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

CProductInfo::~CProductInfo()
{
    delete[] mVersion;
    delete[] mRightsNotice;
}

CProductInfo& CProductInfo::operator=(const CProductInfo& other)
{
    CopyFrom(static_cast<const IConstProductInfo&>(other));
    return *this;
}

void CProductInfo::SetShortName(const char* shortName)
{
    if (mShortName == (shortName != nullptr ? shortName : ""))
        return;
    mShortName.Assign(shortName, true);
    NotifyChange();
}

void CProductInfo::CopyProductFields(const IConstProductInfo& other)
{
    if (&other == static_cast<const IConstProductInfo*>(this))
        return;
    mVendor.Assign(other.GetVendor(), true);
    mShortName.Assign(other.GetShortName(), true);
    char* version = CopyText(other.GetVersion());
    char* rights = CopyText(other.GetRightsNotice());
    delete[] mVersion;
    delete[] mRightsNotice;
    mVersion = version;
    mRightsNotice = rights;
}

void CProductInfo::CopyFrom(const IConstProductInfo& other)
{
    CopyObjectInfo(other);
    CopyProductFields(other);
    NotifyChange();
}

} // namespace Velmor::DataModel::Objects
