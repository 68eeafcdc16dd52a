#pragma once

#include <cstdint>
#include <functional>

namespace Velmor::Graphics
{
class IDrawSurface;
}

namespace Velmor::DataModel::GUIWidgets
{

// What the graph, grid and colour-map drawers share. Axis counts, rates and zooms come from
// skins and models and may be anything, so every loop here is bounded by the pixels it fills.

/** Curve samples evaluated per pixel at most, whatever the sample rate or positions count. */
constexpr int kMaxSamplesPerPixel = 16;
/** Samples computed per colour-map axis at most, and cells (samples × samples, or slices ×
    samples) of one map at most: denser maps are sampled more coarsely and stretched. */
constexpr int kMaxColorMapSamples = 4096;
constexpr int kMaxColorMapCells = 1 << 16;

/** Shrinks both sides in proportion so that their product stays within kMaxColorMapCells. */
void BoundColorMapCells(int& a, int& b);

/** An infinite curve position becomes one full height above (2) or below (−1) the area; others
    pass unchanged, NaN included. */
double ReplaceInfinity(double position);

/** A surface anti-alias mode from a stored one: cairo's 0..6 pass, anything else is best (6). */
int ValidAntialiasMode(std::int32_t mode);

/** A count from a double the way the drawers round them (+ 0.5, truncated), with NaN and values
    below 0 as 0 and large values held at limit. */
int BoundedCount(double value, int limit);

enum class EGridLine
{
    kMain,
    kSubdivision
};

/** The main and subdivision lines of one grid axis, as pixel coordinates 0 ≤ c < length along
    it: the steps of 1 / (count − 1) from the origin position p0 upwards, each with its
    subdivisions below it, then downwards, each with its subdivisions above it; the origin line
    itself is the caller's. Main lines closer than a pixel fill every pixel once; subdivisions are
    held to the pixels between main lines; a count that is not above 1 or an origin that is not
    finite gives no line. */
void ForEachGridLine(int length, double origin, double count, std::int32_t subdivisions,
                     const std::function<void(int, EGridLine)>& line);

/** The pixel of a position along a length (+ 0.5 truncated toward zero), or nothing (−1) when
    it lies outside 0..length − 1. */
int PixelInside(double position, int length);

/** A polyline that breaks where a point is missing: the next point starts a new run. With a
    base, each run is an area that starts on the base and closes back to it. */
class CBrokenPolyline
{
public:
    explicit CBrokenPolyline(Graphics::IDrawSurface& surface) : mSurface(surface) {}
    CBrokenPolyline(Graphics::IDrawSurface& surface, double base) : mSurface(surface), mBase(base), mHasBase(true) {}
    /** A y that is not NaN continues the line (or starts it); NaN ends the current run. */
    void Add(double x, double y);
    /** Closes the last area. */
    void Finish();

private:
    Graphics::IDrawSurface& mSurface;
    double mBase = 0.0;
    bool mHasBase = false;
    bool mOpen = false;
    double mLastX = 0.0;
};

} // namespace Velmor::DataModel::GUIWidgets
