#pragma once

#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <memory>
#include <vector>

namespace Velmor::GUI::Widgets
{

class CMenuNavigator;

/** Shows menus as pop-up windows of their own (no window manager, keyboard and pointer grabbed
    while open), a window per open submenu, drawn by the toolkit's painter; keys and the mouse
    move through them. Track runs the calling thread's run loop until a choice or a dismissal;
    input to other windows meanwhile is dropped. */
class CPopupMenuTracker final : public IMenuTracker, private Private::IBackendInputSink
{
public:
    static constexpr int kMenuWidth = 200;

    explicit CPopupMenuTracker(Private::IGUIBackend& backend) : mBackend(backend) {}
    /** x and y on the screen. */
    void Track(CMenuBase& menu, Private::BackendWindow owner, std::int32_t x, std::int32_t y) override;
    /** The windows shown now, outermost first (for tests). */
    const std::vector<Private::BackendWindow>& GetWindows() const { return mWindows; }

private:
    void OnBackendInput(const Private::SBackendInput& input) override;
    int LevelOf(Private::BackendWindow window) const;
    void Sync();
    void Draw(int level);

    Private::IGUIBackend& mBackend;
    CMenuNavigator* mNavigator = nullptr;
    std::vector<Private::BackendWindow> mWindows;
    Private::SBackendRect mOrigin;
    std::vector<Private::SBackendRect> mFrames;
    std::vector<int> mDrawn; // highlighted item each level was drawn with
};

} // namespace Velmor::GUI::Widgets
