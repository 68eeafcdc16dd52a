#pragma once

#include "Velmor/Views/CustomWidgets/IAppGuiNotifier.h"
#include "Velmor/Core/IDisconnect.h"
#include "Velmor/GUI/CInputTargets.h"
#include "Velmor/GUI/CLightWidget.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <memory>

namespace Velmor::AppEngine
{

class ICustomGraphics;
class ICustomKeyboardHandler;
class ICustomMouseHandler;
class ICustomWidget;
class ISkinModel;

/** Draws a custom widget on the platform context of the surface, moved and clipped where the
    surface draws, and hit-tests and sizes through it. Never asks for a redraw itself: the custom
    widget does, through its notifier. */
class CCustomWidgetGraphics final : public Graphics::C2DGraphicsBase
{
public:
    explicit CCustomWidgetGraphics(ICustomWidget* widget) : mWidget(widget) {}

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool IsTransparent() override;
    /** Tells the custom graphics first (negative sides as 0), then stores. */
    void SetSize(const Core::C2DSize& size) override;

private:
    ICustomGraphics* Custom() const;
    ICustomWidget* mWidget;
};

/** Offers each mouse event to the custom widget first; what it does not handle goes on. */
class CCustomWidgetMouseHandler final : public GUI::CMouseTarget
{
public:
    CCustomWidgetMouseHandler(GUI::IMouseTarget* fallback, ICustomWidget* widget)
        : GUI::CMouseTarget(fallback), mWidget(widget)
    {
    }

    void OnLeftButtonDown(GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(GUI::IMouseEvent& event) override;
    void OnLeftClick(GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(GUI::IMouseEvent& event) override;
    void OnRightButtonDown(GUI::IMouseEvent& event) override;
    void OnRightButtonUp(GUI::IMouseEvent& event) override;
    void OnRightClick(GUI::IMouseEvent& event) override;
    void OnRightDoubleClick(GUI::IMouseEvent& event) override;
    void OnMouseEnter(GUI::IMouseEvent& event) override;
    void OnMouseHover(GUI::IMouseEvent& event) override;
    void OnMouseTrack(GUI::IMouseEvent& event) override;
    void OnMouseLeave(GUI::IEvent& event) override;
    bool OnMouseMove(GUI::IMouseEvent& event) override;
    void OnMouseWheel(GUI::IMouseWheelEvent& event) override;

private:
    template <class TEvent>
    bool Handled(TEvent& event, bool (ICustomMouseHandler::*handler)(TEvent&));

    ICustomWidget* mWidget;
};

/** Offers key presses and releases to the custom widget first; characters never reach it. */
class CCustomWidgetKeyboardHandler final : public GUI::CKeyboardTarget
{
public:
    CCustomWidgetKeyboardHandler(GUI::IKeyboardTarget* fallback, ICustomWidget* widget)
        : GUI::CKeyboardTarget(fallback), mWidget(widget)
    {
    }

    void OnKeyDown(GUI::IKeyEvent& event) override;
    void OnKeyUp(GUI::IKeyEvent& event) override;
    bool HandlesKey(GUI::IKeyEvent& event) override;
    void OnFocusGained(GUI::IEvent& event) override;
    void OnFocusLost(GUI::IEvent& event) override;

private:
    ICustomKeyboardHandler* Custom() const;
    ICustomWidget* mWidget;
};

/** The light widget of a custom skin element: owns the custom widget, draws and routes input
    through it, and is what the custom widget notifies. */
class CCustomWidgetWrapper final : public GUI::CLightWidget, public IAppGuiNotifier, public Core::IDisconnect
{
public:
    /** Takes the widget (null allowed: draws nothing, handles nothing). */
    explicit CCustomWidgetWrapper(ICustomWidget* widget);
    ~CCustomWidgetWrapper() override;

    Graphics::I2DGraphics& GetGraphics() override { return mGraphics; }
    GUI::CKeyboardTarget& GetUserKeyboardTarget() override { return mKeyboard; }
    GUI::CMouseTarget& GetUserMouseTarget() override { return mMouse; }

    /** The custom widget lets go of the model. */
    void Disconnect() override;
    using GUI::CLightWidget::Invalidate;
    void Invalidate(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    /** Takes the custom graphics' size; a negative side keeps the current one. */
    void NotifySizeChanged() override;

    ICustomWidget* GetCustomWidget() { return mWidget.get(); }
    /** Null once the wrapper is gone: held by whatever may outlive it (the model's disconnection,
        a queued link step). */
    std::shared_ptr<CCustomWidgetWrapper* const> GetLifeToken() const { return mLife; }
    /** The model's disconnection of all objects reaches the custom widget, whichever of the
        model and the wrapper goes first. */
    void RegisterDisconnect(ISkinModel& model);

private:
    std::unique_ptr<ICustomWidget> mWidget;
    CCustomWidgetGraphics mGraphics;
    CCustomWidgetMouseHandler mMouse;
    CCustomWidgetKeyboardHandler mKeyboard;
    std::shared_ptr<CCustomWidgetWrapper*> mLife;
};

} // namespace Velmor::AppEngine
