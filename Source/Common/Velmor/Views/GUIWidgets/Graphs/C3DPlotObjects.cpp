/*
 * Draws a coloured height surface, a reference grid and a ribbon curve in immediate-mode OpenGL,
 * sampling the model afresh at each draw. Viewers and axis configs supply positions, which become
 * coordinates without further scaling. Each object registers its inherited refresh command with
 * their change events when constructed and withdraws it when destroyed, so model changes and
 * setters both end in a refresh. DrawContent reads counts, zoom and ranges from the configs and
 * draws nothing when there are too few positions for a step.
 */
#include "Velmor/Views/GUIWidgets/Graphs/C3DPlotObjects.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

namespace
{

/** (positions count - 1) x positions zoom x zoom + 1; the count itself when not above 0. */
double ZoomedPositionsSpanOf(const Controls::IParamViewerConfig& config)
{
    const int count = config.GetPositionsCount();
    // A count of 0 or below fails the callers' test for a span above 1, so they fall back on their
    // own count. Otherwise the result is what the whole axis holds at the visible spacing: 5
    // visible positions at zoom 2 give 4 x 2 + 1 = 9.
    if (count <= 0)
        return count;
    return (static_cast<double>(config.GetZoomedPositionsCount()) - 1.0) * config.GetZoom() + 1.0;
}

/** The samples along an axis (continuous: `continuous`) and the divisor of its step, at most
    kMax3DSamplesPerAxis samples spread over the same extent. */
void AxisSampling3D(const Controls::IParamViewerConfig& config, int continuous, int& count, double& divisor)
{
    const int zoomed = config.GetZoomedPositionsCount();
    count = zoomed == -1 ? continuous : zoomed;
    const double span = ZoomedPositionsSpanOf(config);
    // The step is 1 / divisor. For 5 visible positions at zoom 2 the span is 9 and the step 1/8,
    // so 4 steps cover 0.5, the visible half. A count of 1 leaves a divisor of 0, so the caller
    // must check the counts before dividing.
    divisor = span > 1.0 ? span - 1.0 : count - 1.0;
    if (count > kMax3DSamplesPerAxis)
    {
        // Must run before the count is cut, as it needs the old one. For 8191 samples and divisor
        // 8190 the factor is 4095 / 8190: the new divisor 4095 makes 4095 steps reach as far as
        // 8190 did.
        divisor *= (kMax3DSamplesPerAxis - 1.0) / (count - 1.0);
        count = kMax3DSamplesPerAxis;
    }
}

void ListenForPlot3D(Core::IEventProvider* provider, Core::ICommand& listener)
{
    if (provider != nullptr)
        provider->AddListener(listener);
}

void StopListeningForPlot3D(Core::IEventProvider* provider, Core::ICommand& listener)
{
    Core::ICommand* entry = &listener;
    if (provider != nullptr)
        provider->RemoveListener(entry, false);
}

} // namespace

// Colour surface

C3DColorSurface::C3DColorSurface()
{
    // The gradient has to agree with the two colour fields from the start, because the setters
    // return early when a colour equals its field and would leave a differing gradient untouched.
    mGradient.SetStartColor(mLow);
    mGradient.SetEndColor(mHigh);
    ListenForPlot3D(mViewer.GetChangedEventProvider(), GetRefreshCommand());
}

C3DColorSurface::~C3DColorSurface()
{
    StopListeningForPlot3D(mViewer.GetChangedEventProvider(), GetRefreshCommand());
}

void C3DColorSurface::SetLowColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const Graphics::SRGBColor color{r, g, b};
    if (color == mLow)
        return;
    mLow = color;
    mGradient.SetStartColor(color);
    Refresh();
}

void C3DColorSurface::SetHighColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const Graphics::SRGBColor color{r, g, b};
    if (color == mHigh)
        return;
    mHigh = color;
    mGradient.SetEndColor(color);
    Refresh();
}

void C3DColorSurface::SetDrawStyle(int style)
{
    const auto drawStyle = static_cast<E3DDrawStyle>(style);
    if (drawStyle == mStyle)
        return;
    mStyle = drawStyle;
    Refresh();
}

