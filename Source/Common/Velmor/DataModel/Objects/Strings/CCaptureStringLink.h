#pragma once

#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectLink.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"

namespace Velmor::DataModel::Objects
{

/** A string that follows another; the destination keeps its own copy of the text. */
class CCaptureStringLink final : public TCaptureObjectLink<TIConstCaptureObject<const char*, IConstStringInfo>,
                                                           TICaptureObject<const char*, IConstStringInfo>>
{
public:
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Velmor::DataModel::Objects
