#pragma once

#include "Platform/X11/CX11Backend.h"
#include "Velmor/GUI/CMenu.h"

#include <memory>
#include <vector>

namespace Velmor::GUI::Widgets
{
class CMenuNavigator;
}

namespace Velmor::GUI::Private
{
class CGUIRunLoop;
}

namespace Velmor::Platform::X11
{

/** Shows menus as pop-up windows of their own (no window manager, keyboard and pointer grabbed
    while open), a window per open submenu, drawn by the toolkit's painter; keys and the mouse
    move through them. Track runs the GUI thread's run loop until a choice or a dismissal;
    input to other windows meanwhile is dropped. */
class CX11MenuTracker final : public GUI::IMenuTracker, private GUI::Private::IBackendInputSink
{
public:
    static constexpr int kMenuWidth = 200;

    explicit CX11MenuTracker(CX11Backend& backend) : mBackend(backend) {}
    /** x and y on the screen. */
    void Track(GUI::CMenuBase& menu, BackendWindow owner, std::int32_t x, std::int32_t y) override;
    /** The windows shown now, outermost first (for tests). */
    const std::vector<BackendWindow>& GetWindows() const { return mWindows; }

private:
    void OnBackendInput(const SBackendInput& input) override;
    int LevelOf(BackendWindow window) const;
    void Sync();
    void Draw(int level);
    void Grab(BackendWindow window);

    CX11Backend& mBackend;
    GUI::Widgets::CMenuNavigator* mNavigator = nullptr;
    std::vector<BackendWindow> mWindows;
    SBackendRect mOrigin;
    std::vector<SBackendRect> mFrames;
    std::vector<int> mDrawn; // highlighted item each level was drawn with
};

} // namespace Velmor::Platform::X11
