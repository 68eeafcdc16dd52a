/*
 * Declares a string description that owns its default text and reports each later change of it
 * through the object info's notification.
 */
#pragma once

#include "Velmor/Core/Text/CCharString.h"
#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Strings/IStringInfo.h"

namespace Velmor::DataModel::Objects
{

/** The description of a string object: object info and default text. */
class CStringInfo : public CObjectInfo, public virtual IStringInfo
{
public:
    CStringInfo(const char* name = nullptr, const char* comment = nullptr, const char* defaultValue = nullptr);
    CStringInfo(const CStringInfo& other);
    CStringInfo& operator=(const CStringInfo& other);

    // The pointer refers to this info's own text, so don't keep it across SetDefaultValue or
    // CopyFrom.
    const char* GetDefaultValue() const override { return mDefaultValue; }
    void SetDefaultValue(const char* text) override;
    using CObjectInfo::CopyFrom;
    void CopyFrom(const IConstStringInfo& other) override;

private:
    Core::CCharString mDefaultValue;
};

} // namespace Velmor::DataModel::Objects
