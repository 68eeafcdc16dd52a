// The X11 backend's input: X events translated into the toolkit's, and keys handed in by a host.
#include "Platform/X11/CX11Backend.h"

#include "Platform/X11/CX11Connection.h"
#include "Platform/X11/X11Keys.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/GUI/IEvent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/epoll.h>
#include <unistd.h>
#include <xcb/xcb.h>
// xkb.h names a member "explicit".
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace Velmor::Platform::X11
{

using namespace GUI::Private;

namespace
{

// The host's key codes of a VST3 view (KEY_BACK 1 … F24 76, SUPER 77) as virtual keys.
std::int32_t HostKeyToVirtualKey(std::int16_t code)
{
    switch (code)
    {
        case 1: return GUI::Keys::kVirtualKeyBackspace;
        case 2: return GUI::Keys::kVirtualKeyTab;
        case 4:
        case 19: return GUI::Keys::kVirtualKeyEnter;
        case 6: return GUI::Keys::kVirtualKeyEsc;
        case 7: return GUI::Keys::kVirtualKeySpace;
        case 11: return GUI::Keys::kVirtualKeyArrowLeft;
        case 12: return GUI::Keys::kVirtualKeyArrowUp;
        case 13: return GUI::Keys::kVirtualKeyArrowRight;
        case 14: return GUI::Keys::kVirtualKeyArrowDown;
        case 15: return GUI::Keys::kVirtualKeyPgUp;
        case 16: return GUI::Keys::kVirtualKeyPgDn;
        case 21: return GUI::Keys::kVirtualKeyInsert;
        case 22: return GUI::Keys::kVirtualKeyDelete;
        case 54: return GUI::Keys::kVirtualKeyShift;
        case 55: return GUI::Keys::kVirtualKeyCtrl;
        case 56: return GUI::Keys::kVirtualKeyAlt;
        case 77: return GUI::Keys::kVirtualKeyCmd;
        default: break;
    }
    if (code >= 40 && code <= 51)
        return GUI::Keys::kVirtualKeyF1 + (code - 40);
    if (code >= 65 && code <= 72)
        return GUI::Keys::kVirtualKeyF1 + 12 + (code - 65);
    return code == 0 ? GUI::Keys::kVirtualKeyCharacter : GUI::Keys::kVirtualKeyUnknown;
}

} // namespace

bool CX11Backend::HandleHostKey(BackendWindow window, bool down, char16_t character, std::int16_t keyCode,
                                std::int16_t modifiers)
{
    if (Find(window) == nullptr || !mRouter.Routes(window))
        return false;
    SBackendInput input;
    input.kind = down ? EBackendInput::kKeyDown : EBackendInput::kKeyUp;
    input.window = window;
    input.timeMs = mClock.GetNowMs();
    input.key = HostKeyToVirtualKey(keyCode);
    // kShiftKey 1, kAlternateKey 2, kCommandKey 4 (Ctrl off macOS), kControlKey 8 (the Super key).
    if (modifiers & 1)
        input.modifiers |= kBackendModifierShift;
    if (modifiers & 2)
        input.modifiers |= kBackendModifierAlt;
    if (modifiers & 4)
        input.modifiers |= kBackendModifierCtrl;
    if (modifiers & 8)
        input.modifiers |= kBackendModifierCmd;
    // A lone surrogate is no character.
    if (character != 0 && (character < 0xD800 || character > 0xDFFF))
    {
        if (input.key == GUI::Keys::kVirtualKeyUnknown)
            input.key = GUI::Keys::kVirtualKeyCharacter;
        input.characters = std::u32string(1, static_cast<char32_t>(character));
    }
    const std::uint64_t unused = mRouter.GetUnusedKeyCount();
    mRouter.OnBackendInput(input);
    return mRouter.GetUnusedKeyCount() == unused;
}

std::uint32_t CX11Backend::GetModifiersOfState(std::uint16_t state)
{
    return GetModifiers(state);
}

std::uint32_t CX11Backend::GetButtonsOfState(std::uint16_t state)
{
    return GetButtons(state);
}

std::int64_t CX11Backend::ToClock(std::uint32_t serverTime)
{
    // The server's 32-bit milliseconds, unwrapped, on the steady clock's scale: differences are
    // the server's, so double clicks are counted from when they happened, not when we read them.
    if (!mHasServerTime)
    {
        mHasServerTime = true;
        mLastServerTime = serverTime;
        mTimeOffset = mClock.GetNowMs() - static_cast<std::int64_t>(serverTime);
    }
    if (serverTime < mLastServerTime && mLastServerTime - serverTime > 0x80000000u)
        mServerTimeHigh += std::int64_t{1} << 32;
    if (serverTime > mLastServerTime || mLastServerTime - serverTime > 0x80000000u)
        mLastServerTime = serverTime;
    return mServerTimeHigh + static_cast<std::int64_t>(serverTime) + mTimeOffset;
}

void CX11Backend::KeepQueuedEvents()
{
    if (!mConnection)
        return;
    bool kept = false;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(mConnection->Get()))
    {
        mQueued.push_back(event);
        kept = true;
    }
    if (kept && mSignal >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(mSignal, &one, sizeof one);
    }
}

