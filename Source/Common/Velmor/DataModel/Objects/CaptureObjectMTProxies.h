/*
 * Gives short names to the read-only and writable thread proxies of parameters, strings, curves,
 * surfaces and custom properties, and declares their templates as instantiated elsewhere. An alias
 * names the same class as the written-out template, so code using the alias also relies on the
 * extern declarations below. Each alias, its extern declaration and its definition in the source
 * file must agree in every argument. If a definition is missing, the code still compiles, but the
 * linker finds no body for the non-inline members it uses.
 */
#pragma once

#include "Velmor/DataModel/Objects/Curves/CCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/CCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/CSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstCurveInfo.h"
#include "Velmor/DataModel/Objects/Properties/IConstCustomPropertyInfo.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/IConstStringInfo.h"
#include "Velmor/DataModel/Objects/Curves/IConstSurfaceInfo.h"
#include "Velmor/DataModel/Objects/Properties/IDynamicPropertyValue.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureObjectMTProxy.h"
#include "Velmor/DataModel/CaptureTemplates/TConstCaptureObjectMTProxy.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/Math/IBinaryFunction.h"
#include "Velmor/Math/IFunction.h"

// The multi-thread proxies of the five kinds of model object. A read-only proxy is built from
// (source, local invoker or null, source invoker), a writable one from (source, writable
// source, local invoker or null, source invoker); see TConstCaptureObjectMTProxy. Each one is
// its object interface and its proxy interface (CProxy::IConstProxy, CProxy::IProxy) at once.

namespace Velmor::DataModel::Objects
{

using CConstCaptureParamMTProxy = TConstCaptureObjectMTProxy<TIConstCaptureObject<double, IConstParamInfo>, CParamInfo>;
using CCaptureParamMTProxy = TCaptureObjectMTProxy<TICaptureObject<double, IConstParamInfo>,
                                                   TIConstCaptureObject<double, IConstParamInfo>, CParamInfo>;

using CConstCaptureStringMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const char*, IConstStringInfo>, CStringInfo>;
using CCaptureStringMTProxy = TCaptureObjectMTProxy<TICaptureObject<const char*, IConstStringInfo>,
                                                    TIConstCaptureObject<const char*, IConstStringInfo>, CStringInfo>;

using CConstCaptureCurveMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>, CCurveInfo>;
using CCaptureCurveMTProxy =
    TCaptureObjectMTProxy<TICaptureObject<const Math::IFunction&, IConstCurveInfo>,
                          TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>, CCurveInfo>;

using CConstCaptureSurfaceMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>, CSurfaceInfo>;
using CCaptureSurfaceMTProxy =
    TCaptureObjectMTProxy<TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>,
                          TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>, CSurfaceInfo>;

using CConstCaptureCustomPropertyMTProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                               CCustomPropertyInfo>;
using CCaptureCustomPropertyMTProxy =
    TCaptureObjectMTProxy<TICaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                          TIConstCaptureObject<const IDynamicPropertyValue&, IConstCustomPropertyInfo>,
                          CCustomPropertyInfo>;

} // namespace Velmor::DataModel::Objects

// Instantiated once, in CaptureObjectMTProxies.cpp.
namespace Velmor::DataModel
{
// An explicit instantiation has to name the template with its arguments, so the alias
// CConstCaptureParamMTProxy cannot stand here. The declarations sit in Velmor::DataModel, the
// namespace of the templates, which is why the model types carry the Objects prefix.
extern template class TConstCaptureObjectMTProxy<TIConstCaptureObject<double, Objects::IConstParamInfo>,
                                                 Objects::CParamInfo>;
// Argument order is writable interface, read-only interface, info class. TModelObjectProxies in
// the factory puts its CProxy together in the same order.
extern template class TCaptureObjectMTProxy<TICaptureObject<double, Objects::IConstParamInfo>,
                                            TIConstCaptureObject<double, Objects::IConstParamInfo>,
                                            Objects::CParamInfo>;
// The value type is the bare pointer const char*, not a string class, and has to be spelled this
// way in both interfaces.
extern template class TConstCaptureObjectMTProxy<TIConstCaptureObject<const char*, Objects::IConstStringInfo>,
                                                 Objects::CStringInfo>;
extern template class TCaptureObjectMTProxy<TICaptureObject<const char*, Objects::IConstStringInfo>,
                                            TIConstCaptureObject<const char*, Objects::IConstStringInfo>,
                                            Objects::CStringInfo>;
// The value type includes the reference. TIConstCaptureObject<const Math::IFunction, ...> would be
// a different type, and this declaration would not cover it.
extern template class TConstCaptureObjectMTProxy<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                                 Objects::CCurveInfo>;
extern template class TCaptureObjectMTProxy<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                            TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                            Objects::CCurveInfo>;
// Differs from the curve pair in the function type, the info interface and the info class. All
// three have to change together, or the declaration names a class that the source file does not
// define.
extern template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>, Objects::CSurfaceInfo>;
extern template class TCaptureObjectMTProxy<
    TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>, Objects::CSurfaceInfo>;
extern template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;
// The last of the ten. In the source file these declarations come in through the include, ahead of
// the definitions, as the language requires when both appear in one translation unit.
extern template class TCaptureObjectMTProxy<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;
} // namespace Velmor::DataModel
