/*
 * Implements the toolkit's window backend on X11 through XCB, with each window drawn into a cairo
 * image that Present copies to the server. Callers use logical pixels and the server device
 * pixels; the conversion helpers at the end translate by mContentScale. A window's record lives in
 * mWindows under its X id from CreateWindow to DestroyWindow, and the connection is opened on
 * demand and dropped once the last window is gone. Waiting for a reply can read events ahead of
 * the loop, so methods that wait generally call KeepQueuedEvents afterwards.
 */
#include "Platform/X11/CX11Backend.h"

#include "Platform/X11/CX11Connection.h"
#include "Platform/X11/SelectionData.h"
#include "Platform/X11/X11Keys.h"
#include "Velmor/GUI/IEvent.h"
#include "Velmor/GUI/Private/GUIServices.h"
#include "Velmor/Graphics/Bitmaps/BitmapContexts.h"

#include <algorithm>
#include <cairo-xcb.h>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

namespace Velmor::Platform::X11
{

using namespace GUI::Private;

namespace
{
// The same bounds the graphics layer puts on bitmaps: a window side, and the bytes of a back
// buffer (a larger one is not made and the window shows nothing of ours).
constexpr std::int32_t kMaxWindowSide = 16384;
constexpr std::int64_t kMaxBackBufferBytes = Graphics::kMaxBitmapBytes;

// _MOTIF_WM_HINTS fields and bits.
constexpr std::uint32_t kMotifFunctions = 1;
constexpr std::uint32_t kMotifDecorations = 2;
// Function bits go into the second word of the property and decoration bits into the third; the
// first word says which of the two count.
constexpr std::uint32_t kMotifFuncResize = 2;
constexpr std::uint32_t kMotifFuncMove = 4;
constexpr std::uint32_t kMotifFuncMinimize = 8;
constexpr std::uint32_t kMotifFuncMaximize = 16;
constexpr std::uint32_t kMotifFuncClose = 32;
constexpr std::uint32_t kMotifDecorBorder = 2;
constexpr std::uint32_t kMotifDecorResize = 4;
constexpr std::uint32_t kMotifDecorTitle = 8;
constexpr std::uint32_t kMotifDecorMenu = 16;
constexpr std::uint32_t kMotifDecorMinimize = 32;
constexpr std::uint32_t kMotifDecorMaximize = 64;

// Bits of styleMask. A negative mask means that the set is derived from the decorated flag
// instead.
constexpr std::int32_t kStyleTitled = 1;
constexpr std::int32_t kStyleClosable = 2;
constexpr std::int32_t kStyleMiniaturizable = 4;
constexpr std::int32_t kStyleResizable = 8;

// _XEMBED_INFO is two words, the protocol version and the flags; the mapped flag tells the
// embedder whether the window wants to be shown.
constexpr std::uint32_t kXembedVersion = 0;
constexpr std::uint32_t kXembedMapped = 1;

// The protocol carries sizes in 16 bits and refuses a side of 0, so a window of logical width 0 is
// still 1 pixel wide on the server.
std::uint16_t ClampSide(std::int32_t side)
{
    return static_cast<std::uint16_t>(std::clamp(side, 1, kMaxWindowSide));
}

// A property of 0 is skipped, so a hint without an atom is left out instead of causing a protocol
// error. count is in units of format bits, not bytes: five 32-bit words are format 32 and count 5.
void ChangeProperty(xcb_connection_t* c, xcb_window_t window, std::uint32_t property, std::uint32_t type, int format,
                    std::uint32_t count, const void* data)
{
    if (property != 0)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, static_cast<std::uint8_t>(format), count, data);
}

} // namespace

// Reads the monotonic clock, which changes of the wall clock do not move. Its zero is arbitrary,
// so only differences between two readings mean anything.
std::int64_t CSteadyClock::GetNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Makes an epoll set that holds the eventfd from the start and the X socket while a connection is
// open, so that whoever waits on the set need not follow connections as they come and go.
CX11Backend::CX11Backend()
    : mEpoll(epoll_create1(EPOLL_CLOEXEC)), mSignal(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // Either call can fail with -1; the set then stays empty, and the destructor closes just what
    // was opened.
    if (mEpoll >= 0 && mSignal >= 0)
    {
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.fd = mSignal;
        epoll_ctl(mEpoll, EPOLL_CTL_ADD, mSignal, &watch);
    }
}

CX11Backend::~CX11Backend()
{
    // Boxes still up on this display close with it, not in the presenter's static destructor.
    if (GUI::Private::IMessageBoxPresenter* presenter = GUI::Private::GetMessageBoxPresenter())
        presenter->Forget(*this);
    // Takes the first entry afresh each time, since DestroyWindow also erases the children and
    // would upset an iteration.
    while (!mWindows.empty())
        DestroyWindow(mWindows.begin()->first);
    // XCB hands out events as malloc blocks that the receiver must free.
    for (void* event : mQueued)
        std::free(event);
    mQueued.clear();
    mConnection.reset();
    if (mSignal >= 0)
        close(mSignal);
    if (mEpoll >= 0)
        close(mEpoll);
}

// Makes sure that a working connection exists and that its socket is in the epoll set. It can
// answer false while mConnection is still set, so callers must test the result and not the
// pointer.
bool CX11Backend::Connect()
{
    if (mConnection && !mConnection->HasError())
        return true;
    // Windows of a broken connection keep it until they are destroyed; no new ones meanwhile.
    if (mConnection && !mWindows.empty())
        return false;
    mConnection = CX11Connection::Acquire();
    if (!mConnection)
        return false;
    const int fd = xcb_get_file_descriptor(mConnection->Get());
    if (mWatchedFd >= 0 && mWatchedFd != fd)
        epoll_ctl(mEpoll, EPOLL_CTL_DEL, mWatchedFd, nullptr);
    if (mWatchedFd != fd)
    {
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.fd = fd;
        epoll_ctl(mEpoll, EPOLL_CTL_ADD, fd, &watch);
        mWatchedFd = fd;
    }
    return true;
}

