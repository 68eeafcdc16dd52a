#pragma once

namespace Velmor::GUI
{

class IEvent;
class IKeyEvent;

/** Receives keyboard input; HandlesKey is asked first for every key event. */
class IKeyboardTarget
{
public:
    virtual void OnKeyDown(IKeyEvent& event) = 0;
    virtual void OnKeyUp(IKeyEvent& event) = 0;
    virtual void OnCharacter(IKeyEvent& event) = 0;
    virtual bool HandlesKey(IKeyEvent& event) = 0;
    virtual void OnFocusGained(IEvent& event) = 0;
    virtual void OnFocusLost(IEvent& event) = 0;
    virtual ~IKeyboardTarget() = default;
};

} // namespace Velmor::GUI
