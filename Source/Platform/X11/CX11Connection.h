#pragma once

#include <cstdint>
#include <memory>
#include <string>

typedef struct xcb_connection_t xcb_connection_t;
typedef struct _cairo_device cairo_device_t;
struct xcb_screen_t;
struct xcb_visualtype_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace Velmor::Platform::X11
{

/** Atoms every part of the backend uses, interned once per connection. */
struct SAtoms
{
    std::uint32_t wmProtocols = 0;
    std::uint32_t wmDeleteWindow = 0;
    std::uint32_t wmTakeFocus = 0;
    std::uint32_t netWmName = 0;
    std::uint32_t utf8String = 0;
    std::uint32_t netWmWindowType = 0;
    std::uint32_t netWmWindowTypeNormal = 0;
    std::uint32_t netWmWindowTypeDialog = 0;
    std::uint32_t netWmWindowTypeUtility = 0;
    std::uint32_t netWmWindowTypePopupMenu = 0;
    std::uint32_t netWmState = 0;
    std::uint32_t netWmStateAbove = 0;
    std::uint32_t netWmWindowOpacity = 0;
    std::uint32_t netWmPid = 0;
    std::uint32_t motifWmHints = 0;
    std::uint32_t xembed = 0;
    std::uint32_t xembedInfo = 0;
    std::uint32_t xdndAware = 0;
    std::uint32_t xdndEnter = 0;
    std::uint32_t xdndPosition = 0;
    std::uint32_t xdndStatus = 0;
    std::uint32_t xdndLeave = 0;
    std::uint32_t xdndDrop = 0;
    std::uint32_t xdndFinished = 0;
    std::uint32_t xdndSelection = 0;
    std::uint32_t xdndTypeList = 0;
    std::uint32_t xdndActionCopy = 0;
    std::uint32_t uriList = 0;
    std::uint32_t plainUTF8 = 0;
    std::uint32_t plain = 0;
    std::uint32_t incr = 0;
    std::uint32_t dropProperty = 0;
};

/** The module's one display connection. Opened on the main thread at first use and closed when
    the last holder lets it go; a broken connection is reported, never fatal to the host. */
class CX11Connection
{
public:
    /** The open connection, or a new one to the display named by DISPLAY; null when none can be
        opened. */
    static std::shared_ptr<CX11Connection> Acquire();
    /** True while some holder keeps the module's connection open. */
    static bool IsOpen();

    ~CX11Connection();
    CX11Connection(const CX11Connection&) = delete;
    CX11Connection& operator=(const CX11Connection&) = delete;

    xcb_connection_t* Get() const { return mConnection; }
    xcb_screen_t* GetScreen() const { return mScreen; }
    xcb_visualtype_t* GetVisual() const { return mVisual; }
    const SAtoms& GetAtoms() const { return mAtoms; }
    bool HasError() const;

    /** The keyboard state (null without the XKB extension) and the core device's id. */
    xkb_state* GetKeyboardState() const { return mKeyState; }
    std::int32_t GetKeyboardDevice() const { return mKeyDevice; }
    std::uint8_t GetXkbEventBase() const { return mXkbEventBase; }
    /** Reloads the keymap after the layout changed. */
    void ReloadKeymap();

    /** cairo keeps a device per connection, found again by the connection's address: it is
        finished before the connection closes, so that a later connection at the same address
        never meets the old one's screens. */
    void KeepCairoDevice(cairo_device_t* device);

    /** The themed cursor of a system cursor kind (0 to 13), loaded once. */
    std::uint32_t GetCursor(int kind);

private:
    CX11Connection() = default;
    bool Open();
    void InternAtoms();
    void SetUpKeyboard();

    xcb_connection_t* mConnection = nullptr;
    xcb_screen_t* mScreen = nullptr;
    xcb_visualtype_t* mVisual = nullptr;
    SAtoms mAtoms;
    xkb_context* mKeyContext = nullptr;
    xkb_keymap* mKeymap = nullptr;
    xkb_state* mKeyState = nullptr;
    std::int32_t mKeyDevice = -1;
    std::uint8_t mXkbEventBase = 0;
    void* mCursorContext = nullptr;
    cairo_device_t* mCairoDevice = nullptr;
    std::uint32_t mCursors[14] = {};
};

/** Interns an atom by name on a connection (0 when the server refuses). */
std::uint32_t InternAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false);
/** The name of an atom ("" when unknown). */
std::string GetAtomName(xcb_connection_t* connection, std::uint32_t atom);

} // namespace Velmor::Platform::X11
