/*
 * Two pass-through links for chaining input handlers, one for the mouse and one for the keyboard.
 * An event enters the outermost handler; a subclass overrides what it wants and calls the base
 * method for the rest, which hands the same event object to the next target. The stored pointer is
 * read at each call, so SetTarget can change the chain at run time. Without a target the void
 * handlers do nothing and the two that return bool answer false. A target must outlive the link or
 * be cleared with SetTarget(nullptr) first.
 */
#pragma once

#include "Velmor/GUI/IKeyboardTarget.h"
#include "Velmor/GUI/IMouseTarget.h"

namespace Velmor::GUI
{

/** Forwards every handler to another mouse target (not owned, may be null). User handlers derive
    from it and forward what they do not handle, so the default behaviour still runs. */
class CMouseTarget : public IMouseTarget
{
public:
    explicit CMouseTarget(IMouseTarget* target = nullptr) : mTarget(target) {}

    void OnLeftButtonDown(IMouseEvent& event) override { if (mTarget) mTarget->OnLeftButtonDown(event); }
    void OnLeftButtonUp(IMouseEvent& event) override { if (mTarget) mTarget->OnLeftButtonUp(event); }
    void OnLeftClick(IMouseEvent& event) override { if (mTarget) mTarget->OnLeftClick(event); }
    void OnLeftDoubleClick(IMouseEvent& event) override { if (mTarget) mTarget->OnLeftDoubleClick(event); }
    void OnRightButtonDown(IMouseEvent& event) override { if (mTarget) mTarget->OnRightButtonDown(event); }
    void OnRightButtonUp(IMouseEvent& event) override { if (mTarget) mTarget->OnRightButtonUp(event); }
    void OnRightClick(IMouseEvent& event) override { if (mTarget) mTarget->OnRightClick(event); }
    void OnRightDoubleClick(IMouseEvent& event) override { if (mTarget) mTarget->OnRightDoubleClick(event); }
    void OnMouseEnter(IMouseEvent& event) override { if (mTarget) mTarget->OnMouseEnter(event); }
    void OnMouseHover(IMouseEvent& event) override { if (mTarget) mTarget->OnMouseHover(event); }
    void OnMouseTrack(IMouseEvent& event) override { if (mTarget) mTarget->OnMouseTrack(event); }
    void OnMouseLeave(IEvent& event) override { if (mTarget) mTarget->OnMouseLeave(event); }
    // The target's answer goes back unchanged; the null test comes first, so a missing target
    // gives false.
    bool OnMouseMove(IMouseEvent& event) override { return mTarget != nullptr && mTarget->OnMouseMove(event); }
    void OnMouseWheel(IMouseWheelEvent& event) override { if (mTarget) mTarget->OnMouseWheel(event); }

    // Neither the old nor the new target is told. Null ends the chain here.
    void SetTarget(IMouseTarget* target) { mTarget = target; }

protected:
    // For subclasses that call the next target themselves; it may be null, so test it first.
    IMouseTarget* GetTarget() const { return mTarget; }

private:
    IMouseTarget* mTarget;
};

/** Forwards every handler to another keyboard target (not owned, may be null). */
class CKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CKeyboardTarget(IKeyboardTarget* target = nullptr) : mTarget(target) {}

    void OnKeyDown(IKeyEvent& event) override { if (mTarget) mTarget->OnKeyDown(event); }
    void OnKeyUp(IKeyEvent& event) override { if (mTarget) mTarget->OnKeyUp(event); }
    void OnCharacter(IKeyEvent& event) override { if (mTarget) mTarget->OnCharacter(event); }
    bool HandlesKey(IKeyEvent& event) override { return mTarget != nullptr && mTarget->HandlesKey(event); }
    void OnFocusGained(IEvent& event) override { if (mTarget) mTarget->OnFocusGained(event); }
    void OnFocusLost(IEvent& event) override { if (mTarget) mTarget->OnFocusLost(event); }

    void SetTarget(IKeyboardTarget* target) { mTarget = target; }

private:
    IKeyboardTarget* mTarget;
};

} // namespace Velmor::GUI
