#pragma once

#include "Velmor/Core/C2DRectangle.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/Private/CNativeInputDispatcher.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/Graphics/IDrawSurface.h"

#include <memory>
#include <vector>

namespace Velmor::GUI
{

class CWidgetWindow;

/** A native widget: a view record with a frame in its parent's coordinates (y down), a place in
    its parent's subviews (later ones lie above earlier ones), shown and enabled flags. Parents do
    not own their children; a widget leaves its parent when destroyed and its children lose their
    link to it. GUI thread. */
class CWidget
{
public:
    CWidget() = default;
    virtual ~CWidget();
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    /** Puts the child on top of the subviews (taking it from any parent it had). */
    void AddChild(CWidget& child);
    void RemoveChild(CWidget& child);
    CWidget* GetParent() const { return mParent; }
    /** Bottom to top. */
    const std::vector<CWidget*>& GetChildren() const { return mChildren; }

    void SetFrame(const Core::C2DRectangle& frame);
    Core::C2DRectangle GetFrame() const { return mFrame; }
    Core::C2DRectangle GetBounds() const { return {0, 0, mFrame.GetWidth(), mFrame.GetHeight()}; }
    void Show(bool show);
    bool IsShown() const { return mShown; }
    /** Shown, and so is every ancestor. */
    bool IsVisible() const;
    /** Disabling the first responder (or its ancestor) resigns it. */
    void Enable(bool enable);
    bool IsEnabled() const { return mEnabled; }

    /** Clamped to 0..1; the widget's tree is drawn as one group at this opacity. */
    void SetOpacity(double opacity);
    double GetOpacity() const { return mOpacity; }

    /** Whether the widget may become its window's first responder. */
    void SetCanTakeFocus(bool can) { mCanTakeFocus = can; }
    bool CanTakeFocus() const { return mCanTakeFocus; }
    bool HasFocus() const { return mHasFocus; }
    /** Asks the window of the tree to make this widget its first responder. */
    bool Focus();
    /** The window showing this widget's tree, or null. */
    CWidgetWindow* GetWidgetWindow() const;
    /** This widget or one of its descendants. */
    bool Contains(const CWidget* widget) const;

    /** The topmost visible widget of this tree under the point (in this widget's coordinates)
        that accepts the mouse there; a widget that declines lets the point through to what lies
        below it. */
    CWidget* HitTest(Core::C2DPoint point);
    virtual bool AcceptsMouseAt(Core::C2DPoint) { return true; }

    /** Marks a rectangle of this widget (its own coordinates) for drawing: clipped by this frame
        and every ancestor's on its way to the window. Hidden widgets invalidate nothing. */
    void Invalidate(const Core::C2DRectangle& rectangle);
    void InvalidateAll() { Invalidate(GetBounds()); }
    /** The point in the coordinates of the tree's root. */
    Core::C2DPoint ToRoot(Core::C2DPoint point) const;

    /** Draws this widget's own content with the origin at its top-left corner. */
    virtual void OnDraw(Graphics::IDrawSurface&) {}
    /** Where the widget's mouse and key input goes (null: nowhere). */
    virtual IMouseTarget* GetMouseTarget() { return nullptr; }
    virtual IKeyboardTarget* GetKeyboardTarget() { return nullptr; }
    /** The widget became or stopped being the first responder. */
    virtual void OnFocusChanged(bool) {}
    /** Draws the widget, then each visible child clipped to its frame, bottom to top. */
    void DrawTree(Graphics::IDrawSurface& surface);

private:
    friend class CWidgetWindow;
    CWidget* mParent = nullptr;
    std::vector<CWidget*> mChildren;
    Core::C2DRectangle mFrame;
    bool mShown = true;
    bool mEnabled = true;
    bool mCanTakeFocus = false;
    double mOpacity = 1.0;
    bool mHasFocus = false;
    CWidgetWindow* mWindow = nullptr; // set on the root that a window shows
};

/** Walks a widget's children by index, bottom to top or back; a child removed meanwhile ends
    nothing: each step searches from the position afterwards. */
class CWidgetIterator
{
public:
    explicit CWidgetIterator(const CWidget& widget) : mWidget(widget) {}
    bool IsDone() const { return mCurrent == nullptr; }
    void Close() { mCurrent = nullptr; }
    void First() { Seek(0); }
    void Last() { Seek(int(mWidget.GetChildren().size()) - 1); }
    void Next() { Seek(mPosition + 1); }
    void Previous() { Seek(mPosition - 1); }
    CWidget* GetItem() const { return mCurrent; }

private:
    void Seek(int index)
    {
        const auto& children = mWidget.GetChildren();
        mCurrent = index >= 0 && index < int(children.size()) ? children[std::size_t(index)] : nullptr;
        mPosition = index;
    }
    const CWidget& mWidget;
    CWidget* mCurrent = nullptr;
    int mPosition = -1;
};

/** A backend window showing a widget tree: the root fills the window, invalidations gather as
    dirty rectangles and a redraw paints only those into the back buffer. GUI thread. */
class CWidgetWindow
{
public:
    CWidgetWindow(Private::IGUIBackend& backend, CWidget& root);
    ~CWidgetWindow();
    CWidgetWindow(const CWidgetWindow&) = delete;
    CWidgetWindow& operator=(const CWidgetWindow&) = delete;

