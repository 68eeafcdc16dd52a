#pragma once

#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/GUIBackend.h"

#include <cstdint>

namespace Velmor::GUI::Widgets
{

namespace Detail
{

/** Passes every call on to the display's backend, except that the window made next after
    SetCreation gets the kind, style and owner of the window class (the window's own; others made
    through it, such as its tooltips, keep theirs). */
class CStyledBackend final : public IGUIBackend
{
public:
    explicit CStyledBackend(IGUIBackend& backend) : mBackend(backend) {}
    IGUIBackend& GetTarget() { return mBackend; }
    void SetCreation(std::int32_t type, std::int32_t styleMask, BackendWindow owner)
    {
        mType = type;
        mStyleMask = styleMask;
        mOwner = owner;
        mArmed = true;
    }
    void Disarm() { mArmed = false; }

    BackendWindow CreateWindow(const SBackendWindowParams& params) override;
    void DestroyWindow(BackendWindow window) override { mBackend.DestroyWindow(window); }
    bool IsWindow(BackendWindow window) override { return mBackend.IsWindow(window); }
    void SetWindowFrame(BackendWindow window, const SBackendRect& frame) override
    {
        mBackend.SetWindowFrame(window, frame);
    }
    SBackendRect GetWindowFrame(BackendWindow window) override
    {
        return mBackend.GetWindowFrame(window);
    }
    void ShowWindow(BackendWindow window, bool show) override { mBackend.ShowWindow(window, show); }
    bool IsWindowShown(BackendWindow window) override { return mBackend.IsWindowShown(window); }
    void SetWindowTitle(BackendWindow window, const std::string& title) override
    {
        mBackend.SetWindowTitle(window, title);
    }
    void RaiseWindow(BackendWindow window) override { mBackend.RaiseWindow(window); }
    void FocusWindow(BackendWindow window) override { mBackend.FocusWindow(window); }
    void ReleaseFocus(BackendWindow window) override { mBackend.ReleaseFocus(window); }
    BackendWindow GetHoldingWindow(BackendWindow window) override { return mBackend.GetHoldingWindow(window); }
    cairo_surface_t* GetBackBuffer(BackendWindow window) override { return mBackend.GetBackBuffer(window); }
    void Present(BackendWindow window, const SBackendRect* rects, int count) override
    {
        mBackend.Present(window, rects, count);
    }
    void SetCursor(BackendWindow window, std::int32_t kind) override { mBackend.SetCursor(window, kind); }
    SBackendRect GetScreenBounds() override { return mBackend.GetScreenBounds(); }
    SBackendRect GetMonitorBounds(std::int32_t x, std::int32_t y) override
    {
        return mBackend.GetMonitorBounds(x, y);
    }
    std::int32_t ShowMessageBox(const SBackendMessageBox& box) override
    {
        return mBackend.ShowMessageBox(box);
    }
    void ShowMessageBoxAsync(const SBackendMessageBox& box, std::function<void(std::int32_t)> onAnswer) override
    {
        mBackend.ShowMessageBoxAsync(box, std::move(onAnswer));
    }
    CWindowRouter& GetRouter() override { return mBackend.GetRouter(); }
    int GetDescriptor() override { return mBackend.GetDescriptor(); }
    void DispatchEvents() override { mBackend.DispatchEvents(); }
    IGUIClock& GetClock() override { return mBackend.GetClock(); }
    BackendWindow GetParentWindow(BackendWindow window) override
    {
        return mBackend.GetParentWindow(window);
    }
    std::vector<BackendWindow> GetChildWindows(BackendWindow window) override
    {
        return mBackend.GetChildWindows(window);
    }
    bool SetWindowParent(BackendWindow window, BackendWindow parent) override
    {
        return mBackend.SetWindowParent(window, parent);
    }
    void SetNullWindow(BackendWindow window, bool isNull) override { mBackend.SetNullWindow(window, isNull); }
    bool IsNullWindow(BackendWindow window) override { return mBackend.IsNullWindow(window); }
    bool HasDisplayCycle() override { return mBackend.HasDisplayCycle(); }
    bool Connect() override { return mBackend.Connect(); }
    bool ToScreen(BackendWindow window, std::int32_t& x, std::int32_t& y) override
    {
        return mBackend.ToScreen(window, x, y);
    }
    void GrabInput(BackendWindow window) override { mBackend.GrabInput(window); }
    void SetWindowOpacity(BackendWindow window, double opacity) override { mBackend.SetWindowOpacity(window, opacity); }
    void ReleaseInput() override { mBackend.ReleaseInput(); }
    BackendWindow GetTopLevelWindow(BackendWindow window, SBackendRect& frame) override
    {
        return mBackend.GetTopLevelWindow(window, frame);
    }

private:
    IGUIBackend& mBackend;
    std::int32_t mType = 0;
    std::int32_t mStyleMask = -1;
    BackendWindow mOwner = 0;
    bool mArmed = false;
};

/** Builds the styled backend before the window that uses it. */
struct CStyledBackendHolder
{
    explicit CStyledBackendHolder(IGUIBackend& backend) : mStyledBackend(backend) {}
    CStyledBackend mStyledBackend;
};

} // namespace Detail

/** A window whose backend window is made with a kind and style of its class and owned by a
    native parent window (it stays above it and closes with it). A null window as the native
    parent refuses the creation. */
class CStyledWindow : private Detail::CStyledBackendHolder, public GUI::CWindow
{
public:
    /** Backend style mask bits. */
    static constexpr std::int32_t kStyleTitled = 1;
    static constexpr std::int32_t kStyleClosable = 2;
    static constexpr std::int32_t kStyleUtility = 16;
    /** Backend window kinds. */
    static constexpr std::int32_t kKindNormal = 0;
    static constexpr std::int32_t kKindDialog = 1;
    static constexpr std::int32_t kKindUtility = 2;
    /** No frame, not in the window manager's lists, placed exactly where asked. */
    static constexpr std::int32_t kKindPopup = 3;

