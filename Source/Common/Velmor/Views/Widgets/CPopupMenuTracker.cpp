/*
 * Shows a menu and its submenus as backend windows and runs the item chosen after they are gone.
 * Track sets up a navigator and an input scope; OnBackendInput feeds the navigator, then Sync
 * makes the windows match its levels or Close takes them down. Close posts a pending record to the
 * run loop, and CRunChoice later runs the choice and ends the menu's tracking. The menu, its owner
 * window or the tracker may go before that, so the parts of the record that name them are cleared.
 * mWindows, mFrames, mShown and mDrawn run in parallel, one entry per open window.
 */
#include "Velmor/Views/Widgets/CPopupMenuTracker.h"

#include "Velmor/GUI/GUIBackend.h"
#include "Velmor/GUI/Private/CTooltipPopup.h"
#include "Velmor/Views/Widgets/CMenuNavigator.h"
#include "Velmor/Views/Widgets/ControlPainter.h"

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
    // A submenu without items would be 8 high, margins only; it gets 9.
    return std::max(height, 2 * kMargin + 1);
}

// Adds up heights as CMenuNavigator::ItemAt does; the two must agree, or submenus would open
// beside the wrong item.
int ItemTop(const CMenuBase& menu, int item)
{
    int top = kMargin;
    for (int i = 0; i < item && i < menu.GetItemsCount(); ++i)
        top += menu.GetItem(i).kind == CMenuBase::EItemKind::kSeparator ? kMenuSeparatorHeight : kMenuItemHeight;
    return top;
}
} // namespace

/** A closed menu whose choice has not run yet; the menu is cleared when it goes first. */
struct CPopupMenuTracker::SPending
{
    // Null once the menu is gone or its tracking is being ended; then nothing is run on it.
    CMenuBase* root;
    // Null when the menu was dismissed or its owner window went; may be a submenu of root.
    CMenuBase* chosen;
    int item;
    // Null once the tracker is destroyed.
    CPopupMenuTracker* tracker;
    BackendWindow owner;
};

class CPopupMenuTracker::CRunChoice final : public CRunLoopItem
{
public:
    explicit CRunChoice(std::shared_ptr<SPending> pending) : mPending(std::move(pending)) {}
    void Run() override
    {
        // This object holds its own share, so the record stays valid after it leaves the tracker's
        // list below.
        SPending& pending = *mPending;
        if (pending.root != nullptr && pending.chosen != nullptr)
            pending.chosen->ChooseItem(pending.item);
        // The action may have deleted the menu (then it is cleared) or the tracker.
        if (pending.tracker != nullptr)
        {
            // An action that opened another menu through this tracker has set mMenu, and that
            // menu's scope must stay.
            if (pending.tracker->mMenu == nullptr)
                pending.tracker->EndScope();
            auto& list = pending.tracker->mPending;
            list.erase(std::remove(list.begin(), list.end(), mPending), list.end());
        }
        // Read again, since Forget clears it when the action destroys the menu. Tracking ends
        // last, after the action has run and the record has left the list.
        if (CMenuBase* root = pending.root)
        {
            pending.root = nullptr;
            root->EndTracking();
        }
    }

private:
    std::shared_ptr<SPending> mPending;
};

CPopupMenuTracker::CPopupMenuTracker(const CGUIContext& context)
    : mBackend(context.GetBackend()), mTooltip(std::make_unique<Private::CTooltipPopup>(mBackend, mNoRest))
{
}

CPopupMenuTracker::~CPopupMenuTracker()
{
    // Close sets mMenu to null, so the menu is remembered here to be told afterwards. Nothing is
    // posted, as no tracker will be left to finish it.
    if (CMenuBase* menu = mMenu)
    {
        Close(false);
        menu->ForgetTracker();
    }
    EndScope();
    // The run loop may still hold these records; with both pointers null their run does nothing.
    for (const std::shared_ptr<SPending>& pending : mPending)
    {
        if (pending->root != nullptr)
            pending->root->ForgetTracker();
        pending->tracker = nullptr;
        pending->root = nullptr;
    }
}

