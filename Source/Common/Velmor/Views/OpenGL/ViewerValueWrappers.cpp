/*
 * Builds capture wrappers that expose viewpoint values, driver texts and scene object properties
 * by name. Each factory compares the name with fixed strings, hands the matching accessors to a
 * wrapper and fills in the wrapper's info. The id becomes the name in that info and plays no part
 * in the lookup. An unknown or null name gives null, so callers must check the result.
 */
#include "Velmor/Views/OpenGL/ViewerValueWrappers.h"

#include "Velmor/DataModel/Objects/ValueText/CEnumToText.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/Views/OpenGL/COpenGLWidget.h"
#include "Velmor/Views/OpenGL/I3DObject.h"

#include <array>
#include <cstring>

namespace Velmor::GUI::OpenGL
{

namespace
{

using CViewFloatWrapper = CViewpointParam;
using CDriverTextWrapper = DataModel::TConstCaptureValueWrapper<COpenGLWidgetBase, DataModel::Objects::IConstStringInfo,
                                                                DataModel::Objects::CStringInfo, const char*>;
using C3DObjectFloatWrapper = DataModel::TCaptureValueWrapper<I3DObject, DataModel::Objects::IConstParamInfo,
                                                              DataModel::Objects::CParamInfo, float, float>;
using C3DObjectBoolWrapper = DataModel::TCaptureValueWrapper<I3DObject, DataModel::Objects::IConstParamInfo,
                                                             DataModel::Objects::CParamInfo, bool, bool>;

// Ties a name to the accessors, event and range of one viewpoint value. The members of a row must
// belong together: a getter from one value and a setter from another would still compile.
struct SViewpointValue
{
    const char* name;
    float (COpenGLWidget::*getter)() const;
    void (COpenGLWidget::*setter)(float);
    Core::CEventProvider& (COpenGLWidget::*event)(); // null: the wrapper's own
    double min;
    double max;
};

// Rotation ranges are in degrees, as the getters and setters are, although the widget stores
// radians. The ratio rows carry no event because the widget raises none for them. The ranges only
// go into the info; the widget's setters do not clamp to them.
constexpr std::array<SViewpointValue, 9> kViewpointValues = {{
    {"x_ratio", &COpenGLWidget::GetXRatio, &COpenGLWidget::SetXRatio, nullptr, 0, 1},
    {"y_ratio", &COpenGLWidget::GetYRatio, &COpenGLWidget::SetYRatio, nullptr, 0, 1},
    {"z_ratio", &COpenGLWidget::GetZRatio, &COpenGLWidget::SetZRatio, nullptr, 0, 1},
    {"transform.rx", &COpenGLWidget::GetRx, &COpenGLWidget::SetRx, &COpenGLWidget::GetRxChangedEvent, -180, 180},
    {"transform.ry", &COpenGLWidget::GetRy, &COpenGLWidget::SetRy, &COpenGLWidget::GetRyChangedEvent, -180, 180},
    {"transform.rz", &COpenGLWidget::GetRz, &COpenGLWidget::SetRz, &COpenGLWidget::GetRzChangedEvent, -180, 180},
    {"transform.tx", &COpenGLWidget::GetTx, &COpenGLWidget::SetTx, &COpenGLWidget::GetTxChangedEvent, -10, 10},
    {"transform.ty", &COpenGLWidget::GetTy, &COpenGLWidget::SetTy, &COpenGLWidget::GetTyChangedEvent, -10, 10},
    {"transform.tz", &COpenGLWidget::GetTz, &COpenGLWidget::SetTz, &COpenGLWidget::GetTzChangedEvent, -20, 0},
}};

// Booleans pass through the same double fields, as 0 and 1.
void FillInfo(DataModel::Objects::CParamInfo& info, const char* id, DataModel::Objects::EParamType type, double min,
              double max, double defaultValue)
{
    info.SetName(id);
    info.SetType(type);
    info.SetMinValue(min);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
}

} // namespace

// Walks the table until a name matches exactly, case included: "transform.rx" passes the three
// ratio rows and takes the fourth, with GetRx, SetRx and the range -180 to 180.
std::unique_ptr<DataModel::ICaptureParam> CreateViewpointParam(COpenGLWidget& view, const char* name, const char* id)
{
    if (name == nullptr)
        return nullptr;
    for (const SViewpointValue& value : kViewpointValues)
    {
        if (std::strcmp(name, value.name) != 0)
            continue;
        std::unique_ptr<CViewFloatWrapper> param;
        // The table holds a pointer to member, so the event is fetched from this particular view.
        // Only values with an event are also tied to the view's capture, the one that frames the
        // mouse gestures.
        if (value.event != nullptr)
            param = std::make_unique<CViewFloatWrapper>(&view, value.getter, value.setter, &(view.*value.event)(),
                                                        view.GetCapture());
        else
            param = std::make_unique<CViewFloatWrapper>(&view, value.getter, value.setter);
        // The default is the value at the moment of creation: a view turned to rx = 30 gives a
        // default of about 30, whatever SetDefaultRx was told.
        FillInfo(param->GetInfoForChange(), id, DataModel::Objects::EParamType::Real, value.min, value.max,
                 (view.*value.getter)());
        return param;
    }
    return nullptr;
}

std::unique_ptr<DataModel::IConstCaptureString> CreateDriverTextString(COpenGLWidgetBase& view, const char* name,
                                                                       const char* id)
{
    if (name == nullptr)
        return nullptr;
    // The three getters share one signature, so a single pointer can carry the choice to the
    // wrapper.
    const char* (COpenGLWidgetBase::*getter)() const = nullptr;
    if (std::strcmp(name, "vendor") == 0)
        getter = &COpenGLWidgetBase::GetVendor;
    else if (std::strcmp(name, "renderer") == 0)
        getter = &COpenGLWidgetBase::GetRenderer;
    else if (std::strcmp(name, "version") == 0)
        getter = &COpenGLWidgetBase::GetVersion;
    else
        return nullptr;
    // The wrapper is handed the getter rather than a text read now, since the texts stay empty
    // until EnsureContext has run.
    auto text = std::make_unique<CDriverTextWrapper>(&view, getter);
    text->GetInfoForChange().SetName(id);
    return text;
}

std::unique_ptr<DataModel::ICaptureParam> Create3DObjectParam(I3DObject& object, const char* name, const char* id)
{
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "opacity") == 0)
    {
        auto param = std::make_unique<C3DObjectFloatWrapper>(&object, &I3DObject::GetOpacity, &I3DObject::SetOpacity);
        // The range matches the clamp in SetOpacity, and the current opacity becomes the default.
        FillInfo(param->GetInfoForChange(), id, DataModel::Objects::EParamType::Real, 0, 1, object.GetOpacity());
        return param;
    }
    if (std::strcmp(name, "visible") == 0)
    {
        auto param = std::make_unique<C3DObjectBoolWrapper>(&object, &I3DObject::IsVisible, &I3DObject::SetVisible);
        DataModel::Objects::CParamInfo& info = param->GetInfoForChange();
        // An object that is visible now gets the default 1, a hidden one 0.
        FillInfo(info, id, DataModel::Objects::EParamType::Boolean, 0, 1, object.IsVisible() ? 1 : 0);
        info.SetValueToText(new DataModel::Objects::CEnumToText("false;true", 0), true);
        return param;
    }
    return nullptr;
}

} // namespace Velmor::GUI::OpenGL
