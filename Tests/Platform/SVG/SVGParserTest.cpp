/*
 * Feeds small SVG documents to the parser and reads back the image it returns: the paths, paints
 * and transforms of its shapes, then the input it must refuse. A path is a flat list of
 * coordinates, two per point, and the tests pick out single points by index. The bounds test
 * builds its documents by repeating a fragment up to a limit and just past it, so it follows
 * kMaxSegments, kMaxShapes and kMaxStops when they change.
 */
#include "Platform/SVG/SVGParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace Velmor::Platform::SVG
{
namespace
{

// The length leaves out the terminating zero. The text must not be null, because strlen reads it;
// the null case therefore calls ParseSVG directly.
std::unique_ptr<SImage> Parse(const char* text) { return ParseSVG(text, std::strlen(text)); }

// The point k of a path: the start is 0, each cubic adds three.
std::pair<float, float> Point(const SPath& path, size_t k) { return {path.points[2 * k], path.points[2 * k + 1]}; }

TEST(SVGParserTest, LinesBecomeCubicsAndPathsClose)
{
    // The M after z starts a second path, and no z follows it, so that one stays open.
    const auto image = Parse("<svg width='20' height='20'><path d='M0 0 L9 0 h3 v6 z M 1 1 l 2 2'/></svg>");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->shapes.size(), 1u);
    const std::vector<SPath>& paths = image->shapes[0].paths;
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0].closed);
    EXPECT_FALSE(paths[1].closed);
    // Line to (9, 0): control points at thirds.
    EXPECT_EQ(Point(paths[0], 1), std::make_pair(3.0f, 0.0f));
    EXPECT_EQ(Point(paths[0], 2), std::make_pair(6.0f, 0.0f));
    EXPECT_EQ(Point(paths[0], 3), std::make_pair(9.0f, 0.0f));
    // Each segment ends on an index divisible by three: 3 for the L, 6 for h3 (x = 9 + 3) and 9
    // for v6.
    EXPECT_EQ(Point(paths[0], 6), std::make_pair(12.0f, 0.0f));
    EXPECT_EQ(Point(paths[0], 9), std::make_pair(12.0f, 6.0f));
    // Closing adds the segment back to the start.
    EXPECT_EQ(Point(paths[0], paths[0].points.size() / 2 - 1), std::make_pair(0.0f, 0.0f));
    // The lower-case l is relative to the M before it: (1 + 2, 1 + 2).
    EXPECT_EQ(Point(paths[1], 3), std::make_pair(3.0f, 3.0f));
}

TEST(SVGParserTest, ArcsAndTransforms)
{
    const auto image = Parse("<svg width='40' height='40'><path d='M0 0 A10 10 0 0 1 20 0'/>"
                             "<g transform='translate(5,5)'><rect width='1' height='1' transform='scale(2)'/></g></svg>");
    ASSERT_EQ(image->shapes.size(), 2u);
    const SPath& arc = image->shapes[0].paths[0];
    // The last point is taken from the size, so the test does not depend on how many cubics the
    // arc is split into.
    const auto end = Point(arc, arc.points.size() / 2 - 1);
    EXPECT_NEAR(end.first, 20.0f, 1e-4f);
    EXPECT_NEAR(end.second, 0.0f, 1e-4f);
    // The half-circle passes (10, -10): its lowest y.
    float lowest = 0;
    // Odd entries are the y values. An arc swept the other way would have only positive ones and
    // leave lowest at 0.
    for (size_t i = 1; i < arc.points.size(); i += 2)
        lowest = std::min(lowest, arc.points[i]);
    EXPECT_LT(lowest, -9.0f);
    const SPath& rect = image->shapes[1].paths[0];
    EXPECT_EQ(Point(rect, 0), std::make_pair(5.0f, 5.0f));
    // Point 6 is the corner opposite the start. The inner scale applies first and the group's
    // translate after it: (1, 1) becomes (2, 2), then (7, 7). In the other order the start would
    // land on (10, 10) instead of (5, 5).
    EXPECT_EQ(Point(rect, 6), std::make_pair(7.0f, 7.0f));
}

