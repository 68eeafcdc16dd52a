#pragma once

#include "Platform/X11/SelectionData.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <deque>
#include <map>
#include <string>
#include <vector>
#include <memory>

typedef struct xcb_connection_t xcb_connection_t;

namespace Velmor::Core
{
class IMessageLog;
}

namespace Velmor::Platform::X11
{

class CX11Connection;
using GUI::Private::BackendWindow;
using GUI::Private::SBackendInput;
using GUI::Private::SBackendRect;

/** Receives drops from other applications (XDND) on the backend's windows. */
class IX11DropSink
{
public:
    /** Whether a drop offering files, text or both would be taken at the point (window
        coordinates). */
    virtual bool OnDragOver(BackendWindow window, std::int32_t x, std::int32_t y, bool files, bool text) = 0;
    virtual void OnDragLeave(BackendWindow window) = 0;
    /** The dropped local files (only "file:" URIs of this host) or, without files, the text.
        Answers whether it was taken (the source learns it). */
    virtual bool OnDrop(BackendWindow window, std::int32_t x, std::int32_t y, const std::vector<std::string>& files,
                        const std::string& text) = 0;
    virtual ~IX11DropSink() = default;
};

/** The steady clock in milliseconds. */
class CSteadyClock final : public GUI::Private::IGUIClock
{
public:
    std::int64_t GetNowMs() override;
};

/** Windows on an X display through XCB. A backend window is the X window's id. The module's
    connection opens with the first window and closes with the last. The backend runs no loop of
    its own: whoever drives the main thread watches GetDescriptor and calls DispatchEvents. */
class CX11Backend final : public GUI::Private::IGUIBackend
{
public:
    CX11Backend();
    ~CX11Backend() override;
    CX11Backend(const CX11Backend&) = delete;
    CX11Backend& operator=(const CX11Backend&) = delete;

    /** Opens the display now; false when there is none. */
    bool Connect() override;

    BackendWindow CreateWindow(const GUI::Private::SBackendWindowParams& params) override;
    void SetNullWindow(BackendWindow window, bool isNull) override { mNullWindows.Set(window, isNull); }
    bool IsNullWindow(BackendWindow window) override { return mNullWindows.Is(window); }
    void DestroyWindow(BackendWindow window) override;
    bool IsWindow(BackendWindow window) override;
    void SetWindowFrame(BackendWindow window, const SBackendRect& frame) override;
    SBackendRect GetWindowFrame(BackendWindow window) override;
    void ShowWindow(BackendWindow window, bool show) override;
    bool IsWindowShown(BackendWindow window) override;
    void SetWindowTitle(BackendWindow window, const std::string& title) override;
    void RaiseWindow(BackendWindow window) override;
    void FocusWindow(BackendWindow window) override;
    cairo_surface_t* GetBackBuffer(BackendWindow window) override;
    void Present(BackendWindow window, const SBackendRect* rects, int count) override;
    void SetCursor(BackendWindow window, std::int32_t kind) override;
    SBackendRect GetScreenBounds() override;
    /** The RandR monitor holding the point (or nearest to it); the whole screen without them. */
    SBackendRect GetMonitorBounds(std::int32_t x, std::int32_t y) override;
    /** Through the message box presenter of the GUI services: X has no boxes of its own. */
    std::int32_t ShowMessageBox(const GUI::Private::SBackendMessageBox& box) override;
    void ShowMessageBoxAsync(const GUI::Private::SBackendMessageBox& box,
                             std::function<void(std::int32_t)> onAnswer) override;
    GUI::CWindowRouter& GetRouter() override { return mRouter; }
    /** One descriptor for everything: the display connection and the events the backend read
        while it waited for replies. Stays the same while the connection closes and reopens. */
    int GetDescriptor() override { return mEpoll; }
    void DispatchEvents() override;
    GUI::Private::IGUIClock& GetClock() override { return mClock; }
    /** Nothing on X asks for redraws but exposures: the toolkit redraws from its run loop. */
    bool HasDisplayCycle() override { return false; }
    /** Both windows must be ours; the window becomes a child (no longer managed). */
    bool SetWindowParent(BackendWindow window, BackendWindow parent) override;

