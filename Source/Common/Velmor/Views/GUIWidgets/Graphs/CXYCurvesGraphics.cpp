/*
 * Samples two curves at the same parameter values and draws the resulting points as dots or as
 * joined segments. The constructor hooks two commands to the viewers' events: one passes on
 * changes in the scrollable extent, the other asks for a redraw. Draw takes its number of samples
 * from GetDrawnPositionsCount, turns each pair of curve values into pixels, then strokes or fills
 * them inside a saved surface state. The widget class at the end owns both viewers and the drawer
 * that refers to them.
 */
#include "Velmor/Views/GUIWidgets/Graphs/CXYCurvesGraphics.h"

#include "Velmor/Views/Controls/IParamViewerConfig.h"
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velmor::DataModel::GUIWidgets
{

// The viewers are kept by reference and must outlive this object, since the destructor still calls
// them. Zoom and size share one command because the extra pixels are (zoom − 1) × size and so
// depend on both.
CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& x, Controls::ICurveViewer& y) : mX(x), mY(y)
{
    mX.GetZoomChangedEventProvider()->AddListener(mExtraPixelsCommand);
    mY.GetZoomChangedEventProvider()->AddListener(mExtraPixelsCommand);
    mSizeEvent.AddListener(mExtraPixelsCommand);
    mX.GetChangedEventProvider()->AddListener(mRedrawCommand);
    mY.GetChangedEventProvider()->AddListener(mRedrawCommand);
}

// Takes back each registration made in the constructor; a viewer that lives on would otherwise
// notify a command that is gone.
CXYCurvesGraphics::~CXYCurvesGraphics()
{
    mX.GetZoomChangedEventProvider()->PurgeListener(&mExtraPixelsCommand);
    mY.GetZoomChangedEventProvider()->PurgeListener(&mExtraPixelsCommand);
    mSizeEvent.PurgeListener(&mExtraPixelsCommand);
    mX.GetChangedEventProvider()->PurgeListener(&mRedrawCommand);
    mY.GetChangedEventProvider()->PurgeListener(&mRedrawCommand);
}

bool CXYCurvesGraphics::SetOpacity(double opacity)
{
    mOpacity = opacity;
    return true;
}

// Each generated setter returns early on an equal value, so setting the same value again costs no
// redraw.
#define VELMOR_XY_SETTER(Name, Type, member)                                                                           \
    void CXYCurvesGraphics::Name(Type value)                                                                           \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        RedrawAll();                                                                                                   \
    }
VELMOR_XY_SETTER(SetColor, const Graphics::SRGBColor&, mColor)
VELMOR_XY_SETTER(SetPenStyle, std::int32_t, mPenStyle)
VELMOR_XY_SETTER(SetPositionsCount, std::int32_t, mPositionsCount)
VELMOR_XY_SETTER(SetAntiAlias, bool, mAntiAlias)
VELMOR_XY_SETTER(SetLineWidth, double, mLineWidth)
#undef VELMOR_XY_SETTER

void CXYCurvesGraphics::SetGraphStyle(std::int32_t style)
{
    if (style == mGraphStyle)
        return;
    mGraphStyle = static_cast<EGraphStyle>(style);
    RedrawAll();
}

void CXYCurvesGraphics::SetAntiAliasMode(std::int32_t mode)
{
    if (mode == mAntiAliasMode)
        return;
    mAntiAliasMode = mode;
    if (mode != 0)
        RedrawAll();
}

int CXYCurvesGraphics::GetDrawnPositionsCount() const
{
    // More points than this add nothing a pixel can show and only hold the main thread.
    const long bound = (static_cast<long>(mSize.width) + mSize.height) * kMaxSamplesPerPixel;
    // A 100 by 50 area allows 150 × 16 = 2400 samples: a count of 1000000 is cut to 2400, while a
    // count of 4 stays 4. The bound is never below 2, but a stored count below 2 passes through
    // and Draw then draws nothing.
    return static_cast<int>(std::min<long>(mPositionsCount, std::max(2L, bound)));
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const int n = GetDrawnPositionsCount();
    // One sample would make the divisor n - 1 below zero, and a smaller count has nothing to draw.
    if (n < 2)
        return;
    surface.SaveState();
    Graphics::SelectSourceColor(surface, mColor.r, mColor.g, mColor.b, mOpacity);
    Graphics::SelectPenStyle(surface, static_cast<std::uint32_t>(mPenStyle));
    surface.GetSettings().SetLineWidth(mLineWidth);
    // With anti-aliasing off the mode is 1, cairo's "none". Otherwise the stored mode is checked
    // here and not in the setter, so a stored 9 is drawn as 6.
    surface.GetSettings().SetAntialias(mAntiAlias ? ValidAntialiasMode(mAntiAliasMode) : 1);
    const double w1 = mSize.width - 1;
    const double h1 = mSize.height - 1;
    std::vector<std::pair<float, float>> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // Both ends are included: n = 4 gives t = 0, 1/3, 2/3 and 1.
        const double t = static_cast<double>(i) / (n - 1);
        const double x = ReplaceInfinity(mX.GetPositionAt(mClamp, t));
        const double y = ReplaceInfinity(mY.GetPositionAt(mClamp, t));
        // Held far outside the area before narrowing: a float cannot hold every double.
        const auto narrow = [](double v) { return static_cast<float>(std::clamp(v, -1e9, 1e9)); };
        // Pixel rows grow downwards, so y is flipped: with a height of 101, y = 1 lands on row 0
        // and y = 0 on row 100. NaN passes through the clamp unchanged and is filtered out below.
        points[i] = {narrow(x * w1), narrow(h1 - y * h1)};
    }
    const auto finite = [](const std::pair<float, float>& p) { return std::isfinite(p.first) && std::isfinite(p.second); };
    Graphics::IDrawPath& path = surface.GetPath();
    if (mGraphStyle == kCurve)
    {
        // A point that is not finite drops both segments that touch it, which leaves a gap instead
        // of a line bridging its neighbours.
        for (int i = 1; i < n; ++i)
        {
            if (!finite(points[i - 1]) || !finite(points[i]))
                continue;
            Graphics::DrawLine(surface, points[i - 1].first, points[i - 1].second, points[i].first, points[i].second);
        }
    }
    else
    {
        // The path is emptied first so that nothing left in it is filled along with the dots. Each
        // dot is a square with the line width as its side, centred on the point: width 2 at (10,
        // 20) covers 9..11 by 19..21.
        path.Clear();
        const double side = mLineWidth;
        for (const auto& p : points)
            if (finite(p))
                path.Rectangle(p.first - side / 2, p.second - side / 2, side, side);
        surface.FillPath();
    }
    surface.RestoreState();
}

// The drawer holds references to mX and mY, so they must stay declared before it: they are then
// built first and destroyed after its destructor has removed its listeners.
CXYCurvesViewer::CXYCurvesViewer(Controls::IConstCurveObject* x, Controls::IConstCurveObject* y)
    : mX(x), mY(y), mGraphics(mX, mY)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CXYCurvesViewer::~CXYCurvesViewer()
{
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