    /** Makes the window at the position with the root's size, shown. */
    bool Create(Core::C2DPoint position, std::uintptr_t foreignParent = 0);
    void Destroy();
    Private::BackendWindow GetWindow() const { return mWindow; }

    void AddDirty(const Core::C2DRectangle& rectangle);
    /** Overlapping rectangles are merged. */
    const std::vector<Core::C2DRectangle>& GetDirtyRectangles() const { return mDirty; }
    /** Draws the dirty rectangles and presents them; false when there was nothing to draw. */
    bool Redraw();

    /** Null resigns the current one; a widget of another tree, hidden, disabled or unable to take
        the focus is refused (false) and the first responder stays. */
    bool MakeFirstResponder(CWidget* widget);
    CWidget* GetFirstResponder() const { return mFirstResponder; }

    /** Backend input of this window: the mouse goes to the topmost widget under it (to the one
        pressed while buttons are held), keys to the first responder; a widget the mouse moves
        off is left. */
    void OnInput(const Private::SBackendInput& input);
    CWidget* GetHovered() const { return mHovered != nullptr ? mHovered->widget : nullptr; }
    /** Key input nobody took. */
    int GetDefaultProcCount() const { return mDefaultProcs; }

private:
    friend class CWidget;
    /** A widget's input state; it outlives a widget that dies during its own dispatch. */
    class CInputClient final : public Private::INativeInputClient
    {
    public:
        CInputClient(CWidgetWindow& window, CWidget& target);
        IMouseTarget& GetNativeMouseTarget() override { return mouse; }
        IKeyboardTarget& GetNativeKeyboardTarget() override { return keyboard; }
        bool AcceptsMouseAt(Core::C2DPoint point) override
        {
            return widget != nullptr && point.x >= 0 && point.y >= 0 && point.x < widget->GetFrame().GetWidth() &&
                   point.y < widget->GetFrame().GetHeight() && widget->AcceptsMouseAt(point);
        }
        bool KeyFiltersAccept(IKeyEvent&, bool) override { return false; }
        void NotifyKeyFilters(IKeyEvent&, bool) override {}
        void DefaultProc(INativeEvent&) override { ++owner.mDefaultProcs; }
        void OnMouseOverChanged(bool) override {}
        void Dispatch(const Private::SBackendInput& input, bool covered);

        CWidgetWindow& owner;
        CWidget* widget;
        CMouseTarget mouse;
        CKeyboardTarget keyboard;
        Private::CNativeInputDispatcher dispatcher{*this};
    };
    CInputClient* ClientOf(CWidget* widget);
    /** The first responder leaves: through a handler when leaving, silently when it dies. */
    void Forget(CWidget& subtree, bool notify);

    Private::IGUIBackend& mBackend;
    CWidget* mRoot;
    CWidget* mFirstResponder = nullptr;
    std::vector<std::unique_ptr<CInputClient>> mClients;
    CInputClient* mHovered = nullptr;
    CInputClient* mPressed = nullptr;
    int mDefaultProcs = 0;
    int mDispatching = 0;
    Private::BackendWindow mWindow = 0;
    std::vector<Core::C2DRectangle> mDirty;
};

} // namespace Velmor::GUI
