// The adapter's drag-and-drop: the source and target it offers the window for its light widgets.
#include "Velmor/GUI/CLightWidgetAdapter.h"

#include "Velmor/GUI/Private/CTranslatedMouseEvent.h"
#include "Velmor/GUI/Private/LightWidgetSearch.h"

namespace Velmor::GUI
{

// Lets a light-widget tree act towards the platform as one drag source and one drop target. Points
// are made relative to the root, the search helpers pick an enabled widget that offers a source or
// target there, and the host keeps that widget and its source or target as a pair for the drag.
// Events then go to the chosen handler with an offset to its widget's origin. A drag out starts
// with OnDragStart and finishes with OnDragEnd; a drag in starts with OnDragEnter and finishes
// with OnDragLeave or OnDrop. Widgets and targets may go away in between, so the Forget methods
// and OnTreeChanged empty the pair before it is used again.
CLightWidget* CLightWidgetAdapter::FindDropTargetIn(CLightWidget& widget, Core::C2DPoint point, IDragDropTarget*& target)
{
    target = nullptr;
    return Private::FindLightWidgetUnder(widget, point, [&target](CLightWidget& w, Core::C2DPoint p) {
        target = w.IsEnabled() ? w.FindDropTarget(p) : nullptr;
        return target != nullptr;
    });
}

// ---- drag source

CLightWidget* CLightWidgetAdapter::FindDragSourceIn(CLightWidget& widget, Core::C2DPoint point, IDragDropSource*& source)
{
    source = nullptr;
    // The lambda overwrites the source at each widget it is asked about, so a refusal resets it to
    // null and the value left at the end belongs to the widget that stopped the search. A disabled
    // widget is passed over without being asked for a source.
    return Private::FindLightWidgetUnder(widget, point, [&source](CLightWidget& w, Core::C2DPoint p) {
        source = w.IsEnabled() ? w.FindDragSource(p) : nullptr;
        return source != nullptr;
    });
}

CLightWidget* CLightWidgetAdapter::CDragSource::Find(Core::C2DPoint point, IDragDropSource*& source)
{
    source = nullptr;
    CLightWidget* root = mHost.mRoot.Get();
    if (root == nullptr || !root->IsVisible())
        return nullptr;
    // The search expects coordinates relative to the root: with the root at (10, 10), the point
    // (50, 40) is searched as (40, 30).
    const Core::C2DPoint origin = root->GetPosition();
    return FindDragSourceIn(*root, Core::C2DPoint(point.x - origin.x, point.y - origin.y), source);
}

bool CLightWidgetAdapter::CDragSource::CanDragAt(Core::C2DPoint point)
{
    // A local takes the found source, so asking about a point leaves the pair of a running drag
    // untouched.
    IDragDropSource* source = nullptr;
    return Find(point, source) != nullptr;
}

std::int32_t CLightWidgetAdapter::CDragSource::OnDragStart(IMouseEvent& event)
{
    // Find writes straight into mSource, so widget and source are set from the same search; the
    // methods below answer from this pair until OnDragEnd or Forget clears it.
    mWidget = Find(event.GetPosition(), mSource);
    if (mWidget == nullptr || mSource == nullptr)
    {
        mWidget = nullptr;
        mSource = nullptr;
        return 0;
    }
    Private::CTranslatedMouseEvent translated(event);
    // A widget whose absolute origin is (30, 20) gives the offset (-30, -20), which turns a host
    // position of (50, 40) into (20, 20) within the widget.
    const Core::C2DPoint origin = mWidget->GetAbsolutePosition();
    translated.offset = Core::C2DVector(-origin.x, -origin.y);
    return mSource->OnDragStart(translated);
}

std::vector<std::string> CLightWidgetAdapter::CDragSource::GetSupportedTypes()
{
    // With no drag running, or once its source was forgotten, the answer is an empty list; the
    // other calls likewise answer false or 0.
    return mSource != nullptr ? mSource->GetSupportedTypes() : std::vector<std::string>();
}

bool CLightWidgetAdapter::CDragSource::SaveDataForType(System::IClipboard& clipboard, const char* type)
{
    return mSource != nullptr && mSource->SaveDataForType(clipboard, type);
}

bool CLightWidgetAdapter::CDragSource::HasDataForType(const char* type)
{
    return mSource != nullptr && mSource->HasDataForType(type);
}

std::int32_t CLightWidgetAdapter::CDragSource::SetDragOperation(std::int32_t operation)
{
    return mSource != nullptr ? mSource->SetDragOperation(operation) : 0;
}

void CLightWidgetAdapter::CDragSource::OnDragEnd(std::int32_t operation)
{
    // The pair is cleared before the source is told, so a handler that deletes the source or
    // starts something new finds no drag here, and nothing is written after it returns.
    IDragDropSource* source = mSource;
    mSource = nullptr;
    mWidget = nullptr;
    if (source != nullptr)
        source->OnDragEnd(operation);
}

void CLightWidgetAdapter::CDragSource::Forget(IDragDropSource* source, CLightWidget* widget)
{
    // Callers may pass null for the half they don't know, and null matches nothing. A match on
    // either half drops both, since a source is of no use without the widget that gives its
    // coordinates; the source then gets no OnDragEnd.
    if ((source != nullptr && source == mSource) || (widget != nullptr && widget == mWidget))
    {
        mSource = nullptr;
        mWidget = nullptr;
    }
}

// ---- drop target

CLightWidgetAdapter::CDropTarget::CLookup CLightWidgetAdapter::CDropTarget::Lookup(Core::C2DPoint point)
{
    // Only a hit during a drag is reused. A miss is searched again at the same point, and outside
    // a drag every call searches, because a widget's answer may change without the tree changing.
    if (mDragging && mCache.valid && mCache.point == point && mCache.widget != nullptr && mCache.target != nullptr)
        return mCache;
    CLookup lookup;
    lookup.point = point;
    lookup.valid = true;
    CLightWidget* root = mHost.mRoot.Get();
    if (root != nullptr && root->IsVisible())
    {
        const Core::C2DPoint origin = root->GetPosition();
        lookup.widget = FindDropTargetIn(*root, Core::C2DPoint(point.x - origin.x, point.y - origin.y), lookup.target);
    }
    if (lookup.widget == nullptr)
        lookup.target = nullptr;
    // Stored even outside a drag: when AcceptsDropAt is followed by OnDragEnter at the same point,
    // the enter can use this result.
    mCache = lookup;
    return lookup;
}

void CLightWidgetAdapter::CDropTarget::Forget(CLightWidget* widget)
{
    // Cleared for whichever widget goes, as the cached lookup may name a widget other than the one
    // being dragged over.
    ClearLookup();
    if (widget == mWidget)
    {
        // Gone during the drag: it gets no leave, and the next move enters what lies below.
        mWidget = nullptr;
        mTarget = nullptr;
    }
}

void CLightWidgetAdapter::CDropTarget::OnTreeChanged()
{
    ClearLookup();
    // The widget is asked whether it still has the target, and the target itself is not called.
    // This relies on Forget having cleared mWidget if the widget was destroyed.
    if (mWidget != nullptr && !mWidget->HasDropTarget(mTarget))
    {
        // The target left its widget during the drag and may be gone: no leave for it.
        mWidget = nullptr;
        mTarget = nullptr;
    }
}

bool CLightWidgetAdapter::CDropTarget::AcceptsDropAt(Core::C2DPoint point)
{
    return Lookup(point).target != nullptr;
}

std::vector<std::string> CLightWidgetAdapter::CDropTarget::GetSupportedTypes()
{
    std::vector<std::string> types;
    for (const auto& entry : mHost.mDropTypes)
        types.push_back(entry.first);
    // Sorted so that the list doesn't depend on the order in which the types were registered.
    std::sort(types.begin(), types.end());
    return types;
}

namespace
{
template <class Call>
std::int32_t CallTranslated(CLightWidget& widget, IMouseEvent& event, Call call)
{
    Private::CTranslatedMouseEvent translated(event);
    const Core::C2DPoint origin = widget.GetAbsolutePosition();
    translated.offset = Core::C2DVector(-origin.x, -origin.y);
    return call(translated);
}
} // namespace

std::int32_t CLightWidgetAdapter::CDropTarget::OnDragEnter(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    // Set before the lookup, which uses its cache only during a drag. It stays set when nothing is
    // hit, so later moves can still enter a target.
    mDragging = true;
    const CLookup lookup = Lookup(event.GetPosition());
    mWidget = lookup.widget;
    mTarget = lookup.target;
    if (mWidget == nullptr || mTarget == nullptr)
        return 0;
    IDragDropTarget* target = mTarget;
    return CallTranslated(*mWidget, event, [&](IMouseEvent& e) { return target->OnDragEnter(data, e, offered); });
}

std::int32_t CLightWidgetAdapter::CDropTarget::Track(System::IClipboard& data, IMouseEvent& event, std::int32_t offered, bool prepare)
{
    const CLookup lookup = Lookup(event.GetPosition());
    bool entered = false;
    std::int32_t result = 0;
    // Widget and target are both compared, as one widget can offer different targets at different
    // points. Going from A to B calls leave on A, then enter on B; the next move over B calls
    // OnDragOver.
    if (lookup.widget != mWidget || lookup.target != mTarget)
    {
        if (mTarget != nullptr)
            mTarget->OnDragLeave();
        mWidget = lookup.widget;
        mTarget = lookup.target;
        if (mWidget != nullptr && mTarget != nullptr)
        {
            IDragDropTarget* target = mTarget;
            result = CallTranslated(*mWidget, event, [&](IMouseEvent& e) { return target->OnDragEnter(data, e, offered); });
            entered = true;
        }
    }
    if (mWidget == nullptr || mTarget == nullptr)
        return 0;
    IDragDropTarget* target = mTarget;
    // Preparing a drop asks the target even if this same event has just entered it; its answer
    // then replaces the one from the enter.
    if (prepare)
        return CallTranslated(*mWidget, event, [&](IMouseEvent& e) { return target->OnPrepareDrop(data, e, offered); });
    // A target entered by this event has already answered for this position, so it gets no
    // OnDragOver on top.
    if (entered)
        return result;
    return CallTranslated(*mWidget, event, [&](IMouseEvent& e) { return target->OnDragOver(data, e, offered); });
}

std::int32_t CLightWidgetAdapter::CDropTarget::OnDragOver(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    return Track(data, event, offered, false);
}

std::int32_t CLightWidgetAdapter::CDropTarget::OnPrepareDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    return Track(data, event, offered, true);
}

void CLightWidgetAdapter::CDropTarget::OnDragLeave()
{
    // The target hears of the leave while the pair is still set; after a Forget there is none to
    // tell.
    if (mTarget != nullptr)
        mTarget->OnDragLeave();
    mDragging = false;
    mWidget = nullptr;
    mTarget = nullptr;
    ClearLookup();
}

std::int32_t CLightWidgetAdapter::CDropTarget::OnDrop(System::IClipboard& data, IMouseEvent& event, std::int32_t offered)
{
    mCache = {};
    Lookup(event.GetPosition());
    std::int32_t result = 0;
    // The drop goes to the target last entered by an enter, move or prepare. If that one was
    // forgotten meanwhile, nobody gets the drop and the result is 0.
    if (mWidget != nullptr && mTarget != nullptr)
    {
        IDragDropTarget* target = mTarget;
        result = CallTranslated(*mWidget, event, [&](IMouseEvent& e) { return target->OnDrop(data, e, offered); });
    }
    // A drop ends the drag without OnDragLeave, so a target must do its own clearing up in OnDrop.
    mDragging = false;
    mWidget = nullptr;
    mTarget = nullptr;
    ClearLookup();
    return result;
}

} // namespace Velmor::GUI
