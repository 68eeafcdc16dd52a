#pragma once

#include "Velmor/DataModel/CDynamicObjectContext.h"
#include "Velmor/DataModel/ObjectKinds.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/DataModel/CaptureTemplates/TIConstCaptureObject.h"
#include "Velmor/Runtime/CDynamicObject.h"

namespace Velmor::DataModel::Objects
{
class IConstAction;
}

namespace Velmor::DataModel
{

class IConstObjectsGroup;
class IObjectsGroup;
class IConstCollection;
class ICollection;

using IConstCaptureParam = TIConstCaptureObject<double, Objects::IConstParamInfo>;
using ICaptureParam = TICaptureObject<double, Objects::IConstParamInfo>;
using IConstCaptureString = TIConstCaptureObject<const char*, Objects::IConstStringInfo>;
using ICaptureString = TICaptureObject<const char*, Objects::IConstStringInfo>;
using IConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
using ICaptureCurve = TICaptureObject<const Math::IFunction&, Objects::IConstCurveInfo>;
using IConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using ICaptureSurface = TICaptureObject<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
using IConstCaptureCustomProperty =
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;
using ICaptureCustomProperty =
    TICaptureObject<const Objects::IDynamicPropertyValue&, Objects::IConstCustomPropertyInfo>;

/** Wrap a model object into a dynamic object that answers every interface identifier of its
    kind, so that holders can read, observe, capture, save and restore it without knowing its
    class. The read-only form offers the read-only object interface, the value-changed event,
    the capture state, the info and a value serializer; the writable form adds the writable
    object interface, capture and a value deserializer. With owned set, releasing the dynamic
    object releases the model object, once. extraCount is how many interfaces the caller will
    add afterwards (the object is sized for them). Every builder answers null for a null
    object; the caller owns what it answers. Model thread.
    Per kind: the read-only and the writable builder, and CreateDynamicObject, which picks one
    by the object's interface. A writable custom property also offers an IFileLoader; its file
    loader and its deserializer each own an initializer from the context's factory when there
    is one. */
#define VELMOR_DECLARE_OBJECT_BUILDERS(Word)                                                                           \
    Runtime::CDynamicObject* CreateConstObjectDynamicObject(const CDynamicObjectContext& context,                      \
                                                            IConstCapture##Word* object, bool owned, int extraCount);  \
    Runtime::CDynamicObject* CreateObjectDynamicObject(const CDynamicObjectContext& context, ICapture##Word* object,   \
                                                       bool owned, int extraCount);                                    \
    Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, IConstCapture##Word* object,    \
                                                 bool owned, int extraCount = 0);                                      \
    Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, ICapture##Word* object,         \
                                                 bool owned, int extraCount = 0);
VELMOR_FOR_EACH_OBJECT_KIND(VELMOR_DECLARE_OBJECT_BUILDERS)
#undef VELMOR_DECLARE_OBJECT_BUILDERS

/** A group offers its group interface, value-changed event, capture state, info and a value
    serializer of its members (with the context's persistency policy); the writable form adds
    the writable group, capture and a value deserializer. */
Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, IConstObjectsGroup* object,
                                             bool owned, int extraCount = 0);
Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, IObjectsGroup* object, bool owned,
                                             int extraCount = 0);
/** Collections offer only their collection interfaces, actions only IConstAction. */
Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, IConstCollection* object, bool owned,
                                             int extraCount = 0);
Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, ICollection* object, bool owned,
                                             int extraCount = 0);
Runtime::IDynamicObject* CreateDynamicObject(const CDynamicObjectContext& context, Objects::IConstAction* object,
                                             bool owned, int extraCount = 0);

/** The kind of a model object as the read-only interface identifier of that kind (parameter,
    string, curve, surface, custom property, then objects group, asked in that order), or null
    when the object is none of them or is null. */
const char* GetModelObjectTypeInfo(const Runtime::IDynamicObject* object);

} // namespace Velmor::DataModel
