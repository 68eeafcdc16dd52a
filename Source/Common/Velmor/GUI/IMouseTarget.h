#pragma once

namespace Velmor::GUI
{

class IEvent;
class IMouseEvent;
class IMouseWheelEvent;

/** Receives mouse input in the receiver's coordinates. */
class IMouseTarget
{
public:
    virtual void OnLeftButtonDown(IMouseEvent& event) = 0;
    virtual void OnLeftButtonUp(IMouseEvent& event) = 0;
    virtual void OnLeftClick(IMouseEvent& event) = 0;
    virtual void OnLeftDoubleClick(IMouseEvent& event) = 0;
    virtual void OnRightButtonDown(IMouseEvent& event) = 0;
    virtual void OnRightButtonUp(IMouseEvent& event) = 0;
    virtual void OnRightClick(IMouseEvent& event) = 0;
    virtual void OnRightDoubleClick(IMouseEvent& event) = 0;
    virtual void OnMouseEnter(IMouseEvent& event) = 0;
    virtual void OnMouseHover(IMouseEvent& event) = 0;
    virtual void OnMouseTrack(IMouseEvent& event) = 0;
    /** The event may carry no position. */
    virtual void OnMouseLeave(IEvent& event) = 0;
    /** While a button is held; answers whether it was handled (false may start a drag). */
    virtual bool OnMouseMove(IMouseEvent& event) = 0;
    virtual void OnMouseWheel(IMouseWheelEvent& event) = 0;
    virtual ~IMouseTarget() = default;
};

} // namespace Velmor::GUI
