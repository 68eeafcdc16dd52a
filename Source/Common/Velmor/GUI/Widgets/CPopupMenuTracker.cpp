/*
 * Runs a menu as a stack of pop-up windows, one for an open level, inside a nested run of the
 * thread's loop. Track keeps a navigator on its own stack frame while the menu is open;
 * OnBackendInput turns keys and pointer events into moves of that navigator, and Sync then opens,
 * closes and repaints windows to match its levels. mWindows, mFrames and mDrawn share one index,
 * the menu level, so they must grow and shrink together.
 */
#include "Velmor/GUI/Widgets/CPopupMenuTracker.h"

#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/Widgets/CMenuNavigator.h"
#include "Velmor/GUI/Widgets/ControlPainter.h"

#include <algorithm>

namespace Velmor::GUI::Widgets
{

namespace
{
using ControlPainter::kMenuItemHeight;
using ControlPainter::kMenuSeparatorHeight;
constexpr int kMargin = 4;

int MenuHeight(const CMenuBase& menu)
{
    int height = 2 * kMargin;
    for (int i = 0; i < menu.GetItemsCount(); ++i)
        height += menu.GetItem(i).kind == CMenuBase::EItemKind::kSeparator ? kMenuSeparatorHeight : kMenuItemHeight;
    return std::max(height, 2 * kMargin + 1);
}

// Adds up the rows above the item; an item of 0 or less gives the margin alone, and one past the
// end stops after the last row.
int ItemTop(const CMenuBase& menu, int item)
{
    int top = kMargin;
    for (int i = 0; i < item && i < menu.GetItemsCount(); ++i)
        top += menu.GetItem(i).kind == CMenuBase::EItemKind::kSeparator ? kMenuSeparatorHeight : kMenuItemHeight;
    return top;
}
} // namespace

void CPopupMenuTracker::Track(CMenuBase& menu, BackendWindow owner, std::int32_t x, std::int32_t y)
{
    CGUIRunLoop* loop = CGUIRunLoop::GetCurrent();
    // A Track made while a menu is open returns here, since mNavigator holds one navigator at a
    // time.
    if (loop == nullptr || mNavigator != nullptr || menu.GetItemsCount() == 0 || !mBackend.Connect())
        return;
    CMenuNavigator navigator(menu);
    mNavigator = &navigator;
    CModalInputScope scope(mBackend, *this, *loop);

    if (owner != 0)
        mBackend.ToScreen(owner, x, y);
    mOrigin = SBackendRect{x, y, 0, 0};
    Sync();
    if (!mWindows.empty())
        mBackend.GrabInput(mWindows.front());
    // The second test ends the loop when Sync could not create even the outermost window.
    loop->RunUntil([&] { return navigator.GetState() != CMenuNavigator::EState::kOpen || mWindows.empty(); });

    mBackend.ReleaseInput();
    // Submenus go before the windows that opened them. OnBackendInput leaves them standing once
    // the navigator has closed, so this is where they are taken down.
    for (auto window = mWindows.rbegin(); window != mWindows.rend(); ++window)
        mBackend.DestroyWindow(*window);
    mWindows.clear();
    mFrames.clear();
    mDrawn.clear();
    mNavigator = nullptr;
}

int CPopupMenuTracker::LevelOf(BackendWindow window) const
{
    for (std::size_t i = 0; i < mWindows.size(); ++i)
        if (mWindows[i] == window)
            return static_cast<int>(i);
    return -1;
}

void CPopupMenuTracker::Sync()
{
    const int levels = mNavigator->GetLevelCount();
    while (static_cast<int>(mWindows.size()) > levels)
    {
        mBackend.DestroyWindow(mWindows.back());
        mWindows.pop_back();
        mFrames.pop_back();
        mDrawn.pop_back();
    }
    while (static_cast<int>(mWindows.size()) < levels)
    {
        const int level = static_cast<int>(mWindows.size());
        CMenuBase& menu = mNavigator->GetMenu(level);
        SBackendRect frame{mOrigin.x, mOrigin.y, kMenuWidth, MenuHeight(menu)};
        if (level > 0)
        {
            // Beside the item that opened it.
            const SBackendRect& parent = mFrames.back();
            // With a parent at x 100 and 200 wide the submenu starts at 296, overlapping it by 4.
            frame.x = parent.x + parent.width - 4;
            // ItemTop counts the parent's margin; taking it off puts the submenu's first row level
            // with the opening item.
            frame.y = parent.y + ItemTop(mNavigator->GetMenu(level - 1), mNavigator->GetHighlighted(level - 1)) - kMargin;
        }
        SBackendWindowParams params;
        params.frame = frame;
        params.type = 3;
        params.decorated = false;
        const BackendWindow window = mBackend.CreateWindow(params);
        // Leaves fewer windows than levels; the next Sync tries the missing one again.
        if (window == 0)
            break;
        mBackend.ShowWindow(window, true);
        mWindows.push_back(window);
        mFrames.push_back(frame);
        // -2 is no item index, so the loop below sees a difference and paints the new window.
        mDrawn.push_back(-2);
    }
    for (int level = 0; level < static_cast<int>(mWindows.size()); ++level)
        if (mDrawn[static_cast<std::size_t>(level)] != mNavigator->GetHighlighted(level))
            Draw(level);
}

void CPopupMenuTracker::Draw(int level)
{
    const SBackendRect frame = mFrames[static_cast<std::size_t>(level)];
    CMenuBase& menu = mNavigator->GetMenu(level);
    const int highlighted = mNavigator->GetHighlighted(level);
    // A failed paint leaves mDrawn as it was, so the next Sync tries this level again.
    if (PaintWindow(mBackend, mWindows[static_cast<std::size_t>(level)], [&](Graphics::IDrawSurface& surface) {
            ControlPainter::PaintMenu(surface, Core::C2DRectangle(0, 0, frame.width, frame.height), menu, highlighted);
        }))
        mDrawn[static_cast<std::size_t>(level)] = highlighted;
}

void CPopupMenuTracker::OnBackendInput(const SBackendInput& input)
{
    if (mNavigator == nullptr)
        return;
    const int level = LevelOf(input.window);
    // Indexes mFrames unchecked, so callers test that the level is not -1 first. The right and
    // bottom edges count as outside.
    const auto itemAt = [&](int at) {
        const SBackendRect& frame = mFrames[static_cast<std::size_t>(at)];
        if (input.x < 0 || input.y < 0 || input.x >= frame.width || input.y >= frame.height)
            return -1;
        return CMenuNavigator::ItemAt(mNavigator->GetMenu(at), input.y, kMenuItemHeight, kMenuSeparatorHeight, kMargin);
    };
    switch (input.kind)
    {
        case EBackendInput::kKeyDown: mNavigator->OnKey(input.key); break;
        case EBackendInput::kMotion:
            if (level >= 0 && itemAt(level) >= 0)
                mNavigator->OnHover(level, itemAt(level));
            break;
        case EBackendInput::kButtonDown:
            // A press outside every menu dismisses; inside, the release chooses.
            if (level < 0 || itemAt(level) < 0)
                mNavigator->OnClick(-1, -1);
            break;
        case EBackendInput::kButtonUp:
            if (level >= 0 && itemAt(level) >= 0)
                mNavigator->OnClick(level, itemAt(level));
            break;
        case EBackendInput::kExpose:
            // Forgets what was drawn; the Sync at the end of this method does the repaint.
            if (level >= 0)
                mDrawn[static_cast<std::size_t>(level)] = -2;
            break;
        default: break;
    }
    // After a choice or dismissal the run loop's condition takes over, and no window is opened or
    // repainted for a closed navigator.
    if (mNavigator->GetState() == CMenuNavigator::EState::kOpen)
        Sync();
}

} // namespace Velmor::GUI::Widgets
