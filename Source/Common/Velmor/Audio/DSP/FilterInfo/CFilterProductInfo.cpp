/*
 * Holds a filter's descriptive texts and category and notifies listeners when they change. Both
 * copy constructors and the assignment go through CopyFrom, which reads the other object through
 * its interface, so any implementation can be the source. Text changes pass through StoreText,
 * whose result tells the caller whether to raise the event.
 */
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"

namespace Velmor::Audio::DSP
{

namespace
{
const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

CFilterProductInfo::CFilterProductInfo(const char* vendor, const char* name, const char* version,
                                       const char* rightsNotice, const char* comment, int category,
                                       const char* shortName)
    : CObjectInfo(name, comment),
      mVendor(OrEmpty(vendor)),
      mShortName(OrEmpty(shortName)),
      mVersion(OrEmpty(version)),
      mRightsNotice(OrEmpty(rightsNotice)),
      mCategory(category)
{
}

CFilterProductInfo::CFilterProductInfo(const CFilterProductInfo& other)
    : IConstObjectInfo(), IConstProductInfo(), IConstFilterProductInfo(), CObjectInfo()
{
    CopyFrom(static_cast<const IConstFilterProductInfo&>(other));
}

CFilterProductInfo::CFilterProductInfo(const IConstFilterProductInfo& other)
{
    CopyFrom(other);
}

CFilterProductInfo::~CFilterProductInfo() = default;

CFilterProductInfo& CFilterProductInfo::operator=(const CFilterProductInfo& other)
{
    if (this != &other)
        CopyFrom(static_cast<const IConstFilterProductInfo&>(other));
    return *this;
}

// An empty short name falls back to the name, looked up on each call, so the result follows later
// changes of the name.
const char* CFilterProductInfo::GetShortName() const
{
    return mShortName.IsEmpty() ? GetName() : mShortName.GetString();
}

// Null counts as empty text. Returns true only if the field changed, so storing the same text
// again raises no event in the setters.
bool CFilterProductInfo::StoreText(Core::CCharString& field, const char* text)
{
    if (field == OrEmpty(text))
        return false;
    field.Assign(OrEmpty(text), true);
    return true;
}

void CFilterProductInfo::SetVendor(const char* vendor)
{
    if (StoreText(mVendor, vendor))
        mProductChangeEvent.Notify();
}

void CFilterProductInfo::SetVersion(const char* version)
{
    if (StoreText(mVersion, version))
        mProductChangeEvent.Notify();
}

void CFilterProductInfo::SetRightsNotice(const char* rightsNotice)
{
    if (StoreText(mRightsNotice, rightsNotice))
        mProductChangeEvent.Notify();
}

void CFilterProductInfo::SetCategory(int category)
{
    // Setting the present category again is not a change and notifies nobody.
    if (mCategory == category)
        return;
    mCategory = category;
    mProductChangeEvent.Notify();
}

void CFilterProductInfo::CopyFrom(const IConstFilterProductInfo& other)
{
    // Copying from itself changes no field but still notifies once, as a copy with no differences
    // does at the end.
    if (&other == static_cast<const IConstFilterProductInfo*>(this))
    {
        mProductChangeEvent.Notify();
        return;
    }
    CopyObjectInfo(other);
    // Each field compared and stored on its own, one event per change.
    if (StoreText(mRightsNotice, other.GetRightsNotice()))
        mProductChangeEvent.Notify();
    if (StoreText(mVendor, other.GetVendor()))
        mProductChangeEvent.Notify();
    if (StoreText(mShortName, other.GetShortName()))
        mProductChangeEvent.Notify();
    if (StoreText(mVersion, other.GetVersion()))
        mProductChangeEvent.Notify();
    if (mCategory != other.GetCategory())
    {
        mCategory = other.GetCategory();
        mProductChangeEvent.Notify();
    }
    // This last event is unconditional: if only vendor and version differ, this function notifies
    // three times, twice for the fields and once here.
    mProductChangeEvent.Notify();
}

} // namespace Velmor::Audio::DSP