// Drops the connection when no window is left and does nothing otherwise, so it can be called on
// any way out. The socket leaves the epoll set before the connection is let go, while its number
// still refers to it.
void CX11Backend::CloseConnectionIfUnused()
{
    if (!mWindows.empty() || !mConnection)
        return;
    // Sends the requests that still wait in the output buffer.
    xcb_flush(mConnection->Get());
    for (void* event : mQueued)
        std::free(event);
    mQueued.clear();
    if (mWatchedFd >= 0)
        epoll_ctl(mEpoll, EPOLL_CTL_DEL, mWatchedFd, nullptr);
    mWatchedFd = -1;
    mConnection.reset();
}

xcb_connection_t* CX11Backend::GetConnection() const
{
    return mConnection ? mConnection->Get() : nullptr;
}

CX11Backend::CWindow* CX11Backend::Find(BackendWindow window)
{
    auto found = mWindows.find(window);
    return found == mWindows.end() ? nullptr : &found->second;
}

// Creates the X window with its record, properties and surfaces, and answers its X id as the
// handle, or 0 on failure. The window stays unmapped until ShowWindow. parent must be a window of
// this backend and takes precedence over foreignParent, which belongs to another client.
BackendWindow CX11Backend::CreateWindow(const SBackendWindowParams& params)
{
    if (mNullWindows.Refuses(params))
        return 0;
    if (params.parent != 0 && Find(params.parent) == nullptr)
        return 0;
    if (!Connect())
        return 0;
    xcb_connection_t* c = mConnection->Get();
    xcb_screen_t* screen = mConnection->GetScreen();
    xcb_window_t parent = screen->root;
    if (params.parent != 0)
        parent = static_cast<xcb_window_t>(params.parent);
    else if (params.foreignParent != 0)
    {
        // The host's window must exist on this display; a stale id makes no window.
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(params.foreignParent)), nullptr);
        // Waiting for the geometry turns a bad id into a null reply here; without the question,
        // the failure would only show later as an error among the events.
        if (geometry == nullptr)
        {
            CloseConnectionIfUnused();
            return 0;
        }
        std::free(geometry);
        parent = static_cast<xcb_window_t>(params.foreignParent);
    }

    CWindow window;
    window.params = params;
    window.frame = params.frame;
    // The record keeps the logical frame and may hold a side of 0, for which ResizeSurfaces makes
    // no back buffer.
    window.frame.width = std::clamp(window.frame.width, 0, kMaxWindowSide);
    window.frame.height = std::clamp(window.frame.height, 0, kMaxWindowSide);
    window.topLevel = params.parent == 0 && params.foreignParent == 0;

    const xcb_window_t id = xcb_generate_id(c);
    const std::uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                                    XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
                                    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                    XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                    XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Values in the order of their mask bits. No background: the back buffer paints every pixel.
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, params.type == 3 ? 1u : 0u, eventMask};
    const SBackendRect device = ToDeviceFrame(window.frame);
    // Type 3, the popup menu of SetHints, is made override-redirect: the window manager neither
    // places nor decorates it. The position is relative to the parent chosen above.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, parent, static_cast<std::int16_t>(device.x),
                      static_cast<std::int16_t>(device.y), ClampSide(device.width), ClampSide(device.height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const BackendWindow handle = id;
    // From here on the stored record must be used: surfaces put into the local copy would be lost
    // with it.
    CWindow& stored = mWindows.emplace(handle, window).first->second;
    // An embedder may read this property as soon as it learns of the window, so it starts as not
    // mapped; ShowWindow switches the flag.
    if (params.foreignParent != 0 && params.parent == 0)
        SetEmbedInfo(handle, false);
    SetHints(handle, stored);
    ResizeSurfaces(handle, stored);
    xcb_flush(c);
    KeepQueuedEvents();
    return handle;
}

// Writes the position and size hints from the current frame in device pixels. At scale 2 a fixed
// dialog of 300 by 200 gets 600 by 400 as both its minimum and its maximum.
void CX11Backend::SetSizeHints(BackendWindow id, const CWindow& window)
{
    std::int32_t style = window.params.styleMask;
    if (style < 0)
        style = window.params.decorated ? kStyleTitled | kStyleClosable | kStyleMiniaturizable | kStyleResizable : 0;
    xcb_size_hints_t size{};
    const SBackendRect device = ToDeviceFrame(window.frame);
    // The 1 marks the position as chosen by the user, which window managers tend to respect over
    // their own placement.
    xcb_icccm_size_hints_set_position(&size, 1, device.x, device.y);
    xcb_icccm_size_hints_set_size(&size, 1, device.width, device.height);
    // A window the user may not resize is held at its size by the window manager: the hints
    // follow every size we give it, or a dialog stays as small as it was made.
    if ((style & kStyleResizable) == 0)
    {
        xcb_icccm_size_hints_set_min_size(&size, device.width, device.height);
        xcb_icccm_size_hints_set_max_size(&size, device.width, device.height);
    }
    xcb_icccm_set_wm_normal_hints(mConnection->Get(), static_cast<xcb_window_t>(id), &size);
}

