/*
 * Wraps live properties of widgets, windows and drag-and-drop objects as parameters and strings.
 * Each factory binds a getter, and for focus, opacity and title also a setter, to the object
 * passed in, then fills in the name and default and, for parameters, the type and range. The
 * wrapper is given the object's bare address, so the object has to stay alive while the wrapper is
 * used.
 */
#include "Velmor/Views/GUIWidgets/GUIObjectValueWrappers.h"

#include "Velmor/DataModel/CaptureTemplates/TConstCaptureValueWrapper.h"

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

// The minimum is 0 for every parameter made here, so callers pass just the upper bound; booleans
// run from 0 to 1.
void FillInfo(Objects::CParamInfo& info, const char* id, Objects::EParamType type, double max, double defaultValue)
{
    info.SetName(id);
    info.SetType(type);
    info.SetMinValue(0.0);
    info.SetMaxValue(max);
    info.SetDefaultValue(defaultValue);
}

} // namespace

std::unique_ptr<ICaptureParam> CreateFocusParam(GUI::IObject& object, const char* id)
{
    auto param = std::make_unique<CObjectBoolWrapper>(&object, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus,
                                                      &object.GetFocusChangedEvent());
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Boolean, 1.0, 0.0);
    return param;
}

std::unique_ptr<ICaptureParam> CreateOpacityParam(GUI::IObject& object, const char* id)
{
    auto param = std::make_unique<CObjectFloatWrapper>(&object, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity,
                                                       &object.GetOpacityChangedEvent());
    // The default is the opacity at the moment of creation, not a fixed 1: an object at 0.8 gets a
    // default of 0.8.
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Real, 1.0, object.GetOpacity());
    return param;
}

std::unique_ptr<ICaptureString> CreateTitleString(GUI::IWindow& window, const char* id)
{
    // Unlike the other factories, this one passes no change event, so the wrapper is not told of a
    // title set directly on the window.
    auto title = std::make_unique<CWindowTitleWrapper>(&window, &GUI::IWindow::GetTitle, &GUI::IWindow::SetTitle);
    title->GetInfoForChange().SetName(id);
    title->GetInfoForChange().SetDefaultValue(window.GetTitle());
    return title;
}

std::unique_ptr<IConstCaptureParam> CreateMouseOverParam(GUI::IWidgetBase& widget, const char* id)
{
    // Just a getter is bound and the result is returned through the const interface: the state can
    // be observed here but not set.
    auto param = std::make_unique<CWidgetBoolWrapper>(&widget, &GUI::IWidgetBase::IsMouseOver,
                                                      &widget.GetMouseOverChangedEvent());
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Boolean, 1.0, 0.0);
    return param;
}

std::unique_ptr<IConstCaptureParam> CreateDraggingParam(GUI::CDragDropSourceBase& source, const char* id)
{
    auto param = std::make_unique<CDragSourceBoolWrapper>(&source, &GUI::CDragDropSourceBase::IsDragging,
                                                          &source.GetDraggingChangedEvent());
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Boolean, 1.0, 0.0);
    return param;
}

std::unique_ptr<IConstCaptureParam> CreateDragOperationParam(GUI::CDragDropSourceBase& source, const char* id)
{
    auto param = std::make_unique<CDragSourceOperationWrapper>(&source, &GUI::CDragDropSourceBase::GetDragOperation,
                                                               &source.GetDragOperationChangedEvent());
    // The operation is published as an integer from 0 to 4, starting at 0. An operation value
    // above 4 would need a larger maximum both here and in CreateDropOperationParam.
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Integer, 4.0, 0.0);
    return param;
}

std::unique_ptr<IConstCaptureParam> CreateDroppingParam(GUI::CDragDropTargetBase& target, const char* id)
{
    auto param = std::make_unique<CDropTargetBoolWrapper>(&target, &GUI::CDragDropTargetBase::IsDraggingOver,
                                                          &target.GetDraggingOverChangedEvent());
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Boolean, 1.0, 0.0);
    return param;
}

std::unique_ptr<IConstCaptureParam> CreateDropOperationParam(GUI::CDragDropTargetBase& target, const char* id)
{
    auto param = std::make_unique<CDropTargetOperationWrapper>(&target, &GUI::CDragDropTargetBase::GetDropOperation,
                                                               &target.GetDropOperationChangedEvent());
    FillInfo(param->GetInfoForChange(), id, Objects::EParamType::Integer, 4.0, 0.0);
    return param;
}

} // namespace Velmor::DataModel::GUIWidgets
