#pragma once

#include "Velmor/Core/Geometry/C2DRectangle.h"
#include "Velmor/GUI/IObject.h"

#include <cstdint>

namespace Velmor::GUI
{

class ICursor;
class IDragDropSource;
class IDragDropTarget;
class IKeyEvent;
class IKeyEventFilter;
class IMouseEvent;
class IMouseWheelEvent;
class IWidget;

/** What native and light widgets share: focus and mouse flags, input events, drag and drop,
    redraw requests, the cursor and the place in the native widget that contains them. */
class IWidgetBase : public virtual IObject
{
public:
    enum EWidgetState : std::int32_t
    {
        kWidgetStateDisabled = 0,
        kWidgetStateNormal = 1,
        kWidgetStateFocus = 2,
        kWidgetStateHover = 3,
    };

    /** Whether the widget may take the keyboard focus (default true). */
    virtual void SetAcceptFocus(bool accept) = 0;
    virtual bool AcceptsFocus() const = 0;
    /** Whether the widget takes the focus when the mouse enters it (default false). */
    virtual void SetAutoFocus(bool autoFocus) = 0;
    virtual bool IsAutoFocus() const = 0;
    virtual bool IsMouseOver() const = 0;
    /** A button pressed on the widget is still held. */
    virtual bool IsMouseDown() = 0;
    /** In widget coordinates. */
    virtual bool HitTest(Core::C2DPoint point) = 0;
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseTrackEvent() = 0;
    /** Mouse enter and leave. */
    virtual Core::IEventProvider& GetMouseOverChangedEvent() = 0;
    /** The mouse position in widget coordinates at every hover. */
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvent() = 0;
    /** Button downs, ups, clicks and double clicks. */
    virtual Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvent() = 0;
    virtual Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() = 0;
    /** Whether the widget receives the mouse at all (default true). */
    virtual void SetMouseSensitive(bool sensitive) = 0;
    virtual bool IsMouseSensitive() const = 0;
    /** The keys the filter accepts (all keys for null); one provider per filter. */
    virtual Core::TIArgEventProvider<const IKeyEvent&>& GetKeyDownEvent(IKeyEventFilter* filter) = 0;
    virtual Core::TIArgEventProvider<const IKeyEvent&>& GetKeyUpEvent(IKeyEventFilter* filter) = 0;
    virtual bool AddDragSource(IDragDropSource& source) = 0;
    virtual bool RemoveDragSource(IDragDropSource& source) = 0;
    virtual bool AddDropTarget(IDragDropTarget& target) = 0;
    virtual bool RemoveDropTarget(IDragDropTarget& target) = 0;
    /** In widget coordinates. */
    virtual void Invalidate(const Core::C2DRectangle& rectangle) = 0;
    virtual void InvalidateAll() = 0;
    /** The widget keeps its own copy; null: the default cursor. */
    virtual void SetCursor(const ICursor* cursor) = 0;
    virtual const ICursor* GetCursor() const = 0;
    /** The native widget that contains this one (for a light widget: its host). */
    virtual IWidget* GetParentWidget() const = 0;
    /** In the coordinates of GetParentWidget. */
    virtual Core::C2DPoint GetAbsolutePosition() const = 0;
    virtual Core::IEventProvider& GetAbsolutePositionChangedEvent() = 0;
};

using EWidgetState = IWidgetBase::EWidgetState;
using enum IWidgetBase::EWidgetState;

} // namespace Velmor::GUI