// Finds a frame within the monitor. A submenu opens right of its parent, or left of it when the
// right edge is too near, and moves up to fit. A first menu moves left and flips above the point
// if there is room: on a monitor 800 high from 0, y 700 and height 200 give 500. When neither side
// has room it sits on the bottom edge: y 150 and height 300 on a monitor 400 high give 100.
SBackendRect CPopupMenuTracker::Place(const SBackendRect& screen, std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height, const SBackendRect* parent)
{
    const std::int32_t right = screen.x + screen.width;
    const std::int32_t bottom = screen.y + screen.height;
    SBackendRect frame{x, y, width, height};
    if (parent != nullptr)
    {
        frame.x = parent->x + parent->width - kSubMenuOverlap;
        if (frame.x + width > right)
            frame.x = parent->x - width + kSubMenuOverlap;
        if (frame.y + height > bottom)
            frame.y = bottom - height;
    }
    else
    {
        if (frame.x + width > right)
            frame.x = right - width;
        if (frame.y + height > bottom)
            frame.y = y - height >= screen.y ? y - height : bottom - height;
    }
    // Applied last, so a menu larger than the monitor keeps its top left corner visible.
    frame.x = std::max(frame.x, screen.x);
    frame.y = std::max(frame.y, screen.y);
    return frame;
}

void CPopupMenuTracker::Track(CMenuBase& menu, BackendWindow owner, std::int32_t x, std::int32_t y)
{
    // The earlier menu still gets its end of tracking, through the run loop.
    if (mMenu != nullptr)
        Close(true);
    // A scope may still be waiting for the release of the key that closed the last menu.
    EndScope();
    CGUIRunLoop* loop = CGUIRunLoop::GetCurrent();
    if (loop == nullptr || menu.GetItemsCount() == 0 || !mBackend.Connect())
        return;
    mLoop = loop;
    mMenu = &menu;
    mOwner = owner;
    mNavigator = std::make_unique<CMenuNavigator>(menu);
    mScope = std::make_unique<CModalInputScope>(mBackend, static_cast<IBackendInputSink&>(*this), *loop);
    // With an owner the point is relative to that window; without one it is already on the screen.
    if (owner != 0)
        mBackend.ToScreen(owner, x, y);
    mOrigin = SBackendRect{x, y, 0, 0};
    // The monitor it opens on: its submenus flip at that monitor's edges, not the screen's.
    mScreen = mBackend.GetMonitorBounds(x, y);
    Sync();
    // Not even the first window could be made. Closing without a post means no later end of
    // tracking comes from here.
    if (mWindows.empty())
    {
        Close(false);
        return;
    }
    mBackend.GrabInput(mWindows.front());
}

// Also true after the windows are gone, until the posted record has run.
bool CPopupMenuTracker::IsTracking(const CMenuBase& menu) const
{
    if (mMenu == &menu)
        return true;
    return std::any_of(mPending.begin(), mPending.end(),
                       [&](const std::shared_ptr<SPending>& pending) { return pending->root == &menu; });
}

// The menu must not be touched afterwards, so closing posts nothing and waiting records lose their
// root, which keeps their choice from running.
void CPopupMenuTracker::Forget(const CMenuBase& menu)
{
    if (mMenu == &menu)
        Close(false);
    for (const std::shared_ptr<SPending>& pending : mPending)
        if (pending->root == &menu)
            pending->root = nullptr;
}

void CPopupMenuTracker::ForgetOwner(BackendWindow owner)
{
    if (owner == 0)
        return;
    for (const std::shared_ptr<SPending>& pending : mPending)
        if (pending->owner == owner)
            pending->chosen = nullptr; // it still ends its tracking, choosing nothing
    if (mMenu == nullptr || mOwner != owner)
        return;
    // Close clears mMenu, and without a post nobody else would end the tracking, so it is ended
    // here directly.
    CMenuBase* menu = mMenu;
    Close(false);
    menu->EndTracking();
}

void CPopupMenuTracker::Dismiss()
{
    if (mMenu != nullptr)
        Close(true);
}

