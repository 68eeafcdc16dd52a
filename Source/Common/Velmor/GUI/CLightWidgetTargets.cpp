// The light widget's mouse and keyboard targets: what the host calls, in the order the widget's
// state, its user targets and its listeners hear of it. A step may delete the widget: the steps
// after it are skipped.
#include "Velmor/GUI/CLightWidget.h"

namespace Velmor::GUI
{

// Turns each mouse, key or focus event from the host into an ordered series of steps on one light
// widget: its own state, the user's target and the listeners. RunWhileAlive takes the steps as
// separate lambdas, so each call that might delete the widget needs a step of its own. State
// changes come first, so that whoever is told later sees the new state. Press and enter tell the
// all-events listeners before the user's target; the other handlers tell the user's target first.
void CLightWidget::CLightMouseTarget::SetOver(bool over)
{
    mWidget.mMouseOver = over;
    mWidget.UpdateState();
}

// Shared by both buttons, with the member pointer choosing which method of the user's target is
// called. The widget asks for focus before that target runs, so the target can move the focus
// elsewhere and have the last word.
void CLightWidget::CLightMouseTarget::Press(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&))
{
    CLightWidget& w = mWidget;
    // The user's target is fetched inside its step, not up front, so it is the one in place after
    // the listeners and the focus change have run.
    w.RunWhileAlive([&] { SetOver(true); }, [&] { w.mAllEvents.Notify(event); }, [&] { w.SetFocus(true); },
                    [&] { (w.GetUserMouseTarget().*handler)(event); }, [&] { w.mMouseButtonEvent.Notify(event); });
}

// Serves releases, clicks and double clicks, which change neither the mouse-over state nor the
// focus. The flag decides whether the button listeners hear of the event as well.
void CLightWidget::CLightMouseTarget::Button(IMouseEvent& event, void (IMouseTarget::*handler)(IMouseEvent&), bool buttonEvent)
{
    CLightWidget& w = mWidget;
    w.RunWhileAlive([&] { (w.GetUserMouseTarget().*handler)(event); }, [&] { w.mAllEvents.Notify(event); },
                    [&] {
                        // The test sits inside the last step, so the widget's listeners are
                        // reached only if the widget outlived the two before.
                        if (buttonEvent)
                            w.mMouseButtonEvent.Notify(event);
                    });
}

void CLightWidget::CLightMouseTarget::OnLeftButtonDown(IMouseEvent& event) { Press(event, &IMouseTarget::OnLeftButtonDown); }
void CLightWidget::CLightMouseTarget::OnRightButtonDown(IMouseEvent& event) { Press(event, &IMouseTarget::OnRightButtonDown); }
void CLightWidget::CLightMouseTarget::OnLeftButtonUp(IMouseEvent& event) { Button(event, &IMouseTarget::OnLeftButtonUp, true); }
void CLightWidget::CLightMouseTarget::OnLeftClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnLeftClick, true); }
void CLightWidget::CLightMouseTarget::OnLeftDoubleClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnLeftDoubleClick, true); }
void CLightWidget::CLightMouseTarget::OnRightButtonUp(IMouseEvent& event) { Button(event, &IMouseTarget::OnRightButtonUp, true); }
// Right clicks and right double clicks don't reach the button listeners, which hear only the down
// and up of that button; on the left button they hear clicks and double clicks too.
void CLightWidget::CLightMouseTarget::OnRightClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnRightClick, false); }
void CLightWidget::CLightMouseTarget::OnRightDoubleClick(IMouseEvent& event) { Button(event, &IMouseTarget::OnRightDoubleClick, false); }

void CLightWidget::CLightMouseTarget::OnMouseEnter(IMouseEvent& event)
{
    CLightWidget& w = mWidget;
    // The mouse-over event carries no argument and is also sent on leaving, so a listener has to
    // read the state from the widget. That is why SetOver comes first.
    w.RunWhileAlive([&] { SetOver(true); }, [&] { w.mAllEvents.Notify(event); }, [&] { w.mMouseOverEvent.Notify(); },
                    [&] {
                        // Read only when its step runs, so a listener called earlier can still
                        // switch it. Focus is taken before the user's target hears of the enter.
                        if (w.mAutoFocus)
                            w.SetFocus(true);
                    },
                    [&] { w.GetUserMouseTarget().OnMouseEnter(event); });
}

void CLightWidget::CLightMouseTarget::OnMouseHover(IMouseEvent& event)
{
    CLightWidget& w = mWidget;
    // The hover listeners get just the position, and the mouse-over state is left alone.
    w.RunWhileAlive([&] { w.GetUserMouseTarget().OnMouseHover(event); }, [&] { w.mAllEvents.Notify(event); },
                    [&] { w.mMouseHoverEvent.Notify(event.GetPosition()); });
}