void CX11Backend::DispatchEvents()
{
    if (mSignal >= 0)
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(mSignal, &count, sizeof count);
    }
    if (!mConnection)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection->Get()))
        mQueued.push_back(event);
    // A connection the server closed stays readable for ever: stop watching it rather than
    // have the loop (or a host's) spin on it. Its windows are gone with the server.
    if (mConnection->HasError() && mWatchedFd >= 0)
    {
        epoll_ctl(mEpoll, EPOLL_CTL_DEL, mWatchedFd, nullptr);
        mWatchedFd = -1;
    }
    // A handler may destroy windows or open new ones; what it queues is handled on the next call.
    std::deque<void*> batch;
    batch.swap(mQueued);
    while (!batch.empty())
    {
        void* event = batch.front();
        batch.pop_front();
        if (mConnection)
            Translate(event);
        std::free(event);
    }
    if (mConnection)
    {
        KeepQueuedEvents();
        CheckDropTimeout();
    }
}

void CX11Backend::Deliver(SBackendInput& input)
{
    input.x = FromDevice(input.x);
    input.y = FromDevice(input.y);
    if (Find(input.window) != nullptr)
        mRouter.OnBackendInput(input);
}

void CX11Backend::DeliverWindowEvent(GUI::Private::EBackendInput kind, BackendWindow window, const SBackendRect& rect)
{
    SBackendInput input;
    input.kind = kind;
    input.window = window;
    input.timeMs = mClock.GetNowMs();
    input.rect = rect;
    Deliver(input);
}

void CX11Backend::NoteError(const void* queued)
{
    const auto* error = static_cast<const xcb_generic_error_t*>(queued);
    ++mErrorCount;
    char text[128];
    std::snprintf(text, sizeof(text), "X error %u on resource 0x%x (request %u.%u)", error->error_code,
                  static_cast<unsigned>(error->resource_id), error->major_code, error->minor_code);
    if (mErrorLog != nullptr)
        mErrorLog->Log(1, text, 1);
    else
        std::fprintf(stderr, "%s\n", text);
}

