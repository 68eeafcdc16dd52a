/*
 * Opens and shares one X connection with its screen, root visual, atoms, keyboard state and
 * cursors. Acquire hands out the living object, or runs Open on a new one when there is none or
 * the old one broke; the last holder to let go closes it. Open fails without a screen or visual,
 * while a keyboard that can't be set up only leaves the key state missing. The two free functions
 * at the top work on whatever connection they are given and answer 0 or an empty string on
 * failure.
 */
#include "Platform/X11/CX11Connection.h"

#include "Velmor/GUI/Private/GUIServices.h"

#include <cairo.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
// xkb.h names a member "explicit".
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace Velmor::Platform::X11
{

namespace
{
std::mutex gConnectionLock;
// Weak, so this pointer alone doesn't keep the connection open; gConnectionLock guards it.
std::weak_ptr<CX11Connection> gConnection;

// Themed names of the system cursor kinds, in kind order; a theme without the first name falls
// back to the plain arrow.
constexpr const char* kCursorThemeNames[GUI::Private::kSystemCursorCount] = {
    "left_ptr",          "pointer",           "crosshair",       "watch",           "sb_up_arrow",
    "fleur",             "sb_h_double_arrow", "sb_v_double_arrow", "top_left_corner", "top_right_corner",
    "not-allowed",       "left_ptr_watch",    "xterm",           "openhand",
};
} // namespace

// Waits for the reply, so each call costs a round trip. 0 is no atom: it stands for a failed
// request or, with onlyIfExists, for a name that isn't interned. The name must not be null.
std::uint32_t InternAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists)
{
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return 0;
    const std::uint32_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::string GetAtomName(xcb_connection_t* connection, std::uint32_t atom)
{
    if (atom == 0)
        return {};
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    if (reply == nullptr)
        return {};
    // The name in the reply has no terminating zero, so its length must be passed along.
    std::string name(xcb_get_atom_name_name(reply), static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
    std::free(reply);
    return name;
}

std::shared_ptr<CX11Connection> CX11Connection::Acquire()
{
    // Held through Open, so two threads that arrive together share one connection instead of
    // opening two.
    std::lock_guard<std::mutex> lock(gConnectionLock);
    // Taking a strong reference first keeps the object alive between the test and the return. A
    // broken connection is passed over: its holders keep it, new callers get a fresh one.
    if (std::shared_ptr<CX11Connection> open = gConnection.lock())
        if (!open->HasError())
            return open;
    std::shared_ptr<CX11Connection> connection(new CX11Connection());
    // When Open stops halfway, releasing the pointer runs the destructor, which frees what was
    // already set up; this is why it tests each member.
    if (!connection->Open())
        return nullptr;
    gConnection = connection;
    return connection;
}

bool CX11Connection::IsOpen()
{
    std::lock_guard<std::mutex> lock(gConnectionLock);
    // Tells whether someone still holds the object; HasError tells whether its connection works.
    return !gConnection.expired();
}

bool CX11Connection::Open()
{
    int screenNumber = 0;
    mConnection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(mConnection))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(mConnection));
    // The number comes from the display name: ":0.1" gives 1, so one step leads to the second
    // screen.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0)
        return false;
    mScreen = screens.data;
    // The screen names its root visual by id only, so the full record has to be searched for in
    // the depth lists. The break leaves just the inner loop; the mVisual test ends the outer one.
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(mScreen); depths.rem > 0 && mVisual == nullptr;
         xcb_depth_next(&depths))
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == mScreen->root_visual)
            {
                mVisual = visuals.data;
                break;
            }
    if (mVisual == nullptr)
        return false;
    InternAtoms();
    SetUpKeyboard();
    return true;
}

// Whatever uses the connection is released before xcb_disconnect: cursors have to be freed by
// requests, and the cairo device may still draw through it.
CX11Connection::~CX11Connection()
{
    if (mCursorContext != nullptr)
    {
        // A kind without its own themed cursor shares the arrow's: freed once.
        for (int kind = 0; kind < GUI::Private::kSystemCursorCount; ++kind)
            if (mCursors[kind] != 0 && (kind == 0 || mCursors[kind] != mCursors[0]))
                xcb_free_cursor(mConnection, mCursors[kind]);
        xcb_cursor_context_free(static_cast<xcb_cursor_context_t*>(mCursorContext));
    }
    if (mKeyState != nullptr)
        xkb_state_unref(mKeyState);
    if (mKeymap != nullptr)
        xkb_keymap_unref(mKeymap);
    if (mKeyContext != nullptr)
        xkb_context_unref(mKeyContext);
    if (mCairoDevice != nullptr)
    {
        // Finishing cuts the device off from the connection, so a surface still held elsewhere
        // can't reach it after the disconnect. Destroying only gives up our reference.
        cairo_device_finish(mCairoDevice);
        cairo_device_destroy(mCairoDevice);
    }
    if (mConnection != nullptr)
        xcb_disconnect(mConnection);
}

// Keeps the first device offered and adds a reference, so the caller still has to release its own.
// Null and later devices are ignored.
void CX11Connection::KeepCairoDevice(cairo_device_t* device)
{
    if (device != nullptr && mCairoDevice == nullptr)
        mCairoDevice = cairo_device_reference(device);
}

bool CX11Connection::HasError() const
{
    // An xcb connection error is final, so a connection that reports one can only be replaced.
    return mConnection == nullptr || xcb_connection_has_error(mConnection) != 0;
}

