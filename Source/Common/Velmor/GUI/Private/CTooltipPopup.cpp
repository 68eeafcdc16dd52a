/*
 * Waits for the mouse to rest and then shows a small text window near it. Restart arms a timer on
 * the current run loop; when it fires, OnTimer disarms it and runs the owner's rest command, which
 * can call Show with the text. Show replaces a previous window, measures the text, places the
 * window on the monitor, and draws it before making it visible. Stop affects only the timer and
 * Hide only the window.
 */
#include "Velmor/GUI/Private/CTooltipPopup.h"

#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Graphics/Bitmaps/CCairoBitmap.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velmor::GUI::Private
{

CTooltipPopup::~CTooltipPopup()
{
    // The loop's timer points to mTimerCommand, a member, so it must be removed before this object
    // goes.
    Stop();
    Hide();
}

void CTooltipPopup::Restart(Core::C2DPoint point)
{
    // Must precede the change of mLoop, because mTimer is an id of the loop that issued it.
    Stop();
    mPoint = point;
    mLoop = CGUIRunLoop::GetCurrent();
    if (mLoop != nullptr && mWindow == 0)
        mTimer = mLoop->AddTimer(kDelayMs, &mTimerCommand);
}

void CTooltipPopup::Stop()
{
    if (mTimer != 0 && mLoop != nullptr)
        mLoop->RemoveTimer(mTimer);
    mTimer = 0;
}

void CTooltipPopup::OnTimer()
{
    // Stopping before the command runs also keeps a timer that the command starts through Restart;
    // stopping afterwards would cancel it.
    Stop(); // once per rest
    mOnRest.Execute();
}

bool CTooltipPopup::Show(BackendWindow over, Core::C2DPoint point, const std::string& text)
{
    // Comes before the checks, so a call with empty text still takes down the tooltip that was
    // showing.
    Hide();
    if (over == 0 || text.empty())
        return false;
    // The point on the screen: a window embedded in a host's knows only its place in the host.
    std::int32_t screenX = point.x;
    std::int32_t screenY = point.y;
    if (!mBackend.ToScreen(over, screenX, screenY))
    {
        // Fallback when the backend cannot convert: the frame's origin is added, so point (10, 5)
        // in a window at (100, 50) becomes (110, 55).
        const SBackendRect frame = mBackend.GetWindowFrame(over);
        screenX += frame.x;
        screenY += frame.y;
    }
    SBackendWindowParams params;
    params.decorated = false;
    // A pop-up: no frame, no place in the window manager's lists, never the focus.
    params.type = 3;
    params.title = text;
    // Below the pointer, sized to the text in a small sans face.
    double width = 7.0 * double(text.size());
    double height = 13.0;
    {
        cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        Graphics::CCairoBitmap scratch(one);
        cairo_surface_destroy(one);
        std::unique_ptr<Graphics::IDrawSurface> surface(scratch.CreateDrawSurface());
        if (surface)
        {
            surface->GetFont().SelectFontFace("sans-serif", Graphics::kFontSlantNormal, Graphics::kFontWeightNormal);
            surface->GetFont().SetFontSize(11.0);
            surface->GetFont().GetTextSize(text.c_str(), Graphics::kTextAsTypographicLine, width, height);
        }
    }
    params.frame = {screenX, screenY + 20, int(std::ceil(width)) + 8, int(std::ceil(height)) + 6};
    // Inside the monitor of the pointer: above it at the bottom edge, shifted left at the right one.
    const SBackendRect screen = mBackend.GetMonitorBounds(screenX, screenY);
    if (screen.width > 0 && screen.height > 0)
    {
        // On a monitor 1080 high starting at 0, a pointer at y 1070 with a 19 high window would
        // end at 1109, so the top moves to 1070 - 4 - 19 = 1047.
        if (params.frame.y + params.frame.height > screen.y + screen.height)
            params.frame.y = screenY - 4 - params.frame.height;
        // The outer max wins: a window wider than the monitor starts at its left edge and runs
        // over the right one.
        params.frame.x = std::max(screen.x, std::min(params.frame.x, screen.x + screen.width - params.frame.width));
        params.frame.y = std::max(screen.y, params.frame.y);
    }
    mWindow = mBackend.CreateWindow(params);
    if (mWindow == 0)
        return false;
    if (cairo_surface_t* buffer = mBackend.GetBackBuffer(mWindow))
    {
        Graphics::CCairoBitmap bitmap(buffer);
        std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
        if (surface)
        {
            surface->GetSource().SetRGB(1.0, 1.0, 0.88);
            surface->Paint();
            surface->GetSource().SetRGB(0.4, 0.4, 0.4);
            surface->GetPath().Clear();
            // The half-pixel inset centres the border line on the outermost pixels instead of
            // between two.
            surface->GetPath().Rectangle(0.5, 0.5, params.frame.width - 1, params.frame.height - 1);
            surface->StrokePath();
            surface->GetSource().SetRGB(0.0, 0.0, 0.0);
            surface->GetFont().SelectFontFace("sans-serif", Graphics::kFontSlantNormal, Graphics::kFontWeightNormal);
            surface->GetFont().SetFontSize(11.0);
            surface->GetPath().Clear();
            // The offsets are half of the 8 and 6 added to the frame size; the baseline lies at
            // 0.8 of the text height, so height 13 gives y 13.4.
            surface->GetPath().MoveTo(4.0, 3.0 + height * 0.8);
            surface->WriteText(text.c_str());
            surface->FlushToNative();
        }
        const SBackendRect all{0, 0, params.frame.width, params.frame.height};
        mBackend.Present(mWindow, &all, 1);
    }
    mBackend.ShowWindow(mWindow, true);
    return true;
}


void CTooltipPopup::Hide()
{
    if (mWindow == 0)
        return;
    const BackendWindow window = mWindow;
    // Cleared before the backend call, so a nested Hide finds no window to destroy again.
    mWindow = 0;
    mBackend.DestroyWindow(window);
}

} // namespace Velmor::GUI::Private