// Writes a window's descriptive properties from its record. Each write replaces the old value, so
// SetContentScale can run it again on existing windows. Title and class go on every window, the
// drop mark on those without a parent of ours, and the rest on top-level windows, which are the
// ones a window manager handles.
void CX11Backend::SetHints(BackendWindow id, const CWindow& window)
{
    xcb_connection_t* c = mConnection->Get();
    const SAtoms& atoms = mConnection->GetAtoms();
    const auto xid = static_cast<xcb_window_t>(id);
    const SBackendWindowParams& params = window.params;
    const std::string& title = params.title;
    // The same bytes go into the older WM_NAME and into _NET_WM_NAME, which current window
    // managers prefer.
    ChangeProperty(c, xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
    ChangeProperty(c, xid, atoms.netWmName, atoms.utf8String, 8, static_cast<std::uint32_t>(title.size()), title.data());
    static constexpr char kClass[] = "velmor\0Velmor";
    // WM_CLASS is two terminated strings, instance and class. sizeof counts both terminators, 14
    // bytes here, where strlen would stop after the first string.
    ChangeProperty(c, xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    // Drops from other applications, on our top-level and embedded windows.
    if (params.parent == 0)
    {
        // The value of XdndAware is the highest version of the drag protocol that the window
        // speaks.
        const std::uint32_t version = 5;
        ChangeProperty(c, xid, atoms.xdndAware, XCB_ATOM_ATOM, 32, 1, &version);
    }
    if (!window.topLevel)
        return;
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    ChangeProperty(c, xid, atoms.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The close box asks; the window decides (the toolkit's close protocol).
    ChangeProperty(c, xid, atoms.wmProtocols, XCB_ATOM_ATOM, 32, 1, &atoms.wmDeleteWindow);
    xcb_icccm_wm_hints_t hints{};
    // A popup asks the window manager not to give it the keyboard.
    xcb_icccm_wm_hints_set_input(&hints, params.type != 3);
    xcb_icccm_set_wm_hints(c, xid, &hints);

    std::int32_t style = params.styleMask;
    // Any other mask is taken as it is, so 0 means no decorations even when decorated is set.
    if (style < 0)
        style = params.decorated ? kStyleTitled | kStyleClosable | kStyleMiniaturizable | kStyleResizable : 0;
    SetSizeHints(id, window);

    // Naming the owner lets the window manager keep this window above it.
    if (params.owner != 0)
    {
        const auto owner = static_cast<xcb_window_t>(params.owner);
        ChangeProperty(c, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    }
    // Type numbers other than 1, 2 and 3 stay normal windows.
    std::uint32_t type = atoms.netWmWindowTypeNormal;
    if (params.type == 1)
        type = atoms.netWmWindowTypeDialog;
    else if (params.type == 2)
        type = atoms.netWmWindowTypeUtility;
    else if (params.type == 3)
        type = atoms.netWmWindowTypePopupMenu;
    ChangeProperty(c, xid, atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);

    // Moving is allowed for every style, and the style bits add the rest. Titled and closable
    // together give functions 4 + 32 = 36 and decorations 2 + 8 + 16 = 26.
    std::uint32_t motif[5] = {kMotifFunctions | kMotifDecorations, kMotifFuncMove, 0, 0, 0};
    if (style & kStyleTitled)
        motif[2] |= kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu;
    if (style & kStyleClosable)
        motif[1] |= kMotifFuncClose;
    if (style & kStyleMiniaturizable)
    {
        motif[1] |= kMotifFuncMinimize;
        motif[2] |= kMotifDecorMinimize;
    }
    if (style & kStyleResizable)
    {
        motif[1] |= kMotifFuncResize | kMotifFuncMaximize;
        motif[2] |= kMotifDecorResize | kMotifDecorMaximize;
    }
    ChangeProperty(c, xid, atoms.motifWmHints, atoms.motifWmHints, 32, 5, motif);

    // A window manager reads the initial state when the window is mapped, so writing the property
    // beforehand is enough to start above the others.
    if (params.onTop)
        ChangeProperty(c, xid, atoms.netWmState, XCB_ATOM_ATOM, 32, 1, &atoms.netWmStateAbove);
    // A window without the property is opaque, so 1.0 needs none, and a value outside the range
    // writes none either. 0.5 becomes 2147483647, half of the 32-bit range.
    if (params.opacity >= 0.0 && params.opacity < 1.0)
    {
        const auto opacity = static_cast<std::uint32_t>(params.opacity * 4294967295.0);
        ChangeProperty(c, xid, atoms.netWmWindowOpacity, XCB_ATOM_CARDINAL, 32, 1, &opacity);
    }
}

void CX11Backend::SetEmbedInfo(BackendWindow id, bool mapped)
{
    const std::uint32_t info[2] = {kXembedVersion, mapped ? kXembedMapped : 0u};
    ChangeProperty(mConnection->Get(), static_cast<xcb_window_t>(id), mConnection->GetAtoms().xembedInfo,
                   mConnection->GetAtoms().xembedInfo, 32, 2, info);
}

// Must run while the X window still exists, since target draws to it. The pointers are reset, so a
// second call does nothing.
void CX11Backend::ReleaseSurfaces(CWindow& window)
{
    if (window.target != nullptr)
        cairo_surface_destroy(window.target);
    if (window.backBuffer != nullptr)
        cairo_surface_destroy(window.backBuffer);
    window.target = nullptr;
    window.backBuffer = nullptr;
}

// Brings the back buffer and the window surface to the frame's device size. The buffer carries the
// content scale as its device scale, so painters draw in logical units. It is null when a side is
// 0, when it would exceed the byte bound or when cairo fails, and Present then copies nothing.
void CX11Backend::ResizeSurfaces(BackendWindow id, CWindow& window)
{
    const std::int32_t width = std::min(ToDevice(window.frame.width), kMaxWindowSide);
    const std::int32_t height = std::min(ToDevice(window.frame.height), kMaxWindowSide);
    double scaleX = 1.0;
    double scaleY = 1.0;
    // The scale is compared along with the size, because rounding can give a small window the same
    // pixel size at two scales. Both axes are set alike, so checking one is enough.
    if (window.backBuffer != nullptr)
        cairo_surface_get_device_scale(window.backBuffer, &scaleX, &scaleY);
    if (window.backBuffer != nullptr && cairo_image_surface_get_width(window.backBuffer) == width &&
        cairo_image_surface_get_height(window.backBuffer) == height && scaleX == mContentScale)
        return;
    // The old content stays in the part both sizes share, as a window server keeps it.
    cairo_surface_t* old = window.backBuffer;
    window.backBuffer = nullptr;
    // Four bytes per pixel: the largest sides, 16384 by 16384, would take 1073741824 bytes.
    if (width > 0 && height > 0 && std::int64_t(width) * height * 4 <= kMaxBackBufferBytes)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_set_device_scale(surface, mContentScale, mContentScale);
            if (old != nullptr)
            {
                // Each surface applies its own device scale, so after a scale change the old
                // content is stretched to keep its logical place. SOURCE copies the alpha as it is
                // instead of blending.
                cairo_t* cr = cairo_create(surface);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr, old, 0, 0);
                cairo_paint(cr);
                cairo_destroy(cr);
            }
            window.backBuffer = surface;
        }
        else
            cairo_surface_destroy(surface);
    }
    if (old != nullptr)
        cairo_surface_destroy(old);
    // The window surface is made once and then resized, as cairo must be told of a window's new
    // size. The minimum of 1 matches what ClampSide gives the server.
    if (window.target == nullptr)
    {
        window.target = cairo_xcb_surface_create(mConnection->Get(), static_cast<xcb_drawable_t>(id),
                                                 mConnection->GetVisual(), std::max(width, 1), std::max(height, 1));
        mConnection->KeepCairoDevice(cairo_surface_get_device(window.target));
    }
    else
        cairo_xcb_surface_set_size(window.target, std::max(width, 1), std::max(height, 1));
}

// Takes a window down in order of dependence: the focus is returned while the window exists, the
// children go, then the surfaces and the record, and last the X window and its queued events. An
// id without a record sends no destroy request.
void CX11Backend::DestroyWindow(BackendWindow window)
{
    mNullWindows.Set(window, false);
    // A window that took the keyboard (a value panel) gives it back as it goes, instead of
    // leaving the server to drop it on the root window.
    if (const CWindow* record = Find(window);
        record != nullptr && record->focusReturn != 0 && mConnection && HoldsFocus(window, GetInputFocus()))
        ReturnFocus(window, *record);
    // Children go with their parent, as on the server.
    std::vector<BackendWindow> children;
    // The children are collected first because each nested call erases entries from mWindows.
    for (const auto& entry : mWindows)
        if (entry.second.params.parent == window)
            children.push_back(entry.first);
    for (BackendWindow child : children)
        DestroyWindow(child);
    auto found = mWindows.find(window);
    if (found == mWindows.end())
        return;
    ReleaseSurfaces(found->second);
    mWindows.erase(found);
    if (mDrag.window == window)
        EndDrag();
    xcb_destroy_window(mConnection->Get(), static_cast<xcb_window_t>(window));
    // Sent now: a dialog closed by its own button (a posted close) sends nothing after it, and
    // would stay on the screen until something else reached the server.
    xcb_flush(mConnection->Get());
    // Events still queued for it are dropped with it.
    mQueued.erase(std::remove_if(mQueued.begin(), mQueued.end(),
                                 [window](void* queued) {
                                     auto* event = static_cast<xcb_generic_event_t*>(queued);
                                     // Every window event of the core protocol has its window at offset 4
                                     // except the device events, which carry it as their event window.
                                     const std::uint8_t type = event->response_type & 0x7F;
                                     // The mask above removes the bit that marks events sent by
                                     // another client. Types not matched below keep target 0,
                                     // which is no window, so they stay in the queue.
                                     xcb_window_t target = 0;
                                     // Key, button, motion, enter and leave events have
                                     // consecutive codes and keep their event window at the same
                                     // place, so one cast serves them all.
                                     if (type >= XCB_KEY_PRESS && type <= XCB_LEAVE_NOTIFY)
                                         target = reinterpret_cast<xcb_key_press_event_t*>(event)->event;
                                     else if (type == XCB_EXPOSE)
                                         target = reinterpret_cast<xcb_expose_event_t*>(event)->window;
                                     else if (type == XCB_CONFIGURE_NOTIFY)
                                         target = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window;
                                     else if (type == XCB_CLIENT_MESSAGE)
                                         target = reinterpret_cast<xcb_client_message_event_t*>(event)->window;
                                     else if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT)
                                         target = reinterpret_cast<xcb_focus_in_event_t*>(event)->event;
                                     if (target != window)
                                         return false;
                                     // The queue holds plain pointers, so erasing an entry alone
                                     // would leak the event.
                                     std::free(event);
                                     return true;
                                 }),
                  mQueued.end());
    // Comes last because it may reset mConnection. In a nested call for a child the parent's
    // record is still there, which keeps the connection open for the parent's own requests.
    CloseConnectionIfUnused();
}

bool CX11Backend::IsWindow(BackendWindow window)
{
    return Find(window) != nullptr;
}

// Stores the logical frame and sends it in device pixels. The record changes at once, without
// waiting for the server to confirm, so GetWindowFrame answers with the requested frame right
// away.
void CX11Backend::SetWindowFrame(BackendWindow window, const SBackendRect& frame)
{
    CWindow* record = Find(window);
    if (record == nullptr)
        return;
    record->frame = frame;
    record->frame.width = std::clamp(frame.width, 0, kMaxWindowSide);
    record->frame.height = std::clamp(frame.height, 0, kMaxWindowSide);
    const SBackendRect device = ToDeviceFrame(record->frame);
    // The new limits must reach the window manager before the resize, or it may hold a fixed-size
    // window to its old size.
    if (record->topLevel)
        SetSizeHints(window, *record);
    // The values follow the order of the mask bits as 32-bit words. A negative position keeps its
    // bit pattern through the cast, and the server reads it as signed.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(device.x), static_cast<std::uint32_t>(device.y),
                                    ClampSide(device.width), ClampSide(device.height)};
    xcb_configure_window(mConnection->Get(), static_cast<xcb_window_t>(window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    ResizeSurfaces(window, *record);
    xcb_flush(mConnection->Get());
}

SBackendRect CX11Backend::GetWindowFrame(BackendWindow window)
{
    CWindow* record = Find(window);
    return record != nullptr ? record->frame : SBackendRect{};
}

// Maps or unmaps a window; asking for the state it already has sends nothing.
void CX11Backend::ShowWindow(BackendWindow window, bool show)
{
    CWindow* record = Find(window);
    if (record == nullptr || record->shown == show)
        return;
    record->shown = show;
    xcb_connection_t* c = mConnection->Get();
    if (record->params.foreignParent != 0 && record->params.parent == 0)
        SetEmbedInfo(window, show);
    // Done before unmapping: afterwards the server would have moved the focus by itself, and
    // HoldsFocus would no longer find it here.
    if (!show && record->focusReturn != 0 && HoldsFocus(window, GetInputFocus()))
        ReturnFocus(window, *record);
    if (show)
        xcb_map_window(c, static_cast<xcb_window_t>(window));
    else
        xcb_unmap_window(c, static_cast<xcb_window_t>(window));
    xcb_flush(c);
}

bool CX11Backend::IsWindowShown(BackendWindow window)
{
    CWindow* record = Find(window);
    return record != nullptr && record->shown;
}

void CX11Backend::SetWindowTitle(BackendWindow window, const std::string& title)
{
    CWindow* record = Find(window);
    if (record == nullptr)
        return;
    // Kept in the record too, because SetHints writes the title again from there after a scale
    // change.
    record->params.title = title;
    xcb_connection_t* c = mConnection->Get();
    const auto xid = static_cast<xcb_window_t>(window);
    ChangeProperty(c, xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
    ChangeProperty(c, xid, mConnection->GetAtoms().netWmName, mConnection->GetAtoms().utf8String, 8,
                   static_cast<std::uint32_t>(title.size()), title.data());
    xcb_flush(c);
}

// Changes the stacking among siblings and leaves the keyboard focus where it is.
void CX11Backend::RaiseWindow(BackendWindow window)
{
    if (Find(window) == nullptr)
        return;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(mConnection->Get(), static_cast<xcb_window_t>(window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(mConnection->Get());
}

// Asks the server which window has the keyboard and waits for the answer. It gives none when the
// question fails or when the focus follows the pointer, as that value names no window.
std::uint32_t CX11Backend::GetInputFocus()
{
    xcb_connection_t* c = mConnection->Get();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    KeepQueuedEvents();
    const xcb_window_t focus = reply != nullptr ? reply->focus : XCB_WINDOW_NONE;
    std::free(reply);
    return focus == XCB_INPUT_FOCUS_POINTER_ROOT ? XCB_WINDOW_NONE : focus;
}

BackendWindow CX11Backend::GetHoldingWindow(BackendWindow window)
{
    const CWindow* record = Find(window);
    return record != nullptr ? GetHoldingWindowOf(record->params) : 0;
}

// Tells whether focus is the window or lies inside it, by climbing from focus through
// GetHoldingWindow. An id without a record ends the climb after its own comparison.
bool CX11Backend::HoldsFocus(BackendWindow window, std::uint32_t focus)
{
    // Our windows inside it are known here; the server is not asked.
    for (BackendWindow at = focus; at != 0; at = GetHoldingWindow(at))
        if (at == window)
            return true;
    return false;
}

// Gives the keyboard to the window FocusWindow noted. When there is none, or it is this window or
// inside it, the surrounding top-level window takes its place; if that is this window as well,
// nothing is sent.
void CX11Backend::ReturnFocus(BackendWindow window, const CWindow& record)
{
    xcb_window_t back = record.focusReturn;
    if (back == 0 || back == static_cast<xcb_window_t>(window) || HoldsFocus(window, back))
    {
        SBackendRect frame{};
        back = static_cast<xcb_window_t>(GetTopLevelWindow(window, frame));
        if (back == static_cast<xcb_window_t>(window))
            back = 0;
    }
    if (back == 0)
        return;
    // The window may be gone or hidden meanwhile: the server's refusal is no fault of ours.
    xcb_connection_t* c = mConnection->Get();
    // The checked request brings a refusal back here to be freed, instead of leaving it to appear
    // among the events. On success the result is null, which free accepts.
    std::free(xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, back, XCB_CURRENT_TIME)));
    KeepQueuedEvents();
}

// Gives the keyboard back only while the window or one inside it has it, so a focus that has moved
// elsewhere is left alone.
void CX11Backend::ReleaseFocus(BackendWindow window)
{
    const CWindow* record = Find(window);
    if (record == nullptr || !mConnection || !HoldsFocus(window, GetInputFocus()))
        return;
    ReturnFocus(window, *record);
}

// Notes who has the keyboard and then tries to take it. When the server refuses, focusWhenShown
// records that the attempt is still owed. A window not shown is ignored.
void CX11Backend::FocusWindow(BackendWindow window)
{
    CWindow* record = Find(window);
    if (record == nullptr || !record->shown)
        return;
    // Skipped when the window already has the focus, or a repeated call would replace the real
    // predecessor with the window itself. The root counts as no predecessor, which sends
    // ReturnFocus to the top-level window.
    if (const xcb_window_t focus = GetInputFocus(); focus != static_cast<xcb_window_t>(window))
        record->focusReturn = focus == mConnection->GetScreen()->root ? 0 : focus;
    record->focusWhenShown = !TrySetFocus(window, *record);
}

bool CX11Backend::TrySetFocus(BackendWindow window, CWindow& record)
{
    if (!record.shown)
        return false;
    // The key window is the X input focus; an embedded window takes it as a child of the host's.
    // A dialog just mapped under a window manager is not viewable yet: the server refuses, and
    // the window takes the focus when it is first exposed.
    xcb_connection_t* c = mConnection->Get();
    // The call waits for the server and gives null on success. The PARENT argument makes the focus
    // fall to the nearest viewable ancestor if this window stops being viewable.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME));
    KeepQueuedEvents();
    const bool done = error == nullptr;
    std::free(error);
    return done;
}

// The surface stays owned by the record: a resize, a change of scale or DestroyWindow can destroy
// it, so callers should fetch it anew instead of keeping it.
cairo_surface_t* CX11Backend::GetBackBuffer(BackendWindow window)
{
    CWindow* record = Find(window);
    return record != nullptr ? record->backBuffer : nullptr;
}

// Copies the given logical rectangles from the back buffer to the window. Each is widened to whole
// device pixels, cut to the buffer and sent as an image of its own; empty ones are passed over.
void CX11Backend::Present(BackendWindow window, const SBackendRect* rects, int count)
{
    CWindow* record = Find(window);
    if (record == nullptr || record->backBuffer == nullptr || record->target == nullptr || rects == nullptr || count <= 0)
        return;
    // Finishes pending drawing, so that the pixels read directly below are up to date.
    cairo_surface_flush(record->backBuffer);
    unsigned char* data = cairo_image_surface_get_data(record->backBuffer);
    const int stride = cairo_image_surface_get_stride(record->backBuffer);
    const int bufferWidth = cairo_image_surface_get_width(record->backBuffer);
    const int bufferHeight = cairo_image_surface_get_height(record->backBuffer);
    cairo_t* cr = cairo_create(record->target);
    // The window has no alpha: the premultiplied pixels are copied as they are.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (int i = 0; i < count; ++i)
    {
        if (rects[i].width <= 0 || rects[i].height <= 0)
            continue;
        const SBackendRect area = ToDeviceArea(rects[i]);
        const int left = std::clamp(area.x, 0, bufferWidth);
        const int top = std::clamp(area.y, 0, bufferHeight);
        // The sum is taken in 64 bits so that it cannot overflow before it is clamped, and left as
        // the lower limit keeps the width from going negative.
        const auto right = static_cast<int>(
            std::clamp<std::int64_t>(std::int64_t(area.x) + area.width, left, bufferWidth));
        const auto bottom = static_cast<int>(
            std::clamp<std::int64_t>(std::int64_t(area.y) + area.height, top, bufferHeight));
        if (right <= left || bottom <= top)
            continue;
        // cairo sends a source image whole: a view of the rectangle's device pixels alone (without
        // the back buffer's device scale) sends no more than was drawn.
        cairo_surface_t* pixels =
            cairo_image_surface_create_for_data(data + static_cast<std::ptrdiff_t>(top) * stride + left * 4,
                                                CAIRO_FORMAT_ARGB32, right - left, bottom - top, stride);
        // The offset puts the view's first pixel at left, top. The view shares the back buffer's
        // memory, so that buffer must outlive the fill.
        cairo_set_source_surface(cr, pixels, left, top);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0); // lets the view go now
        cairo_surface_destroy(pixels);
    }
    cairo_destroy(cr);
    // cairo's pending drawing has to reach XCB before the XCB buffer is sent, hence this order of
    // the two flushes.
    cairo_surface_flush(record->target);
    xcb_flush(mConnection->Get());
    // cairo may have waited for replies, reading our events ahead.
    KeepQueuedEvents();
}

void CX11Backend::SetCursor(BackendWindow window, std::int32_t kind)
{
    if (Find(window) == nullptr)
        return;
    const std::uint32_t cursor = mConnection->GetCursor(kind);
    // The cursor is an attribute of the window: the server shows it whenever the pointer is
    // inside, with no request on each entry.
    xcb_change_window_attributes(mConnection->Get(), static_cast<xcb_window_t>(window), XCB_CW_CURSOR, &cursor);
    xcb_flush(mConnection->Get());
}

// Gives the whole screen in logical pixels, or a fixed 1920 by 1080 when no display can be
// reached. A connection opened just for this question is closed again.
SBackendRect CX11Backend::GetScreenBounds()
{
    const bool wasOpen = static_cast<bool>(mConnection);
    if (!Connect())
        return SBackendRect{0, 0, 1920, 1080};
    xcb_screen_t* screen = mConnection->GetScreen();
    const SBackendRect bounds{0, 0, FromDevice(screen->width_in_pixels), FromDevice(screen->height_in_pixels)};
    if (!wasOpen)
        CloseConnectionIfUnused();
    return bounds;
}

// Finds the monitor for a logical point. The monitors are gathered in device pixels, as the server
// reports them, and the point is converted to match; the chosen bounds go back to logical pixels
// at the end.
SBackendRect CX11Backend::GetMonitorBounds(std::int32_t x, std::int32_t y)
{
    const bool wasOpen = static_cast<bool>(mConnection);
    if (!Connect())
        return GetScreenBounds();
    xcb_connection_t* connection = mConnection->Get();
    xcb_screen_t* screen = mConnection->GetScreen();
    const SBackendRect whole{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    // Monitors came with RandR 1.5; a server without them (or without RandR) has one screen.
    std::vector<SBackendRect> monitors;
    // An absent extension leaves the list empty, and MonitorAt then has just the whole screen to
    // go by.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr != nullptr && randr->present)
    {
        xcb_randr_query_version_reply_t* version = xcb_randr_query_version_reply(
            connection, xcb_randr_query_version(connection, XCB_RANDR_MAJOR_VERSION, XCB_RANDR_MINOR_VERSION), nullptr);
        // The minor number matters under major version 1 alone, so 1.5 and 2.0 pass while 1.4 does
        // not.
        const bool hasMonitors =
            version != nullptr && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5));
        std::free(version);
        if (hasMonitors)
        {
            // The 1 asks for active monitors only.
            if (xcb_randr_get_monitors_reply_t* reply = xcb_randr_get_monitors_reply(
                    connection, xcb_randr_get_monitors(connection, screen->root, 1), nullptr))
            {
                for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
                     xcb_randr_monitor_info_next(&it))
                    monitors.push_back(SBackendRect{it.data->x, it.data->y, it.data->width, it.data->height});
                std::free(reply);
            }
        }
    }
    const SBackendRect device = GUI::Private::MonitorAt(monitors, ToDevice(x), ToDevice(y), whole);
    // The waits for replies may have read events ahead.
    if (wasOpen)
        KeepQueuedEvents();
    else
        CloseConnectionIfUnused();
    // Whole logical pixels inside the monitor.
    const double scale = mContentScale;
    // Rounds inwards so that a window filling the result stays on the monitor: at scale 1.5,
    // device 0 to 1366 ends at 910.67 and gives a width of 910.
    const auto left = static_cast<std::int32_t>(std::ceil(device.x / scale));
    const auto top = static_cast<std::int32_t>(std::ceil(device.y / scale));
    const auto right = static_cast<std::int32_t>(std::floor((double(device.x) + device.width) / scale));
    const auto bottom = static_cast<std::int32_t>(std::floor((double(device.y) + device.height) / scale));
    return SBackendRect{left, top, right - left, bottom - top};
}