TEST(SVGParserTest, PaintsOpacityAndGradientSpace)
{
    const auto image = Parse("<svg width='10' height='10'>"
                             "<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='10' y2='0'"
                             " spreadMethod='repeat'><stop offset='0' stop-color='#ff0000'/>"
                             "<stop offset='50%' stop-color='blue' stop-opacity='0.5'/></linearGradient>"
                             "<rect width='10' height='10' style='fill:url(#g);opacity:0.5' stroke='#0f0' "
                             "stroke-opacity='0.5' stroke-width='2' fill-rule='evenodd'/></svg>");
    ASSERT_EQ(image->shapes.size(), 1u);
    const SShape& shape = image->shapes[0];
    // The shape's opacity stays a field of its own. Multiplied into the stroke colour as well, it
    // would halve the alpha checked below to about 0x40.
    EXPECT_FLOAT_EQ(shape.opacity, 0.5f);
    EXPECT_EQ(shape.fillRule, 1);
    EXPECT_FLOAT_EQ(shape.strokeWidth, 2.0f);
    EXPECT_EQ(shape.stroke.type, kPaintColor);
    // Alpha is in the top byte, then blue, green and red: 0.5 of 255 rounds to 0x80, and #0f0
    // fills the green byte. Green reads the same in either byte order; the red and blue stops
    // below settle which end red is on.
    EXPECT_EQ(shape.stroke.color, 0x8000FF00u);
    ASSERT_EQ(shape.fill.type, kPaintLinearGradient);
    const SGradient& g = *shape.fill.gradient;
    EXPECT_EQ(g.spread, 2);
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops[0].color, 0xFF0000FFu);
    EXPECT_EQ(g.stops[1].color, 0x80FF0000u);
    EXPECT_FLOAT_EQ(g.stops[1].offset, 0.5f);
    // User space to gradient space: the end point (10, 0) lies at (0, 1).
    const float x = 10, y = 0;
    EXPECT_NEAR(g.xform[0] * x + g.xform[2] * y + g.xform[4], 0.0f, 1e-6f);
    EXPECT_NEAR(g.xform[1] * x + g.xform[3] * y + g.xform[5], 1.0f, 1e-6f);
}

TEST(SVGParserTest, BadInputGivesNothingOrDropsTheShape)
{
    EXPECT_EQ(Parse("<svg"), nullptr);
    EXPECT_EQ(Parse("<html/>"), nullptr);
    EXPECT_EQ(ParseSVG(nullptr, 0), nullptr);
    // A faulty shape costs only itself, not the document: a number too large for a float, a nan, a
    // negative radius and a Q without points each drop their shape, and the rect remains.
    const auto image = Parse("<svg width='10' height='10'><path d='M0 0 L 1e999 1'/><path d='M0 0 L nan 1'/>"
                             "<circle r='-3'/><path d='M 0 0 Q'/><rect width='2' height='2'/></svg>");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->shapes.size(), 1u);
    EXPECT_EQ(image->shapes[0].paths.size(), 1u);
}

std::string Repeated(const std::string& text, size_t count)
{
    std::string repeated;
    for (size_t i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

std::string Gradient(const char* id, size_t stops)
{
    return std::string("<linearGradient id='") + id + "'>" + Repeated("<stop offset='0.5' stop-color='red'/>", stops) +
           "</linearGradient>";
}

// Drawing takes time in proportion to segments, shapes and stops: a document may hold each up to
// its bound, and one beyond is refused as a whole.
TEST(SVGParserTest, DocumentsBeyondTheBoundsAreRefused)
{
    const std::string within = "<svg width='10' height='10'>";
    // The refused cases go over by as little as the fragments allow. A polyline's first point only
    // starts the path, so kMaxSegments + 1 further points make one segment too many. Two halves
    // fill the segment limit and the line adds the last one; this needs an even limit. In the
    // final case two fills and a stroke each count half of kMaxStops, one and a half times the
    // limit together.
    const struct
    {
        const char* name;
        std::string body;
        size_t shapes; // 0: refused
    } cases[] = {
        {"segments of one path", "<path d='M0 0" + Repeated(" L1 1", kMaxSegments) + "'/>", 1},
        {"one segment more", "<path d='M0 0" + Repeated(" L1 1", kMaxSegments + 1) + "'/>", 0},
        {"points of a polyline", "<polyline points='0 0" + Repeated(" 1 1", kMaxSegments + 1) + "'/>", 0},
        {"segments of all shapes", Repeated("<path d='M0 0" + Repeated(" L1 1", kMaxSegments / 2) + "'/>", 2) +
                                       "<line x2='1' y2='1'/>",
         0},
        {"shapes", Repeated("<line x2='1' y2='1'/>", kMaxShapes), kMaxShapes},
        {"one shape more", Repeated("<line x2='1' y2='1'/>", kMaxShapes + 1), 0},
        {"stops of a gradient used once", Gradient("g", kMaxStops) + "<rect width='1' height='1' fill='url(#g)'/>", 1},
        {"one stop more", Gradient("g", kMaxStops + 1) + "<rect width='1' height='1' fill='url(#g)'/>", 0},
        {"stops of unused gradients", Gradient("g", kMaxStops / 2) + Gradient("h", kMaxStops / 2 + 1), 0},
        {"stops as drawn, a gradient once per use",
         Gradient("g", kMaxStops / 2) + Repeated("<rect width='1' height='1' fill='url(#g)'/>", 2) +
             "<rect width='1' height='1' stroke='url(#g)'/>",
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string document = within + c.body + "</svg>";
        const auto image = ParseSVG(document.data(), document.size());
        if (c.shapes == 0)
            EXPECT_EQ(image, nullptr);
        else
        {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->shapes.size(), c.shapes);
        }
    }
}

} // namespace
} // namespace Velmor::Platform::SVG
