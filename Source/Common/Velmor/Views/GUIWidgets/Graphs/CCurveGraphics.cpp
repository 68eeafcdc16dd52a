/*
 * Draws a viewer's curve as a line, bars or a filled area and tells whether a point hits it. Draw
 * gets the sample spacing from GetSampling, sets colour, pen and transform, then passes the
 * sampling to DrawCurve or DrawBars, which turn it into path points through Evaluate. The viewer
 * supplies zoom, axes and positions, and its change event triggers a redraw. Zoom and size changes
 * share one command that tells listeners to fetch the extra pixels again. The viewer is held by
 * reference and must outlive the graphics object, whose destructor still uses it.
 */
#include "Velmor/Views/GUIWidgets/Graphs/CCurveGraphics.h"

#include "Velmor/Views/Controls/IParamViewerConfig.h"
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawClipping.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

/** The first index whose x = index × step is not below from − step (none skipped for a clip
    starting at or before the area), at most count. */
int FirstIndexInClip(double from, double step, int count)
{
    // Starts one step early so that the segment crossing the clip edge is drawn: from 10 with step
    // 4 gives ceil(1.5) = 2, so x begins at 8.
    const double first = std::ceil((from - step) / step);
    // Written as a negation so that NaN also ends up at index 0.
    if (!(first > 0.0))
        return 0;
    // Compared with count before the cast, because converting a double beyond the int range is
    // undefined.
    return first >= count ? count : static_cast<int>(first);
}

} // namespace

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& viewer) : mViewer(viewer)
{
    mViewer.GetZoomChangedEventProvider()->AddListener(mExtraPixelsCommand);
    mSizeEvent.AddListener(mExtraPixelsCommand);
    mViewer.GetChangedEventProvider()->AddListener(mRedrawCommand);
}

CCurveGraphics::~CCurveGraphics()
{
    // The commands are members of this object, so they must leave the providers before they are
    // destroyed.
    mViewer.GetZoomChangedEventProvider()->PurgeListener(&mExtraPixelsCommand);
    mSizeEvent.PurgeListener(&mExtraPixelsCommand);
    mViewer.GetChangedEventProvider()->PurgeListener(&mRedrawCommand);
}

bool CCurveGraphics::SetOpacity(double opacity)
{
    // Stored without a redraw, unlike the setters below; the new value shows at the next drawing.
    mOpacity = opacity;
    return true;
}

// One body for the plain setters: an equal value returns early, so setting the same value
// repeatedly costs no redraw.
#define VELMOR_CURVE_SETTER(Name, Type, member)                                                                        \
    void CCurveGraphics::Name(Type value)                                                                              \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        RedrawAll();                                                                                                   \
    }
VELMOR_CURVE_SETTER(SetColor, const Graphics::SRGBColor&, mColor)
VELMOR_CURVE_SETTER(SetPenStyle, std::int32_t, mPenStyle)
VELMOR_CURVE_SETTER(SetGraphStyle, std::int32_t, mGraphStyle)
VELMOR_CURVE_SETTER(SetSampleRate, float, mSampleRate)
VELMOR_CURVE_SETTER(SetAntiAlias, bool, mAntiAlias)
VELMOR_CURVE_SETTER(SetLineWidth, double, mLineWidth)
#undef VELMOR_CURVE_SETTER

void CCurveGraphics::SetAntiAliasMode(std::int32_t mode)
{
    if (mode == mAntiAliasMode)
        return;
    mAntiAliasMode = mode;
    if (mode != 0)
        RedrawAll();
}

// Zoom 1 gives 0; zoom 2.5 on a width of 200 gives 300 pixels beyond the area.
double CCurveGraphics::GetXExtraPixels() const { return (mViewer.GetXConfig().GetZoom() - 1.0) * mSize.width; }

double CCurveGraphics::GetYExtraPixels() const { return (mViewer.GetYConfig().GetZoom() - 1.0) * mSize.height; }

