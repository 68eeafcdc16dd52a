#pragma once

#include "Velmor/DataModel/Objects/Params/EParamType.h"
#include "Velmor/DataModel/Objects/Params/EParamValueCurve.h"

namespace Velmor::Containers
{
class IConstNamedAttributes;
}

namespace Velmor::AppEngine
{

/** "boolean" gives boolean, "integer" and "enumeration" integer; a missing or other text
    (case matters) gives the default. */
DataModel::Objects::EParamType GetParamTypeAttribute(const Containers::IConstNamedAttributes& attributes,
                                                     const char* name, DataModel::Objects::EParamType defaultType);

/** The response curve the text names ("exp", "log", "exp1" ... "log3", "square",
    "square_root"); a missing or other text gives linear. */
DataModel::Objects::EParamValueCurve GetParamValueCurveAttribute(const Containers::IConstNamedAttributes& attributes,
                                                                 const char* name);

} // namespace Velmor::AppEngine
