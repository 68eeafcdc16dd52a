#pragma once

#include "Velmor/GUI/Private/IGUIBackend.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace Velmor::Platform::HeadlessGUI
{

using GUI::Private::BackendWindow;
using GUI::Private::SBackendInput;
using GUI::Private::SBackendRect;

/** A clock that moves only when told. */
class CManualClock final : public GUI::Private::IGUIClock
{
public:
    std::int64_t GetNowMs() override { return mNow; }
    void Advance(std::int64_t ms) { mNow += ms; }
    void Set(std::int64_t now) { mNow = now; }

private:
    std::int64_t mNow = 1'000'000;
};

/** A display in memory: windows are records with a cairo image surface each; input is injected
    by the caller; message boxes answer from a script and are recorded. */
class CHeadlessBackend final : public GUI::Private::IGUIBackend
{
public:
    struct CWindow
    {
        GUI::Private::SBackendWindowParams params;
        SBackendRect frame;
        bool shown = false;
        std::string title;
        std::int32_t cursor = 0;
        cairo_surface_t* backBuffer = nullptr;
        std::vector<SBackendRect> presented; // every presented rectangle, in order
        int raises = 0;
        /** Who had the keyboard when the window took it: it gets it back. */
        BackendWindow focusReturn = 0;
    };

    CHeadlessBackend();
    ~CHeadlessBackend() override;
    CHeadlessBackend(const CHeadlessBackend&) = delete;
    CHeadlessBackend& operator=(const CHeadlessBackend&) = delete;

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
    SBackendRect GetScreenBounds() override { return mScreen; }
    SBackendRect GetMonitorBounds(std::int32_t x, std::int32_t y) override;
    std::int32_t ShowMessageBox(const GUI::Private::SBackendMessageBox& box) override;
    GUI::CWindowRouter& GetRouter() override { return mRouter; }
    int GetDescriptor() override { return -1; }
    /** Hands every queued input to the router, in order. */
    void DispatchEvents() override;
    GUI::Private::IGUIClock& GetClock() override { return mClock; }
    BackendWindow GetParentWindow(BackendWindow window) override;
    std::vector<BackendWindow> GetChildWindows(BackendWindow window) override;
    bool SetWindowParent(BackendWindow window, BackendWindow parent) override;
    /** Adds the frames of the window and the windows it lies in, and the origin of the foreign
        window it is embedded in (0, 0 unless set). */
    bool ToScreen(BackendWindow window, std::int32_t& x, std::int32_t& y) override;
    /** Kept in the window's params; only a top-level window takes it, as on a display server. */
    void SetWindowOpacity(BackendWindow window, double opacity) override;
    /** Where a foreign window (a host's) lies on the screen, as a display server would know it. */
    void SetForeignOrigin(std::uintptr_t foreign, std::int32_t x, std::int32_t y) { mForeignOrigins[foreign] = {x, y}; }
    /** Only noted: the input is handed in anyway. */
    void GrabInput(BackendWindow window) override { mGrab = window; }
    /** The focus goes where it was before the window took it (see FocusWindow), else out to the
        window holding it; so it does when the window holding it goes. */
    void ReleaseFocus(BackendWindow window) override;
    BackendWindow GetHoldingWindow(BackendWindow window) override;
    /** Focuses a window that is not ours: a host's holding an editor. */
    void FocusForeignWindow(std::uintptr_t foreign) { mFocused = static_cast<BackendWindow>(foreign); mForeignFocus.insert(foreign); }
    void ReleaseInput() override { mGrab = 0; }
    BackendWindow GetGrab() const { return mGrab; }

    CManualClock& GetManualClock() { return mClock; }
    /** Queues the input; an input without a time gets the clock's present time. */
    void Inject(SBackendInput input);
    /** Queues and dispatches at once. */
    void Send(SBackendInput input);
    int GetQueuedInputCount() const { return static_cast<int>(mQueue.size()); }

    void SetScreenBounds(const SBackendRect& screen) { mScreen = screen; }
    /** The monitors the screen is split into; none (the default): the screen is one. */
    void SetMonitors(std::vector<SBackendRect> monitors) { mMonitors = std::move(monitors); }
    /** Answers of the coming message boxes, first first; without one a box answers -1. */
    void ScriptMessageBoxAnswer(std::int32_t answer) { mAnswers.push_back(answer); }
    const std::vector<GUI::Private::SBackendMessageBox>& GetShownMessageBoxes() const { return mShownBoxes; }
    /** Answers the boxes that have no scripted answer (such as a presenter of drawn boxes, as on a
        display without boxes of its own); empty: they answer -1. */
    void SetMessageBoxAnswerer(std::function<std::int32_t(const GUI::Private::SBackendMessageBox&)> answerer)
    {
        mAnswerer = std::move(answerer);
    }

    const CWindow* FindWindow(BackendWindow window) const;
    BackendWindow GetFocusedWindow() const { return mFocused; }
    int GetWindowCount() const { return static_cast<int>(mWindows.size()); }

private:
    CWindow* Find(BackendWindow window);
    void ResizeBackBuffer(CWindow& window);

    CManualClock mClock;
    std::map<BackendWindow, CWindow> mWindows;
    GUI::Private::CNullWindowMarks mNullWindows;
    BackendWindow mLastWindow = 0;
    BackendWindow mFocused = 0;
    BackendWindow mGrab = 0;
    SBackendRect mScreen{0, 0, 1920, 1080};
    std::vector<SBackendRect> mMonitors;
    std::map<std::uintptr_t, std::pair<std::int32_t, std::int32_t>> mForeignOrigins;
    std::set<std::uintptr_t> mForeignFocus;
    BackendWindow FocusOutOf(BackendWindow window);
    bool IsForeign(BackendWindow window) const;
    std::deque<SBackendInput> mQueue;
    GUI::CWindowRouter mRouter;
    std::deque<std::int32_t> mAnswers;
    std::vector<GUI::Private::SBackendMessageBox> mShownBoxes;
    std::function<std::int32_t(const GUI::Private::SBackendMessageBox&)> mAnswerer;
};

} // namespace Velmor::Platform::HeadlessGUI
