#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/IConstProductInfo.h"

namespace Velmor::DataModel::Objects
{

/** The description of a product (the plug-in, a module); the about dialog shows one. */
class CProductInfo : public CObjectInfo, public virtual IConstProductInfo
{
public:
    CProductInfo(const char* vendor = nullptr, const char* name = nullptr, const char* version = nullptr,
                 const char* rightsNotice = nullptr, const char* comment = nullptr);
    /** Takes the other's short name as its own (its name when it has none). */
    explicit CProductInfo(const IConstProductInfo& other);
    CProductInfo(const CProductInfo& other);
    ~CProductInfo() override;
    CProductInfo& operator=(const CProductInfo& other);

    const char* GetVendor() const override { return mVendor; }
    const char* GetShortName() const override { return mShortName.IsEmpty() ? GetName() : mShortName.GetString(); }
    const char* GetVersion() const override { return mVersion.Get(); }
    const char* GetRightsNotice() const override { return mRightsNotice.Get(); }

    /** Notifies when the text changes. */
    void SetShortName(const char* shortName);

    using CObjectInfo::CopyFrom;
    /** Everything, the short name as the other's GetShortName answers it; one notification. */
    virtual void CopyFrom(const IConstProductInfo& other);

private:
    void CopyProductFields(const IConstProductInfo& other);

    Core::CCharString mVendor;
    Core::TValueStorage<const char*> mVersion;
    Core::TValueStorage<const char*> mRightsNotice;
    Core::CCharString mShortName;
};

} // namespace Velmor::DataModel::Objects
