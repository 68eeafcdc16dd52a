/*
 * Scrolls one content widget by giving it a negative position inside mClip, a child widget
 * covering the pane less the bars shown. The wheel, keys, track presses and thumb drags each work
 * out a wanted position for ScrollTo, which limits it, stores it in mOffset and calls Relayout to
 * place clip and content. Relayout also runs when the pane or the content changes size. Bar
 * visibility is worked out from the current sizes on each query, so layout, painting and hit
 * testing agree.
 */
#include "Velmor/Views/Widgets/CScrollablePane.h"

#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

#include <algorithm>

namespace Velmor::GUI::Widgets
{

namespace
{
constexpr int kBar = ControlPainter::kScrollBarWidth;
} // namespace

CScrollablePane::CScrollablePane()
{
    SetCanTakeFocus(true);
    mClip.CreateInWidget(*this);
    GetSizeChangedEvent().AddListener(mLayoutCommand);
}

// The base widget's event outlives mLayoutCommand, and content the pane does not own may outlive
// both commands, so both are unhooked here.
CScrollablePane::~CScrollablePane()
{
    GetSizeChangedEvent().PurgeListener(&mLayoutCommand);
    SetContent(nullptr, false);
}

// Passing the current widget again keeps its listeners and parent and may change who owns it, but
// still scrolls back to the origin.
void CScrollablePane::SetContent(GUI::CWidget* content, bool owned)
{
    if (mContent != nullptr && mContent != content)
    {
        // The listeners go first because the reset below may destroy the old content. Content
        // since moved to another parent is not the clip's to remove.
        mContent->GetSizeChangedEvent().PurgeListener(&mLayoutCommand);
        mContent->GetMouseWheelEvent().PurgeListener(&mWheelCommand);
        if (mContent->GetParent() == &mClip)
            mClip.RemoveChild(*mContent);
    }
    if (mOwnedContent != nullptr && mOwnedContent.get() != content)
        mOwnedContent.reset();
    else if (mOwnedContent != nullptr && !owned)
        mOwnedContent.release(); // the same widget, no longer ours
    if (mContent != content && content != nullptr)
    {
        if (!content->IsCreated())
            content->CreateInWidget(mClip);
        else
            mClip.AddChild(*content);
        content->GetSizeChangedEvent().AddListener(mLayoutCommand);
        content->GetMouseWheelEvent().AddListener(mWheelCommand);
    }
    mContent = content;
    // A pointer still held here is this same widget; resetting a unique_ptr to its own pointer
    // would delete it.
    if (owned && content != nullptr && mOwnedContent == nullptr)
        mOwnedContent.reset(content);
    mOffset = Core::C2DPoint(0, 0);
    Relayout();
}

void CScrollablePane::SetHasVerticalScroller(bool has)
{
    mVertical = has;
    Relayout();
}

void CScrollablePane::SetHasHorizontalScroller(bool has)
{
    mHorizontal = has;
    Relayout();
}

Core::C2DSize CScrollablePane::GetDocumentSize() const
{
    return mContent != nullptr ? mContent->GetSize() : Core::C2DSize();
}

// With both scrollers on, a pane of 100 by 100, a bar 10 thick and a document of 120 by 95, the
// bar across leaves a height of 90, so this bar shows too. A document of 95 by 95 shows neither.
bool CScrollablePane::IsVerticalBarShown() const
{
    // A bar across takes room from the height, which may make the other bar needed.
    const Core::C2DSize size = GetSize();
    const Core::C2DSize document = GetDocumentSize();
    const bool across = mHorizontal && document.width > size.width;
    return mVertical && document.height > size.height - (across ? kBar : 0);
}

// Tests the other axis against the full pane size instead of calling IsVerticalBarShown, so the
// two methods cannot recurse.
bool CScrollablePane::IsHorizontalBarShown() const
{
    const Core::C2DSize size = GetSize();
    const Core::C2DSize document = GetDocumentSize();
    const bool down = mVertical && document.height > size.height;
    return mHorizontal && document.width > size.width - (down ? kBar : 0);
}

Core::C2DRectangle CScrollablePane::GetClipRect() const
{
    const Core::C2DSize size = GetSize();
    return {0, 0, std::max(size.width - (IsVerticalBarShown() ? kBar : 0), 0),
            std::max(size.height - (IsHorizontalBarShown() ? kBar : 0), 0)};
}

// A document 500 high in a clip 200 high turns y = 350 into 300. The inner max keeps the upper
// bound from falling below 0 when the document is smaller than the clip, as std::clamp requires.
void CScrollablePane::ScrollTo(Core::C2DPoint position)
{
    const Core::C2DRectangle clip = GetClipRect();
    const Core::C2DSize document = GetDocumentSize();
    const Core::C2DPoint kept(std::clamp(position.x, 0, std::max(document.width - clip.GetWidth(), 0)),
                              std::clamp(position.y, 0, std::max(document.height - clip.GetHeight(), 0)));
    if (kept == mOffset)
        return;
    mOffset = kept;
    Relayout();
}

// The offset is limited again because sizes may have changed: 300 in a document 500 high becomes
// 150 when the clip grows from 200 to 350.
void CScrollablePane::Relayout()
{
    const Core::C2DRectangle clip = GetClipRect();
    mClip.SetFrame(clip);
    const Core::C2DSize document = GetDocumentSize();
    mOffset = Core::C2DPoint(std::clamp(mOffset.x, 0, std::max(document.width - clip.GetWidth(), 0)),
                             std::clamp(mOffset.y, 0, std::max(document.height - clip.GetHeight(), 0)));
    if (mContent != nullptr)
        mContent->SetPosition(Core::C2DPoint(-mOffset.x, -mOffset.y));
    InvalidateAll();
}

void CScrollablePane::OnDraw(Graphics::IDrawSurface& surface)
{
    const Core::C2DRectangle clip = GetClipRect();
    const Core::C2DSize document = GetDocumentSize();
    if (IsVerticalBarShown())
        ControlPainter::PaintScrollBar(surface, Core::C2DRectangle(clip.GetWidth(), 0, kBar, clip.GetHeight()),
                                       document.height, mOffset.y);
    if (IsHorizontalBarShown())
        ControlPainter::PaintHorizontalScrollBar(
            surface, Core::C2DRectangle(0, clip.GetHeight(), clip.GetWidth(), kBar), document.width, mOffset.x);
}

// The corner where two shown bars meet belongs to neither and gives -1.
int CScrollablePane::BarAt(Core::C2DPoint point) const
{
    const Core::C2DRectangle clip = GetClipRect();
    if (IsVerticalBarShown() && point.x >= clip.GetWidth() && point.y < clip.GetHeight())
        return 1;
    if (IsHorizontalBarShown() && point.y >= clip.GetHeight() && point.x < clip.GetWidth())
        return 0;
    return -1;
}

void CScrollablePane::CMouse::OnLeftButtonDown(IMouseEvent& event)
{
    const Core::C2DPoint at = event.GetPosition();
    const int axis = mPane.BarAt(at);
    if (axis < 0)
        return;
    const Core::C2DRectangle clip = mPane.GetClipRect();
    const Core::C2DSize document = mPane.GetDocumentSize();
    const double length = axis == 1 ? clip.GetHeight() : clip.GetWidth();
    const double contentLength = axis == 1 ? document.height : document.width;
    const int offset = axis == 1 ? mPane.mOffset.y : mPane.mOffset.x;
    const int along = axis == 1 ? at.y : at.x;
    double start = 0.0;
    double thumb = 0.0;
    // Both bars start at 0 on the pane, so the press position compares directly with start.
    ControlPainter::GetScrollThumb(length, contentLength, offset, start, thumb);
    if (along >= start && along < start + thumb)
    {
        mPane.mDragAxis = axis;
        mPane.mDragFrom = along;
        mPane.mDragOffset = offset;
        return;
    }
    // The track pages towards the press.
    const int page = static_cast<int>(length) * (along < start ? -1 : 1);
    // With a clip 200 high at offset 300, a press above the thumb asks for 100, one below it for
    // 500.
    mPane.ScrollTo(axis == 1 ? Core::C2DPoint(mPane.mOffset.x, offset + page)
                             : Core::C2DPoint(offset + page, mPane.mOffset.y));
}

bool CScrollablePane::CMouse::OnMouseMove(IMouseEvent& event)
{
    if (mPane.mDragAxis < 0)
        return false;
    const Core::C2DRectangle clip = mPane.GetClipRect();
    const Core::C2DSize document = mPane.GetDocumentSize();
    const bool down = mPane.mDragAxis == 1;
    const double length = down ? clip.GetHeight() : clip.GetWidth();
    const double contentLength = down ? document.height : document.width;
    double start = 0.0;
    double thumb = 0.0;
    ControlPainter::GetScrollThumb(length, contentLength, 0.0, start, thumb);
    const double travel = length - thumb;
    // A thumb that fills its track cannot move; leaving here also avoids dividing by zero.
    if (!(travel > 0.0))
        return true;
    const int moved = (down ? event.GetPosition().y : event.GetPosition().x) - mPane.mDragFrom;
    // Measured from the press, not the last move, so truncation does not add up. With a track of
    // 200, content of 800 and a thumb of 50, travel is 150 and a move of 15 scrolls 15 * 600 / 150
    // = 60.
    const int offset = mPane.mDragOffset + static_cast<int>(moved * (contentLength - length) / travel);
    mPane.ScrollTo(down ? Core::C2DPoint(mPane.mOffset.x, offset) : Core::C2DPoint(offset, mPane.mOffset.y));
    return true;
}

void CScrollablePane::CMouse::OnLeftButtonUp(IMouseEvent&)
{
    mPane.mDragAxis = -1;
}

// Also reached from the content's own wheel event through mWheelCommand. With the default line
// scroll of 1, LineY gives 13, so one step moves 3 * 13 = 39 pixels.
void CScrollablePane::Wheel(WheelArgument event)
{
    // A step up (positive) shows what lies above.
    const int steps = std::clamp(event.GetWheelDelta(), -1000, 1000);
    if (event.IsKeyDown(kModifierShift))
        ScrollTo(Core::C2DPoint(mOffset.x - steps * kWheelLines * LineX(), mOffset.y));
    else
        ScrollTo(Core::C2DPoint(mOffset.x, mOffset.y - steps * kWheelLines * LineY()));
}

void CScrollablePane::CMouse::OnMouseWheel(IMouseWheelEvent& event)
{
    mPane.Wheel(event);
}

bool CScrollablePane::CKeyboard::HandlesKey(IKeyEvent& event)
{
    switch (event.GetKey())
    {
        case Keys::kVirtualKeyArrowUp:
        case Keys::kVirtualKeyArrowDown:
        case Keys::kVirtualKeyArrowLeft:
        case Keys::kVirtualKeyArrowRight:
        case Keys::kVirtualKeyPgUp:
        case Keys::kVirtualKeyPgDn: return true;
        default: return false;
    }
}

// Moves a copy of the offset and leaves the limits to ScrollTo, so a key at the edge changes
// nothing. The cases must match those in HandlesKey.
void CScrollablePane::CKeyboard::OnKeyDown(IKeyEvent& event)
{
    Core::C2DPoint to = mPane.mOffset;
    const int page = mPane.GetClipRect().GetHeight();
    switch (event.GetKey())
    {
        case Keys::kVirtualKeyArrowUp: to.y -= mPane.LineY(); break;
        case Keys::kVirtualKeyArrowDown: to.y += mPane.LineY(); break;
        case Keys::kVirtualKeyArrowLeft: to.x -= mPane.LineX(); break;
        case Keys::kVirtualKeyArrowRight: to.x += mPane.LineX(); break;
        case Keys::kVirtualKeyPgUp: to.y -= page; break;
        case Keys::kVirtualKeyPgDn: to.y += page; break;
        default: return;
    }
    mPane.ScrollTo(to);
}

} // namespace Velmor::GUI::Widgets
