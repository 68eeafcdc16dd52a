/*
 * Compiles the read-only and the writable thread proxy for five kinds of value, ten classes in
 * all. The header declares the same ten as extern templates, so code that includes it relies on
 * the definitions made here. A new kind needs its pair in both places, with identical arguments.
 */
#include "Velmor/DataModel/Objects/CaptureObjectMTProxies.h"

namespace Velmor::DataModel
{

template class TConstCaptureObjectMTProxy<TIConstCaptureObject<double, Objects::IConstParamInfo>, Objects::CParamInfo>;
// The writable proxy takes the writable interface first, then the read-only one, then the info
// class; the read-only proxy takes just the last two.
template class TCaptureObjectMTProxy<TICaptureObject<double, Objects::IConstParamInfo>,
                                     TIConstCaptureObject<double, Objects::IConstParamInfo>, Objects::CParamInfo>;
template class TConstCaptureObjectMTProxy<TIConstCaptureObject<const char*, Objects::IConstStringInfo>,
                                          Objects::CStringInfo>;
template class TCaptureObjectMTProxy<TICaptureObject<const char*, Objects::IConstStringInfo>,
                                     TIConstCaptureObject<const char*, Objects::IConstStringInfo>,
                                     Objects::CStringInfo>;
// The reference belongs to the value type: without the & this would be another class than the one
// declared extern.
template class TConstCaptureObjectMTProxy<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                          Objects::CCurveInfo>;
template class TCaptureObjectMTProxy<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                     TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>,
                                     Objects::CCurveInfo>;
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>, Objects::CSurfaceInfo>;
template class TCaptureObjectMTProxy<TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                                     TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
                                     Objects::CSurfaceInfo>;
template class TConstCaptureObjectMTProxy<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;
// All three arguments must name the same kind, here the custom property.
template class TCaptureObjectMTProxy<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>,
    Objects::CCustomPropertyInfo>;

} // namespace Velmor::DataModel
