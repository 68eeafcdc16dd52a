/*
 * Turns keys, hovering and clicks into a stack of open menu levels, each with one highlighted
 * item. Keys act on the innermost level, while the pointer may name an outer one, which drops the
 * levels inside it when another item takes over. Once an item is chosen or the menu dismissed, the
 * state leaves kOpen and further input changes nothing.
 */
#include "Velmor/Views/Widgets/CMenuNavigator.h"

#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/IEvent.h"

namespace Velmor::GUI::Widgets
{

CMenuNavigator::CMenuNavigator(CMenuBase& menu)
{
    mLevels.push_back(SLevel{&menu, -1});
}

bool CMenuNavigator::IsChoosable(const CMenuBase& menu, int item) const
{
    const CMenuBase::SItemView view = menu.GetItem(item);
    return item >= 0 && item < menu.GetItemsCount() && view.enabled && view.kind != CMenuBase::EItemKind::kSeparator;
}

// Steps from the highlighted item, wrapping at both ends, to the next one that can be chosen. With
// 3 items, down from 2 gives (2+1+3)%3 = 0 and up from 0 gives (0-1+3)%3 = 2. With no highlight it
// starts at the first or last item. At most count tries are made, so a menu of separators ends the
// loop with the highlight unchanged.
void CMenuNavigator::Move(int step)
{
    SLevel& level = mLevels.back();
    const int count = level.menu->GetItemsCount();
    int item = level.highlighted;
    for (int tries = 0; tries < count; ++tries)
    {
        item = item < 0 ? (step > 0 ? 0 : count - 1) : (item + step + count) % count;
        if (IsChoosable(*level.menu, item))
        {
            level.highlighted = item;
            return;
        }
    }
}

void CMenuNavigator::Open(int level, int item)
{
    // Drops the levels inside this one, so a sibling's submenu goes before the new one is pushed.
    mLevels.resize(static_cast<std::size_t>(level) + 1);
    mLevels.back().highlighted = item;
    if (CMenuBase* submenu = mLevels.back().menu->GetItem(item).submenu)
        mLevels.push_back(SLevel{submenu, -1});
}

void CMenuNavigator::Choose(int level, int item)
{
    CMenuBase& menu = *mLevels[static_cast<std::size_t>(level)].menu;
    if (!IsChoosable(menu, item))
        return;
    if (menu.GetItem(item).kind == CMenuBase::EItemKind::kSubMenu)
    {
        Open(level, item);
        return;
    }
    mState = EState::kChosen;
    mChosenMenu = &menu;
    mChosenItem = item;
}

bool CMenuNavigator::OnKey(std::int32_t key)
{
    if (mState != EState::kOpen)
        return false;
    SLevel& level = mLevels.back();
    switch (key)
    {
        case Keys::kVirtualKeyArrowDown: Move(1); return true;
        case Keys::kVirtualKeyArrowUp: Move(-1); return true;
        case Keys::kVirtualKeyArrowRight:
            if (IsChoosable(*level.menu, level.highlighted) && level.menu->GetItem(level.highlighted).submenu != nullptr)
            {
                Open(GetLevelCount() - 1, level.highlighted);
                // Open pushed the submenu, so this highlights its first choosable item.
                Move(1);
            }
            return true;
        case Keys::kVirtualKeyArrowLeft:
            if (mLevels.size() > 1)
                mLevels.pop_back();
            return true;
        case Keys::kVirtualKeyEsc:
            if (mLevels.size() > 1)
                mLevels.pop_back();
            else
                mState = EState::kDismissed;
            return true;
        case Keys::kVirtualKeyEnter:
        case Keys::kVirtualKeySpace:
            if (level.highlighted >= 0)
            {
                // Read before Choose, which may grow mLevels and leave the level reference
                // dangling.
                const bool submenu = level.menu->GetItem(level.highlighted).submenu != nullptr;
                Choose(GetLevelCount() - 1, level.highlighted);
                if (submenu && mState == EState::kOpen)
                    Move(1);
            }
            return true;
        default: return false;
    }
}

void CMenuNavigator::OnHover(int level, int item)
{
    if (mState != EState::kOpen || level < 0 || level >= GetLevelCount())
        return;
    CMenuBase& menu = *mLevels[static_cast<std::size_t>(level)].menu;
    if (!IsChoosable(menu, item))
    {
        // Only the highlight goes; submenus open below this level stay.
        mLevels[static_cast<std::size_t>(level)].highlighted = -1;
        return;
    }
    // Resting on a submenu item opens it; on another item closes what was open below.
    if (menu.GetItem(item).submenu != nullptr)
        Open(level, item);
    else
    {
        mLevels.resize(static_cast<std::size_t>(level) + 1);
        mLevels.back().highlighted = item;
    }
}

void CMenuNavigator::OnClick(int level, int item)
{
    if (mState != EState::kOpen)
        return;
    if (level < 0 || level >= GetLevelCount())
    {
        mState = EState::kDismissed;
        return;
    }
    Choose(level, item);
}

int CMenuNavigator::ItemAt(const CMenuBase& menu, int y, int itemHeight, int separatorHeight, int margin)
{
    // Each item covers its top but not its bottom edge. With margin 4, item height 20 and
    // separator height 6, an item, a separator and an item start at 4, 24 and 30, so y 30 gives 2
    // and y 3 gives -1.
    int top = margin;
    for (int i = 0; i < menu.GetItemsCount(); ++i)
    {
        const int height = menu.GetItem(i).kind == CMenuBase::EItemKind::kSeparator ? separatorHeight : itemHeight;
        if (y >= top && y < top + height)
            return i;
        top += height;
    }
    return -1;
}

} // namespace Velmor::GUI::Widgets
