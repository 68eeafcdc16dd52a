#pragma once

#include "Velmor/GUI/Private/IGUIClock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace Velmor::System
{
class IClipboard;
}

namespace Velmor::GUI::Private
{

/** A backend window: 0 is none. */
using BackendWindow = std::uint64_t;

/** Pixels, y growing downwards; a window's frame is in screen coordinates (or in its foreign
    parent's), everything else in the window's own. */
struct SBackendRect
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/** Bits of SBackendInput::modifiers, by modifier index: Alt (Mod1), Shift, Cmd (Super, Mod4),
    Ctrl (Control). */
enum : std::uint32_t
{
    kBackendModifierAlt = 1u << 0,
    kBackendModifierShift = 1u << 1,
    kBackendModifierCmd = 1u << 2,
    kBackendModifierCtrl = 1u << 3,
};

/** Bits of SBackendInput::buttons, by button index: left, right, middle. */
enum : std::uint32_t
{
    kBackendButtonLeft = 1u << 0,
    kBackendButtonRight = 1u << 1,
    kBackendButtonMiddle = 1u << 2,
};

/** Values of SBackendInput::editKey: editing keys the toolkit's virtual keys have no name for
    (their key is 38), which only the toolkit's own text fields take. */
enum EBackendEditKey : std::int32_t
{
    kBackendEditKeyNone = 0,
    kBackendEditKeyHome = 1,
    kBackendEditKeyEnd = 2,
};

enum class EBackendInput : std::int32_t
{
    kButtonDown,
    kButtonUp,
    kMotion,
    kWheel,
    kKeyDown,
    kKeyUp,
    kModifiers,    // modifiers holds the new set; the portable layer derives the key events
    kEnter,
    kLeave,
    kFocusIn,
    kFocusOut,
    kCloseRequest, // the user asked to close the window
    kFrameChanged, // rect holds the new frame
    kExpose,       // rect needs drawing
};

/** One time-stamped input event as a backend reports it. The backend counts no clicks: the
    portable layer does, for every backend alike. */
struct SBackendInput
{
    EBackendInput kind = EBackendInput::kMotion;
    BackendWindow window = 0;
    std::int64_t timeMs = 0; // on the backend's clock
    std::int32_t x = 0;      // window coordinates
    std::int32_t y = 0;
    std::int32_t button = -1;      // 0 left, 1 right, 2 middle, 3 any other
    std::uint32_t buttons = 0;     // held after the event
    std::uint32_t modifiers = 0;   // held after the event
    double wheelX = 0.0;
    double wheelY = 0.0;
    std::int32_t key = 38;         // the toolkit's virtual key (0 a character key, 38 none)
    std::u32string characters;     // what the key produced, as code points
    std::int32_t editKey = 0;      // EBackendEditKey
    SBackendRect rect;
};

/** A drag from another application over a window: moving over it, leaving it (or given up),
    dropped on it. */
enum class EBackendDrag : std::int32_t
{
    kOver,
    kLeave,
    kDrop,
};

class IBackendInputSink
{
public:
    virtual void OnBackendInput(const SBackendInput& input) = 0;
    /** A drag from another application at the point (window coordinates), offering the
        operations (DragDropOperation bits) and the data, in the toolkit's formats (while moving,
        the kinds offered may come without their bytes: other applications hand those only at
        the drop). Answers the operation the drop targets there take, 0 for none. */
    virtual std::int32_t OnBackendDrag(EBackendDrag, std::int32_t, std::int32_t, System::IClipboard&, std::int32_t)
    {
        return 0;
    }
    virtual ~IBackendInputSink() = default;
};

} // namespace Velmor::GUI::Private

namespace Velmor::GUI
{

/** The one way from a backend's input to the windows: each of its backend's windows the toolkit
    made is joined by the object that takes its input, and input for any other window is dropped.
    A modal scope (a menu, a message box, a chooser) pushes a sink that takes all input while it is
    on top, and pops it; the windows keep their places meanwhile. Every backend has one, made with
    it. [main thread] only. */
class CWindowRouter final : public Private::IBackendInputSink
{
public:
    /** The window's input goes to the target until it leaves; a window joined again changes
        hands. */
    void Join(Private::BackendWindow window, Private::IBackendInputSink& target)
    {
        if (window != 0)
            mWindows[window] = &target;
    }
    /** Nothing unless the target holds the window. */
    void Leave(Private::BackendWindow window, const Private::IBackendInputSink& target)
    {
        auto found = mWindows.find(window);
        if (found != mWindows.end() && found->second == &target)
            mWindows.erase(found);
    }
    Private::IBackendInputSink* GetTarget(Private::BackendWindow window) const
    {
        auto found = mWindows.find(window);
        return found == mWindows.end() ? nullptr : found->second;
    }
    void PushModal(Private::IBackendInputSink& sink) { mModal.push_back(&sink); }
    /** The sink leaves the stack wherever it is (scopes may end out of order when one of them is
        torn down early). */
    void PopModal(const Private::IBackendInputSink& sink)
    {
        auto found = std::find(mModal.rbegin(), mModal.rend(), &sink);
        if (found != mModal.rend())
            mModal.erase(std::next(found).base());
    }
    Private::IBackendInputSink* GetModal() const { return mModal.empty() ? nullptr : mModal.back(); }
    /** Whether the input for the window goes anywhere. */
    bool Routes(Private::BackendWindow window) const { return !mModal.empty() || mWindows.count(window) != 0; }

