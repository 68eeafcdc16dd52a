#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velmor::Platform::SVG
{

// What a parse yields: shapes in document order, in pixels at 96 dpi, transforms applied.

enum EPaintType
{
    kPaintNone = 0,
    kPaintColor = 1,
    kPaintLinearGradient = 2,
    kPaintRadialGradient = 3
};

struct SGradientStop
{
    uint32_t color = 0; // R in bits 0-7, G 8-15, B 16-23, alpha 24-31
    float offset = 0.0f;
};

struct SGradient
{
    /** User space to gradient space (x' = xx x + xy y + x0): a linear gradient runs from (0, 0)
        to (0, 1) there; a radial one is the unit circle. Stored as xx, yx, xy, yy, x0, y0. */
    float xform[6] = {1, 0, 0, 1, 0, 0};
    int spread = 0; // 0 pad, 1 reflect, 2 repeat
    float fx = 0.0f, fy = 0.0f;
    std::vector<SGradientStop> stops;
};

struct SPaint
{
    int type = kPaintNone;
    uint32_t color = 0;
    std::shared_ptr<SGradient> gradient;
};

struct SPath
{
    /** A start point, then three points per cubic segment: x, y pairs. */
    std::vector<float> points;
    bool closed = false;
};

struct SShape
{
    SPaint fill;
    SPaint stroke;
    float opacity = 1.0f;
    float strokeWidth = 1.0f;
    int fillRule = 0; // 0 non-zero, 1 even-odd
    uint8_t flags = 1; // bit 0 visible
    std::vector<SPath> paths;
};

struct SImage
{
    float width = 0.0f;
    float height = 0.0f;
    std::vector<SShape> shapes;
};

/** What one document may hold: drawing takes time and memory in proportion, so a document beyond
    a bound is refused as a whole. Segments are the cubic segments of all shapes (a line, a
    quarter of an arc); stops are those of every paint as it is drawn, a gradient once per use. */
inline constexpr size_t kMaxSegments = 50000;
inline constexpr size_t kMaxShapes = 10000;
inline constexpr size_t kMaxStops = 4096;

/** Parses SVG markup; null when it is not an SVG document or beyond a bound above. Shapes with numbers that are not
    finite are dropped. Elements: svg, g, defs, path, rect, circle, ellipse, line, polyline,
    polygon, linearGradient, radialGradient, stop, with "style", transforms and units. */
std::unique_ptr<SImage> ParseSVG(const char* text, size_t length);

} // namespace Velmor::Platform::SVG
