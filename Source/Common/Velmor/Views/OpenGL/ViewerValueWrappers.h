#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"

#include <memory>

namespace Velmor::GUI::OpenGL
{

class COpenGLWidget;
class COpenGLWidgetBase;
class I3DObject;

/** What CreateViewpointParam makes, for callers that adjust its info. */
using CViewpointParam = DataModel::TCaptureValueWrapper<COpenGLWidget, DataModel::Objects::IConstParamInfo,
                                                        DataModel::Objects::CParamInfo, float, float>;

/** The viewpoint of a 3-D view published as a model parameter: "x_ratio", "y_ratio", "z_ratio"
    (0..1, own event and capture), "transform.rx" .. "transform.rz" (degrees, -180..180),
    "transform.tx", "transform.ty" (-10..10) and "transform.tz" (-20..0), the transforms with the
    view's event of that component and its trackball capture. The info is named id, its default
    is the view's value now. Null for another name. The view must outlive the parameter. */
std::unique_ptr<DataModel::ICaptureParam> CreateViewpointParam(COpenGLWidget& view, const char* name, const char* id);
/** "vendor", "renderer" or "version": the view's driver text, read-only; null for another name. */
std::unique_ptr<DataModel::IConstCaptureString> CreateDriverTextString(COpenGLWidgetBase& view, const char* name,
                                                                       const char* id);
/** "opacity" (0..1) or "visible" ("false;true") of a 3-D object, with their own event and
    capture; null for another name. */
std::unique_ptr<DataModel::ICaptureParam> Create3DObjectParam(I3DObject& object, const char* name, const char* id);

} // namespace Velmor::GUI::OpenGL