    /** A key a host hands over while our embedded window lacks the X focus (a VST3 view's
        onKeyDown and onKeyUp): the host's key code and modifier bits. Answers whether we used
        it; a key nobody used (a knob has no use for Space) is the host's to act on. */
    bool HandleHostKey(BackendWindow window, bool down, char16_t character, std::int16_t keyCode,
                       std::int16_t modifiers);
    /** Drops from other applications go here (null: none are taken). */
    void SetDropSink(IX11DropSink* sink) { mDropSink = sink; }
    IX11DropSink* GetDropSink() const { return mDropSink; }

    static constexpr double kMinContentScale = 0.25;
    static constexpr double kMaxContentScale = 8.0;
    /** The host's content scale, the device scale the toolkit draws at (1 by default, also for
        zero, negative and not finite scales; others are clamped to kMinContentScale ...
        kMaxContentScale). The toolkit's pixels stay what they are: windows, back buffers and input
        on the display are that many device pixels to one of the toolkit's, and the back buffers
        carry it as cairo's device scale. Windows made already follow at once. A back buffer above
        the graphics layer's bitmap bound in bytes is not made: such a window shows nothing. */
    void SetContentScale(double scale);
    double GetContentScale() const { return mContentScale; }

    /** A point of the window (in the toolkit's pixels) on the screen; false (and the point as it
        was) without the window or the display. */
    bool ToScreen(BackendWindow window, std::int32_t& x, std::int32_t& y) override;
    /** Asks the server: the window manager's client window holding the window (the one with
        WM_STATE nearest the root), else the root's child holding it. */
    BackendWindow GetTopLevelWindow(BackendWindow window, GUI::Private::SBackendRect& frame) override;
    /** Grabs the X pointer and keyboard for the window. */
    void GrabInput(BackendWindow window) override;
    void ReleaseFocus(BackendWindow window) override;
    BackendWindow GetHoldingWindow(BackendWindow window) override;
    void ReleaseInput() override;
    void SetWindowOpacity(BackendWindow window, double opacity) override;

    /** X errors of requests on our connection (windows of a hosted editor inside ours may go
        under our feet) are never fatal: each is counted and written to the log (type 1), or to
        the standard error stream without one. The log is borrowed (null: none). */
    void SetErrorLog(Core::IMessageLog* log) { mErrorLog = log; }
    int GetErrorCount() const { return mErrorCount; }

    /** For tests and the clipboard: the open connection, or null. */
    xcb_connection_t* GetConnection() const;
    int GetWindowCount() const { return static_cast<int>(mWindows.size()); }

private:
    struct CWindow
    {
        GUI::Private::SBackendWindowParams params;
        SBackendRect frame;
        bool shown = false;
        bool topLevel = true;
        cairo_surface_t* backBuffer = nullptr;
        cairo_surface_t* target = nullptr;
        /** Who had the keyboard when the window took it (another application's window too). */
        std::uint32_t focusReturn = 0;
        /** Asked for the keyboard before the server showed it (a window manager maps a new
            window later): it takes it once shown. */
        bool focusWhenShown = false;
    };

