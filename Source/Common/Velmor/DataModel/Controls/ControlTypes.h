/*
 * Names the capture object templates for the controls, each fixed to one value type and one info
 * type. Parameters and strings have a read-only and a writable form here, curves and surfaces the
 * read-only form alone. Curve and surface values pass by reference, so declaring their function
 * classes ahead is enough.
 */
#pragma once

#include "Velmor/DataModel/Objects/IConstParamInfo.h"
#include "Velmor/DataModel/TICaptureObject.h"

namespace Velmor::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Velmor::Math

namespace Velmor::DataModel::Objects
{
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstAction;
} // namespace Velmor::DataModel::Objects

namespace Velmor::DataModel::Controls
{

/** The model objects the controllers connect to. */
using IConstParamObject = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using IParamObject = TICaptureObject<double, Objects::IConstParamInfo>;
using IConstStringObject = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using IStringObject = TICaptureObject<const char*, Objects::IConstStringInfo>;
using IConstCurveObject = TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
using IConstSurfaceObject = TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;

} // namespace Velmor::DataModel::Controls