// Builds the mesh one column of quads at a time. mValues and mColors hold the samples of the left
// edge and only the right edge is sampled anew, so a draw takes nx x ny samples instead of four
// for each quad.
void C3DColorSurface::DrawContent()
{
    int nx = 0;
    int ny = 0;
    double sx = 0.0;
    double sy = 0.0;
    AxisSampling3D(mViewer.GetXConfig(), 128, nx, sx);
    AxisSampling3D(mViewer.GetYConfig(), 128, ny, sy);
    if (nx < 2 || ny < 2)
        return;
    glPolygonMode(GL_FRONT_AND_BACK, mStyle == E3DDrawStyle::kPoints      ? GL_POINT
                                     : mStyle == E3DDrawStyle::kWireframe ? GL_LINE
                                                                          : GL_FILL);
    const double alpha = GetOpacity();
    const auto rows = static_cast<std::size_t>(ny);
    mValues.resize(rows);
    mColors.resize(rows);
    auto sample = [this](double x, double y, double& z, std::array<double, 3>& color) {
        z = mViewer.GetPositionAt(false, x, y);
        // Only the colour lookup is held to 0..1; the height keeps the model's position even
        // outside that range.
        mGradient.GetUnitColorAt(std::clamp(z, 0.0, 1.0), color[0], color[1], color[2]);
    };
    auto vertex = [alpha](double x, double y, double z, const std::array<double, 3>& color) {
        glColor4d(color[0], color[1], color[2], alpha);
        glVertex3d(x, y, z);
    };
    const double dx = 1.0 / sx;
    const double dy = 1.0 / sy;
    double x = mViewer.GetXConfig().GetMinPosition(false);
    const double y0 = mViewer.GetYConfig().GetMinPosition(false);
    double y = y0;
    for (std::size_t j = 0; j < rows; ++j, y += dy)
        sample(x, y, mValues[j], mColors[j]);
    glBegin(GL_QUADS);
    for (int column = 1; column < nx; ++column)
    {
        const double x1 = x + dx;
        y = y0;
        double previous = mValues[0];
        std::array<double, 3> previousColor = mColors[0];
        sample(x1, y0, mValues[0], mColors[0]);
        double z1 = mValues[0];
        std::array<double, 3> color1 = mColors[0];
        for (std::size_t j = 0; j + 1 < rows; ++j)
        {
            const double y1 = y + dy;
            double z2 = 0.0;
            std::array<double, 3> color2{};
            sample(x1, y1, z2, color2);
            // The corners go round the quad, left and right at y, then right and left at y1. Slot
            // j + 1 still holds the left edge here and must be copied to previous, for the next
            // quad, before the new sample replaces it.
            vertex(x, y, previous, previousColor);
            vertex(x1, y, z1, color1);
            vertex(x1, y1, z2, color2);
            vertex(x, y1, mValues[j + 1], mColors[j + 1]);
            previous = mValues[j + 1];
            previousColor = mColors[j + 1];
            mValues[j + 1] = z2;
            mColors[j + 1] = color2;
            z1 = z2;
            color1 = color2;
            y = y1;
        }
        x = x1;
    }
    glEnd();
}

// Grid

C3DGrid::C3DGrid()
{
    for (Controls::CParamViewerConfig& config : mConfigs)
        ListenForPlot3D(config.GetConfigChangedEventProvider(), GetRefreshCommand());
}

C3DGrid::~C3DGrid()
{
    for (Controls::CParamViewerConfig& config : mConfigs)
        StopListeningForPlot3D(config.GetConfigChangedEventProvider(), GetRefreshCommand());
}

void C3DGrid::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const Graphics::SRGBColor color{r, g, b};
    if (color == mColor)
        return;
    mColor = color;
    Refresh();
}

void C3DGrid::DrawContent()
{
    std::array<double, 3> step{};
    std::array<double, 3> start{};
    std::array<double, 3> end{};
    std::array<double, 3> origin{};
    for (std::size_t axis = 0; axis < 3; ++axis)
    {
        const Controls::CParamViewerConfig& config = mConfigs[axis];
        const int zoomed = config.GetZoomedPositionsCount();
        double n = zoomed == -1 ? 11 : zoomed;
        // A single position has no step, and 1 / (n - 1) would divide by zero. One such axis
        // suppresses the whole grid.
        if (n <= 1.0)
            return;
        const double span = ZoomedPositionsSpanOf(config);
        if (span > 1.0)
            n = span;
        step[axis] = 1.0 / (std::min(n, static_cast<double>(kMax3DSamplesPerAxis)) - 1.0);
        start[axis] = config.GetMinPosition(false);
        end[axis] = config.GetMaxPosition(false);
        origin[axis] = config.GetDefaultPosition(false);
    }
    glColor4f(mColor.r / 255.0f, mColor.g / 255.0f, mColor.b / 255.0f, GetOpacity());
    glBegin(GL_LINES);
    // Up from the default point, then down from one step below it; a zoomed axis may span far
    // more than its steps, so each direction stops after kMax3DSamplesPerAxis lines.
    auto steps = [&](std::size_t axis, auto&& line) {
        const double s = step[axis];
        int lines = 0;
        // The quarter step of slack keeps the last line when rounding has carried it slightly past
        // the end. From 0.5 in steps of 0.1 on a 0..1 axis, this loop draws 0.5 to 1.0, six lines,
        // and the next 0.4 to 0, five more.
        for (double v = origin[axis]; v < end[axis] + 0.25 * s && lines < kMax3DSamplesPerAxis; v += s, ++lines)
            line(v);
        lines = 0;
        for (double v = origin[axis] - s; v > start[axis] - 0.25 * s && lines < kMax3DSamplesPerAxis; v -= s, ++lines)
            line(v);
    };
    auto segment = [](double ax, double ay, double az, double bx, double by, double bz) {
        glVertex3d(ax, ay, az);
        glVertex3d(bx, by, bz);
    };
    const double x0 = origin[0];
    const double y0 = origin[1];
    const double z0 = origin[2];
    // Each x gives one line parallel to y in the plane z = z0 and one parallel to z in the plane y
    // = y0. With the next two calls, each plane gets lines in both directions.
    steps(0, [&](double x) {
        segment(x, start[1], z0, x, end[1], z0);
        segment(x, y0, start[2], x, y0, end[2]);
    });
    steps(1, [&](double y) {
        segment(start[0], y, z0, end[0], y, z0);
        segment(x0, y, start[2], x0, y, end[2]);
    });
    steps(2, [&](double z) {
        segment(x0, start[1], z, x0, end[1], z);
        segment(start[0], y0, z, end[0], y0, z);
    });
    glEnd();
}

