/*
 * Keeps a windowing backend in memory: windows are records with a frame, a parent and a cairo
 * image to draw in. Calls find their record by id, and an unknown id is ignored or gives an empty
 * result. Focus is a single id; each window remembers whom it took the focus from, and FocusOutOf
 * uses that when the window releases it or is destroyed. Input waits in a queue until
 * DispatchEvents hands it to the router, while presented areas, raises, cursors and message boxes
 * are just recorded.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"

#include <algorithm>
#include <cairo.h>

namespace Velmor::Platform::HeadlessGUI
{

namespace
{
// The same bound the graphics layer puts on bitmaps: a larger window gets no back buffer.
constexpr std::int32_t kMaxBackBufferSide = 16384;
} // namespace

CHeadlessBackend::CHeadlessBackend() = default;

CHeadlessBackend::~CHeadlessBackend()
{
    for (auto& entry : mWindows)
        if (entry.second.backBuffer != nullptr)
            cairo_surface_destroy(entry.second.backBuffer);
}

CHeadlessBackend::CWindow* CHeadlessBackend::Find(BackendWindow window)
{
    auto found = mWindows.find(window);
    return found == mWindows.end() ? nullptr : &found->second;
}

const CHeadlessBackend::CWindow* CHeadlessBackend::FindWindow(BackendWindow window) const
{
    auto found = mWindows.find(window);
    return found == mWindows.end() ? nullptr : &found->second;
}

// Gives the window an image of its frame's size. An equal size keeps the surface and its pixels,
// so a mere move loses nothing drawn; another size destroys it, and a pointer taken from
// GetBackBuffer earlier must not be used again.
void CHeadlessBackend::ResizeBackBuffer(CWindow& window)
{
    const std::int32_t width = window.frame.width;
    const std::int32_t height = window.frame.height;
    if (window.backBuffer != nullptr && cairo_image_surface_get_width(window.backBuffer) == width &&
        cairo_image_surface_get_height(window.backBuffer) == height)
        return;
    if (window.backBuffer != nullptr)
        cairo_surface_destroy(window.backBuffer);
    // Cleared before the size checks, so a refused size or a failed allocation leaves null and not
    // the surface just destroyed. A side of 16384 still passes, 16385 does not.
    window.backBuffer = nullptr;
    if (width <= 0 || height <= 0 || width > kMaxBackBufferSide || height > kMaxBackBufferSide)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return;
    }
    window.backBuffer = surface;
}

BackendWindow CHeadlessBackend::CreateWindow(const GUI::Private::SBackendWindowParams& params)
{
    if (mNullWindows.Refuses(params))
        return 0;
    if (params.parent != 0 && Find(params.parent) == nullptr)
        return 0;
    const BackendWindow id = ++mLastWindow;
    CWindow& window = mWindows[id];
    window.params = params;
    window.frame = params.frame;
    window.title = params.title;
    ResizeBackBuffer(window);
    return id;
}

void CHeadlessBackend::DestroyWindow(BackendWindow window)
{
    mNullWindows.Set(window, false);
    // Children go with their parent, as on a display server.
    std::vector<BackendWindow> children;
    // Only ids are gathered here: the recursive calls erase from mWindows, which must not happen
    // under this loop.
    for (const auto& entry : mWindows)
        if (entry.second.params.parent == window)
            children.push_back(entry.first);
    for (BackendWindow child : children)
        DestroyWindow(child);
    auto found = mWindows.find(window);
    if (found == mWindows.end())
        return;
    if (found->second.backBuffer != nullptr)
        cairo_surface_destroy(found->second.backBuffer);
    // Settled before the record is erased, since FocusOutOf reads it. If 5 took the focus from 3,
    // destroying 5 gives it back to 3, or to none (0) when 3 is neither a window here nor foreign.
    if (mFocused == window)
    {
        // The keyboard goes back where it came from while that is still there.
        const BackendWindow back = FocusOutOf(window);
        mFocused = back != window && (Find(back) != nullptr || IsForeign(back)) ? back : 0;
    }
    mWindows.erase(found);
    // Input still queued for the window is dropped with it.
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(),
                                [window](const SBackendInput& input) { return input.window == window; }),
                 mQueue.end());
}

BackendWindow CHeadlessBackend::GetParentWindow(BackendWindow window)
{
    const CWindow* record = Find(window);
    return record != nullptr ? record->params.parent : 0;
}

BackendWindow CHeadlessBackend::GetHoldingWindow(BackendWindow window)
{
    const CWindow* record = Find(window);
    return record != nullptr ? GetHoldingWindowOf(record->params) : 0;
}

std::vector<BackendWindow> CHeadlessBackend::GetChildWindows(BackendWindow window)
{
    // Made later lies above: ids grow with creation.
    std::vector<BackendWindow> children;
    if (window != 0)
        for (const auto& entry : mWindows)
            if (entry.second.params.parent == window)
                children.push_back(entry.first);
    return children;
}

bool CHeadlessBackend::SetWindowParent(BackendWindow window, BackendWindow parent)
{
    CWindow* record = Find(window);
    if (record == nullptr || Find(parent) == nullptr)
        return false;
    // A window cannot lie in itself, nor in a window inside it.
    for (BackendWindow up = parent; up != 0; up = GetParentWindow(up))
        if (up == window)
            return false;
    // The frame stays as it was, so the same x and y now count from the new parent.
    record->params.parent = parent;
    record->params.foreignParent = 0;
    return true;
}

// Adds to x and y the origins of the window and its parents, then the known origin of a foreign
// parent. For a child at 10,20 in a window at 100,50 whose foreign parent lies at 5,5, the point
// 1,1 becomes 116,76. An unknown window leaves both unchanged.
bool CHeadlessBackend::ToScreen(BackendWindow window, std::int32_t& x, std::int32_t& y)
{
    if (Find(window) == nullptr)
        return false;
    for (BackendWindow at = window; at != 0; at = GetParentWindow(at))
    {
        const CWindow* record = Find(at);
        if (record == nullptr)
            break;
        x += record->frame.x;
        y += record->frame.y;
        if (record->params.parent == 0 && record->params.foreignParent != 0)
        {
            auto foreign = mForeignOrigins.find(record->params.foreignParent);
            if (foreign != mForeignOrigins.end())
            {
                x += foreign->second.first;
                y += foreign->second.second;
            }
        }
    }
    return true;
}

void CHeadlessBackend::SetWindowOpacity(BackendWindow window, double opacity)
{
    CWindow* record = Find(window);
    if (record != nullptr && record->params.parent == 0 && record->params.foreignParent == 0)
        record->params.opacity = std::clamp(opacity, 0.0, 1.0);
}

bool CHeadlessBackend::IsWindow(BackendWindow window)
{
    return Find(window) != nullptr;
}

void CHeadlessBackend::SetWindowFrame(BackendWindow window, const SBackendRect& frame)
{
    if (CWindow* record = Find(window))
    {
        record->frame = frame;
        ResizeBackBuffer(*record);
    }
}

SBackendRect CHeadlessBackend::GetWindowFrame(BackendWindow window)
{
    CWindow* record = Find(window);
    return record != nullptr ? record->frame : SBackendRect{};
}

SBackendRect CHeadlessBackend::GetMonitorBounds(std::int32_t x, std::int32_t y)
{
    return GUI::Private::MonitorAt(mMonitors, x, y, mScreen);
}

void CHeadlessBackend::ShowWindow(BackendWindow window, bool show)
{
    if (CWindow* record = Find(window))
        record->shown = show;
}

bool CHeadlessBackend::IsWindowShown(BackendWindow window)
{
    CWindow* record = Find(window);
    return record != nullptr && record->shown;
}

void CHeadlessBackend::SetWindowTitle(BackendWindow window, const std::string& title)
{
    if (CWindow* record = Find(window))
        record->title = title;
}

void CHeadlessBackend::RaiseWindow(BackendWindow window)
{
    if (CWindow* record = Find(window))
        ++record->raises;
}

void CHeadlessBackend::FocusWindow(BackendWindow window)
{
    CWindow* record = Find(window);
    // A window that already has the focus stops here; going on would record it as its own place to
    // return to and lose the real one.
    if (record == nullptr || mFocused == window)
        return;
    record->focusReturn = mFocused;
    mFocused = window;
}

void CHeadlessBackend::ReleaseFocus(BackendWindow window)
{
    if (Find(window) == nullptr)
        return;
    // Only where the focus is in the window.
    BackendWindow inside = mFocused;
    while (inside != 0 && inside != window)
        inside = GetHoldingWindow(inside);
    if (inside == 0)
        return;
    mFocused = FocusOutOf(window);
}

bool CHeadlessBackend::IsForeign(BackendWindow window) const
{
    if (mForeignFocus.count(window) != 0)
        return true;
    return std::any_of(mWindows.begin(), mWindows.end(),
                       [window](const auto& entry) { return entry.second.params.foreignParent == window; });
}

// Picks who gets the focus when the window gives it up: first the one it was taken from, then the
// foreign window holding its top-level window, then that top-level window itself, else 0. It
// changes nothing; the callers set mFocused.
BackendWindow CHeadlessBackend::FocusOutOf(BackendWindow window)
{
    const CWindow* record = Find(window);
    if (record == nullptr)
        return 0;
    if (record->focusReturn != 0 && record->focusReturn != window)
        return record->focusReturn;
    // The outermost window of ours, or the foreign one holding it (a host's).
    SBackendRect frame{};
    const BackendWindow top = GetTopLevelWindow(window, frame);
    const CWindow* outer = Find(top);
    if (outer != nullptr && outer->params.foreignParent != 0)
        return static_cast<BackendWindow>(outer->params.foreignParent);
    return top != window ? top : 0;
}

// The surface stays owned by the record; it is null after a refused size.
cairo_surface_t* CHeadlessBackend::GetBackBuffer(BackendWindow window)
{
    CWindow* record = Find(window);
    return record != nullptr ? record->backBuffer : nullptr;
}

void CHeadlessBackend::Present(BackendWindow window, const SBackendRect* rects, int count)
{
    CWindow* record = Find(window);
    if (record == nullptr || rects == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        record->presented.push_back(rects[i]);
}

void CHeadlessBackend::SetCursor(BackendWindow window, std::int32_t kind)
{
    if (CWindow* record = Find(window))
        record->cursor = kind;
}

// A queued answer is used up even when it does not fit the box: with two buttons, 1 is returned as
// 1 while 2 becomes -1. Only the first four buttons count, and a box without buttons accepts just
// 0. What mAnswerer returns is passed on unchecked.
std::int32_t CHeadlessBackend::ShowMessageBox(const GUI::Private::SBackendMessageBox& box)
{
    mShownBoxes.push_back(box);
    if (mAnswers.empty())
        return mAnswerer ? mAnswerer(box) : -1;
    const std::int32_t answer = mAnswers.front();
    mAnswers.pop_front();
    const auto buttons = static_cast<std::int32_t>(std::min<std::size_t>(box.buttons.size(), 4));
    if (buttons == 0)
        return answer == 0 ? 0 : -1;
    return answer >= 0 && answer < buttons ? answer : -1;
}

void CHeadlessBackend::Inject(SBackendInput input)
{
    // A time of 0 means not set and is filled from the clock.
    if (input.timeMs == 0)
        input.timeMs = mClock.GetNowMs();
    mQueue.push_back(std::move(input));
}

// Runs the whole queue, so input injected earlier reaches the router before this one.
void CHeadlessBackend::Send(SBackendInput input)
{
    Inject(std::move(input));
    DispatchEvents();
}

void CHeadlessBackend::DispatchEvents()
{
    // One at a time: a handler may inject more, or destroy a window whose input is still queued.
    while (!mQueue.empty())
    {
        // Moved out and popped before the handler runs, as the handler may append to the queue or,
        // through DestroyWindow, erase from it. A nested DispatchEvents drains the rest, and this
        // loop then finds the queue empty.
        SBackendInput input = std::move(mQueue.front());
        mQueue.pop_front();
        // Input for window 0 names no window and passes; input for a window that is gone is
        // dropped.
        if (input.window == 0 || Find(input.window) != nullptr)
            mRouter.OnBackendInput(input);
    }
}

} // namespace Velmor::Platform::HeadlessGUI
