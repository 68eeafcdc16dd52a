// The light widget's mouse and keyboard targets: what the host calls, in the order the widget's
// state, its user targets and its listeners hear of it.
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::GUI
{

void CLightWidget::CLightMouseTarget::Press(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&))
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.mMouseOver = true;
    mWidget.UpdateState();
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (life.expired())
        return;
    mWidget.SetFocus(true);
    if (life.expired())
        return;
    (mWidget.GetUserMouseTarget().*handler)(event);
    if (!life.expired())
        mWidget.mMouseButtonEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::Button(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&), bool buttonEvent)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    (mWidget.GetUserMouseTarget().*handler)(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (buttonEvent && !life.expired())
        mWidget.mMouseButtonEvent.Notify(event);
}

void CLightWidget::CLightMouseTarget::OnLeftButtonDown(IMouseEvent& event) { Press(event, &IMouseTarget::OnLeftButtonDown); }
void CLightWidget::CLightMouseTarget::OnRightButtonDown(IMouseEvent& event) { Press(event, &IMouseTarget::OnRightButtonDown); }
void CLightWidget::CLightMouseTarget::OnLeftButtonUp(IMouseEvent& event) { Button(event, &IMouseTarget::OnLeftButtonUp, true); }
void CLightWidget::CLightMouseTarget::OnLeftClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnLeftClick, true); }
void CLightWidget::CLightMouseTarget::OnLeftDoubleClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnLeftDoubleClick, true); }
void CLightWidget::CLightMouseTarget::OnRightButtonUp(IMouseEvent& event) { Button(event, &IMouseTarget::OnRightButtonUp, true); }
void CLightWidget::CLightMouseTarget::OnRightClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnRightClick, false); }
void CLightWidget::CLightMouseTarget::OnRightDoubleClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnRightDoubleClick, false); }

void CLightWidget::CLightMouseTarget::OnMouseEnter(IMouseEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.mMouseOver = true;
    mWidget.UpdateState();
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (life.expired())
        return;
    mWidget.mMouseOverEvent.Notify();
    if (life.expired())
        return;
    if (mWidget.mAutoFocus)
        mWidget.SetFocus(true);
    if (!life.expired())
        mWidget.GetUserMouseTarget().OnMouseEnter(event);
}

void CLightWidget::CLightMouseTarget::OnMouseHover(IMouseEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.GetUserMouseTarget().OnMouseHover(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (!life.expired())
        mWidget.mMouseHoverEvent.Notify(event.GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseTrack(IMouseEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.mMouseOver = true;
    mWidget.UpdateState();
    if (life.expired())
        return;
    mWidget.GetUserMouseTarget().OnMouseTrack(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (!life.expired())
        mWidget.mMouseTrackEvent.Notify(event.GetPosition());
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(IEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.mMouseOver = false;
    mWidget.UpdateState();
    if (life.expired())
        return;
    mWidget.GetUserMouseTarget().OnMouseLeave(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (!life.expired())
        mWidget.mMouseOverEvent.Notify();
}

bool CLightWidget::CLightMouseTarget::OnMouseMove(IMouseEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    const bool handled = mWidget.GetUserMouseTarget().OnMouseMove(event);
    if (!life.expired())
        mWidget.mAllEvents.Notify(event);
    return handled;
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(IMouseWheelEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.GetUserMouseTarget().OnMouseWheel(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (!life.expired())
        mWidget.mMouseWheelEvent.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnKeyDown(IKeyEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.GetUserKeyboardTarget().OnKeyDown(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (!life.expired())
        mWidget.mKeyDown.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnKeyUp(IKeyEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.GetUserKeyboardTarget().OnKeyUp(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (!life.expired())
        mWidget.mKeyUp.Notify(event);
}

void CLightWidget::CLightKeyboardTarget::OnCharacter(IKeyEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.GetUserKeyboardTarget().OnCharacter(event);
    if (!life.expired())
        mWidget.mAllEvents.Notify(event);
}

bool CLightWidget::CLightKeyboardTarget::HandlesKey(IKeyEvent& event)
{
    const std::weak_ptr<char> life = mWidget.mLife;
    bool handles = mWidget.GetUserKeyboardTarget().HandlesKey(event);
    if (life.expired())
        return handles;
    handles = handles || mWidget.mKeyDown.Accepts(event) || mWidget.mKeyUp.Accepts(event);
    if (!life.expired())
        mWidget.mAllEvents.Notify(event);
    return handles;
}

void CLightWidget::CLightKeyboardTarget::Focus(IEvent& event, void (IKeyboardTarget::*handler)(IEvent&))
{
    const std::weak_ptr<char> life = mWidget.mLife;
    mWidget.UpdateState();
    if (life.expired())
        return;
    (mWidget.GetUserKeyboardTarget().*handler)(event);
    if (life.expired())
        return;
    mWidget.mAllEvents.Notify(event);
    if (!life.expired())
        mWidget.mFocusEvent.Notify();
}

void CLightWidget::CLightKeyboardTarget::OnFocusGained(IEvent& event) { Focus(event, &IKeyboardTarget::OnFocusGained); }
void CLightWidget::CLightKeyboardTarget::OnFocusLost(IEvent& event) { Focus(event, &IKeyboardTarget::OnFocusLost); }

} // namespace Velmor::GUI