// Chooses between a continuous axis (a count of −1), sampled by pixel rate, and a discrete one,
// sampled once per position. Each early return hands back the default sampling, whose count 0
// makes Draw do nothing.
SCurveSampling CCurveGraphics::GetSampling() const
{
    SCurveSampling sampling;
    if (mSize.width < 1 || mSize.height < 1)
        return sampling;
    const bool vertical = mViewer.IsVertical();
    const int length = vertical ? mSize.height : mSize.width;
    // One pixel along the axis has no positions to spread the samples over (x / (length − 1)).
    if (length < 2)
        return sampling;
    const double n = mViewer.GetXConfig().GetVisiblePositionsCount();
    int count = 0;
    double step = 0.0;
    if (n == -1.0)
    {
        // A rate beyond the bound would only evaluate the curve many times inside one pixel.
        const float rate = std::min(mSampleRate, static_cast<float>(kMaxSamplesPerPixel));
        // Rejects NaN as well as zero and negative rates, which keeps the division below valid.
        if (!(rate > 0.0f))
            return sampling;
        count = BoundedCount(static_cast<float>(length) * rate, length * kMaxSamplesPerPixel + 1);
        step = 1.0 / rate;
    }
    else
    {
        if (!(n >= 2.0))
            return sampling;
        // The first and last positions sit on the first and last pixel: 5 positions on 101 pixels
        // stand 25 pixels apart, at 0, 25, 50, 75 and 100.
        step = (length - 1) / (n - 1.0);
        const double minStep = 1.0 / kMaxSamplesPerPixel;
        if (step < minStep && step > 0.0)
        {
            // More positions than the bound allows are sampled at the finest step instead. The
            // count is chosen so that the last sample, (count − 1) × step, lands exactly on length
            // − 1.
            step = minStep;
            count = (length - 1) * kMaxSamplesPerPixel + 1;
        }
        else
            count = BoundedCount(n - 0.5, length * kMaxSamplesPerPixel + 1);
    }
    // An infinite position count gives step 0, which skips the branch above and is turned away
    // here.
    if (!(step > 0.0) || count < 2)
        return sampling;
    sampling.count = count;
    sampling.step = step;
    sampling.length = length;
    sampling.across = vertical ? mSize.width : mSize.height;
    return sampling;
}

// Maps pixel x to 0..1 along the curve and the resulting position to pixels across it: position
// 0.5 with 101 pixels across gives 50. Needs length of at least 2, which GetSampling ensures for a
// nonzero count.
double CCurveGraphics::Evaluate(double x, const SCurveSampling& sampling) const
{
    const double y = ReplaceInfinity(mViewer.GetPositionAt(mClamp, x / (sampling.length - 1)));
    return y * (sampling.across - 1);
}

double CCurveGraphics::BasePosition() const { return ReplaceInfinity(mViewer.GetYConfig().GetDefaultPosition(false)); }

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const SCurveSampling sampling = GetSampling();
    if (sampling.count == 0)
        return;
    Graphics::SelectSourceColor(surface, mColor.r, mColor.g, mColor.b, mOpacity);
    surface.GetSettings().SetLineWidth(mLineWidth);
    surface.GetSettings().SetAntialias(mAntiAlias ? ValidAntialiasMode(mAntiAliasMode) : 1);
    // The order of the transforms matters. They give a frame with x along the curve, y growing
    // with the position and whole coordinates on pixel centres: in a horizontal graph (0, 0) is
    // the centre of the bottom left pixel. A vertical graph has its axes swapped by the turn and
    // the flip together.
    Graphics::IDrawTransform& transform = surface.GetTransform();
    if (mViewer.IsVertical())
        transform.Rotate(90.0);
    else
        transform.Translate(0.0, mSize.height);
    transform.Scale(1.0, -1.0);
    transform.Translate(0.5, 0.5);
    switch (mGraphStyle)
    {
    case kCurve:
        DrawCurve(surface, sampling, false);
        break;
    case kBarGraph:
        DrawBars(surface, sampling);
        break;
    case kFilled:
        DrawCurve(surface, sampling, true);
        break;
    default:
        break;
    }
}

