/*
 * Lets backend windows stand in the widget tree. An adapter takes over a window that has no
 * widget, copies its frame and visibility, and paints its back buffer. One static map, keyed by
 * backend and window, holds at most one widget per window; GetOrAdaptWidget looks there before
 * making an adapter, BindWidget puts another widget in its place, and the Forget functions clear
 * entries. The map's mutex is not recursive, and an adapter takes it when constructed, detached or
 * destroyed, so none of these may happen while it is held.
 */
#include "Velmor/GUI/CWidgetAdapter.h"

#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Velmor::GUI
{

namespace
{

/** Bindings by backend and window, and every live adapter in order of construction; adapters
    left at unload are destroyed. */
class CWidgetMap
{
public:
    ~CWidgetMap()
    {
        // Works on a copy because each deleted adapter erases itself from the list.
        std::vector<CWidgetAdapter*> left;
        {
            const std::lock_guard lock(mutex);
            left = adapters;
        }
        for (CWidgetAdapter* adapter : left)
            delete adapter;
    }
    std::mutex mutex;
    std::map<std::pair<Private::IGUIBackend*, Private::BackendWindow>, CWidget*> bindings;
    std::vector<CWidgetAdapter*> adapters;
    std::vector<CWidgetAdapter*> made; // adapters the map made, deleted when their window goes
};

CWidgetMap& Map()
{
    static CWidgetMap map;
    return map;
}

} // namespace

// A window that is 0, dead or already bound leaves the adapter listed but unbound and not created;
// an existing binding is never overwritten here.
CWidgetAdapter::CWidgetAdapter(const CGUIContext& context, Private::BackendWindow window)
    : mContext(context), mBackend(context.GetBackend())
{
    Private::IGUIBackend& backend = mBackend;
    CWidgetMap& map = Map();
    {
        const std::lock_guard lock(map.mutex);
        map.adapters.push_back(this);
        if (window == 0 || !backend.IsWindow(window) || map.bindings.contains({&backend, window}))
            return;
        map.bindings[{&backend, window}] = this;
    }
    // Refresh does nothing until the window is set, and it runs before FinishCreate so that
    // creation handlers already find the real frame and visibility.
    mAdopted = window;
    Refresh();
    FinishCreate();
}

CWidgetAdapter::~CWidgetAdapter()
{
    Detach();
    CWidgetMap& map = Map();
    const std::lock_guard lock(map.mutex);
    std::erase(map.adapters, this);
    std::erase(map.made, this);
}

// Safe to repeat: once the window is 0 it returns at once, as when the destructor runs after
// ForgetWindows has detached the adapter.
void CWidgetAdapter::Detach()
{
    if (mAdopted == 0)
        return;
    {
        CWidgetMap& map = Map();
        const std::lock_guard lock(map.mutex);
        // The entry may already be gone or belong to another widget, so only this adapter's own is
        // erased.
        const auto found = map.bindings.find({&mBackend, mAdopted});
        if (found != map.bindings.end() && found->second == this)
            map.bindings.erase(found);
    }
    // Cleared before Destroy, so handlers called from there see an adapter without a window.
    mAdopted = 0;
    Destroy();
}

// A one-time copy: later changes of the window show only after another call, and a window that is
// gone leaves the last values.
void CWidgetAdapter::Refresh()
{
    if (mAdopted == 0 || !mBackend.IsWindow(mAdopted))
        return;
    const Private::SBackendRect frame = mBackend.GetWindowFrame(mAdopted);
    SetFrame(Core::C2DRectangle(frame.x, frame.y, frame.width, frame.height));
    Show(mBackend.IsWindowShown(mAdopted));
}

void CWidgetAdapter::OnDraw(Graphics::IDrawSurface& surface)
{
    cairo_surface_t* buffer = mAdopted != 0 ? mBackend.GetBackBuffer(mAdopted) : nullptr;
    if (buffer == nullptr)
        return;
    const Graphics::CCairoBitmap picture(buffer);
    surface.SaveState();
    surface.GetSource().SetBitmap(picture, 0, 0, Graphics::kExtendNone, Graphics::kFilterNearest);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, GetSize().width, GetSize().height);
    surface.FillPath();
    surface.RestoreState();
}

Private::BackendWindow CWidgetAdapter::GetOwnWindow(Private::IGUIBackend*& backend) const
{
    backend = &mBackend;
    return mAdopted;
}