void CLightWidget::CLightMouseTarget::OnMouseTrack(IMouseEvent& event)
{
    CLightWidget& w = mWidget;
    // Tracking sets the mouse-over state again each time, so it is right even if no enter came
    // before.
    w.RunWhileAlive([&] { SetOver(true); }, [&] { w.GetUserMouseTarget().OnMouseTrack(event); },
                    [&] { w.mAllEvents.Notify(event); }, [&] { w.mMouseTrackEvent.Notify(event.GetPosition()); });
}

void CLightWidget::CLightMouseTarget::OnMouseLeave(IEvent& event)
{
    CLightWidget& w = mWidget;
    // The state is cleared before anyone is told, so listeners to the shared mouse-over event can
    // tell a leave from an enter.
    w.RunWhileAlive([&] { SetOver(false); }, [&] { w.GetUserMouseTarget().OnMouseLeave(event); },
                    [&] { w.mAllEvents.Notify(event); }, [&] { w.mMouseOverEvent.Notify(); });
}

bool CLightWidget::CLightMouseTarget::OnMouseMove(IMouseEvent& event)
{
    CLightWidget& w = mWidget;
    // Only the user's target decides the result. It is kept in a local, so it can still be
    // returned after a step has deleted the widget.
    bool handled = false;
    w.RunWhileAlive([&] { handled = w.GetUserMouseTarget().OnMouseMove(event); }, [&] { w.mAllEvents.Notify(event); });
    return handled;
}

void CLightWidget::CLightMouseTarget::OnMouseWheel(IMouseWheelEvent& event)
{
    CLightWidget& w = mWidget;
    w.RunWhileAlive([&] { w.GetUserMouseTarget().OnMouseWheel(event); }, [&] { w.mAllEvents.Notify(event); },
                    [&] { w.mMouseWheelEvent.Notify(event); });
}

void CLightWidget::CLightKeyboardTarget::Key(IKeyEvent& event, void (IKeyboardTarget::*handler)(IKeyEvent&),
                                             CKeyEventsManager& listeners)
{
    CLightWidget& w = mWidget;
    // The listener list belongs to the widget and is passed by reference, so it may be touched
    // only inside a step.
    w.RunWhileAlive([&] { (w.GetUserKeyboardTarget().*handler)(event); }, [&] { w.mAllEvents.Notify(event); },
                    [&] { listeners.Notify(event); });
}

void CLightWidget::CLightKeyboardTarget::OnKeyDown(IKeyEvent& event) { Key(event, &IKeyboardTarget::OnKeyDown, mWidget.mKeyDown); }
void CLightWidget::CLightKeyboardTarget::OnKeyUp(IKeyEvent& event) { Key(event, &IKeyboardTarget::OnKeyUp, mWidget.mKeyUp); }

void CLightWidget::CLightKeyboardTarget::OnCharacter(IKeyEvent& event)
{
    CLightWidget& w = mWidget;
    // Characters have no listener list of their own, unlike key down and key up.
    w.RunWhileAlive([&] { w.GetUserKeyboardTarget().OnCharacter(event); }, [&] { w.mAllEvents.Notify(event); });
}

bool CLightWidget::CLightKeyboardTarget::HandlesKey(IKeyEvent& event)
{
    CLightWidget& w = mWidget;
    bool handles = false;
    w.RunWhileAlive([&] { handles = w.GetUserKeyboardTarget().HandlesKey(event); },
                    [&] { handles = handles || w.mKeyDown.Accepts(event) || w.mKeyUp.Accepts(event); },
                    [&] { w.mAllEvents.Notify(event); });
    // The all-events listeners have no say in this answer. If the user's target deletes the
    // widget, its own answer still stands.
    return handles;
}

void CLightWidget::CLightKeyboardTarget::Focus(IEvent& event, void (IKeyboardTarget::*handler)(IEvent&))
{
    CLightWidget& w = mWidget;
    // UpdateState runs first, so handlers see the state that goes with the new focus. The focus
    // event is the same for gain and loss and carries no argument, so its listeners must ask the
    // widget which it was.
    w.RunWhileAlive([&] { w.UpdateState(); }, [&] { (w.GetUserKeyboardTarget().*handler)(event); },
                    [&] { w.mAllEvents.Notify(event); }, [&] { w.mFocusEvent.Notify(); });
}

void CLightWidget::CLightKeyboardTarget::OnFocusGained(IEvent& event) { Focus(event, &IKeyboardTarget::OnFocusGained); }
void CLightWidget::CLightKeyboardTarget::OnFocusLost(IEvent& event) { Focus(event, &IKeyboardTarget::OnFocusLost); }

} // namespace Velmor::GUI