// Takes the windows down and, with post, leaves the choice to the run loop. It isn't run here
// because the action may delete the menu or the tracker while OnBackendInput is still on the
// stack.
void CPopupMenuTracker::Close(bool post, std::int32_t releaseKey)
{
    if (mMenu == nullptr)
        return;
    CMenuBase* menu = mMenu;
    CMenuBase* chosen = nullptr;
    int item = -1;
    // Must be read before the navigator is reset below.
    if (mNavigator->GetState() == CMenuNavigator::EState::kChosen)
    {
        chosen = mNavigator->GetChosenMenu();
        item = mNavigator->GetChosenItem();
    }
    // Cleared before the teardown, so a nested Close returns at once.
    mMenu = nullptr;
    mTooltip->Hide();
    mTooltipText.clear();
    if (!mWindows.empty())
        mBackend.ReleaseInput();
    for (auto window = mWindows.rbegin(); window != mWindows.rend(); ++window)
        mBackend.DestroyWindow(*window);
    mWindows.clear();
    mFrames.clear();
    mShown.clear();
    mDrawn.clear();
    mNavigator.reset();
    // The scope stays until the closing key's release, or the choice runs.
    if (releaseKey >= 0 && post)
        mReleaseKey = releaseKey;
    else
        EndScope();
    if (!post)
        return;
    auto pending = std::make_shared<SPending>(SPending{menu, chosen, item, this, mOwner});
    mPending.push_back(pending);
    // A record the loop refused would never run, and IsTracking would go on answering true for its
    // menu.
    if (!mLoop->Post(std::make_unique<CRunChoice>(pending)))
        mPending.pop_back();
}

int CPopupMenuTracker::LevelOf(BackendWindow window) const
{
    for (std::size_t i = 0; i < mWindows.size(); ++i)
        if (mWindows[i] == window)
            return static_cast<int>(i);
    return -1;
}

