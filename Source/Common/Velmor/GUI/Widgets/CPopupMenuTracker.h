#pragma once

#include "Velmor/GUI/CGUIContext.h"
#include "Velmor/GUI/CMenu.h"

#include <memory>
#include <vector>

namespace Velmor::GUI::Widgets
{

class CMenuNavigator;

/** Shows menus as pop-up windows of their own (no window manager, keyboard and pointer grabbed
    while open), a window per open submenu, drawn by the toolkit's painter; keys and the mouse
    move through them. Track runs the calling thread's run loop until a choice or a dismissal;
    input to other windows meanwhile is dropped. */
class CPopupMenuTracker final : public IMenuTracker, private IBackendInputSink
{
public:
    static constexpr int kMenuWidth = 200;

    explicit CPopupMenuTracker(const CGUIContext& context) : mBackend(context.GetBackend()) {}
    /** x and y on the screen. */
    void Track(CMenuBase& menu, BackendWindow owner, std::int32_t x, std::int32_t y) override;
    /** The windows shown now, outermost first (for tests). */
    const std::vector<BackendWindow>& GetWindows() const { return mWindows; }

private:
    void OnBackendInput(const SBackendInput& input) override;
    int LevelOf(BackendWindow window) const;
    void Sync();
    void Draw(int level);

    IGUIBackend& mBackend;
    CMenuNavigator* mNavigator = nullptr;
    std::vector<BackendWindow> mWindows;
    SBackendRect mOrigin;
    std::vector<SBackendRect> mFrames;
    std::vector<int> mDrawn; // highlighted item each level was drawn with
};

} // namespace Velmor::GUI::Widgets
