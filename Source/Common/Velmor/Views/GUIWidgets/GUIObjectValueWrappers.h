#pragma once

#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CParamInfo.h"
#include "Velmor/DataModel/Objects/Strings/CStringInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TCaptureValueWrapper.h"
#include "Velmor/GUI/DragDrop.h"
#include "Velmor/GUI/IWidgetBase.h"
#include "Velmor/GUI/IWindow.h"

#include <cstdint>
#include <memory>

namespace Velmor::DataModel::GUIWidgets
{

/** The state of windows, widgets and their drags published as model objects, so that a skin,
    its scripts and its links read and drive them like any parameter or string. Each is a value
    wrapper over the owner's getter (and setter) with the owner's change event; the owner must
    outlive it. The info is named with the id given. */
using CObjectBoolWrapper = TCaptureValueWrapper<GUI::IObject, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;
using CObjectFloatWrapper = TCaptureValueWrapper<GUI::IObject, Objects::IConstParamInfo, Objects::CParamInfo, float, float>;
using CWindowTitleWrapper =
    TCaptureValueWrapper<GUI::IWindow, Objects::IConstStringInfo, Objects::CStringInfo, const char*, const char*>;
using CWidgetBoolWrapper = TConstCaptureValueWrapper<GUI::IWidgetBase, Objects::IConstParamInfo, Objects::CParamInfo, bool>;
using CDragSourceBoolWrapper =
    TConstCaptureValueWrapper<GUI::CDragDropSourceBase, Objects::IConstParamInfo, Objects::CParamInfo, bool>;
using CDragSourceOperationWrapper =
    TConstCaptureValueWrapper<GUI::CDragDropSourceBase, Objects::IConstParamInfo, Objects::CParamInfo, std::int32_t>;
using CDropTargetBoolWrapper =
    TConstCaptureValueWrapper<GUI::CDragDropTargetBase, Objects::IConstParamInfo, Objects::CParamInfo, bool>;
using CDropTargetOperationWrapper =
    TConstCaptureValueWrapper<GUI::CDragDropTargetBase, Objects::IConstParamInfo, Objects::CParamInfo, std::int32_t>;

/** "focus" of a window or widget: true while it holds the keyboard focus; writing true takes
    it, false gives it up. Boolean 0..1, default 0. */
std::unique_ptr<ICaptureParam> CreateFocusParam(GUI::IObject& object, const char* id);
/** "opacity" of a window or widget, 0..1 (a write is clamped by the owner), default the
    opacity it has now. */
std::unique_ptr<ICaptureParam> CreateOpacityParam(GUI::IObject& object, const char* id);
/** "title" of a window, written as the very text given; its default is the title it has now.
    The window tells no change: the wrapper's own event follows the writes through the model. */
std::unique_ptr<ICaptureString> CreateTitleString(GUI::IWindow& window, const char* id);
/** "mouse_over" of a widget: true between the mouse entering and leaving it. */
std::unique_ptr<IConstCaptureParam> CreateMouseOverParam(GUI::IWidgetBase& widget, const char* id);
/** "dragging": true from the start of a drag out of the widget to its end. */
std::unique_ptr<IConstCaptureParam> CreateDraggingParam(GUI::CDragDropSourceBase& source, const char* id);
/** "drag_operation": the operation the drag currently reports (1 copy, 2 move, 4 link), 0
    outside drags. Integer 0..4. */
std::unique_ptr<IConstCaptureParam> CreateDragOperationParam(GUI::CDragDropSourceBase& source, const char* id);
/** "dropping": true once a drag over the widget yields an operation, until it leaves or drops. */
std::unique_ptr<IConstCaptureParam> CreateDroppingParam(GUI::CDragDropTargetBase& target, const char* id);
/** "drop_operation": the operation a drop would perform, 0 otherwise. Integer 0..4. */
std::unique_ptr<IConstCaptureParam> CreateDropOperationParam(GUI::CDragDropTargetBase& target, const char* id);

} // namespace Velmor::DataModel::GUIWidgets
