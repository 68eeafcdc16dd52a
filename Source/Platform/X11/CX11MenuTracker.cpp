/*
 * Runs a menu as a stack of undecorated pop-up windows, one for each open level of the navigator
 * that lives on Track's stack. Input reaches OnBackendInput and moves the navigator; Sync then
 * matches the windows to its levels and repaints those whose highlight changed. mWindows, mFrames
 * and mDrawn are parallel arrays indexed by level and must grow and shrink together. mNavigator is
 * set only while Track runs.
 */
#include "Platform/X11/CX11MenuTracker.h"

#include "Platform/X11/CModalInputScope.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/GUI/Widgets/CMenuNavigator.h"
#include "Velmor/GUI/Widgets/ControlPainter.h"

#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace Velmor::Platform::X11
{

namespace
{
using GUI::Widgets::ControlPainter::kMenuItemHeight;
using GUI::Widgets::ControlPainter::kMenuSeparatorHeight;
constexpr int kMargin = 4;

int MenuHeight(const GUI::CMenuBase& menu)
{
    int height = 2 * kMargin;
    for (int i = 0; i < menu.GetItemsCount(); ++i)
        height += menu.GetItem(i).kind == GUI::CMenuBase::EItemKind::kSeparator ? kMenuSeparatorHeight : kMenuItemHeight;
    // A menu without items sums to 8 and gets 9, leaving one pixel between the margins.
    return std::max(height, 2 * kMargin + 1);
}

// Adds up the heights above the item, as separators and items differ: item 2 after two plain items
// starts at 4 + 2 * kMenuItemHeight. A negative item gives the top margin.
int ItemTop(const GUI::CMenuBase& menu, int item)
{
    int top = kMargin;
    for (int i = 0; i < item && i < menu.GetItemsCount(); ++i)
        top += menu.GetItem(i).kind == GUI::CMenuBase::EItemKind::kSeparator ? kMenuSeparatorHeight : kMenuItemHeight;
    return top;
}
} // namespace

void CX11MenuTracker::Track(GUI::CMenuBase& menu, BackendWindow owner, std::int32_t x, std::int32_t y)
{
    GUI::Private::CGUIRunLoop* loop = GUI::Private::CGUIRunLoop::GetCurrent();
    // The run loop below can dispatch code that asks for another menu; a set mNavigator makes that
    // nested call return at once instead of overwriting the open menu's state.
    if (loop == nullptr || mNavigator != nullptr || menu.GetItemsCount() == 0 || !mBackend.Connect())
        return;
    GUI::Widgets::CMenuNavigator navigator(menu);
    mNavigator = &navigator;
    CModalInputScope scope(mBackend, *this, *loop);

    // With an owner, x and y are converted in place from that window's coordinates; with owner 0
    // they are used as screen coordinates.
    if (owner != 0)
        mBackend.ToScreen(owner, x, y);
    mOrigin = SBackendRect{x, y, 0, 0};
    Sync();
    // Without a first window there is nothing to grab for, and the wait condition below already
    // holds.
    if (!mWindows.empty())
        Grab(mWindows.front());
    loop->RunUntil([&] { return navigator.GetState() != GUI::Widgets::CMenuNavigator::EState::kOpen || mWindows.empty(); });

    // The connection is asked for again because the loop has run since Connect. The grabs are
    // released before their window is destroyed, and the flush is needed because xcb buffers
    // requests.
    if (xcb_connection_t* c = mBackend.GetConnection())
    {
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    for (auto window = mWindows.rbegin(); window != mWindows.rend(); ++window)
        mBackend.DestroyWindow(*window);
    mWindows.clear();
    mFrames.clear();
    mDrawn.clear();
    mNavigator = nullptr;
}

// Waiting for each reply means the server has handled the pointer grab before the keyboard grab is
// sent. The replies are ours to free, and free accepts the null of a failed request.
void CX11MenuTracker::Grab(BackendWindow window)
{
    xcb_connection_t* c = mBackend.GetConnection();
    const auto xid = static_cast<xcb_window_t>(window);
    // Pointer events over our own windows go to them; anywhere else to the first menu.
    std::free(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 1, xid,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    std::free(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 1, xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
}

// -1 means the window is none of the open menus.
int CX11MenuTracker::LevelOf(BackendWindow window) const
{
    for (std::size_t i = 0; i < mWindows.size(); ++i)
        if (mWindows[i] == window)
            return static_cast<int>(i);
    return -1;
}

// Closes surplus levels from the innermost, opens missing ones from the outermost, and paints
// last, when the arrays agree again.
void CX11MenuTracker::Sync()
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
        GUI::CMenuBase& menu = mNavigator->GetMenu(level);
        SBackendRect frame{mOrigin.x, mOrigin.y, kMenuWidth, MenuHeight(menu)};
        if (level > 0)
        {
            // Beside the item that opened it.
            const SBackendRect& parent = mFrames.back();
            // Overlaps the parent by 4 pixels: a parent at x 100 and 200 wide puts the submenu at
            // 296.
            frame.x = parent.x + parent.width - 4;
            // Taking off the margin lines the submenu's first row up with its opener: for item 0
            // of a parent at y 50, 50 + 4 - 4 = 50, and both rows start at 54.
            frame.y = parent.y + ItemTop(mNavigator->GetMenu(level - 1), mNavigator->GetHighlighted(level - 1)) - kMargin;
        }
        GUI::Private::SBackendWindowParams params;
        params.frame = frame;
        params.type = 3;
        params.decorated = false;
        const BackendWindow window = mBackend.CreateWindow(params);
        // The levels already open stay, and the next Sync tries this one again.
        if (window == 0)
            break;
        mBackend.ShowWindow(window, true);
        mWindows.push_back(window);
        mFrames.push_back(frame);
        // -2 is no item index, so the loop below sees the level as not drawn yet.
        mDrawn.push_back(-2);
    }
    for (int level = 0; level < static_cast<int>(mWindows.size()); ++level)
        if (mDrawn[static_cast<std::size_t>(level)] != mNavigator->GetHighlighted(level))
            Draw(level);
}

void CX11MenuTracker::Draw(int level)
{
    const SBackendRect frame = mFrames[static_cast<std::size_t>(level)];
    GUI::CMenuBase& menu = mNavigator->GetMenu(level);
    const int highlighted = mNavigator->GetHighlighted(level);
    // The highlight is recorded only after a successful paint, so a failed one is tried again at
    // the next Sync.
    if (PaintWindow(mBackend, mWindows[static_cast<std::size_t>(level)], [&](Graphics::IDrawSurface& surface) {
            GUI::Widgets::ControlPainter::PaintMenu(surface, Core::C2DRectangle(0, 0, frame.width, frame.height), menu,
                                                    highlighted);
        }))
        mDrawn[static_cast<std::size_t>(level)] = highlighted;
}

void CX11MenuTracker::OnBackendInput(const SBackendInput& input)
{
    if (mNavigator == nullptr)
        return;
    using GUI::Private::EBackendInput;
    const int level = LevelOf(input.window);
    const auto itemAt = [&](int at) {
        const SBackendRect& frame = mFrames[static_cast<std::size_t>(at)];
        // While grabbed, a pointer outside our windows is reported to the first menu in that
        // menu's coordinates. Level can thus be 0 with the point off the frame: x 250 on a menu
        // 200 wide gives -1.
        if (input.x < 0 || input.y < 0 || input.x >= frame.width || input.y >= frame.height)
            return -1;
        return GUI::Widgets::CMenuNavigator::ItemAt(mNavigator->GetMenu(at), input.y, kMenuItemHeight, kMenuSeparatorHeight,
                                                    kMargin);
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
        // A release off the items is ignored, so letting go of the button that opened the menu
        // does not dismiss it there.
        case EBackendInput::kButtonUp:
            if (level >= 0 && itemAt(level) >= 0)
                mNavigator->OnClick(level, itemAt(level));
            break;
        case EBackendInput::kExpose:
            // Forces a repaint by the Sync below although the highlight is unchanged.
            if (level >= 0)
                mDrawn[static_cast<std::size_t>(level)] = -2;
            break;
        default: break;
    }
    // After a choice or a dismissal the windows are left for Track to destroy.
    if (mNavigator->GetState() == GUI::Widgets::CMenuNavigator::EState::kOpen)
        Sync();
}

} // namespace Velmor::Platform::X11