void CCurveGraphics::DrawCurve(Graphics::IDrawSurface& surface, const SCurveSampling& sampling, bool filled)
{
    const double base = BasePosition() * (sampling.across - 1);
    // A filled area needs a base to close against; a plain line does not use it.
    if (filled && std::isnan(base))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    path.Clear();
    // Read after Draw has set the transform, so that the clip's x runs along the curve like the
    // samples.
    const Core::C2DDoubleRectangle clip = surface.GetClipping().GetClipExtents();
    const double step = sampling.step;
    int i = FirstIndexInClip(clip.x, step, sampling.count);
    const double bound = clip.x + clip.width + step;
    CBrokenPolyline line = filled ? CBrokenPolyline(surface, base) : CBrokenPolyline(surface);
    const int first = i;
    // x is recomputed from the index instead of summed, so rounding errors do not build up.
    double x = i * step;
    for (; x < bound && i < sampling.count; x = ++i * step)
        line.Add(x, Evaluate(x, sampling));
    // When the samples run out inside the clip before the last pixel, the end of the curve is
    // added: 100 samples 2 pixels apart on 200 pixels stop at 198, and the extra point goes to
    // 199.
    const double lastX = (i - 1) * step;
    if (i >= sampling.count && x < bound && i > first && lastX < sampling.length - 1)
        line.Add(sampling.length - 1, ReplaceInfinity(mViewer.GetPositionAt(mClamp, 1.0)) * (sampling.across - 1));
    line.Finish();
    if (filled)
        surface.FillPath();
    else
        surface.StrokePath();
}

void CCurveGraphics::DrawBars(Graphics::IDrawSurface& surface, const SCurveSampling& sampling)
{
    const double base = BasePosition() * (sampling.across - 1);
    if (std::isnan(base))
        return;
    Graphics::IDrawPath& path = surface.GetPath();
    const Core::C2DDoubleRectangle clip = surface.GetClipping().GetClipExtents();
    const double step = sampling.step;
    const int first = FirstIndexInClip(clip.x, step, sampling.count);
    // The pixel bound ends the loop, not the count. GetSampling keeps step positive, so x reaches
    // it.
    const double end = std::min(static_cast<double>(sampling.length), clip.x + clip.width + step);
    for (int i = first;; ++i)
    {
        const double x = i * step;
        if (!(x < end))
            break;
        const double y = Evaluate(x, sampling);
        // A bar without a position or without height is left out, but later bars still follow.
        if (std::isnan(y) || y == base)
            continue;
        path.Clear();
        path.MoveTo(x, base);
        path.LineTo(x, y);
        surface.StrokePath();
    }
}

bool CCurveGraphics::HitTest(const Core::C2DPoint& point)
{
    // A width of 1 would divide by zero below.
    if (mSize.width < 2 || mSize.height < 1)
        return false;
    const double height = mSize.height - 1;
    const double y = ReplaceInfinity(mViewer.GetPositionAt(mClamp, point.x / static_cast<double>(mSize.width - 1)));
    if (std::isnan(y))
        return false;
    // Rounds to the pixel row counted from the top: position 0.75 at height 101 gives trunc(25.5)
    // = 25. A line is then hit from 23 up to, but not including, 27.
    const double row = std::trunc(height * (1.0 - y) + 0.5);
    const double py = point.y;
    if (mGraphStyle == kCurve)
        return row - 2.0 <= py && py < row + 2.0;
    const double baseRow = std::trunc(height * (1.0 - BasePosition()) + 0.5);
    if (std::isnan(baseRow))
        return false;
    // Bars and areas are hit between base and curve on either side of the base. With base row 50
    // and curve row 75, y = 60 hits and y = 40 misses.
    return py < baseRow ? py >= row : py <= row;
}

CGUICurveViewer::CGUICurveViewer(Controls::IConstCurveObject* curve) : mViewer(curve), mGraphics(mViewer)
{
    ConnectGraphics();
    SetMouseSensitive(false);
}

CGUICurveViewer::~CGUICurveViewer()
{
    // Done here because mGraphics no longer exists when the base class destructor runs.
    DisconnectGraphics();
}

} // namespace Velmor::DataModel::GUIWidgets
