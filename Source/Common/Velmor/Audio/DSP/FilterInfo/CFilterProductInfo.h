#pragma once

#include "Velmor/Audio/DSP/FilterInfo/FilterCategories.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/DataModel/CObjectInfo.h"

namespace Velmor::Audio::DSP
{

/** Who made a processor, its name, version, rights notice, comment, category and short name.
    Modules keep one static instance; containers and hosting adapters own theirs and rewrite it.
    It has two change events: GetEventProvider answers the product's own, raised by the product
    setters and CopyFrom; SetName, SetComment and SetMetadata raise the object info's event
    (GetChangeEvent) instead. One thread at a time. */
class CFilterProductInfo : public DataModel::CObjectInfo, public virtual IConstFilterProductInfo
{
public:
    CFilterProductInfo(const char* vendor = nullptr, const char* name = nullptr, const char* version = nullptr,
                       const char* rightsNotice = nullptr, const char* comment = nullptr,
                       int category = static_cast<int>(EFilterCategory::Unclassified), const char* shortName = nullptr);
    CFilterProductInfo(const CFilterProductInfo& other);
    explicit CFilterProductInfo(const IConstFilterProductInfo& other);
    ~CFilterProductInfo() override;
    CFilterProductInfo& operator=(const CFilterProductInfo& other);

    Core::IEventProvider* GetEventProvider() const override { return &mProductChangeEvent; }

    const char* GetVendor() const override { return mVendor.GetString(); }
    /** The short name, or the name when it is empty. */
    const char* GetShortName() const override;
    const char* GetVersion() const override { return mVersion.GetString(); }
    const char* GetRightsNotice() const override { return mRightsNotice.GetString(); }
    int GetCategory() const override { return mCategory; }

    /** Each notifies the product's event only when the value changes (null reads as empty). */
    void SetVendor(const char* vendor);
    void SetVersion(const char* version);
    void SetRightsNotice(const char* rightsNotice);
    void SetCategory(int category);

    using CObjectInfo::CopyFrom;
    /** Object info without events, then each differing product field with one event each, then
        one more event. The short name is taken as the source's GetShortName answers it. */
    virtual void CopyFrom(const IConstFilterProductInfo& other);

private:
    bool StoreText(Core::CCharString& field, const char* text);

    mutable Core::CEventProvider mProductChangeEvent;
    Core::CCharString mVendor;
    Core::CCharString mShortName;
    Core::CCharString mVersion;
    Core::CCharString mRightsNotice;
    int mCategory = static_cast<int>(EFilterCategory::Unclassified);
};

} // namespace Velmor::Audio::DSP
