#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectLink.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** A surface that follows another; the destination keeps its own clone of the source's function. */
class CCaptureSurfaceLink final
    : public TCaptureObjectLink<TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>,
                                TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>>
{
public:
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Velmor::DataModel::Objects
