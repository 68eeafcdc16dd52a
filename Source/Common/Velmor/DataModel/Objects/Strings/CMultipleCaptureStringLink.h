#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TMultipleCaptureObjectLink.h"

namespace Velmor::DataModel::Objects
{

using CMultipleStringLinkBase = TMultipleCaptureObjectLink<TIConstCaptureObject<const char*, IConstStringInfo>,
                                                           TICaptureObject<const char*, IConstStringInfo>>;

/** Drives several strings from several others: the targets receive the source texts joined by
    the separator (empty at start), in source order. */
class CMultipleCaptureStringLink : public CMultipleStringLinkBase
{
public:
    using IConstString = TIConstCaptureObject<const char*, IConstStringInfo>;

    CMultipleCaptureStringLink() = default;
    ~CMultipleCaptureStringLink() override;

    void SetSeparator(const char* separator);
    const char* GetSeparator() const noexcept { return mSeparator.GetString(); }

protected:
    /** Writes every target, a target that is also the changed source included. */
    void Update(IConstString* source) override;

private:
    Core::CCharString mSeparator;
    Core::CCharString mJoined;
};

} // namespace Velmor::DataModel::Objects