    /** The held buttons and modifiers, and the window and point of the pointer, as the last
        input left them (what scripts read as the live state). */
    struct SInputState
    {
        Private::BackendWindow window = 0;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t buttons = 0;
        std::uint32_t modifiers = 0;
        /** The button of the last press or release (-1 before any), with the modifiers then. */
        std::int32_t lastButton = -1;
        std::uint32_t lastButtonModifiers = 0;
    };
    const SInputState& GetInputState() const { return mInputState; }

    /** Whoever a key reached and did not use it says so here: a host that handed us the key asks
        whether the count moved, and keeps the key when it did. */
    void NoteUnusedKey() { ++mUnusedKeys; }
    std::uint64_t GetUnusedKeyCount() const { return mUnusedKeys; }

    void OnBackendInput(const Private::SBackendInput& input) override
    {
        NoteInputState(input);
        // Looked up for each input: a handler may close windows or end the modal scope.
        if (Private::IBackendInputSink* sink = GetModal())
            sink->OnBackendInput(input);
        else if (Private::IBackendInputSink* target = GetTarget(input.window))
            target->OnBackendInput(input);
    }

    /** A drag from another application over the window, to the window's target (see
        IBackendInputSink::OnBackendDrag). While a modal scope is on top, the windows below take
        no drop: the target is left instead. */
    std::int32_t RouteDrag(Private::BackendWindow window, Private::EBackendDrag kind, std::int32_t x, std::int32_t y,
                           System::IClipboard& data, std::int32_t offered)
    {
        Private::IBackendInputSink* target = GetTarget(window);
        if (target == nullptr)
            return 0;
        if (GetModal() != nullptr)
        {
            target->OnBackendDrag(Private::EBackendDrag::kLeave, x, y, data, offered);
            return 0;
        }
        return target->OnBackendDrag(kind, x, y, data, offered);
    }

    /** Pushes the sink for its lifetime. */
    class CModalScope
    {
    public:
        CModalScope(CWindowRouter& router, Private::IBackendInputSink& sink) : mRouter(router), mSink(sink)
        {
            mRouter.PushModal(mSink);
        }
        ~CModalScope() { mRouter.PopModal(mSink); }
        CModalScope(const CModalScope&) = delete;
        CModalScope& operator=(const CModalScope&) = delete;

    private:
        CWindowRouter& mRouter;
        Private::IBackendInputSink& mSink;
    };

private:
    void NoteInputState(const Private::SBackendInput& input)
    {
        using Private::EBackendInput;
        switch (input.kind)
        {
        case EBackendInput::kButtonDown:
        case EBackendInput::kButtonUp:
            mInputState.lastButton = input.button;
            mInputState.lastButtonModifiers = input.modifiers;
            [[fallthrough]];
        case EBackendInput::kMotion:
        case EBackendInput::kWheel:
        case EBackendInput::kEnter:
            mInputState.window = input.window;
            mInputState.x = input.x;
            mInputState.y = input.y;
            [[fallthrough]];
        case EBackendInput::kKeyDown:
        case EBackendInput::kKeyUp:
        case EBackendInput::kModifiers:
            mInputState.buttons = input.buttons;
            mInputState.modifiers = input.modifiers;
            break;
        default:
            break;
        }
    }

    std::map<Private::BackendWindow, Private::IBackendInputSink*> mWindows;
    std::vector<Private::IBackendInputSink*> mModal;
    SInputState mInputState;
    std::uint64_t mUnusedKeys = 0;
};

} // namespace Velmor::GUI