    CWindow* Find(BackendWindow window);
    /** The window holding the X keyboard focus (0 for none or the pointer's). */
    std::uint32_t GetInputFocus();
    /** Whether the focus window is the window or inside it. */
    bool HoldsFocus(BackendWindow window, std::uint32_t focus);
    /** Gives the keyboard back out of the window that holds it (see ReleaseFocus). */
    void ReturnFocus(BackendWindow window, const CWindow& record);
    /** Sets the X focus on the window; false while the server cannot (not viewable yet). */
    bool TrySetFocus(BackendWindow window, CWindow& record);
    void FocusOnClick(BackendWindow window);
    void SetHints(BackendWindow id, const CWindow& window);
    void SetSizeHints(BackendWindow id, const CWindow& window);
    void SetEmbedInfo(BackendWindow id, bool mapped);
    void ResizeSurfaces(BackendWindow id, CWindow& window);
    void ReleaseSurfaces(CWindow& window);
    /** An xcb_generic_event_t. */
    void Translate(const void* event);
    /** An xcb_generic_error_t. */
    void NoteError(const void* error);
    /** Positions of the display's events are in device pixels: the toolkit gets its own. */
    void Deliver(SBackendInput& input);
    // Between the toolkit's pixels and the display's device pixels at the content scale: frames
    // rounded, drawn areas widened to whole pixels, positions rounded down.
    std::int32_t ToDevice(std::int32_t value) const;
    std::int32_t FromDevice(std::int32_t value) const;
    SBackendRect ToDeviceFrame(const SBackendRect& rect) const;
    SBackendRect FromDeviceFrame(const SBackendRect& rect) const;
    SBackendRect ToDeviceArea(const SBackendRect& rect) const;
    SBackendRect FromDeviceArea(const SBackendRect& rect) const;
    /** Focus, exposure, frame and close notices: a kind, a window and a rectangle. */
    void DeliverWindowEvent(GUI::Private::EBackendInput kind, BackendWindow window, const SBackendRect& rect = {});
    std::int64_t ToClock(std::uint32_t serverTime);
    /** Window, time, position, modifiers and buttons of the core pointer and key events. */
    template <class TEvent>
    void ReadPointerFields(const TEvent& event, SBackendInput& input)
    {
        input.window = event.event;
        input.timeMs = ToClock(event.time);
        input.x = event.event_x;
        input.y = event.event_y;
        input.modifiers = GetModifiersOfState(event.state);
        input.buttons = GetButtonsOfState(event.state);
    }
    static std::uint32_t GetModifiersOfState(std::uint16_t state);
    static std::uint32_t GetButtonsOfState(std::uint16_t state);
    /** Moves events XCB read during a reply wait into our queue and signals the descriptor. */
    void KeepQueuedEvents();
    void CloseConnectionIfUnused();
    void HandleDragMessage(const void* message);
    void HandleDropData(const void* notify);
    /** The next chunk of an incremental drop. */
    void HandleDropChunk(const void* notify);
    /** Hands what was dropped (read false: nothing usable) to the sink and tells the source. */
    void FinishDrop(bool read, const std::string& bytes, std::uint32_t type, std::uint32_t target);
    /** An incremental drop whose source went quiet for too long is given up. */
    void CheckDropTimeout();
    void SendToDragSource(std::uint32_t type, std::uint32_t flags, std::uint32_t action);
    void EndDrag();

    /** The drag of another application over one of our windows. */
    struct CDrag
    {
        BackendWindow window = 0;
        std::uint32_t source = 0;
        int version = 0;
        bool files = false;
        bool text = false;
        bool textIsUTF8 = false;
        bool accepted = false;
        bool dropping = false;
        std::int32_t x = 0;
        std::int32_t y = 0;
        // An incremental answer being collected: the target asked for and the last progress.
        std::shared_ptr<CIncrementalReceiver> incremental;
        std::uint32_t target = 0;
        std::int64_t lastChunkMs = 0;
    };

    std::shared_ptr<CX11Connection> mConnection;
    std::map<BackendWindow, CWindow> mWindows;
    GUI::Private::CNullWindowMarks mNullWindows;
    std::deque<void*> mQueued; // events read ahead, freed with free()
    GUI::CWindowRouter mRouter;
    IX11DropSink* mDropSink = nullptr;
    Core::IMessageLog* mErrorLog = nullptr;
    int mErrorCount = 0;
    CDrag mDrag;
    CSteadyClock mClock;
    int mEpoll = -1;
    int mSignal = -1;
    int mWatchedFd = -1;
    double mContentScale = 1.0;
    std::int64_t mTimeOffset = 0;
    std::uint32_t mLastServerTime = 0;
    bool mHasServerTime = false;
    std::int64_t mServerTimeHigh = 0;
};

} // namespace Velmor::Platform::X11