void CX11Connection::InternAtoms()
{
    struct SName
    {
        // A pointer to member lets one table drive both loops below: a new atom needs a field in
        // SAtoms and a row here.
        std::uint32_t SAtoms::*member;
        const char* name;
    };
    static constexpr SName kNames[] = {
        {&SAtoms::wmProtocols, "WM_PROTOCOLS"},
        {&SAtoms::wmDeleteWindow, "WM_DELETE_WINDOW"},
        {&SAtoms::wmTakeFocus, "WM_TAKE_FOCUS"},
        {&SAtoms::netWmName, "_NET_WM_NAME"},
        {&SAtoms::utf8String, "UTF8_STRING"},
        {&SAtoms::netWmWindowType, "_NET_WM_WINDOW_TYPE"},
        {&SAtoms::netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&SAtoms::netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {&SAtoms::netWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {&SAtoms::netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {&SAtoms::netWmState, "_NET_WM_STATE"},
        {&SAtoms::netWmStateAbove, "_NET_WM_STATE_ABOVE"},
        {&SAtoms::netWmWindowOpacity, "_NET_WM_WINDOW_OPACITY"},
        {&SAtoms::netWmPid, "_NET_WM_PID"},
        {&SAtoms::motifWmHints, "_MOTIF_WM_HINTS"},
        {&SAtoms::xembed, "_XEMBED"},
        {&SAtoms::xembedInfo, "_XEMBED_INFO"},
        {&SAtoms::xdndAware, "XdndAware"},
        {&SAtoms::xdndEnter, "XdndEnter"},
        {&SAtoms::xdndPosition, "XdndPosition"},
        {&SAtoms::xdndStatus, "XdndStatus"},
        {&SAtoms::xdndLeave, "XdndLeave"},
        {&SAtoms::xdndDrop, "XdndDrop"},
        {&SAtoms::xdndFinished, "XdndFinished"},
        {&SAtoms::xdndSelection, "XdndSelection"},
        {&SAtoms::xdndTypeList, "XdndTypeList"},
        {&SAtoms::xdndActionCopy, "XdndActionCopy"},
        {&SAtoms::uriList, "text/uri-list"},
        {&SAtoms::plainUTF8, "text/plain;charset=utf-8"},
        {&SAtoms::plain, "text/plain"},
        {&SAtoms::incr, "INCR"},
        {&SAtoms::dropProperty, "VELMOR_DROP"},
    };
    // All requests first, then the replies: one round trip instead of one per atom.
    xcb_intern_atom_cookie_t cookies[std::size(kNames)];
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        cookies[i] = xcb_intern_atom(mConnection, 0, static_cast<std::uint16_t>(std::strlen(kNames[i].name)), kNames[i].name);
    // cookies[i] belongs to kNames[i], so both loops must run over the same table. A failed reply
    // leaves its member unchanged.
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(mConnection, cookies[i], nullptr))
        {
            mAtoms.*(kNames[i].member) = reply->atom;
            std::free(reply);
        }
}

// Each step needs the one before. An early return leaves the later parts unset, and ReloadKeymap
// checks for the context and the device itself.
void CX11Connection::SetUpKeyboard()
{
    std::uint8_t eventBase = 0;
    if (!xkb_x11_setup_xkb_extension(mConnection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr))
        return;
    // XKB events share this one response type and carry their kind inside, so the base is kept to
    // tell them from core events.
    mXkbEventBase = eventBase;
    mKeyContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (mKeyContext == nullptr)
        return;
    mKeyDevice = xkb_x11_get_core_keyboard_device_id(mConnection);
    if (mKeyDevice < 0)
        return;
    ReloadKeymap();
    // Layout and modifier changes arrive as XKB events on the same connection.
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                                   XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                                   XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // The event set is passed twice, as what to change and as what to select in full; the 0
    // between them clears nothing.
    xcb_xkb_select_events(mConnection, static_cast<xcb_xkb_device_spec_t>(mKeyDevice), events, 0, events, mapParts,
                          mapParts, nullptr);
}

// Builds the new keymap and state before it releases the old ones, so a failure leaves the
// previous pair in use. They are replaced together, since a state belongs to the keymap it was
// made from.
void CX11Connection::ReloadKeymap()
{
    if (mKeyContext == nullptr || mKeyDevice < 0)
        return;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(mKeyContext, mConnection, mKeyDevice, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return;
    // Starts from the device's present state, so a Shift held or a second layout chosen during the
    // reload isn't lost.
    xkb_state* state = xkb_x11_state_new_from_device(keymap, mConnection, mKeyDevice);
    if (state == nullptr)
    {
        xkb_keymap_unref(keymap);
        return;
    }
    if (mKeyState != nullptr)
        xkb_state_unref(mKeyState);
    if (mKeymap != nullptr)
        xkb_keymap_unref(mKeymap);
    mKeymap = keymap;
    mKeyState = state;
}

// Loads a cursor on first use and caches it by kind. The id belongs to this object, whose
// destructor frees it, so callers must not.
std::uint32_t CX11Connection::GetCursor(int kind)
{
    kind = GUI::Private::NormalizeCursorKind(kind);
    if (mCursors[kind] != 0)
        return mCursors[kind];
    if (mCursorContext == nullptr)
    {
        xcb_cursor_context_t* context = nullptr;
        if (xcb_cursor_context_new(mConnection, mScreen, &context) < 0)
            return 0;
        mCursorContext = context;
    }
    auto* context = static_cast<xcb_cursor_context_t*>(mCursorContext);
    std::uint32_t cursor = xcb_cursor_load_cursor(context, kCursorThemeNames[kind]);
    // Without a themed cursor the arrow's id is stored under this kind as well, which is the
    // sharing the destructor looks for. The test on kind keeps the arrow from falling back to
    // itself.
    if (cursor == XCB_CURSOR_NONE && kind != 0)
        cursor = GetCursor(0);
    // If the arrow is missing too, 0 is stored, which reads as not loaded, so the next call tries
    // again.
    mCursors[kind] = cursor;
    return cursor;
}

} // namespace Velmor::Platform::X11
