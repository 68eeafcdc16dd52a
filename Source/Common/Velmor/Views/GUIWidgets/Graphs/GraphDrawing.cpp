/*
 * Turns curve positions and grid settings, whatever their values, into bounded pixel work for the
 * drawers. The free functions keep no state; they settle NaN, infinite and oversized input before
 * converting to int, because casting a double that does not fit is undefined. The polyline class
 * does keep state between calls: Add extends or breaks a run in the surface's path, and Finish
 * must follow the last point to close an area. Stroking or filling that path is left to the
 * caller.
 */
#include "Velmor/Views/GUIWidgets/Graphs/GraphDrawing.h"

#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <algorithm>
#include <cmath>

namespace Velmor::DataModel::GUIWidgets
{

double ReplaceInfinity(double position)
{
    if (std::isinf(position))
        return position > 0.0 ? 2.0 : -1.0;
    return position;
}

int ValidAntialiasMode(std::int32_t mode) { return mode >= 0 && mode <= 6 ? mode : 6; }

// The product is taken in double so that it cannot overflow an int. Both sides are scaled by the
// square root of the excess: 1024 × 256 is four times the limit, so f = 0.5 and the result is 512
// × 128.
void BoundColorMapCells(int& a, int& b)
{
    const double cells = static_cast<double>(a) * b;
    if (cells <= kMaxColorMapCells)
        return;
    const double f = std::sqrt(kMaxColorMapCells / cells);
    a = std::max(2, static_cast<int>(a * f));
    b = std::max(2, static_cast<int>(b * f));
}

int BoundedCount(double value, int limit)
{
    const double rounded = value + 0.5;
    // Written as a negated comparison so that NaN also gives 0. For example 0.4 gives 0 and 2.6
    // gives 3.
    if (!(rounded >= 1.0))
        return 0;
    if (rounded >= static_cast<double>(limit))
        return limit;
    return static_cast<int>(rounded);
}

// NaN fails both comparisons and gives −1. Truncation is toward zero, so a position slightly
// before the start still lands on pixel 0.
int PixelInside(double position, int length)
{
    const double c = std::trunc(position * (length - 1) + 0.5);
    return c >= 0.0 && c < length ? static_cast<int>(c) : -1;
}

void ForEachGridLine(int length, double origin, double count, std::int32_t subdivisions,
                     const std::function<void(int, EGridLine)>& line)
{
    if (length < 1 || !(count > 1.0) || !std::isfinite(origin))
        return;
    const double d = 1.0 / (count - 1.0);
    // Steps below the origin's precision cannot be placed: as for NaN, nothing is drawn.
    if (std::abs(origin) > d * 1e12)
        return;
    const double last = length - 1;
    const double pixels = d * last; // between two main lines
    // Also taken for a length of 1, where pixels is 0; going on would divide by it.
    if (!(pixels >= 1.0))
    {
        for (int c = 0; c < length; ++c)
            line(c, EGridLine::kMain);
        return;
    }
    // With 10 pixels between main lines, 1000 subdivisions are cut to 10.
    const double sub = subdivisions <= 0 ? 0.0 : std::min<double>(subdivisions, std::ceil(pixels));
    const double spacing = pixels / (sub + 1.0); // at least 1/3 pixel
    const auto pixel = [&](double p) { return std::trunc(p * last + 0.5); };
    // The subdivisions of a main line at x, on the side given by sign, that fall inside.
    const auto subdivide = [&](double x, double sign) {
        if (sub == 0.0)
            return;
        const double from = sign < 0 ? x - length : -x;
        const double to = sign < 0 ? x : length - x;
        // Only the subdivisions near the visible range are visited, with one spare at each end for
        // rounding; the test on c decides in the end.
        const double kFirst = std::max(1.0, std::floor(from / spacing) - 1.0);
        const double kLast = std::min(sub, std::ceil(to / spacing) + 1.0);
        for (double k = kFirst; k <= kLast; ++k)
        {
            const double c = x + sign * std::trunc(k * d / (sub + 1.0) * last + 0.5);
            if (c >= 0.0 && c < length)
                line(static_cast<int>(c), EGridLine::kSubdivision);
        }
    };
    // Steps are at least a pixel apart, so no more than this many lie inside the length.
    const double steps = std::ceil(length / pixels) + 3.0;
    // Rounding toward zero can put two steps on one pixel next to 0: it is drawn once.
    double j = std::max(1.0, std::floor(-origin / d) - 1.0);
    double previous = -1.0;
    for (double n = 0; n < steps; ++n, ++j)
    {
        const double x = pixel(origin + j * d);
        // Done before the break because a main line past the end can still have subdivisions
        // inside. With length 101, count 5, origin 0.1 and 4 subdivisions, the line at 110 is
        // outside but those at 100, 95 and 90 are drawn.
        subdivide(x, -1.0);
        if (x >= length)
            break;
        if (x >= 0.0 && x != previous)
            line(static_cast<int>(x), EGridLine::kMain);
        previous = x;
    }
    // Jumps over steps still beyond the far end: origin 3 with d = 0.25 starts at j = 7, position
    // 1.25. It starts no lower than 1, as step 0 is the origin line.
    j = std::max(1.0, std::floor((origin - 1.0) / d) - 1.0);
    previous = length;
    for (double n = 0; n < steps; ++n, ++j)
    {
        const double x = pixel(origin - j * d);
        subdivide(x, 1.0);
        if (x < 0.0)
            break;
        if (x < length && x != previous)
            line(static_cast<int>(x), EGridLine::kMain);
        previous = x;
    }
}

// With a base, a run starts by going from the base up to its first point. mLastX is kept so that
// Finish can drop straight down from the last one.
void CBrokenPolyline::Add(double x, double y)
{
    if (std::isnan(y))
    {
        Finish();
        return;
    }
    Graphics::IDrawPath& path = mSurface.GetPath();
    if (mOpen)
        path.LineTo(x, y);
    else if (mHasBase)
    {
        path.MoveTo(x, mBase);
        path.LineTo(x, y);
    }
    else
        path.MoveTo(x, y);
    mOpen = true;
    mLastX = x;
}

// Calling it again, or with no run open, leaves the path alone. Without a base it only ends the
// run.
void CBrokenPolyline::Finish()
{
    if (mOpen && mHasBase)
    {
        mSurface.GetPath().LineTo(mLastX, mBase);
        mSurface.GetPath().Close();
    }
    mOpen = false;
}

} // namespace Velmor::DataModel::GUIWidgets
