#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectKind.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureValue.h"

namespace Velmor::DataModel
{

class IConstObjectInfo;

/** The read-only view of a model object: its value, the info that describes it, its change
    event and its gesture state. IInfo names the kind (TCaptureObjectKind). */
template <class T, class IInfo>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
    static constexpr const char* InterfaceId = TCaptureObjectKind<IInfo>::ConstObjectId;
    static constexpr const char* InterfaceName = TCaptureObjectKind<IInfo>::ConstObjectName;

    virtual const IInfo& GetInfo() const = 0;
    /** The same object as GetInfo. */
    virtual const IConstObjectInfo& GetObjectInfo() const = 0;
};

} // namespace Velmor::DataModel