std::int32_t CX11Backend::ShowMessageBox(const SBackendMessageBox& box)
{
    GUI::Private::IMessageBoxPresenter* presenter = GUI::Private::GetMessageBoxPresenter();
    return presenter != nullptr ? presenter->Show(*this, box) : -1;
}

// Without a presenter the callback runs with -1 before this call returns, so the caller must be
// ready for the answer at once.
void CX11Backend::ShowMessageBoxAsync(const SBackendMessageBox& box, std::function<void(std::int32_t)> onAnswer)
{
    if (GUI::Private::IMessageBoxPresenter* presenter = GUI::Private::GetMessageBoxPresenter())
        presenter->ShowAsync(*this, box, std::move(onAnswer));
    else if (onAnswer)
        onAnswer(-1);
}

// Changes the factor between logical and device pixels for every window. Without a connection only
// the value is stored, for windows made later.
void CX11Backend::SetContentScale(double scale)
{
    // A scale that is no scale at all is none; others are kept within what can be drawn.
    scale = std::isfinite(scale) && scale > 0.0 ? std::clamp(scale, kMinContentScale, kMaxContentScale) : 1.0;
    if (scale == mContentScale)
        return;
    mContentScale = scale;
    if (!mConnection)
        return;
    // The windows keep their size in the toolkit's pixels: on the display they grow or shrink.
    for (auto& [id, record] : mWindows)
    {
        // Setting the unchanged logical frame again recomputes the device size and the surfaces
        // from the new scale. Neither call adds or removes a window, so the iteration stays valid.
        const SBackendRect frame = record.frame;
        SetWindowFrame(id, frame);
        SetHints(id, record);
    }
    xcb_flush(mConnection->Get());
}

