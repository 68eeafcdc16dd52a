#pragma once

#include "Velmor/DataModel/CObjectInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"

#include <memory>

namespace Velmor::DataModel::Objects
{

/** The description of a custom property; its default value starts empty and changes only by
    copying another info. */
class CCustomPropertyInfo : public CObjectInfo, public virtual IConstCustomPropertyInfo
{
public:
    CCustomPropertyInfo(const char* name = nullptr, const char* comment = nullptr,
                        const Runtime::IClonableNamedObjectsFactory* metadata = nullptr);
    /** Clones the other's default value and metadata. */
    explicit CCustomPropertyInfo(const IConstCustomPropertyInfo& other);
    CCustomPropertyInfo(const CCustomPropertyInfo& other);
    CCustomPropertyInfo& operator=(const CCustomPropertyInfo& other);

    const IDynamicPropertyValue* GetDefaultValue() const override { return mDefaultValue.get(); }

    using CObjectInfo::CopyFrom;
    /** Object info and a clone of the default value, with one notification. */
    virtual void CopyFrom(const IConstCustomPropertyInfo& other);

private:
    std::unique_ptr<IDynamicPropertyValue> mDefaultValue;
};

} // namespace Velmor::DataModel::Objects