    /** Makes the backend window (owned by the native parent, 0: none) in the class's style;
        false when the backend, OnCreate or a null parent refuses. */
    virtual bool CreateNativeWindow(BackendWindow nativeParent) = 0;
    /** The display's backend (the window's own passes through to it). */
    IGUIBackend& GetDisplayBackend() { return mStyledBackend.GetTarget(); }

protected:
    explicit CStyledWindow(const CGUIContext& context);
    bool CreateStyled(BackendWindow nativeParent, std::int32_t kind, std::int32_t styleMask);
    /** Titled and closable, like every standard window and dialog. */
    bool CreateStandardWindow(BackendWindow nativeParent);
    bool CreateDialogWindow(BackendWindow nativeParent);
    /** A titled utility panel without a close box, such as a value entry panel. */
    bool CreateToolPanel(BackendWindow nativeParent);
    /** A borderless pop-up over the native parent, such as a value entry panel at its control. */
    bool CreatePopupPanel(BackendWindow nativeParent);
    /** The style flags of a skin window (kWindowFlag…). */
    bool CreateWithFlags(BackendWindow nativeParent, std::uint32_t flags);
    /** Centres the window on the screen (nothing without a backend window). */
    void CenterOnScreen();
};

/** The window of a skin window element: its backend style comes from its style flags (0 at
    construction; the skin sets them, 55 when the element names none). */
class CGenericWindow final : public CStyledWindow
{
public:
    explicit CGenericWindow(const CGUIContext& context) : CStyledWindow(context) {}
    using CStyledWindow::CenterOnScreen;
    void SetWindowFlags(std::uint32_t flags) { mFlags = flags; }
    std::uint32_t GetWindowFlags() const { return mFlags; }
    bool CreateNativeWindow(BackendWindow nativeParent) override
    {
        return CreateWithFlags(nativeParent, mFlags);
    }

private:
    std::uint32_t mFlags = 0;
};

/** The standard framed window, titled and closable. */
class CFrameWindow : public CStyledWindow
{
public:
    explicit CFrameWindow(const CGUIContext& context) : CStyledWindow(context) {}
    bool CreateNativeWindow(BackendWindow nativeParent) override
    {
        return CreateStandardWindow(nativeParent);
    }
};

/** A hidden window standing for no real content: once made, its backend window is marked null,
    so that no other window can be made in it or owned by it (a plug-in editor opened outside any
    host view gets its content's window). */
class CNullWindow final : public CStyledWindow
{
public:
    explicit CNullWindow(const CGUIContext& context);
    bool CreateNativeWindow(BackendWindow nativeParent) override
    {
        return CreateStandardWindow(nativeParent);
    }

protected:
    bool OnCreate() override;
};

} // namespace Velmor::GUI::Widgets
