#pragma once

#include "Velmor/GUI/CWidget.h"

namespace Velmor::GUI
{

/** A widget over a backend window this toolkit did not make, such as a hosted plug-in's editor
    lying in one of ours, so that it can be walked, placed and snapshot like any widget. It does not
    own the window: its frame and shown flag are read from it (Refresh), and it draws the window's
    picture. A window that has a widget already is not adopted: the adapter stays without one and
    acts as a widget that is not created. [main thread] */
class CWidgetAdapter final : public CWidget
{
public:
    CWidgetAdapter(const CGUIContext& context, Private::BackendWindow window);
    /** Leaves the adapter list and, when it still has the window, the map. */
    ~CWidgetAdapter() override;

    /** Lets the window go: it has no widget afterwards. */
    void Detach();
    Private::BackendWindow GetAdoptedWindow() const { return mAdopted; }
    const CGUIContext* GetContext() const override { return &mContext; }
    /** Takes the window's frame (in its parent window) and shown flag. */
    void Refresh();
    /** The window's back buffer, as it shows. */
    void OnDraw(Graphics::IDrawSurface& surface) override;

protected:
    Private::BackendWindow GetOwnWindow(Private::IGUIBackend*& backend) const override;

private:
    CGUIContext mContext;
    Private::IGUIBackend& mBackend;
    Private::BackendWindow mAdopted = 0;
};

/** The per-module map from backend windows to the widgets bound to them: the root a widget
    window shows, or an adapter. Any thread may ask; the map has its own lock. */
namespace GUIUtils
{

/** The widget bound to the window, or null. */
CWidget* GetWidgetFromNativeWindow(const CGUIContext& context, Private::BackendWindow window);
/** Null for no window; the widget bound to it; otherwise a new adapter over it, which the caller
    does not own: it lives until the window is destroyed (ForgetDestroyedWindows) or until the
    module unloads. */
CWidget* GetOrAdaptWidget(const CGUIContext& context, Private::BackendWindow window);
/** Binds a widget to the window (null unbinds); an adapter bound to it lets it go. */
void BindWidget(const CGUIContext& context, Private::BackendWindow window, CWidget* widget);
/** Windows of the backend that are gone (with the windows inside them) lose their widgets; their
    adapters destroy themselves. Called after destroying a window, and by whatever learns that a
    window made by others went away. */
void ForgetDestroyedWindows(const CGUIContext& context);
/** Everything of a backend that goes away: bound widgets lose their binding, adapters their
    window (those made on request are destroyed). Called before the backend is destroyed. */
void ForgetBackend(const CGUIContext& context);
/** Adapters alive, for tests. */
int GetAdapterCount();

} // namespace GUIUtils

} // namespace Velmor::GUI
