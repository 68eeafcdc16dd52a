#pragma once

#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/GUI/ITooltipSource.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <functional>
#include <memory>

namespace Velmor::GUI
{
class CLightWidgetAdapter;
}

namespace Velmor::Audio::Plugin
{

/** Shows over a control that it waits for a MIDI controller: a frame over the control's
    rectangle, on top of the editor's skin, and the tooltip "Move a controller…" there; it takes
    the keyboard (until another control takes the focus), and Escape calls the cancel. It lets the mouse through. When the skin's root
    goes first, the mark stays unseen and touches nothing. [main thread] */
class CLearnMark final : public GUI::CLightWidget, private GUI::ITooltipSource
{
public:
    static constexpr const char* kTooltip = "Move a controller\xE2\x80\xA6";

    /** The rectangle in the root's coordinates. */
    CLearnMark(GUI::CLightWidgetAdapter& adapter, const Core::C2DRectangle& rectangle, std::function<void()> cancel);
    ~CLearnMark() override;

    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeys; }
    /** Focused, it takes the keyboard from a host's window: hosts keep Escape for themselves. */
    bool TakesTyping() const override { return true; }
    /** Whether it is on the skin now. */
    bool IsShownOnSkin() const { return !mRootLife.expired() && GetParent() != nullptr; }

private:
    class CDrawer final : public Graphics::C2DGraphicsBase
    {
    public:
        void Draw(Graphics::IDrawSurface& surface) override;
        bool HitTest(const Core::C2DPoint&) override { return false; }
        bool IsTransparent() override { return true; }
    };
    class CKeys final : public GUI::CKeyboardTarget
    {
    public:
        explicit CKeys(CLearnMark& mark) : mMark(mark) {}
        bool HandlesKey(GUI::IKeyEvent& event) override;
        void OnKeyDown(GUI::IKeyEvent& event) override;

    private:
        CLearnMark& mMark;
    };

    bool GetTooltipText(Core::C2DPoint point, std::string& text) override;
    void OnTooltipWidgetGone() override { mAdapter = nullptr; }

    GUI::CLightWidgetAdapter* mAdapter;
    std::weak_ptr<char> mRootLife;
    CDrawer mDrawer;
    CKeys mKeys{*this};
    std::function<void()> mCancel;
};

} // namespace Velmor::Audio::Plugin
