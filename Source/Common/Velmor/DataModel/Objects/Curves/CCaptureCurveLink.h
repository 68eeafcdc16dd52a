#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectLink.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** A curve that follows another; the destination keeps its own clone of the source's function. */
class CCaptureCurveLink final : public TCaptureObjectLink<TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>,
                                                          TICaptureObject<const Math::IFunction&, IConstCurveInfo>>
{
public:
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Velmor::DataModel::Objects