// Moves a window under another one of this backend; its stored frame is from then on relative to
// the new parent. It stops counting as embedded or top-level, so later calls no longer write its
// size hints or opacity. Answers false for an unknown window or when the move would close a cycle.
bool CX11Backend::SetWindowParent(BackendWindow window, BackendWindow parent)
{
    CWindow* record = Find(window);
    if (record == nullptr || Find(parent) == nullptr || !mConnection)
        return false;
    // The server refuses a window under itself or its own descendant.
    int depth = 0;
    // The parent itself is tested first, so a window is also refused as its own parent. The depth
    // limit ends the climb even if the records should form a loop.
    for (BackendWindow up = parent; up != 0 && depth < 256; ++depth)
    {
        if (up == window)
            return false;
        const CWindow* above = Find(up);
        up = above != nullptr ? above->params.parent : 0;
    }
    record->params.parent = parent;
    record->params.foreignParent = 0;
    record->topLevel = false;
    const SBackendRect device = ToDeviceFrame(record->frame);
    // Positions are 16 bits wide in this request: the clamp turns 40000 into 32767, where a bare
    // cast would wrap to -25536.
    xcb_reparent_window(mConnection->Get(), static_cast<xcb_window_t>(window), static_cast<xcb_window_t>(parent),
                        static_cast<std::int16_t>(std::clamp(device.x, -32768, 32767)),
                        static_cast<std::int16_t>(std::clamp(device.y, -32768, 32767)));
    xcb_flush(mConnection->Get());
    return true;
}