// Keeps the outer windows that still show the navigator's menus, destroys the rest from the inside
// out, opens the missing ones and repaints levels whose highlight changed.
void CPopupMenuTracker::Sync()
{
    const int levels = mNavigator->GetLevelCount();
    // A level showing another menu than the navigator's (the pointer moved to another submenu
    // item) goes with everything inside it, and is opened again.
    std::size_t keep = 0;
    while (keep < mWindows.size() && static_cast<int>(keep) < levels &&
           mShown[keep] == &mNavigator->GetMenu(static_cast<int>(keep)))
        ++keep;
    while (mWindows.size() > keep)
    {
        mBackend.DestroyWindow(mWindows.back());
        mWindows.pop_back();
        mFrames.pop_back();
        mShown.pop_back();
        mDrawn.pop_back();
    }
    while (static_cast<int>(mWindows.size()) < levels)
    {
        const int level = static_cast<int>(mWindows.size());
        CMenuBase& menu = mNavigator->GetMenu(level);
        // As wide as its widest item, within the monitor.
        const int width = ControlPainter::GetMenuWidth(
            menu, kMenuWidth, mScreen.width > 0 ? std::max<std::int32_t>(mScreen.width, kMenuWidth) : kMenuWidth);
        SBackendRect frame;
        if (level > 0)
        {
            // Beside the item that opened it.
            const SBackendRect parent = mFrames.back();
            // Taking off the margin puts the submenu's first item level with the item that opened
            // it.
            const std::int32_t top =
                parent.y + ItemTop(mNavigator->GetMenu(level - 1), mNavigator->GetHighlighted(level - 1)) - kMargin;
            frame = Place(mScreen, parent.x, top, width, MenuHeight(menu), &parent);
        }
        else
            frame = Place(mScreen, mOrigin.x, mOrigin.y, width, MenuHeight(menu), nullptr);
        SBackendWindowParams params;
        params.frame = frame;
        params.type = 3;
        params.decorated = false;
        const BackendWindow window = mBackend.CreateWindow(params);
        // The menu stays usable with fewer windows than levels; the next Sync tries again.
        if (window == 0)
            break;
        mBackend.ShowWindow(window, true);
        mWindows.push_back(window);
        mFrames.push_back(frame);
        mShown.push_back(&menu);
        // No highlight has this value (-1 means none), so the new window is painted below.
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
    // The highlight is noted only when painting succeeded, so a failed level is tried again at the
    // next Sync.
    if (PaintWindow(mBackend, mWindows[static_cast<std::size_t>(level)], [&](Graphics::IDrawSurface& surface) {
            ControlPainter::PaintMenu(surface, Core::C2DRectangle(0, 0, frame.width, frame.height), menu, highlighted);
        }))
        mDrawn[static_cast<std::size_t>(level)] = highlighted;
}

void CPopupMenuTracker::OnBackendInput(const SBackendInput& input)
{
    if (mNavigator == nullptr)
    {
        // Closed by a key press: its release is the menu's too, not the window's below; anything
        // else goes where it would have gone.
        const bool release = input.kind == EBackendInput::kKeyUp && input.key == mReleaseKey;
        // This also resets mReleaseKey, so the comparison above has to come first. Ending the
        // scope here means only one input is looked at after closing.
        EndScope();
        if (!release)
            mBackend.GetRouter().OnBackendInput(input);
        return;
    }
    const int level = LevelOf(input.window);
    const auto itemAt = [&](int at) {
        const SBackendRect& frame = mFrames[static_cast<std::size_t>(at)];
        // Input can carry a point outside the window's frame, which is over no item.
        if (input.x < 0 || input.y < 0 || input.x >= frame.width || input.y >= frame.height)
            return -1;
        return CMenuNavigator::ItemAt(mNavigator->GetMenu(at), input.y, kMenuItemHeight, kMenuSeparatorHeight, kMargin);
    };
    switch (input.kind)
    {
        case EBackendInput::kKeyDown: mNavigator->OnKey(input.key); break;
        case EBackendInput::kMotion:
            // Over a margin or outside, the navigator isn't told, so the highlight and open
            // submenus stay while the pointer crosses.
            if (level >= 0 && itemAt(level) >= 0)
                mNavigator->OnHover(level, itemAt(level));
            // OnHover may have dropped or opened deeper levels, but this level is kept, and its
            // frame still matches because Sync runs later.
            FollowTooltip(input, level, level >= 0 ? itemAt(level) : -1);
            break;
        case EBackendInput::kButtonDown:
            // A press outside every menu dismisses; inside, the release chooses.
            if (level < 0 || itemAt(level) < 0)
                mNavigator->OnClick(-1, -1);
            break;
        case EBackendInput::kButtonUp:
            // Separators count as items here, but the navigator refuses them and disabled items,
            // so the menu stays open.
            if (level >= 0 && itemAt(level) >= 0)
                mNavigator->OnClick(level, itemAt(level));
            break;
        case EBackendInput::kExpose:
            // Forces a repaint in the Sync below even though the highlight is the same.
            if (level >= 0)
                mDrawn[static_cast<std::size_t>(level)] = -2;
            break;
        default: break;
    }
    if (mNavigator->GetState() == CMenuNavigator::EState::kOpen)
        Sync();
    else
        Close(true, input.kind == EBackendInput::kKeyDown ? input.key : -1);
}

// Shows the full title only for an item whose title had to be changed to fit the menu's width; for
// others the text is empty and the tooltip hides.
void CPopupMenuTracker::FollowTooltip(const SBackendInput& input, int level, int item)
{
    std::string full;
    if (level >= 0 && item >= 0)
    {
        const CMenuBase::SItemView view = mNavigator->GetMenu(level).GetItem(item);
        const int width = mFrames[static_cast<std::size_t>(level)].width;
        if (view.kind != CMenuBase::EItemKind::kSeparator && ControlPainter::GetMenuItemText(view.title, width) != view.title)
            full = view.title;
    }
    // Moving within one item leaves its tooltip alone.
    if (full == mTooltipText)
        return;
    mTooltip->Hide();
    mTooltipText = full;
    // Forgetting the text after a failed show lets the next motion try again.
    if (!full.empty() && !mTooltip->Show(input.window, Core::C2DPoint(input.x, input.y), full))
        mTooltipText.clear();
}

void CPopupMenuTracker::EndScope()
{
    mScope.reset();
    // The key matters only while the scope is held; a stale one could swallow a release after a
    // later menu.
    mReleaseKey = -1;
}

} // namespace Velmor::GUI::Widgets
