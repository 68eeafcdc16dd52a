/*
 * Shows one of several page widgets below a painted row of tabs. Clicks and arrow keys go through
 * SelectTab, which updates mShown and lets ShowSelected place that page and hide the rest.
 * Painting and hit testing both take the tab rectangles from ControlPainter with the same bounds
 * and labels, so they match.
 */
#include "Velmor/Views/Widgets/CTabWidget.h"

#include "Velmor/GUI/IEvent.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

namespace Velmor::GUI::Widgets
{

CTabWidget::CTabWidget()
{
    SetSize(Core::C2DSize(200, 200));
    SetCanTakeFocus(true);
    GetSizeChangedEvent().AddListener(mSizeCommand);
}

CTabWidget::~CTabWidget()
{
    GetSizeChangedEvent().PurgeListener(&mSizeCommand);
}

// A page already created elsewhere is moved into this view. The first tab is shown even if another
// index was stored before.
void CTabWidget::AddTab(GUI::CWidget& page, const std::string& label)
{
    if (!page.IsCreated())
        page.CreateInWidget(*this);
    else if (page.GetParent() != this)
        AddChild(page);
    mTabs.push_back({&page, label});
    page.SetPosition(Core::C2DPoint(0, 0));
    if (mTabs.size() == 1)
        mShown = 0;
    ShowSelected();
    InvalidateAll();
}

// Pages that have since moved to another parent are left there. mStored survives, so
// GetSelectedTab then reports the last index passed to SelectTab.
void CTabWidget::RemoveAllTabs()
{
    for (const STab& tab : mTabs)
        if (tab.page->GetParent() == this)
            RemoveChild(*tab.page);
    mTabs.clear();
    mShown = -1;
    InvalidateAll();
}

// With three tabs, index 7 is stored but the shown tab stays, and GetSelectedTab keeps reporting
// the shown one.
void CTabWidget::SelectTab(std::int32_t index)
{
    mStored = index;
    if (index < 0 || index >= GetTabCount() || index == mShown)
        return;
    mShown = index;
    ShowSelected();
    InvalidateAll();
}

std::int32_t CTabWidget::GetSelectedTab() const
{
    return mShown >= 0 ? mShown : mStored;
}

std::vector<std::string> CTabWidget::GetLabels() const
{
    std::vector<std::string> labels;
    for (const STab& tab : mTabs)
        labels.push_back(tab.label);
    return labels;
}

Core::C2DRectangle CTabWidget::GetTabRect(std::int32_t index) const
{
    if (index < 0 || index >= GetTabCount())
        return {};
    return ControlPainter::GetTabRects(GetBounds(), GetLabels())[static_cast<std::size_t>(index)];
}

// Leaves one pixel free at the left, right and bottom: a view 200 wide gives a page 198 wide at x
// = 1.
Core::C2DRectangle CTabWidget::GetPageRect() const
{
    const Core::C2DSize size = GetSize();
    const int top = ControlPainter::kTabHeight;
    return {1, top, std::max(size.width - 2, 0), std::max(size.height - top - 1, 0)};
}

// Hidden pages keep their old frame and get the current area once they are selected, so a resize
// touches one page.
void CTabWidget::ShowSelected()
{
    const Core::C2DRectangle area = GetPageRect();
    for (std::size_t i = 0; i < mTabs.size(); ++i)
    {
        GUI::CWidget& page = *mTabs[i].page;
        if (static_cast<std::int32_t>(i) == mShown)
            page.SetFrame(area);
        page.Show(static_cast<std::int32_t>(i) == mShown);
    }
}

void CTabWidget::OnDraw(Graphics::IDrawSurface& surface)
{
    ControlPainter::PaintTabs(surface, GetBounds(), GetLabels(), mShown);
}

void CTabWidget::CMouse::OnLeftButtonDown(IMouseEvent& event)
{
    const Core::C2DPoint at = event.GetPosition();
    const std::vector<Core::C2DRectangle> rects = ControlPainter::GetTabRects(mTabs.GetBounds(), mTabs.GetLabels());
    // The right and bottom edges are excluded, so a point on the border of two adjoining tabs hits
    // just one.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (at.x >= rects[i].GetX() && at.y >= rects[i].GetY() && at.x < rects[i].GetX() + rects[i].GetWidth() &&
            at.y < rects[i].GetY() + rects[i].GetHeight())
        {
            mTabs.SelectTab(static_cast<std::int32_t>(i));
            return;
        }
}

bool CTabWidget::CKeyboard::HandlesKey(IKeyEvent& event)
{
    return event.GetKey() == Keys::kVirtualKeyArrowLeft || event.GetKey() == Keys::kVirtualKeyArrowRight;
}

// Selection does not wrap: with three tabs, right on index 2 gives 3 and is ignored.
void CTabWidget::CKeyboard::OnKeyDown(IKeyEvent& event)
{
    const std::int32_t step = event.GetKey() == Keys::kVirtualKeyArrowLeft ? -1 : 1;
    const std::int32_t next = mTabs.mShown + step;
    if (mTabs.mShown >= 0 && next >= 0 && next < mTabs.GetTabCount())
        mTabs.SelectTab(next);
}

} // namespace Velmor::GUI::Widgets