void CX11Backend::SetWindowOpacity(BackendWindow window, double opacity)
{
    CWindow* record = Find(window);
    // The compositing manager reads the property on top-level windows only.
    if (record == nullptr || !record->topLevel || !mConnection)
        return;
    record->params.opacity = std::clamp(opacity, 0.0, 1.0);
    xcb_connection_t* c = mConnection->Get();
    const auto xid = static_cast<xcb_window_t>(window);
    const xcb_atom_t property = mConnection->GetAtoms().netWmWindowOpacity;
    // Full opacity means having no property, as in SetHints. The value stays in the record so that
    // SetHints can write it again.
    if (record->params.opacity >= 1.0)
        xcb_delete_property(c, xid, property);
    else
    {
        const auto value = static_cast<std::uint32_t>(record->params.opacity * 4294967295.0);
        ChangeProperty(c, xid, property, XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    xcb_flush(c);
}

// Converts a point from the window's logical coordinates to the screen's, in place. When it
// answers false, x and y are as they were.
bool CX11Backend::ToScreen(BackendWindow window, std::int32_t& x, std::int32_t& y)
{
    if (Find(window) == nullptr || !mConnection)
        return false;
    xcb_connection_t* c = mConnection->Get();
    // Embedded windows lie in a host's: only the server knows where that is.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, static_cast<xcb_window_t>(window), mConnection->GetScreen()->root,
                                  static_cast<std::int16_t>(std::clamp(ToDevice(x), -32768, 32767)),
                                  static_cast<std::int16_t>(std::clamp(ToDevice(y), -32768, 32767))),
        nullptr);
    KeepQueuedEvents();
    if (reply == nullptr)
        return false;
    x = FromDevice(reply->dst_x);
    y = FromDevice(reply->dst_y);
    std::free(reply);
    return true;
}

