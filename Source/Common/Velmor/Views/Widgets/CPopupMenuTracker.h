#pragma once

#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/GUI/CMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmor::GUI::Private
{
class CTooltipPopup;
}

namespace Velmor::GUI::Widgets
{

class CMenuNavigator;

/** Shows menus as pop-up windows of their own (no window manager, keyboard and pointer grabbed
    while open), a window per open submenu, drawn by the toolkit's painter; keys and the mouse
    move through them. Track shows the menu and returns: the menu is moved by the router's input
    on whatever drives the run loop (a host's loop in a plug-in), with the input of our other
    windows held back meanwhile. A choice, Escape or a press outside every menu (other
    applications' windows too) closes it; the chosen item runs on a later turn of the loop, after
    the windows went and the grab was released. One menu is up at a time: another's Track
    dismisses it. A menu is as wide as its widest item, up to its monitor's width; a title that
    is still too wide is elided in the middle, and its whole text shows as a tooltip while the
    pointer is on it. */
class CPopupMenuTracker final : public IMenuTracker, private IBackendInputSink
{
public:
    /** The narrowest menu. */
    static constexpr int kMenuWidth = 200;
    /** How far a submenu overlaps the menu it opens from. */
    static constexpr int kSubMenuOverlap = 4;

    explicit CPopupMenuTracker(const CGUIContext& context);
    ~CPopupMenuTracker() override;
    CPopupMenuTracker(const CPopupMenuTracker&) = delete;
    CPopupMenuTracker& operator=(const CPopupMenuTracker&) = delete;

    /** x and y in the owner window, on the screen without one. */
    void Track(CMenuBase& menu, BackendWindow owner, std::int32_t x, std::int32_t y) override;
    bool IsTracking(const CMenuBase& menu) const override;
    void Forget(const CMenuBase& menu) override;
    void ForgetOwner(BackendWindow owner) override;
    /** Closes the menu up as Escape would. */
    void Dismiss();
    /** The windows shown now, outermost first (for tests). */
    const std::vector<BackendWindow>& GetWindows() const { return mWindows; }
    /** The text of the tooltip shown, empty for none (for tests). */
    const std::string& GetTooltipText() const { return mTooltipText; }

    /** Where a menu of the size goes inside the screen: a menu at a point opens below and right
        of it, flipped above or shifted left where it does not fit; a submenu opens beside the
        parent's frame at the given top, flipped to the parent's left side where it does not fit,
        shifted up at the bottom. Never outside the screen's top left. */
    static SBackendRect Place(const SBackendRect& screen, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, const SBackendRect* parent);

private:
    struct SPending;
    class CRunChoice;

    void OnBackendInput(const SBackendInput& input) override;
    int LevelOf(BackendWindow window) const;
    void Sync();
    void Draw(int level);
    /** Takes the windows, grab and input scope down; posts the choice (or the dismissal). A
        menu closed by a key press keeps its input scope for that key's release. */
    void Close(bool post, std::int32_t releaseKey = -1);
    void EndScope();
    /** The elided item under the pointer shows its whole title; any other hides it. */
    void FollowTooltip(const SBackendInput& input, int level, int item);

    IGUIBackend& mBackend;
    CGUIRunLoop* mLoop = nullptr;
    CMenuBase* mMenu = nullptr;
    BackendWindow mOwner = 0;
    std::unique_ptr<CMenuNavigator> mNavigator;
    std::unique_ptr<CModalInputScope> mScope;
    std::vector<BackendWindow> mWindows;
    SBackendRect mOrigin;
    SBackendRect mScreen;
    std::vector<SBackendRect> mFrames;
    std::vector<const CMenuBase*> mShown; // the menu each level's window shows
    std::vector<int> mDrawn;              // highlighted item each level was drawn with
    std::vector<std::shared_ptr<SPending>> mPending;
    std::int32_t mReleaseKey = -1;
    class CNoRest final : public Core::ICommand
    {
        void Execute() override {}
    } mNoRest;
    std::unique_ptr<Private::CTooltipPopup> mTooltip;
    std::string mTooltipText;
};

} // namespace Velmor::GUI::Widgets
