/*
 * Draws the grid in layers: vertical main and subdivision lines, the horizontal origin line, the
 * other horizontal lines, and last the vertical origin line. Line counts and origins are read from
 * the two axis configurations at each draw, so nothing about the line positions is cached. Changes
 * reach the graphics through two commands, one that asks for a redraw and one that announces new
 * extra pixels.
 */
#include "Velmor/Views/GUIWidgets/Graphs/CGridGraphics.h"

#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

/** The lines of an axis: its positions count, or one per pixel of a continuous axis. */
double LinesCount(const Controls::IParamViewerConfig& config, int length)
{
    const double n = config.GetVisiblePositionsCount();
    return n == -1.0 ? length : n;
}

} // namespace

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& x, Controls::IParamViewerConfig& y) : mX(x), mY(y)
{
    mX.GetConfigChangedEventProvider()->AddListener(mRedrawCommand);
    mY.GetConfigChangedEventProvider()->AddListener(mRedrawCommand);
    mSizeEvent.AddListener(mExtraPixelsCommand);
    mX.GetZoomChangedEventProvider()->AddListener(mExtraPixelsCommand);
    mY.GetZoomChangedEventProvider()->AddListener(mExtraPixelsCommand);
}

CGridGraphics::~CGridGraphics()
{
    // The configurations are only referenced and outlive this graphics, so both commands must
    // leave their events before they are destroyed with it.
    mX.GetConfigChangedEventProvider()->PurgeListener(&mRedrawCommand);
    mY.GetConfigChangedEventProvider()->PurgeListener(&mRedrawCommand);
    mSizeEvent.PurgeListener(&mExtraPixelsCommand);
    mX.GetZoomChangedEventProvider()->PurgeListener(&mExtraPixelsCommand);
    mY.GetZoomChangedEventProvider()->PurgeListener(&mExtraPixelsCommand);
}

bool CGridGraphics::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

void CGridGraphics::ShowXLines(bool show) { SetStyleMember(mXLines, show); }

void CGridGraphics::ShowYLines(bool show) { SetStyleMember(mYLines, show); }

void CGridGraphics::SelectStyle(Graphics::IDrawSurface& surface, const SGridLineStyle& style) const
{
    Graphics::SelectSourceColor(surface, style.color.r, style.color.g, style.color.b, mOpacity);
    Graphics::SelectPenStyle(surface, static_cast<std::uint32_t>(style.penStyle));
    surface.GetSettings().SetLineWidth(style.width);
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const int width = mSize.width;
    const int height = mSize.height;
    if (width < 1 || height < 1)
        return;
    surface.SaveState();
    surface.GetSettings().SetLineWidth(1.0);
    // The explicit reference return type avoids copying a style for each line. The origin style is
    // not chosen here, as origin lines are drawn separately.
    const auto styleOf = [this](EGridLine kind) -> const SGridLineStyle& {
        return kind == EGridLine::kMain ? mMain : mSubdivision;
    };
    const double nx = LinesCount(mX, width);
    const double xOrigin = mX.GetDefaultPosition(false);
    if (mXLines)
        ForEachGridLine(width, xOrigin, nx, mXSubdivisions, [&](int x, EGridLine kind) {
            SelectStyle(surface, styleOf(kind));
            Graphics::DrawLine(surface, Core::C2DPoint(x, 0), Core::C2DPoint(x, height));
        });
    const double ny = LinesCount(mY, height);
    // A y axis of one position or fewer gets no horizontal lines, the origin line included.
    if (mYLines && ny > 1.0)
    {
        const auto horizontal = [&](int c) {
            // Positions count from the bottom but rows from the top: with a height of 100, c = 0
            // lands on row 99 and c = 99 on row 0.
            const int row = height - 1 - c;
            Graphics::DrawLine(surface, Core::C2DPoint(0, row), Core::C2DPoint(width, row));
        };
        const double yOrigin = mY.GetDefaultPosition(false);
        if (const int c = PixelInside(yOrigin, height); c >= 0)
        {
            SelectStyle(surface, mOrigin);
            horizontal(c);
        }
        ForEachGridLine(height, yOrigin, ny, mYSubdivisions, [&](int c, EGridLine kind) {
            SelectStyle(surface, styleOf(kind));
            horizontal(c);
        });
    }
    // Drawn last, so that the vertical origin line lies over the horizontal lines that cross it.
    if (mXLines && nx > 0.0)
    {
        if (const int x = PixelInside(xOrigin, width); x >= 0)
        {
            SelectStyle(surface, mOrigin);
            Graphics::DrawLine(surface, Core::C2DPoint(x, 0), Core::C2DPoint(x, height));
        }
    }
    surface.RestoreState();
}

CGUIGrid::CGUIGrid(const Objects::IConstParamInfo* xInfo, const Objects::IConstParamInfo* yInfo)
    : mX(xInfo), mY(yInfo), mGraphics(mX, mY)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUIGrid::~CGUIGrid()
{
    // This has to happen here, while mGraphics still exists: members are destroyed before the base
    // class destructor runs.
    DisconnectGraphics();
}

// mViewer is built first, so the configurations taken from it exist when the graphics registers
// its listeners.
CGUICurveGridViewer::CGUICurveGridViewer(Controls::IConstCurveObject* curve)
    : mViewer(curve), mGraphics(mViewer.GetXConfig(), mViewer.GetYConfig())
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveGridViewer::~CGUICurveGridViewer()
{
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