void CX11Backend::Translate(const void* queued)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(queued);
    const std::uint8_t type = event->response_type & 0x7F;
    if (event->response_type == 0)
    {
        NoteError(queued);
        return;
    }
    SBackendInput input;
    if (mConnection->GetXkbEventBase() != 0 && type == mConnection->GetXkbEventBase())
    {
        // XKB events share one type; the sub-type is the second byte.
        const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY)
            mConnection->ReloadKeymap();
        else if (xkbType == XCB_XKB_STATE_NOTIFY && mConnection->GetKeyboardState() != nullptr)
        {
            const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
            xkb_state_update_mask(mConnection->GetKeyboardState(), state->baseMods, state->latchedMods, state->lockedMods,
                                  static_cast<xkb_layout_index_t>(state->baseGroup),
                                  static_cast<xkb_layout_index_t>(state->latchedGroup),
                                  static_cast<xkb_layout_index_t>(state->lockedGroup));
        }
        return;
    }
    switch (type)
    {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        {
            const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
            ReadPointerFields(*e, input);
            const bool press = type == XCB_BUTTON_PRESS;
            if (press)
                FocusOnClick(e->event);
            if (e->detail >= 4 && e->detail <= 7)
            {
                // Wheel steps come as presses of buttons 4 to 7; their releases mean nothing.
                if (!press)
                    return;
                input.kind = EBackendInput::kWheel;
                input.wheelY = e->detail == 4 ? 1.0 : e->detail == 5 ? -1.0 : 0.0;
                input.wheelX = e->detail == 6 ? 1.0 : e->detail == 7 ? -1.0 : 0.0;
                Deliver(input);
                return;
            }
            input.kind = press ? EBackendInput::kButtonDown : EBackendInput::kButtonUp;
            std::uint32_t bit = 0;
            switch (e->detail)
            {
                case 1: input.button = 0; bit = kBackendButtonLeft; break;
                case 2: input.button = 2; bit = kBackendButtonMiddle; break;
                case 3: input.button = 1; bit = kBackendButtonRight; break;
                default: input.button = 3; break;
            }
            // The state is from before the event: the held set after it differs by this button.
            input.buttons = press ? GetButtons(e->state) | bit : GetButtons(e->state) & ~bit;
            Deliver(input);
            return;
        }
        case XCB_MOTION_NOTIFY:
        {
            input.kind = EBackendInput::kMotion;
            ReadPointerFields(*reinterpret_cast<const xcb_motion_notify_event_t*>(event), input);
            Deliver(input);
            return;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
        {
            const auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
            // Crossings into or out of our own child windows are not the pointer leaving.
            if (e->detail == XCB_NOTIFY_DETAIL_INFERIOR)
                return;
            input.kind = type == XCB_ENTER_NOTIFY ? EBackendInput::kEnter : EBackendInput::kLeave;
            ReadPointerFields(*e, input);
            Deliver(input);
            return;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        {
            const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(event);
            ReadPointerFields(*e, input);
            const bool press = type == XCB_KEY_PRESS;
            xkb_keysym_t keysym = 0;
            char32_t character = 0;
            if (xkb_state* state = mConnection->GetKeyboardState())
            {
                keysym = xkb_state_key_get_one_sym(state, e->detail);
                character = GetTypedCharacter(keysym, xkb_state_key_get_utf32(state, e->detail));
            }
            if (const std::uint32_t modifier = GetModifierOfKey(keysym))
            {
                // The toolkit derives modifier key events from the held set after the change.
                input.kind = EBackendInput::kModifiers;
                input.modifiers = press ? input.modifiers | modifier : input.modifiers & ~modifier;
                Deliver(input);
                return;
            }
            input.kind = press ? EBackendInput::kKeyDown : EBackendInput::kKeyUp;
            input.key = GetVirtualKey(keysym, character);
            input.characters = GetKeyCharacters(keysym, character);
            input.editKey = GetEditKey(keysym);
            Deliver(input);
            return;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
        {
            const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            // Grabs by the window manager and pointer-only changes do not move the key window.
            if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB ||
                e->detail == XCB_NOTIFY_DETAIL_POINTER)
                return;
            DeliverWindowEvent(type == XCB_FOCUS_IN ? EBackendInput::kFocusIn : EBackendInput::kFocusOut, e->event);
            return;
        }
        case XCB_EXPOSE:
        {
            const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (CWindow* record = Find(e->window); record != nullptr && record->focusWhenShown)
                record->focusWhenShown = !TrySetFocus(e->window, *record);
            const SBackendRect rect = FromDeviceArea({e->x, e->y, e->width, e->height});
            // The back buffer still holds the pixels: show them at once, then let the toolkit know.
            Present(e->window, &rect, 1);
            DeliverWindowEvent(EBackendInput::kExpose, e->window, rect);
            return;
        }
        case XCB_CONFIGURE_NOTIFY:
        {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            CWindow* record = Find(e->window);
            if (record == nullptr)
                return;
            SBackendRect frame = record->frame;
            const SBackendRect reported = FromDeviceFrame({e->x, e->y, e->width, e->height});
            // A synthetic event of a window manager gives the position on the screen; a real one
            // the position in the parent, which is the screen only without a window manager.
            if (e->response_type & 0x80 || !record->topLevel)
            {
                frame.x = reported.x;
                frame.y = reported.y;
            }
            frame.width = reported.width;
            frame.height = reported.height;
            if (frame.x == record->frame.x && frame.y == record->frame.y && frame.width == record->frame.width &&
                frame.height == record->frame.height)
                return;
            record->frame = frame;
            ResizeSurfaces(e->window, *record);
            DeliverWindowEvent(EBackendInput::kFrameChanged, e->window, frame);
            return;
        }
        case XCB_CLIENT_MESSAGE:
        {
            const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
            const SAtoms& atoms = mConnection->GetAtoms();
            if (e->format == 32 && (e->type == atoms.xdndEnter || e->type == atoms.xdndPosition ||
                                    e->type == atoms.xdndLeave || e->type == atoms.xdndDrop))
            {
                HandleDragMessage(e);
                return;
            }
            if (e->format == 32 && e->type == atoms.wmProtocols && e->data.data32[0] == atoms.wmDeleteWindow)
                DeliverWindowEvent(EBackendInput::kCloseRequest, e->window);
            return;
        }
        case XCB_SELECTION_NOTIFY:
            HandleDropData(event);
            return;
        case XCB_PROPERTY_NOTIFY:
            HandleDropChunk(event);
            return;
        default: return;
    }
}

void CX11Backend::FocusOnClick(BackendWindow window)
{
    // A click in a window of ours that stands on the screen by itself (a dialog) gives it the
    // keyboard, as window managers do for their own clicks; one that did not (a host's
    // dialog of another client under some) would leave Escape and Return to the host. Windows
    // inside a host's and pop-ups are left alone.
    BackendWindow top = window;
    for (BackendWindow up = GetHoldingWindow(top); up != 0; up = GetHoldingWindow(up))
        top = up;
    CWindow* record = Find(top);
    if (record == nullptr || !record->topLevel || record->params.type == 3 || !record->shown)
        return;
    if (!HoldsFocus(top, GetInputFocus()))
        FocusWindow(top);
}

void CX11Backend::GrabInput(BackendWindow window)
{
    xcb_connection_t* c = GetConnection();
    if (c == nullptr)
        return;
    const auto xid = static_cast<xcb_window_t>(window);
    // Pointer events over our own windows go to them; anywhere else to the grabbing window.
    std::free(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 1, xid,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    std::free(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 1, xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
}

void CX11Backend::ReleaseInput()
{
    if (xcb_connection_t* c = GetConnection())
    {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

} // namespace Velmor::Platform::X11