namespace Velmor::GUI::Private
{

struct SBackendWindowParams
{
    SBackendRect frame;
    /** A window of the backend to be a child of (0: none). */
    BackendWindow parent = 0;
    /** A foreign native window to embed into, such as a host's editor window (0: none). */
    std::uintptr_t foreignParent = 0;
    bool decorated = true;
    std::string title;
    /** The window this one stays above and closes with (a dialog's owner; 0: none). */
    BackendWindow owner = 0;
    /** 0 normal, 1 dialog, 2 utility panel, 3 pop-up (menus, lists: no decoration, no window
        manager, never takes the focus from its owner). */
    std::int32_t type = 0;
    /** Decorations and actions: titled 1, closable 2, miniaturizable 4, resizable 8, utility 16;
        -1 takes them from decorated. */
    std::int32_t styleMask = -1;
    bool onTop = false;
    double opacity = 1.0;
};

struct SBackendMessageBox
{
    std::int32_t kind = 0; // 0 none, 1 information, 2 error, 3 warning
    std::string title;
    std::string text;
    std::vector<std::string> buttons; // at most four are shown
    std::int32_t timeoutSeconds = 0;  // below 1: none
};

/** A backend's null windows: windows standing for no real content, in which (or owned by which)
    no other window may be made. */
class CNullWindowMarks
{
public:
    void Set(BackendWindow window, bool isNull)
    {
        if (isNull && window != 0)
            mWindows.insert(window);
        else
            mWindows.erase(window);
    }
    bool Is(BackendWindow window) const { return window != 0 && mWindows.count(window) != 0; }
    /** The window to be made would lie in, or belong to, a null window. */
    bool Refuses(const SBackendWindowParams& params) const
    {
        return Is(params.parent) || Is(params.owner) || Is(static_cast<BackendWindow>(params.foreignParent));
    }

private:
    std::set<BackendWindow> mWindows;
};

/** Of the monitors' rectangles, the one holding the point (the first, where they overlap), else
    the one nearest to it; the screen when there are none. */
inline SBackendRect MonitorAt(const std::vector<SBackendRect>& monitors, std::int32_t x, std::int32_t y,
                              const SBackendRect& screen)
{
    // A point in a gap between monitors of different sizes still opens on the one beside it.
    const SBackendRect* nearest = nullptr;
    std::int64_t nearestDistance = 0;
    for (const SBackendRect& monitor : monitors)
    {
        if (monitor.width <= 0 || monitor.height <= 0)
            continue;
        const std::int64_t right = std::int64_t(monitor.x) + monitor.width - 1;
        const std::int64_t bottom = std::int64_t(monitor.y) + monitor.height - 1;
        const std::int64_t dx = x < monitor.x ? std::int64_t(monitor.x) - x : (x > right ? x - right : 0);
        const std::int64_t dy = y < monitor.y ? std::int64_t(monitor.y) - y : (y > bottom ? y - bottom : 0);
        const std::int64_t distance = dx * dx + dy * dy;
        if (nearest == nullptr || distance < nearestDistance)
        {
            nearest = &monitor;
            nearestDistance = distance;
        }
    }
    return nearest != nullptr ? *nearest : screen;
}

/** What the toolkit needs of a display system. Called on the [main thread] only. */
class IGUIBackend
{
public:
    /** 0 when the window cannot be made. */
    virtual BackendWindow CreateWindow(const SBackendWindowParams& params) = 0;
    virtual void DestroyWindow(BackendWindow window) = 0;
    virtual bool IsWindow(BackendWindow window) = 0;
    virtual void SetWindowFrame(BackendWindow window, const SBackendRect& frame) = 0;
    virtual SBackendRect GetWindowFrame(BackendWindow window) = 0;
    virtual void ShowWindow(BackendWindow window, bool show) = 0;
    virtual bool IsWindowShown(BackendWindow window) = 0;
    virtual void SetWindowTitle(BackendWindow window, const std::string& title) = 0;
    virtual void RaiseWindow(BackendWindow window) = 0;
    virtual void FocusWindow(BackendWindow window) = 0;
    /** The window's back buffer: a 32-bit premultiplied ARGB cairo image surface of the window's
        size, owned by the backend and replaced when the window is resized. */
    virtual cairo_surface_t* GetBackBuffer(BackendWindow window) = 0;
    /** Shows the drawn rectangles of the back buffer on the screen. */
    virtual void Present(BackendWindow window, const SBackendRect* rects, int count) = 0;
    virtual void SetCursor(BackendWindow window, std::int32_t kind) = 0;
    virtual SBackendRect GetScreenBounds() = 0;
    /** The monitor holding the screen point, or the one nearest to it; the whole screen where
        the display tells no monitors apart. What pop-ups are kept inside. */
    virtual SBackendRect GetMonitorBounds(std::int32_t x, std::int32_t y)
    {
        (void)x;
        (void)y;
        return GetScreenBounds();
    }
    /** The answered button index, -1 when closed without one or timed out, 0 without buttons. */
    virtual std::int32_t ShowMessageBox(const SBackendMessageBox& box) = 0;
    /** Shows the box and returns; onAnswer (may be empty) gets what ShowMessageBox would answer
        once the box closed, on the run loop. Here: answered at once, as ShowMessageBox answers. */
    virtual void ShowMessageBoxAsync(const SBackendMessageBox& box, std::function<void(std::int32_t)> onAnswer)
    {
        const std::int32_t answer = ShowMessageBox(box);
        if (onAnswer)
            onAnswer(answer);
    }
    /** Where the backend hands its input, the windows join and modal scopes push. */
    virtual CWindowRouter& GetRouter() = 0;
    /** The descriptor the run loop watches for display events (-1: none), and the call that
        reads them and hands them to the router. */
    virtual int GetDescriptor() = 0;
    virtual void DispatchEvents() = 0;
    virtual IGUIClock& GetClock() = 0;
    /** The window the given one lies in (0: a top-level or foreign-parented window, or none). */
    virtual BackendWindow GetParentWindow(BackendWindow) { return 0; }
    /** The window of ours the given one lies in: its parent, or the window of ours it was made
        in as in another application's (a skin's view inside a dialog of ours); 0 for none. What
        a modal window asks to tell its own input from that of the windows below it. */
    virtual BackendWindow GetHoldingWindow(BackendWindow window) { return GetParentWindow(window); }
    /** GetHoldingWindow of a window of the backend made with the parameters. */
    BackendWindow GetHoldingWindowOf(const SBackendWindowParams& params)
    {
        if (params.parent != 0)
            return params.parent;
        const auto foreign = static_cast<BackendWindow>(params.foreignParent);
        return foreign != 0 && IsWindow(foreign) ? foreign : 0;
    }
    /** The windows lying directly in the given one, bottom to top, also those made by others
        (such as a hosted plug-in's editor). */
    virtual std::vector<BackendWindow> GetChildWindows(BackendWindow) { return {}; }
    /** Moves the window into another of the backend's, keeping its frame's origin (now in the new
        parent's coordinates). False when the backend cannot, when either window is unknown, or
        when the parent lies in the window itself. */
    virtual bool SetWindowParent(BackendWindow, BackendWindow) { return false; }
    /** A null window stands for no real content: CreateWindow refuses to make a window in it or
        owned by it. The mark goes with the window. */
    virtual void SetNullWindow(BackendWindow, bool) {}
    virtual bool IsNullWindow(BackendWindow) { return false; }
    /** Whether something outside the toolkit has invalidated areas drawn, as a display system's
        update cycle does (here: whoever calls the windows' Redraw). Without one, the toolkit's
        windows redraw what was invalidated from their thread's run loop, at most once a turn. */
    virtual bool HasDisplayCycle() { return true; }
    // What the toolkit's own pop-ups and modal windows need (menus, message boxes, choosers).
    /** Opens the display now; false when there is none. */
    virtual bool Connect() { return true; }
    /** A point of the window on the screen; false (and the point as it was) without the window. */
    virtual bool ToScreen(BackendWindow, std::int32_t&, std::int32_t&) { return false; }
    /** While a pop-up is open: pointer events over the backend's windows go to them, anywhere
        else to the given window, and every key to it; until ReleaseInput. */
    virtual void GrabInput(BackendWindow) {}
    /** The keyboard focus, where it is in the window or a window inside it, goes back to the
        window that had it before we took it, else to the top-level window holding the window
        (a host's, for an embedded editor that took it for a text field). */
    virtual void ReleaseFocus(BackendWindow) {}
    virtual void ReleaseInput() {}
    /** A top-level window's opacity on the screen (0 … 1); a window inside another (a host's) has
        none of its own, and a backend without a compositor shows it opaque. */
    virtual void SetWindowOpacity(BackendWindow, double) {}
    /** The top-level window holding the given one, another application's too (a host's window
        holding an editor): what a dialog of the window is transient for and centred on; its
        frame on the screen. 0 (frame unchanged) when unknown. Here: the outermost of the
        backend's windows holding it. */
    virtual BackendWindow GetTopLevelWindow(BackendWindow window, SBackendRect& frame)
    {
        if (window == 0 || !IsWindow(window))
            return 0;
        BackendWindow top = window;
        for (BackendWindow up = GetParentWindow(top); up != 0; up = GetParentWindow(up))
            top = up;
        frame = GetWindowFrame(top);
        return top;
    }
    virtual ~IGUIBackend() = default;
};

} // namespace Velmor::GUI::Private