// Finds the top-level window around a window, also when that belongs to a host, by climbing the
// server's window tree. It prefers the outermost window carrying WM_STATE, which window managers
// put on client windows, and otherwise takes the child of the root. If the position or size cannot
// be read, frame is left alone and the id is still returned.
BackendWindow CX11Backend::GetTopLevelWindow(BackendWindow window, SBackendRect& frame)
{
    if (window == 0 || !mConnection)
        return 0;
    xcb_connection_t* c = mConnection->Get();
    static constexpr char kWmState[] = "WM_STATE";
    // The 1 asks for the atom only if it exists already: when nobody has made it, no window can
    // carry the property.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kWmState - 1, kWmState), nullptr);
    const xcb_atom_t wmState = atom != nullptr ? atom->atom : XCB_ATOM_NONE;
    std::free(atom);
    auto at = static_cast<xcb_window_t>(window);
    xcb_window_t client = XCB_WINDOW_NONE;
    xcb_window_t top = XCB_WINDOW_NONE;
    for (int depth = 0; depth < 64 && top == XCB_WINDOW_NONE; ++depth)
    {
        if (wmState != XCB_ATOM_NONE)
        {
            // Presence is all that matters, so one word is enough to ask for; a missing property
            // is answered with type none.
            xcb_get_property_reply_t* property =
                xcb_get_property_reply(c, xcb_get_property(c, 0, at, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
            // The climb goes on after a match, so an outer client window replaces an inner one:
            // from an embedded editor it ends at the host's window.
            if (property != nullptr && property->type != XCB_ATOM_NONE)
                client = at;
            std::free(property);
        }
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr);
        if (tree == nullptr)
            break;
        // Under a window manager that wraps its clients, this outermost window is the manager's
        // frame, which is why client is preferred below.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            top = at;
        at = tree->parent;
        std::free(tree);
    }
    KeepQueuedEvents();
    const xcb_window_t found = client != XCB_WINDOW_NONE ? client : top;
    if (found == XCB_WINDOW_NONE)
        return 0;
    // Geometry gives a position relative to the parent, so the place on the screen comes from
    // translating the window's own 0, 0 to the root.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, found), nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, found, mConnection->GetScreen()->root, 0, 0), nullptr);
    KeepQueuedEvents();
    if (geometry != nullptr && origin != nullptr)
        frame = SBackendRect{FromDevice(origin->dst_x), FromDevice(origin->dst_y), FromDevice(geometry->width),
                             FromDevice(geometry->height)};
    std::free(geometry);
    std::free(origin);
    return found;
}

// Rounds to the nearest pixel, halves away from zero: at scale 1.5, 3 becomes 4.5 and then 5, and
// -3 becomes -5. The clamp keeps the product within 32 bits before the cast.
std::int32_t CX11Backend::ToDevice(std::int32_t value) const
{
    return static_cast<std::int32_t>(std::lround(std::clamp(value * mContentScale, -1e9, 1e9)));
}

// Rounds down, so a device pixel maps to the logical pixel it begins in: at scale 1.5, 4 gives 2
// and -1 gives -1.
std::int32_t CX11Backend::FromDevice(std::int32_t value) const
{
    return static_cast<std::int32_t>(std::floor(value / mContentScale));
}

// Position and size are rounded separately, so a window's device size does not depend on where it
// lies: at scale 1.5 a width of 3 is 5 at any x.
SBackendRect CX11Backend::ToDeviceFrame(const SBackendRect& rect) const
{
    return {ToDevice(rect.x), ToDevice(rect.y), ToDevice(rect.width), ToDevice(rect.height)};
}

// Rounds to the nearest, which undoes ToDeviceFrame for scales of 1 and above. At 1.25, logical 1
// becomes 1 and comes back as 1, where FromDevice would give 0.
SBackendRect CX11Backend::FromDeviceFrame(const SBackendRect& rect) const
{
    const auto back = [this](std::int32_t value) {
        return static_cast<std::int32_t>(std::lround(value / mContentScale));
    };
    return {back(rect.x), back(rect.y), back(rect.width), back(rect.height)};
}

// Rounds outwards so that every device pixel the rectangle touches is covered: at scale 1.5, x 3
// with width 3 spans 4.5 to 9 and gives x 4, width 5. The far edge is computed from the unrounded
// sum, so neighbouring areas leave no gap.
SBackendRect CX11Backend::ToDeviceArea(const SBackendRect& rect) const
{
    const double s = mContentScale;
    const auto left = static_cast<std::int32_t>(std::floor(std::clamp(rect.x * s, -1e9, 1e9)));
    const auto top = static_cast<std::int32_t>(std::floor(std::clamp(rect.y * s, -1e9, 1e9)));
    const auto right = static_cast<std::int32_t>(std::ceil(std::clamp((double(rect.x) + rect.width) * s, -1e9, 1e9)));
    const auto bottom = static_cast<std::int32_t>(std::ceil(std::clamp((double(rect.y) + rect.height) * s, -1e9, 1e9)));
    return {left, top, right - left, bottom - top};
}

// Rounds outwards as well: at scale 1.5 the single device pixel at 4 spans 2.67 to 3.33 and gives
// x 2, width 2, covering both logical pixels it touches.
SBackendRect CX11Backend::FromDeviceArea(const SBackendRect& rect) const
{
    const double s = mContentScale;
    const auto left = static_cast<std::int32_t>(std::floor(rect.x / s));
    const auto top = static_cast<std::int32_t>(std::floor(rect.y / s));
    const auto right = static_cast<std::int32_t>(std::ceil((double(rect.x) + rect.width) / s));
    const auto bottom = static_cast<std::int32_t>(std::ceil((double(rect.y) + rect.height) / s));
    return {left, top, right - left, bottom - top};
}

} // namespace Velmor::Platform::X11
