/*
 * Turns SVG text into a list of painted shapes in two passes. The first walks the element tree,
 * building each shape's paths in final coordinates and storing gradients by id; the second
 * resolves fills and strokes, so a gradient may stand after the shape that uses it. Counters for
 * segments, shapes and stops run over the whole document, and passing a bound refuses it
 * altogether with a null result. A shape whose numbers are not finite is dropped by itself.
 */
#include "Platform/SVG/SVGParser.h"

#include "Platform/SVG/SVGPath.h"
#include "Platform/SVG/SVGValues.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace Velmor::Platform::SVG
{

namespace
{

using namespace Detail;

// A gradient as written. Coordinates stay text because their meaning depends on the units, which
// may come from a referred gradient and are settled only in Resolve. Empty fx or fy means the
// focus takes the centre's value.
struct SGradientDef
{
    std::string href;     // a gradient whose stops and unset attributes this one takes
    unsigned given = 0;   // bits of kGiven* for the attributes written on the element
    bool radial = false;
    bool userSpace = false;
    SXform transform;
    int spread = 0;
    std::string x1 = "0%", y1 = "0%", x2 = "100%", y2 = "0%";
    std::string cx = "50%", cy = "50%", r = "50%", fx, fy;
    std::vector<SGradientStop> stops;
};

// All nine coordinates share one bit: a gradient that writes only x1 counts as having given its
// coordinates and takes none from the gradient it refers to.
constexpr unsigned kGivenUnits = 1, kGivenTransform = 2, kGivenSpread = 4, kGivenCoordinates = 8;

// A shape with finished paths whose paints wait for the second pass. It keeps what Resolve needs
// by then: the opacities, the bounds for box units and the transform that places the gradient.
struct SPendingShape
{
    SShape shape;
    SPaintSpec fill, stroke;
    double fillOpacity, strokeOpacity;
    double bounds[4]; // x1, y1, x2, y2 in user space of the shape before its transform
    SXform xform;
};

// Serves a single document: the counters, shapes and gradients are never reset, so each parse
// needs a new object.
class CParser
{
public:
    std::unique_ptr<SImage> Parse(const tinyxml2::XMLElement& root);

private:
    void Walk(const tinyxml2::XMLElement& element, const SAttributes& inherited, int depth);
    void Shape(const tinyxml2::XMLElement& element, const SAttributes& attributes);
    void Gradient(const tinyxml2::XMLElement& element, bool radial);
    bool Resolve(const SPaintSpec& spec, double opacity, const SPendingShape& pending, SPaint& paint);

    // The size of a valid viewBox, else the width and height of the root. Set before the walk,
    // because shapes and gradients measure relative lengths against it.
    double mViewWidth = 0, mViewHeight = 0;
    std::vector<SPendingShape> mShapes;
    // Segments built so far by all shapes; what is left up to kMaxSegments is the allowance of the
    // next path.
    size_t mSegments = 0;
    // Counts every stop read, including those of a gradient that a later one with the same id
    // replaces.
    size_t mStopsRead = 0;
    bool mRefused = false; // beyond a bound of the document
    std::map<std::string, SGradientDef> mGradients;
};

// The fallback answers for a missing attribute and is also handed to ParseLength. Rect passes -1
// for its radii, which tells a missing radius from a zero one.
double Attribute(const tinyxml2::XMLElement& element, const char* name, double reference, double fallback = 0.0)
{
    const char* value = element.Attribute(name);
    return value != nullptr ? ParseLength(value, reference, fallback) : fallback;
}

// Stores the gradient under its id without following its reference. One without an id cannot be
// referred to and is skipped; a repeated id replaces the earlier gradient.
void CParser::Gradient(const tinyxml2::XMLElement& element, bool radial)
{
    const char* id = element.Attribute("id");
    if (id == nullptr)
        return;
    SGradientDef def;
    def.radial = radial;
    // Only references within the document, starting with '#', are taken. The plain href is read
    // last, so it wins when both are present.
    for (const char* name : {"xlink:href", "href"})
        if (const char* href = element.Attribute(name); href != nullptr && href[0] == '#')
            def.href = href + 1;
    if (const char* units = element.Attribute("gradientUnits"))
    {
        // Any other value means bounding-box units, but still counts as given and so is not
        // replaced by the referred gradient's units.
        def.userSpace = std::strcmp(units, "userSpaceOnUse") == 0;
        def.given |= kGivenUnits;
    }
    if (const char* transform = element.Attribute("gradientTransform"))
    {
        ParseTransform(transform, def.transform);
        def.given |= kGivenTransform;
    }
    if (const char* spread = element.Attribute("spreadMethod"))
    {
        // 1 reflects, 2 repeats, and 0 stands for everything else, unknown words included.
        def.spread = std::strcmp(spread, "reflect") == 0 ? 1 : std::strcmp(spread, "repeat") == 0 ? 2 : 0;
        def.given |= kGivenSpread;
    }
    for (const char* name : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"})
        if (const char* value = element.Attribute(name))
        {
            def.given |= kGivenCoordinates;
            std::string& field = std::strcmp(name, "x1") == 0   ? def.x1
                                 : std::strcmp(name, "y1") == 0 ? def.y1
                                 : std::strcmp(name, "x2") == 0 ? def.x2
                                 : std::strcmp(name, "y2") == 0 ? def.y2
                                 : std::strcmp(name, "cx") == 0 ? def.cx
                                 : std::strcmp(name, "cy") == 0 ? def.cy
                                 : std::strcmp(name, "r") == 0  ? def.r
                                 : std::strcmp(name, "fx") == 0 ? def.fx
                                                                : def.fy;
            field = value;
        }
    for (const tinyxml2::XMLElement* stop = element.FirstChildElement("stop"); stop != nullptr;
         stop = stop->NextSiblingElement("stop"))
    {
        // Starts from fresh attributes, so a stop takes no colour or opacity from the elements
        // around it.
        SAttributes a;
        ReadAttributes(*stop, a);
        double offset = 0;
        if (const char* text = stop->Attribute("offset"))
        {
            std::string_view s = Trim(text);
            // "50%", "50 %" and "0.5" all give 0.5.
            if (ReadNumber(s, offset))
            {
                SkipSpaces(s);
                if (!s.empty() && s.front() == '%')
                    offset /= 100.0;
            }
        }
        if (++mStopsRead > kMaxStops)
        {
            mRefused = true;
            return;
        }
        // Must come before the clamp, which would let NaN through; an infinite offset becomes 0 as
        // well.
        if (!std::isfinite(offset))
            offset = 0;
        // With the step below, offsets 0.6 and then 0.3 are stored as 0.6 and 0.6.
        offset = std::clamp(offset, 0.0, 1.0);
        // Offsets never decrease.
        if (!def.stops.empty())
            offset = std::max(offset, static_cast<double>(def.stops.back().offset));
        // Rounds to the nearest step: opacity 0.5 gives 127.5 + 0.5 = 128, which goes into the top
        // byte above the 24 colour bits.
        const uint32_t alpha = static_cast<uint32_t>(a.stopOpacity * 255.0 + 0.5);
        def.stops.push_back(SGradientStop{(a.stopColor & 0xFFFFFF) | (alpha << 24), static_cast<float>(offset)});
    }
    mGradients[id] = std::move(def);
}

// Builds the outline of one basic shape and queues it with its paint attributes. The builder gets
// the transform, so its points come out transformed, and the segments still allowed. Elements of
// other names, and rectangles or ellipses without an area, leave nothing behind.
void CParser::Shape(const tinyxml2::XMLElement& element, const SAttributes& attributes)
{
    const std::string_view name = element.Name();
    CPathBuilder path(attributes.xform, kMaxSegments - mSegments);
    SPendingShape pending;
    double bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    // The reference SVG sets for lengths that are neither horizontal nor vertical, used here for a
    // circle's radius: a 300 x 400 view gives 500 / 1.414, about 354.
    const double diagonal = std::sqrt(mViewWidth * mViewWidth + mViewHeight * mViewHeight) / std::sqrt(2.0);
    if (name == "path")
    {
        if (const char* d = element.Attribute("d"))
            ParsePathData(d, path);
    }
    else if (name == "rect")
    {
        const double x = Attribute(element, "x", mViewWidth), y = Attribute(element, "y", mViewHeight);
        const double w = Attribute(element, "width", mViewWidth), h = Attribute(element, "height", mViewHeight);
        double rx = Attribute(element, "rx", mViewWidth, -1), ry = Attribute(element, "ry", mViewHeight, -1);
        // A missing radius takes the other's value: rx 10 without ry gives 10 for both. With both
        // missing they stay negative and end up as 0, which means square corners.
        if (rx < 0)
            rx = ry;
        if (ry < 0)
            ry = rx;
        rx = std::clamp(rx < 0 ? 0.0 : rx, 0.0, w / 2);
        ry = std::clamp(ry < 0 ? 0.0 : ry, 0.0, h / 2);
        if (w <= 0 || h <= 0)
            return;
        if (rx <= 0 || ry <= 0)
        {
            path.MoveTo(x, y);
            path.LineTo(x + w, y);
            path.LineTo(x + w, y + h);
            path.LineTo(x, y + h);
        }
        else
        {
            // Goes round from the end of the top left corner, with a quarter arc joining each edge
            // to the next.
            path.MoveTo(x + rx, y);
            path.LineTo(x + w - rx, y);
            path.ArcTo(rx, ry, 0, false, true, x + w, y + ry);
            path.LineTo(x + w, y + h - ry);
            path.ArcTo(rx, ry, 0, false, true, x + w - rx, y + h);
            path.LineTo(x + rx, y + h);
            path.ArcTo(rx, ry, 0, false, true, x, y + h - ry);
            path.LineTo(x, y + ry);
            path.ArcTo(rx, ry, 0, false, true, x + rx, y);
        }
        path.Close();
    }
    else if (name == "circle" || name == "ellipse")
    {
        const double cx = Attribute(element, "cx", mViewWidth), cy = Attribute(element, "cy", mViewHeight);
        double rx = 0, ry = 0;
        if (name == "circle")
            rx = ry = Attribute(element, "r", diagonal);
        else
        {
            rx = Attribute(element, "rx", mViewWidth);
            ry = Attribute(element, "ry", mViewHeight);
        }
        // Written as a negation so that NaN, which fails every comparison, is turned away too.
        if (!(rx > 0) || !(ry > 0))
            return;
        // Four quarters are needed because in SVG an arc that ends where it starts draws nothing.
        path.MoveTo(cx + rx, cy);
        path.ArcTo(rx, ry, 0, false, true, cx, cy + ry);
        path.ArcTo(rx, ry, 0, false, true, cx - rx, cy);
        path.ArcTo(rx, ry, 0, false, true, cx, cy - ry);
        path.ArcTo(rx, ry, 0, false, true, cx + rx, cy);
        path.Close();
    }
    else if (name == "line")
    {
        path.MoveTo(Attribute(element, "x1", mViewWidth), Attribute(element, "y1", mViewHeight));
        path.LineTo(Attribute(element, "x2", mViewWidth), Attribute(element, "y2", mViewHeight));
        path.Flush(false);
    }
    else if (name == "polyline" || name == "polygon")
    {
        std::string_view points = element.Attribute("points") != nullptr ? element.Attribute("points") : "";
        double x = 0, y = 0;
        bool first = true;
        // Numbers are taken in pairs until one cannot be read, so a lone last coordinate is
        // dropped: "0 0 10 0 10" gives two points. A full builder ends the loop early, which keeps
        // a long list within the segment bound.
        while (!path.Full() && ReadNumber(points, x) && ReadNumber(points, y))
        {
            if (first)
                path.MoveTo(x, y);
            else
                path.LineTo(x, y);
            first = false;
        }
        if (name == "polygon")
            path.Close();
        else
            path.Flush(false);
    }
    else
        return;
    // Matters for path data, the one branch that does not close or flush its own path.
    path.Flush(false);
    // Counted before the shape can be dropped, so dropped shapes use up the allowance as well.
    mSegments += path.Segments();
    // Running over a bound refuses the whole document rather than leaving a partial drawing. A
    // shape without paths does not count towards kMaxShapes.
    if (path.Full() || (!path.Paths().empty() && mShapes.size() >= kMaxShapes))
    {
        mRefused = true;
        return;
    }
    // A number that is not finite would stop the whole drawing: such a shape is dropped.
    if (!path.Finite() || path.Paths().empty() || !std::isfinite(attributes.strokeWidth))
        return;
    // Bounds in the shape's own coordinates, for gradients in bounding-box units.
    SXform inverse;
    // The stored points are already transformed, so they are taken back through the inverse. With
    // a transform that has no inverse the bounds stay in transformed coordinates.
    const bool invertible = Invert(attributes.xform, inverse);
    bool firstPoint = true;
    for (const SPath& p : path.Paths())
        for (size_t i = 0; i + 1 < p.points.size(); i += 2)
        {
            double x = p.points[i], y = p.points[i + 1];
            if (invertible)
                inverse.Apply(x, y);
            bx1 = firstPoint ? x : std::min(bx1, x);
            by1 = firstPoint ? y : std::min(by1, y);
            bx2 = firstPoint ? x : std::max(bx2, x);
            by2 = firstPoint ? y : std::max(by2, y);
            firstPoint = false;
        }
    // Moves the paths out of the builder, so it has to follow the bounds loop.
    pending.shape.paths = std::move(path.Paths());
    pending.shape.opacity = static_cast<float>(attributes.opacity);
    // The square root of the determinant is the mean scale: scaling by 2 and 8 gives sqrt(16) = 4,
    // so a stroke of width 1 becomes 4 wide in all directions.
    const double scale = std::sqrt(std::fabs(attributes.xform.m[0] * attributes.xform.m[3] -
                                             attributes.xform.m[1] * attributes.xform.m[2]));
    pending.shape.strokeWidth = static_cast<float>(attributes.strokeWidth * scale);
    pending.shape.fillRule = attributes.fillRule;
    // A shape that is not visible is kept with its flag cleared, and still counts for the image's
    // bounds.
    pending.shape.flags = attributes.visible ? 1 : 0;
    pending.fill = attributes.fill;
    pending.stroke = attributes.stroke;
    pending.fillOpacity = attributes.fillOpacity;
    pending.strokeOpacity = attributes.strokeOpacity;
    pending.bounds[0] = bx1;
    pending.bounds[1] = by1;
    pending.bounds[2] = bx2;
    pending.bounds[3] = by2;
    pending.xform = attributes.xform;
    mShapes.push_back(std::move(pending));
}

// Visits children in document order, which becomes the order of the shapes in the image. Only
// groups are descended into; a nested svg is passed over with its content, and every other element
// goes to Shape, which ignores names it does not know. A refusal ends the loop at each level.
void CParser::Walk(const tinyxml2::XMLElement& element, const SAttributes& inherited, int depth)
{
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr && !mRefused;
         child = child->NextSiblingElement())
    {
        const std::string_view name = child->Name();
        if (name == "linearGradient" || name == "radialGradient")
        {
            Gradient(*child, name == "radialGradient");
            continue;
        }
        // A copy for each child, so what one element sets reaches its descendants but not its
        // siblings.
        SAttributes attributes = inherited;
        // Display is decided per element. The children of a hidden group are never reached, since
        // the group itself is skipped below.
        attributes.display = true;
        ReadAttributes(*child, attributes);
        if (!attributes.display)
            continue;
        if (name == "g")
            Walk(*child, attributes, depth + 1);
        else if (name == "defs")
        {
            // Only gradients are taken from definitions.
            for (const tinyxml2::XMLElement* d = child->FirstChildElement(); d != nullptr; d = d->NextSiblingElement())
                if (std::strcmp(d->Name(), "linearGradient") == 0 || std::strcmp(d->Name(), "radialGradient") == 0)
                    Gradient(*d, std::strcmp(d->Name(), "radialGradient") == 0);
        }
        else if (name != "svg")
            Shape(*child, attributes);
    }
}

// Turns a paint as written into one ready to draw: kind 1 is a plain colour, kind 2 a gradient by
// id, anything else paints nothing. False means the gradient's numbers are not finite, and Parse
// then drops the shape.
bool CParser::Resolve(const SPaintSpec& spec, double opacity, const SPendingShape& pending, SPaint& paint)
{
    paint = SPaint{};
    if (spec.kind == 1)
    {
        paint.type = kPaintColor;
        paint.color = (spec.color & 0xFFFFFF) | (static_cast<uint32_t>(opacity * 255.0 + 0.5) << 24);
        return true;
    }
    if (spec.kind != 2)
        return true;
    const auto it = mGradients.find(spec.id);
    if (it == mGradients.end())
        return true; // an unknown gradient paints nothing
    // Stops and attributes not written on the gradient come from the ones it refers to.
    SGradientDef def = it->second;
    // The definition was copied above, so what is filled in here does not alter the stored
    // gradient and the order of the shapes does not matter.
    std::string next = def.href;
    // Follows at most 8 references, which also ends a circle such as a to b and back to a. The
    // nearest gradient that gives a value wins, because its bit is then set.
    for (int depth = 0; depth < 8 && !next.empty(); ++depth)
    {
        const auto referred = mGradients.find(next);
        if (referred == mGradients.end())
            break;
        const SGradientDef& other = referred->second;
        // Stops are taken as a whole list, never mixed from two gradients.
        if (def.stops.empty())
            def.stops = other.stops;
        if ((def.given & kGivenUnits) == 0 && (other.given & kGivenUnits) != 0)
        {
            def.userSpace = other.userSpace;
            def.given |= kGivenUnits;
        }
        if ((def.given & kGivenTransform) == 0 && (other.given & kGivenTransform) != 0)
        {
            def.transform = other.transform;
            def.given |= kGivenTransform;
        }
        if ((def.given & kGivenSpread) == 0 && (other.given & kGivenSpread) != 0)
        {
            def.spread = other.spread;
            def.given |= kGivenSpread;
        }
        // Coordinates pass only between gradients of the same kind, as a line's end points say
        // nothing about a circle; stops, units, transform and spread pass between kinds.
        if ((def.given & kGivenCoordinates) == 0 && (other.given & kGivenCoordinates) != 0 && other.radial == def.radial)
        {
            def.x1 = other.x1, def.y1 = other.y1, def.x2 = other.x2, def.y2 = other.y2;
            def.cx = other.cx, def.cy = other.cy, def.r = other.r, def.fx = other.fx, def.fy = other.fy;
            def.given |= kGivenCoordinates;
        }
        next = other.href;
    }
    auto gradient = std::make_shared<SGradient>();
    gradient->spread = def.spread;
    for (SGradientStop stop : def.stops)
    {
        // Stop alpha times paint opacity, rounded: 128 at 0.5 gives 64. The cap at 255 keeps a
        // larger product from spilling out of its byte.
        const uint32_t alpha = static_cast<uint32_t>(((stop.color >> 24) & 0xFF) * opacity + 0.5);
        stop.color = (stop.color & 0xFFFFFF) | (std::min<uint32_t>(alpha, 255) << 24);
        gradient->stops.push_back(stop);
    }
    // Coordinates of the gradient in its units: the bounding box maps the unit square.
    double ox = 0, oy = 0, sw = mViewWidth, sh = mViewHeight;
    // Box units take the shape's bounds before its transform, because that transform is multiplied
    // in further down.
    if (!def.userSpace)
    {
        ox = pending.bounds[0];
        oy = pending.bounds[1];
        sw = pending.bounds[2] - pending.bounds[0];
        sh = pending.bounds[3] - pending.bounds[1];
    }
    // The reference for a radius: a 100 x 100 box gives 100, so "50%" is a radius of 50.
    const double sl = std::sqrt(sw * sw + sh * sh) / std::sqrt(2.0);
    // In box units both "25%" and "0.25" in a box from 10 with length 200 give 10 + 0.25 * 200 =
    // 60, and text that is no number gives the origin.
    const auto coordinate = [&](const std::string& text, double origin, double length) {
        if (def.userSpace)
            return ParseLength(text, length, 0.0);
        // Fractions of the box; percentages too.
        std::string_view s = Trim(text);
        double v = 0;
        if (!ReadNumber(s, v))
            return origin;
        SkipSpaces(s);
        if (!s.empty() && s.front() == '%')
            v /= 100.0;
        return origin + v * length;
    };
    SXform g;
    if (!def.radial)
    {
        const double x1 = coordinate(def.x1, ox, sw), y1 = coordinate(def.y1, oy, sh);
        const double x2 = coordinate(def.x2, ox, sw), y2 = coordinate(def.y2, oy, sh);
        const double dx = x2 - x1, dy = y2 - y1;
        // Places a unit gradient running along the y axis: (0, 0) lands on the start and (0, 1) on
        // the end. From (10, 0) to (110, 0) the matrix is 0, -100, 100, 0, 10, 0, which takes (0,
        // 1) to (110, 0).
        g.m[0] = dy;
        g.m[1] = -dx;
        g.m[2] = dx;
        g.m[3] = dy;
        g.m[4] = x1;
        g.m[5] = y1;
        paint.type = kPaintLinearGradient;
    }
    else
    {
        const double cx = coordinate(def.cx, ox, sw), cy = coordinate(def.cy, oy, sh);
        const double fx = def.fx.empty() ? cx : coordinate(def.fx, ox, sw);
        const double fy = def.fy.empty() ? cy : coordinate(def.fy, oy, sh);
        const double r = def.userSpace ? ParseLength(def.r, sl, 0.0) : coordinate(def.r, 0.0, sl);
        // Scales the unit circle to the radius and moves it to the centre.
        g.m[0] = r;
        g.m[3] = r;
        g.m[4] = cx;
        g.m[5] = cy;
        gradient->fx = r != 0.0 ? static_cast<float>(fx / r) : 0.0f;
        gradient->fy = r != 0.0 ? static_cast<float>(fy / r) : 0.0f;
        paint.type = kPaintRadialGradient;
    }
    // The left factor applies first: gradient space, then the gradient's own transform, then the
    // shape's. The inverse stored below leads from a drawn point back to gradient space.
    g = Multiply(Multiply(g, def.transform), pending.xform);
    SXform inverse;
    // A gradient of zero length or radius has no inverse; the identity takes its place.
    if (!Invert(g, inverse))
        inverse = SXform{};
    for (int i = 0; i < 6; ++i)
    {
        if (!std::isfinite(inverse.m[i]))
            return false;
        gradient->xform[i] = static_cast<float>(inverse.m[i]);
    }
    if (!std::isfinite(gradient->fx) || !std::isfinite(gradient->fy))
        return false;
    paint.gradient = std::move(gradient);
    return true;
}

// Runs both passes. The view size and the root transform have to be settled before the walk, since
// paths are built in final coordinates at once.
std::unique_ptr<SImage> CParser::Parse(const tinyxml2::XMLElement& root)
{
    auto image = std::make_unique<SImage>();
    double width = Attribute(root, "width", 0.0, 0.0), height = Attribute(root, "height", 0.0, 0.0);
    double vb[4] = {0, 0, 0, 0};
    bool hasViewBox = false;
    if (const char* viewBox = root.Attribute("viewBox"))
    {
        std::string_view s = viewBox;
        // A viewBox counts only when all four numbers can be read and its size is positive and
        // finite. Otherwise it is ignored, which also keeps the divisions below from dividing by
        // zero.
        hasViewBox = ReadNumber(s, vb[0]) && ReadNumber(s, vb[1]) && ReadNumber(s, vb[2]) && ReadNumber(s, vb[3]) &&
                     vb[2] > 0 && vb[3] > 0 && std::isfinite(vb[2]) && std::isfinite(vb[3]);
    }
    mViewWidth = hasViewBox ? vb[2] : width;
    mViewHeight = hasViewBox ? vb[3] : height;
    SAttributes attributes;
    ReadAttributes(root, attributes);
    // The viewBox fills the given size: aspect kept and aligned as asked (centred and whole by
    // default), or stretched for "none".
    if (hasViewBox)
    {
        // A missing side takes the viewBox's length, so that axis gets scale 1.
        if (width <= 0)
            width = vb[2];
        if (height <= 0)
            height = vb[3];
        double sx = width / vb[2], sy = height / vb[3];
        double tx = -vb[0] * sx, ty = -vb[1] * sy;
        const std::string_view aspect = root.Attribute("preserveAspectRatio") != nullptr
                                            ? std::string_view(root.Attribute("preserveAspectRatio"))
                                            : std::string_view("xMidYMid meet");
        if (aspect.find("none") == std::string_view::npos)
        {
            // For a viewBox of 100 x 50 in 200 x 200 the scales are 2 and 4. Meet takes 2 and
            // leaves 100 units of height, 50 above when centred; slice takes 4 and overflows the
            // width, giving an offset of -100.
            const double s = aspect.find("slice") != std::string_view::npos ? std::max(sx, sy) : std::min(sx, sy);
            const auto place = [&](std::string_view minName, std::string_view maxName, double room) {
                if (aspect.find(minName) != std::string_view::npos)
                    return 0.0;
                if (aspect.find(maxName) != std::string_view::npos)
                    return room;
                return room / 2;
            };
            tx = -vb[0] * s + place("xMin", "xMax", width - vb[2] * s);
            ty = -vb[1] * s + place("YMin", "YMax", height - vb[3] * s);
            sx = sy = s;
        }
        SXform view;
        view.m[0] = sx;
        view.m[3] = sy;
        view.m[4] = tx;
        view.m[5] = ty;
        // The view is applied after the root's own transform, and every shape inherits the
        // product.
        attributes.xform = Multiply(attributes.xform, view);
    }
    Walk(root, attributes, 0);
    if (mRefused)
        return nullptr;
    // Bounds of the shapes that are kept, in final coordinates. Paths are not shifted, so a
    // missing size reaches from 0 to the far edge: shapes from 20 to 120 give 120. Without shapes
    // it is 0.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool first = true;
    size_t stops = 0;
    for (SPendingShape& pending : mShapes)
    {
        SShape& shape = pending.shape;
        if (!Resolve(pending.fill, pending.fillOpacity, pending, shape.fill) ||
            !Resolve(pending.stroke, pending.strokeOpacity, pending, shape.stroke))
            continue;
        // Every paint holds its own copy of the stops, so a gradient shared by many shapes counts
        // once per use. This bounds the size of the result, where the count in Gradient bounds the
        // input.
        for (const SPaint* paint : {&shape.fill, &shape.stroke})
            if (paint->gradient != nullptr)
                stops += paint->gradient->stops.size();
        if (stops > kMaxStops)
            return nullptr;
        for (const SPath& p : shape.paths)
            for (size_t i = 0; i + 1 < p.points.size(); i += 2)
            {
                x1 = first ? p.points[i] : std::min<double>(x1, p.points[i]);
                y1 = first ? p.points[i + 1] : std::min<double>(y1, p.points[i + 1]);
                x2 = first ? p.points[i] : std::max<double>(x2, p.points[i]);
                y2 = first ? p.points[i + 1] : std::max<double>(y2, p.points[i + 1]);
                first = false;
            }
        image->shapes.push_back(std::move(shape));
    }
    // Without a size, the bounds of the shapes.
    image->width = static_cast<float>(width > 0 ? width : (first ? 0.0 : x2));
    image->height = static_cast<float>(height > 0 ? height : (first ? 0.0 : y2));
    if (!std::isfinite(image->width) || !std::isfinite(image->height))
        return nullptr;
    return image;
}

} // namespace

// Answers null for null text, XML that does not parse, or a root not named exactly "svg"; a
// prefixed name such as "svg:svg" does not match.
std::unique_ptr<SImage> ParseSVG(const char* text, size_t length)
{
    if (text == nullptr)
        return nullptr;
    tinyxml2::XMLDocument document;
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS)
        return nullptr;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "svg") != 0)
        return nullptr;
    // Made for this call alone, so no gradients or counts carry over from another document. The
    // XML document outlives it, as the elements it walks belong to that document.
    CParser parser;
    return parser.Parse(*root);
}

} // namespace Velmor::Platform::SVG
