#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectLink.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** A custom property that follows another; the destination keeps its own copy of the value. */
class CCaptureCustomPropertyLink final
    : public TCaptureObjectLink<TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                                TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>>
{
public:
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Velmor::DataModel::Objects
