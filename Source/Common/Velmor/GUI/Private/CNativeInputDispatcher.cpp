/*
 * Translates the backend input of one view into calls on the client's mouse and keyboard targets.
 * Dispatch picks a handler by kind, and the handlers keep the state that single inputs lack: the
 * buttons held, the click count, the last modifiers and whether the mouse is over the widget.
 * Input that the targets have no call for goes to the client's DefaultProc. Enter and leave calls
 * are paired through mMouseOver, whichever input causes them.
 */
#include "Velmor/GUI/Private/CNativeInputDispatcher.h"

#include "Velmor/GUI/IKeyboardTarget.h"
#include "Velmor/GUI/IMouseTarget.h"

namespace Velmor::GUI::Private
{

void CNativeInputDispatcher::Dispatch(const SBackendInput& input)
{
    switch (input.kind)
    {
        case EBackendInput::kButtonDown: ButtonDown(input); break;
        case EBackendInput::kButtonUp: ButtonUp(input); break;
        case EBackendInput::kMotion:
        case EBackendInput::kEnter: Motion(input); break;
        case EBackendInput::kLeave: Leave(input); break;
        case EBackendInput::kWheel:
        {
            CBackendWheelEvent event(input);
            mClient.GetNativeMouseTarget().OnMouseWheel(event);
            break;
        }
        case EBackendInput::kKeyDown: KeyDown(input); break;
        case EBackendInput::kKeyUp: KeyUp(input); break;
        case EBackendInput::kModifiers: Modifiers(input); break;
        case EBackendInput::kFocusIn:
        {
            CDummyEvent event;
            mClient.GetNativeKeyboardTarget().OnFocusGained(event);
            break;
        }
        case EBackendInput::kFocusOut:
        {
            CDummyEvent event;
            mClient.GetNativeKeyboardTarget().OnFocusLost(event);
            break;
        }
        default:
        {
            CBackendNativeEvent native(&input);
            mClient.DefaultProc(native);
            break;
        }
    }
}

void CNativeInputDispatcher::ButtonDown(const SBackendInput& input)
{
    // Counted before the button test, so presses of buttons that go to DefaultProc reach the
    // counter too.
    const std::int32_t count = mClicks.Press(input.button, input.x, input.y, input.timeMs);
    if (input.button != 0 && input.button != 1)
    {
        CBackendNativeEvent native(&input);
        mClient.DefaultProc(native);
        return;
    }
    // The bit is set before the event is built, so the event reports the pressed button as down;
    // ButtonUp clears it first for the same reason.
    mButtons |= 1u << static_cast<std::uint32_t>(input.button);
    CBackendMouseEvent event(input, Core::C2DPoint(input.x, input.y), mButtons);
    if (input.button == 0)
        mClient.OnLeftButton(event, true);
    // An even count sends no button-down call, though OnLeftButton has already been told of a left
    // press. Presses counted 1, 2, 3 give down, nothing, down.
    if (count % 2 == 0)
        return; // the second press of a double click
    if (input.button == 0)
        mClient.GetNativeMouseTarget().OnLeftButtonDown(event);
    else
        mClient.GetNativeMouseTarget().OnRightButtonDown(event);
}

void CNativeInputDispatcher::ButtonUp(const SBackendInput& input)
{
    if (input.button != 0 && input.button != 1)
    {
        CBackendNativeEvent native(&input);
        mClient.DefaultProc(native);
        return;
    }
    const std::uint32_t bit = 1u << static_cast<std::uint32_t>(input.button);
    // A release whose press was not seen here still sends the button-up call, but no click or
    // double click.
    const bool wasDown = (mButtons & bit) != 0;
    mButtons &= ~bit;
    const std::int32_t count = mClicks.GetCount(input.button);
    CBackendMouseEvent event(input, Core::C2DPoint(input.x, input.y), mButtons);
    if (input.button == 0)
        mClient.OnLeftButton(event, false);
    IMouseTarget& target = mClient.GetNativeMouseTarget();
    if (input.button == 0)
    {
        target.OnLeftButtonUp(event);
        // The parity of the count decides: 1 and 3 are clicks, 2 and 4 are double clicks. Zero is
        // even as well, so the second test excludes it.
        if (wasDown && count % 2 == 1)
            target.OnLeftClick(event);
        else if (wasDown && count != 0 && count % 2 == 0)
            target.OnLeftDoubleClick(event);
    }
    else
    {
        target.OnRightButtonUp(event);
        if (wasDown && count % 2 == 1)
            target.OnRightClick(event);
        else if (wasDown && count == 2)
            target.OnRightDoubleClick(event);
    }
}

void CNativeInputDispatcher::Motion(const SBackendInput& input)
{
    const Core::C2DPoint point(input.x, input.y);
    CBackendMouseEvent event(input, point, mButtons);
    IMouseTarget& target = mClient.GetNativeMouseTarget();
    if (input.kind == EBackendInput::kEnter)
        mPressedInside = true;
    // The widget decides point by point: moving onto a spot it does not accept counts as leaving,
    // even though the pointer is still within the view.
    const bool accepts = mClient.AcceptsMouseAt(point);
    if (accepts && !mMouseOver)
    {
        mMouseOver = true;
        target.OnMouseEnter(event);
        mClient.OnMouseOverChanged(true);
    }
    else if (!accepts)
        LeaveWidget();
    // An enter input only updates the mouse-over state; hover and move calls need real motion.
    if (input.kind != EBackendInput::kMotion)
        return;
    // During a left or right drag the target gets hover and move calls even at points the widget
    // does not accept. Without a button, hover is sent only where it accepts, and OnMouseMove is
    // not sent.
    const bool dragging = (mButtons & (kBackendButtonLeft | kBackendButtonRight)) != 0;
    if (dragging)
    {
        target.OnMouseHover(event);
        if (!target.OnMouseMove(event))
            mClient.OnUnhandledDrag(event);
    }
    else if (accepts)
        target.OnMouseHover(event);
}

void CNativeInputDispatcher::Leave(const SBackendInput& input)
{
    mPressedInside = (input.buttons & (kBackendButtonLeft | kBackendButtonRight | kBackendButtonMiddle)) != 0;
    LeaveWidget();
}

void CNativeInputDispatcher::LeaveWidget()
{
    // Without this test, a view leave that follows motion onto an unaccepted point would send
    // OnMouseLeave twice.
    if (!mMouseOver)
        return;
    // Cleared before the calls out, so a handler that asks IsMouseOver, or causes another leave,
    // already sees the mouse as gone.
    mMouseOver = false;
    CDummyEvent leave;
    mClient.GetNativeMouseTarget().OnMouseLeave(leave);
    mClient.OnMouseOverChanged(false);
}

void CNativeInputDispatcher::CoveredByOtherView(const SBackendInput& input)
{
    if (!mMouseOver)
        return;
    // The move is still tracked once, as the platform does, then the widget is left.
    const Core::C2DPoint point(input.x, input.y);
    if (mClient.AcceptsMouseAt(point))
    {
        CBackendMouseEvent event(input, point, mButtons);
        mClient.GetNativeMouseTarget().OnMouseHover(event);
    }
    LeaveWidget();
}

void CNativeInputDispatcher::KeyDown(const SBackendInput& input)
{
    IKeyboardTarget& keyboard = mClient.GetNativeKeyboardTarget();
    CBackendKeyEvent event(input);
    // The target comes first, then the filters, and DefaultProc gets the key only if both decline.
    // The filters are notified afterwards in all three cases.
    if (keyboard.HandlesKey(event))
        keyboard.OnKeyDown(event);
    else if (!mClient.KeyFiltersAccept(event, true))
        mClient.DefaultProc(event.GetNativeEvent());
    mClient.NotifyKeyFilters(event, true);
    CBackendKeyEvent character(input);
    // A special key produces a second key-down, as a character, after the first is finished. If
    // the target does not handle it, it goes only to the filter notification, not to DefaultProc,
    // which may have had the key already.
    if (event.MakeSpecialCharacter(character))
    {
        if (keyboard.HandlesKey(character))
            keyboard.OnKeyDown(character);
        mClient.NotifyKeyFilters(character, true);
    }
}

// Same order of takers as KeyDown, but a release has no character event.
void CNativeInputDispatcher::KeyUp(const SBackendInput& input)
{
    IKeyboardTarget& keyboard = mClient.GetNativeKeyboardTarget();
    CBackendKeyEvent event(input);
    if (keyboard.HandlesKey(event))
        keyboard.OnKeyUp(event);
    else if (!mClient.KeyFiltersAccept(event, false))
        mClient.DefaultProc(event.GetNativeEvent());
    mClient.NotifyKeyFilters(event, false);
}

void CNativeInputDispatcher::Modifiers(const SBackendInput& input)
{
    static constexpr struct
    {
        std::uint32_t bit;
        Keys::EVirtualKey key;
    } kOrder[] = {
        {kBackendModifierAlt, Keys::kVirtualKeyAlt},
        {kBackendModifierShift, Keys::kVirtualKeyShift},
        {kBackendModifierCtrl, Keys::kVirtualKeyCtrl},
        {kBackendModifierCmd, Keys::kVirtualKeyCmd},
    };
    IKeyboardTarget& keyboard = mClient.GetNativeKeyboardTarget();
    for (const auto& modifier : kOrder)
    {
        // Only changed bits make events. Going from Shift to Alt in one input sends Alt down first
        // and then Shift up, because the table order decides, not the direction of the change.
        const bool was = (mModifiers & modifier.bit) != 0;
        const bool now = (input.modifiers & modifier.bit) != 0;
        if (was == now)
            continue;
        CModifierKeyEvent event(input, modifier.key);
        if (now)
        {
            if (keyboard.HandlesKey(event))
                keyboard.OnKeyDown(event);
        }
        else if (keyboard.HandlesKey(event))
            keyboard.OnKeyUp(event);
        mClient.NotifyKeyFilters(event, now);
    }
    // Stored after the loop, which needs the previous state for its comparison.
    mModifiers = input.modifiers;
    CBackendNativeEvent native(&input);
    // The raw input goes on to DefaultProc even when the target handled the key events made from
    // it.
    mClient.DefaultProc(native);
}

} // namespace Velmor::GUI::Private
