#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureNumberTimeLink.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** A parameter that follows another over a duration (animated parameter links and the
    parameter animation). */
class CCaptureParamTimeLink final : public TCaptureNumberTimeLink<TIConstCaptureObject<double, IConstParamInfo>,
                                                                  TICaptureObject<double, IConstParamInfo>>
{
public:
    using TCaptureNumberTimeLink::TCaptureNumberTimeLink;
};

} // namespace Velmor::DataModel::Objects
