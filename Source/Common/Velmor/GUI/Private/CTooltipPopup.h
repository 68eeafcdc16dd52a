#pragma once

#include "Velmor/Core/Geometry/C2DPoint.h"
#include "Velmor/Core/Commands/TCommand.h"
#include "Velmor/GUI/Private/IGUIBackend.h"

#include <string>

namespace Velmor::GUI::Private
{

class CGUIRunLoop;

/** The tooltip of a window's widgets: a rest timer on the creating thread's run loop, and the
    small undecorated backend window that shows the text below the pointer. [main thread] */
class CTooltipPopup
{
public:
    /** How long the mouse rests before the tooltip shows. */
    static constexpr int kDelayMs = 500;

    /** The rest command runs when the mouse rested kDelayMs at the last point. */
    CTooltipPopup(IGUIBackend& backend, Core::ICommand& onRest) : mBackend(backend), mOnRest(onRest) {}
    ~CTooltipPopup();
    CTooltipPopup(const CTooltipPopup&) = delete;
    CTooltipPopup& operator=(const CTooltipPopup&) = delete;

    /** Starts the rest again at the point (none while a tooltip shows, or without a run loop). */
    void Restart(Core::C2DPoint point);
    void Stop();
    Core::C2DPoint GetPoint() const { return mPoint; }
    /** Shows the text below the point of the window (window coordinates); false for an empty
        text or when the backend makes no window. */
    bool Show(BackendWindow over, Core::C2DPoint point, const std::string& text);
    void Hide();
    BackendWindow GetWindow() const { return mWindow; }

private:
    void OnTimer();

    IGUIBackend& mBackend;
    Core::ICommand& mOnRest;
    BackendWindow mWindow = 0;
    CGUIRunLoop* mLoop = nullptr;
    int mTimer = 0;
    Core::C2DPoint mPoint;
    Core::TCommand<CTooltipPopup> mTimerCommand{this, &CTooltipPopup::OnTimer};
};

} // namespace Velmor::GUI::Private
