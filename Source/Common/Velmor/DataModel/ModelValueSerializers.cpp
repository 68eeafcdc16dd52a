/*
 * Holds the explicit instantiations of the model value serializers for parameters, strings,
 * curves, surfaces and custom properties. The header declares the same list as extern templates,
 * so other sources link to these; a combination added there needs its definition here too, or
 * linking can fail.
 */
#include "Velmor/DataModel/ModelValueSerializers.h"

namespace Velmor::DataModel
{

// The read-only object types get a serializer only, because reading back calls SetValue.
template class ModelValueSerializer<TIConstCaptureObject<double, Objects::IConstParamInfo>>;
template class ModelValueSerializer<TICaptureObject<double, Objects::IConstParamInfo>>;
template class ModelValueDeSerializer<TICaptureObject<double, Objects::IConstParamInfo>>;
template class ModelValueSerializer<TIConstCaptureObject<const char*, Objects::IConstStringInfo>>;
template class ModelValueSerializer<TICaptureObject<const char*, Objects::IConstStringInfo>>;
template class ModelValueDeSerializer<TICaptureObject<const char*, Objects::IConstStringInfo>>;
// From here on the typed templates are used: these values are polymorphic, so their class is
// stored with them, while a number or text is written directly.
template class ModelTypedValueSerializer<TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>;
template class ModelTypedValueSerializer<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>;
// Each read asks the holder for the object twice, first with a probe and then with the real
// reader.
template class ModelTypedValueDeSerializer<TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>>;
template class ModelTypedValueSerializer<
    TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>;
template class ModelTypedValueSerializer<TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>;
template class ModelTypedValueDeSerializer<TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>>;
template class ModelTypedValueSerializer<
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>>;
template class ModelTypedValueSerializer<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>>;
template class ModelTypedValueDeSerializer<
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>>;

} // namespace Velmor::DataModel