namespace GUIUtils
{

// The lock covers only the lookup; the map does not keep the returned widget alive.
CWidget* GetWidgetFromNativeWindow(const CGUIContext& context, Private::BackendWindow window)
{
    Private::IGUIBackend& backend = context.GetBackend();
    CWidgetMap& map = Map();
    const std::lock_guard lock(map.mutex);
    const auto found = map.bindings.find({&backend, window});
    return found != map.bindings.end() ? found->second : nullptr;
}

CWidget* GetOrAdaptWidget(const CGUIContext& context, Private::BackendWindow window)
{
    Private::IGUIBackend& backend = context.GetBackend();
    if (window == 0 || !backend.IsWindow(window))
        return nullptr;
    if (CWidget* bound = GetWidgetFromNativeWindow(backend, window))
        return bound;
    // The constructor locks the map itself, so the lock for the list of made adapters is taken
    // only afterwards.
    auto* adapter = new CWidgetAdapter(backend, window);
    CWidgetMap& map = Map();
    const std::lock_guard lock(map.mutex);
    map.made.push_back(adapter);
    return adapter;
}

void BindWidget(const CGUIContext& context, Private::BackendWindow window, CWidget* widget)
{
    Private::IGUIBackend& backend = context.GetBackend();
    CWidgetMap& map = Map();
    CWidgetAdapter* displaced = nullptr;
    {
        const std::lock_guard lock(map.mutex);
        const auto found = map.bindings.find({&backend, window});
        if (found != map.bindings.end())
        {
            // Null over an ordinary widget just drops the entry; an adapter has to be detached
            // instead, which happens below, outside the lock.
            if (widget == nullptr && found->second != nullptr &&
                std::find(map.adapters.begin(), map.adapters.end(), found->second) == map.adapters.end())
            {
                map.bindings.erase(found);
                return;
            }
            for (CWidgetAdapter* adapter : map.adapters)
                if (adapter == found->second)
                    displaced = adapter;
        }
        if (widget != nullptr && displaced == nullptr)
            map.bindings[{&backend, window}] = widget;
    }
    // An adapter over the window lets it go before the widget takes it.
    if (displaced != nullptr)
    {
        displaced->Detach();
        // Detach has removed the adapter's entry, so this second call finds the window free and
        // stores the widget.
        if (widget != nullptr)
            BindWidget(backend, window, widget);
    }
}

namespace
{

/** Drops the bindings of the backend's windows that the test picks; their adapters let go, and
    those made on request are destroyed. */
template <class Gone>
void ForgetWindows(Private::IGUIBackend& backend, const Gone& isGone)
{
    CWidgetMap& map = Map();
    std::vector<CWidgetAdapter*> gone;
    {
        const std::lock_guard lock(map.mutex);
        for (auto it = map.bindings.begin(); it != map.bindings.end();)
        {
            // With windows 5, 7 and 9 bound and only 7 picked, 5 and 9 are stepped over and the
            // entry of 7 is erased; an ordinary widget bound to it is otherwise left alone.
            if (it->first.first != &backend || !isGone(it->first.second))
            {
                ++it;
                continue;
            }
            for (CWidgetAdapter* adapter : map.adapters)
                if (adapter == it->second)
                    gone.push_back(adapter);
            it = map.bindings.erase(it);
        }
    }
    for (CWidgetAdapter* adapter : gone)
    {
        adapter->Detach();
        bool made = false;
        {
            const std::lock_guard lock(map.mutex);
            made = std::find(map.made.begin(), map.made.end(), adapter) != map.made.end();
        }
        // Adapters made on request go with their window; others belong to their makers.
        if (made)
            delete adapter;
    }
}

} // namespace

void ForgetDestroyedWindows(const CGUIContext& context)
{
    Private::IGUIBackend& backend = context.GetBackend();
    // The test runs with the map locked, so IsWindow must not call back into these functions.
    ForgetWindows(backend, [&backend](Private::BackendWindow window) { return !backend.IsWindow(window); });
}

void ForgetBackend(const CGUIContext& context)
{
    // Keys hold the backend's address, so its entries must go before another backend can reuse
    // that address.
    Private::IGUIBackend& backend = context.GetBackend();
    ForgetWindows(backend, [](Private::BackendWindow) { return true; });
}

// Includes adapters that have no window.
int GetAdapterCount()
{
    CWidgetMap& map = Map();
    const std::lock_guard lock(map.mutex);
    return int(map.adapters.size());
}

} // namespace GUIUtils

} // namespace Velmor::GUI
