/*
 * Joins the read-only object view with the writable value; virtual inheritance leaves both sharing
 * one TIConstCaptureValue base.
 */
#pragma once

#include "Velmor/DataModel/CaptureTemplates/TICaptureValue.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"

namespace Velmor::DataModel
{

/** The writable view of a model object. */
template <class T, class IInfo>
class TICaptureObject : public virtual TIConstCaptureObject<T, IInfo>, public virtual TICaptureValue<T>
{
public:
    // Hides the constant inherited from the read-only view.
    static constexpr const char* InterfaceId = TCaptureObjectKind<IInfo>::ObjectId;
    static constexpr const char* InterfaceName = TCaptureObjectKind<IInfo>::ObjectName;
};

} // namespace Velmor::DataModel
