#pragma once

namespace Velmor::GUI
{
class IEvent;
class IMouseEvent;
class IMouseWheelEvent;
} // namespace Velmor::GUI

namespace Velmor::AppEngine
{

/** The mouse of a custom widget, in the order of the toolkit's mouse targets. True: handled,
    nothing else sees the event. */
class ICustomMouseHandler
{
public:
    virtual bool OnLeftButtonDown(GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftButtonUp(GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftClick(GUI::IMouseEvent& event) = 0;
    virtual bool OnLeftDoubleClick(GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonDown(GUI::IMouseEvent& event) = 0;
    virtual bool OnRightButtonUp(GUI::IMouseEvent& event) = 0;
    virtual bool OnRightClick(GUI::IMouseEvent& event) = 0;
    virtual bool OnRightDoubleClick(GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseEnter(GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseHover(GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseTrack(GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseLeave(GUI::IEvent& event) = 0;
    virtual bool OnMouseMove(GUI::IMouseEvent& event) = 0;
    virtual bool OnMouseWheel(GUI::IMouseWheelEvent& event) = 0;
    virtual ~ICustomMouseHandler() = default;
};

} // namespace Velmor::AppEngine