// XYZ curves

C3DXYZCurves::C3DXYZCurves()
{
    ListenForPlot3D(mXViewer.GetChangedEventProvider(), GetRefreshCommand());
    ListenForPlot3D(mYViewer.GetChangedEventProvider(), GetRefreshCommand());
}

C3DXYZCurves::~C3DXYZCurves()
{
    StopListeningForPlot3D(mXViewer.GetChangedEventProvider(), GetRefreshCommand());
    StopListeningForPlot3D(mYViewer.GetChangedEventProvider(), GetRefreshCommand());
}

void C3DXYZCurves::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const Graphics::SRGBColor color{r, g, b};
    if (color == mColor)
        return;
    mColor = color;
    Refresh();
}

void C3DXYZCurves::SetPositionsCount(int count)
{
    if (count == mPositionsCount)
        return;
    mPositionsCount = count;
    Refresh();
}

void C3DXYZCurves::DrawContent()
{
    const int n = std::min(mPositionsCount, kMax3DSamplesPerAxis);
    if (n < 2)
        return;
    const double hx0 = mXViewer.GetXConfig().GetMinPosition(false);
    const double hy0 = mYViewer.GetXConfig().GetMinPosition(false);
    // The viewers may cover different ranges of their variable. Each has its own step, so sample i
    // lies at the same fraction of both, and z is the mean of the two positions: ranges 0..1 and
    // 0..0.5 end at z = 0.75.
    const double dx = (mXViewer.GetXConfig().GetMaxPosition(false) - hx0) / (n - 1);
    const double dy = (mYViewer.GetXConfig().GetMaxPosition(false) - hy0) / (n - 1);
    struct SPoint
    {
        double x, y, z;
    };
    // Accumulated like the variable positions themselves, so both passes meet the same samples.
    auto point = [&](double hx, double hy) {
        return SPoint{mXViewer.GetPositionAt(false, hx), mYViewer.GetPositionAt(false, hy), (hx + hy) * 0.5};
    };
    const float r = mColor.r / 255.0f;
    const float g = mColor.g / 255.0f;
    const float b = mColor.b / 255.0f;
    glBegin(GL_LINES);
    glColor4f(r, g, b, GetOpacity());
    double hx = hx0;
    double hy = hy0;
    for (int i = 0; i < n; ++i, hx += dx, hy += dy)
    {
        const SPoint p = point(hx, hy);
        glVertex3d(p.x, p.y, p.z);
        // GL_LINES takes vertices in pairs, so an inner point is sent twice, ending one segment
        // and starting the next. Four samples give 1 + 2 + 2 + 1 = 6 vertices, three segments.
        if (i != 0 && i != n - 1)
            glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    const double ax = mXViewer.GetYConfig().GetDefaultPosition(false);
    const double ay = mYViewer.GetYConfig().GetDefaultPosition(false);
    glBegin(GL_QUADS);
    glColor4f(r, g, b, GetOpacity() * 0.5f);
    hx = hx0;
    hy = hy0;
    SPoint previous = point(hx, hy);
    for (int j = 1; j < n; ++j)
    {
        hx += dx;
        hy += dy;
        const SPoint p = point(hx, hy);
        // Goes from foot to curve at the previous sample and back from curve to foot at this one,
        // so the quad's edges do not cross. The foot keeps x and y and follows only z.
        glVertex3d(ax, ay, previous.z);
        glVertex3d(previous.x, previous.y, previous.z);
        glVertex3d(p.x, p.y, p.z);
        glVertex3d(ax, ay, p.z);
        previous = p;
    }
    glEnd();
}

} // namespace Velmor::DataModel::GUIWidgets
