#include "Platform/SVG/SVGParser.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace Velmor::Platform::SVG
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kDpi = 96.0;

struct SXform
{
    double m[6] = {1, 0, 0, 1, 0, 0}; // xx, yx, xy, yy, x0, y0

    void Apply(double& x, double& y) const
    {
        const double nx = m[0] * x + m[2] * y + m[4];
        const double ny = m[1] * x + m[3] * y + m[5];
        x = nx;
        y = ny;
    }
};

// a then b.
SXform Multiply(const SXform& a, const SXform& b)
{
    SXform r;
    r.m[0] = a.m[0] * b.m[0] + a.m[1] * b.m[2];
    r.m[1] = a.m[0] * b.m[1] + a.m[1] * b.m[3];
    r.m[2] = a.m[2] * b.m[0] + a.m[3] * b.m[2];
    r.m[3] = a.m[2] * b.m[1] + a.m[3] * b.m[3];
    r.m[4] = a.m[4] * b.m[0] + a.m[5] * b.m[2] + b.m[4];
    r.m[5] = a.m[4] * b.m[1] + a.m[5] * b.m[3] + b.m[5];
    return r;
}

bool Invert(const SXform& a, SXform& out)
{
    const double det = a.m[0] * a.m[3] - a.m[2] * a.m[1];
    if (det > -1e-12 && det < 1e-12)
        return false;
    const double inv = 1.0 / det;
    out.m[0] = a.m[3] * inv;
    out.m[1] = -a.m[1] * inv;
    out.m[2] = -a.m[2] * inv;
    out.m[3] = a.m[0] * inv;
    out.m[4] = (a.m[2] * a.m[5] - a.m[3] * a.m[4]) * inv;
    out.m[5] = (a.m[1] * a.m[4] - a.m[0] * a.m[5]) * inv;
    return true;
}

// ---- text scanning ("C" locale numbers)

void SkipSpaces(std::string_view& s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
}

void SkipSeparators(std::string_view& s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r' ||
                          s.front() == ','))
        s.remove_prefix(1);
}

bool ReadNumber(std::string_view& s, double& value)
{
    SkipSeparators(s);
    if (s.empty())
        return false;
    const char* begin = s.data();
    if (*begin == '+')
        ++begin;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    if (error != std::errc())
    {
        if (error == std::errc::result_out_of_range)
        {
            value = HUGE_VAL; // refused later as not finite
            s.remove_prefix(static_cast<size_t>(end - s.data()));
            return true;
        }
        return false;
    }
    s.remove_prefix(static_cast<size_t>(end - s.data()));
    return true;
}

bool ReadFlag(std::string_view& s, bool& flag)
{
    SkipSeparators(s);
    if (s.empty() || (s.front() != '0' && s.front() != '1'))
        return false;
    flag = s.front() == '1';
    s.remove_prefix(1);
    return true;
}

std::string_view Trim(std::string_view s)
{
    SkipSpaces(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

/** A length in pixels; percentages of reference. */
double ParseLength(std::string_view text, double reference, double fallback)
{
    std::string_view s = Trim(text);
    double v = 0;
    if (!ReadNumber(s, v))
        return fallback;
    s = Trim(s);
    if (s.empty() || s == "px")
        return v;
    if (s == "pt")
        return v * kDpi / 72.0;
    if (s == "pc")
        return v * kDpi / 6.0;
    if (s == "mm")
        return v * kDpi / 25.4;
    if (s == "cm")
        return v * kDpi / 2.54;
    if (s == "in")
        return v * kDpi;
    if (s == "em")
        return v * 16.0;
    if (s == "ex")
        return v * 8.0;
    if (s == "%")
        return v / 100.0 * reference;
    return v;
}

// ---- colours

struct SNamedColor
{
    const char* name;
    uint32_t rgb;
};
constexpr SNamedColor kNamedColors[] = {
    {"black", 0x000000},  {"white", 0xFFFFFF},   {"red", 0xFF0000},    {"green", 0x008000}, {"lime", 0x00FF00},
    {"blue", 0x0000FF},   {"yellow", 0xFFFF00},  {"cyan", 0x00FFFF},   {"aqua", 0x00FFFF},  {"magenta", 0xFF00FF},
    {"fuchsia", 0xFF00FF}, {"gray", 0x808080},   {"grey", 0x808080},   {"silver", 0xC0C0C0}, {"maroon", 0x800000},
    {"olive", 0x808000},  {"navy", 0x000080},    {"purple", 0x800080}, {"teal", 0x008080},  {"orange", 0xFFA500},
    {"darkgray", 0xA9A9A9}, {"darkgrey", 0xA9A9A9}, {"lightgray", 0xD3D3D3}, {"lightgrey", 0xD3D3D3},
};

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

bool ParseColor(std::string_view text, uint32_t& color)
{
    std::string_view s = Trim(text);
    if (s.size() >= 2 && s.front() == '#')
    {
        s.remove_prefix(1);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
        const size_t digits = static_cast<size_t>(end - s.data());
        if (error != std::errc() || digits != s.size())
            return false;
        if (digits == 3)
            color = Pack(((value >> 8) & 0xF) * 17, ((value >> 4) & 0xF) * 17, (value & 0xF) * 17);
        else if (digits == 6)
            color = Pack((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        else
            return false;
        return true;
    }
    if (s.substr(0, 4) == "rgb(")
    {
        s.remove_prefix(4);
        double c[3];
        for (double& v : c)
        {
            if (!ReadNumber(s, v))
                return false;
            SkipSpaces(s);
            if (!s.empty() && s.front() == '%')
            {
                v = v * 255.0 / 100.0;
                s.remove_prefix(1);
            }
            if (!std::isfinite(v))
                return false;
            v = std::clamp(v, 0.0, 255.0);
        }
        color = Pack(static_cast<uint32_t>(c[0]), static_cast<uint32_t>(c[1]), static_cast<uint32_t>(c[2]));
        return true;
    }
    for (const SNamedColor& named : kNamedColors)
        if (s == named.name)
        {
            color = Pack((named.rgb >> 16) & 0xFF, (named.rgb >> 8) & 0xFF, named.rgb & 0xFF);
            return true;
        }
    return false;
}

// ---- attributes and styles

struct SPaintSpec
{
    int kind = 0; // 0 none, 1 colour, 2 url
    uint32_t color = 0;
    std::string id;
};

struct SAttributes
{
    SXform xform;
    SPaintSpec fill{1, 0, {}};
    SPaintSpec stroke;
    double opacity = 1.0;
    double fillOpacity = 1.0;
    double strokeOpacity = 1.0;
    double strokeWidth = 1.0;
    int fillRule = 0;
    bool visible = true;
    bool display = true;
    uint32_t stopColor = 0;
    double stopOpacity = 1.0;
    double stopOffset = 0.0;
};

bool ParsePaint(std::string_view text, SPaintSpec& paint)
{
    std::string_view s = Trim(text);
    if (s == "none")
    {
        paint.kind = 0;
        return true;
    }
    if (s.substr(0, 4) == "url(")
    {
        s.remove_prefix(4);
        s = Trim(s);
        if (!s.empty() && s.front() == '#')
            s.remove_prefix(1);
        const size_t close = s.find(')');
        paint.kind = 2;
        paint.id = std::string(Trim(s.substr(0, close)));
        return true;
    }
    uint32_t color = 0;
    if (!ParseColor(s, color))
        return false;
    paint.kind = 1;
    paint.color = color;
    return true;
}

double ParseOpacity(std::string_view text, double fallback)
{
    std::string_view s = Trim(text);
    double v = 0;
    if (!ReadNumber(s, v) || !std::isfinite(v))
        return fallback;
    SkipSpaces(s);
    if (!s.empty() && s.front() == '%')
        v /= 100.0;
    return std::clamp(v, 0.0, 1.0);
}

void ParseTransform(std::string_view s, SXform& xform)
{
    while (true)
    {
        SkipSeparators(s);
        const size_t open = s.find('(');
        if (open == std::string_view::npos)
            return;
        const std::string_view name = Trim(s.substr(0, open));
        const size_t close = s.find(')', open);
        if (close == std::string_view::npos)
            return;
        std::string_view args = s.substr(open + 1, close - open - 1);
        s.remove_prefix(close + 1);
        double a[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
        while (count < 6 && ReadNumber(args, a[count]))
            ++count;
        SXform t;
        if (name == "matrix" && count == 6)
            std::copy(a, a + 6, t.m);
        else if (name == "translate" && count >= 1)
        {
            t.m[4] = a[0];
            t.m[5] = count > 1 ? a[1] : 0.0;
        }
        else if (name == "scale" && count >= 1)
        {
            t.m[0] = a[0];
            t.m[3] = count > 1 ? a[1] : a[0];
        }
        else if (name == "rotate" && count >= 1)
        {
            const double r = a[0] * kPi / 180.0;
            SXform rotation;
            rotation.m[0] = std::cos(r);
            rotation.m[1] = std::sin(r);
            rotation.m[2] = -std::sin(r);
            rotation.m[3] = std::cos(r);
            if (count >= 3)
            {
                SXform to, back;
                to.m[4] = -a[1];
                to.m[5] = -a[2];
                back.m[4] = a[1];
                back.m[5] = a[2];
                t = Multiply(Multiply(to, rotation), back);
            }
            else
                t = rotation;
        }
        else if (name == "skewX" && count >= 1)
            t.m[2] = std::tan(a[0] * kPi / 180.0);
        else if (name == "skewY" && count >= 1)
            t.m[1] = std::tan(a[0] * kPi / 180.0);
        else
            continue;
        // Transforms listed later apply first.
        xform = Multiply(t, xform);
    }
}

void ApplyProperty(std::string_view name, std::string_view value, SAttributes& attributes)
{
    if (name == "fill")
        ParsePaint(value, attributes.fill);
    else if (name == "stroke")
        ParsePaint(value, attributes.stroke);
    else if (name == "opacity")
        attributes.opacity *= ParseOpacity(value, 1.0);
    else if (name == "fill-opacity")
        attributes.fillOpacity = ParseOpacity(value, 1.0);
    else if (name == "stroke-opacity")
        attributes.strokeOpacity = ParseOpacity(value, 1.0);
    else if (name == "stroke-width")
        attributes.strokeWidth = ParseLength(value, 0, attributes.strokeWidth);
    else if (name == "fill-rule")
        attributes.fillRule = Trim(value) == "evenodd" ? 1 : 0;
    else if (name == "visibility")
        attributes.visible = Trim(value) == "visible";
    else if (name == "display")
        attributes.display = Trim(value) != "none";
    else if (name == "stop-color")
        ParseColor(value, attributes.stopColor);
    else if (name == "stop-opacity")
        attributes.stopOpacity = ParseOpacity(value, 1.0);
}

void ApplyStyle(std::string_view style, SAttributes& attributes)
{
    while (!style.empty())
    {
        const size_t end = std::min(style.find(';'), style.size());
        const std::string_view declaration = style.substr(0, end);
        style.remove_prefix(std::min(end + 1, style.size()));
        const size_t colon = declaration.find(':');
        if (colon != std::string_view::npos)
            ApplyProperty(Trim(declaration.substr(0, colon)), declaration.substr(colon + 1), attributes);
    }
}

void ReadAttributes(const tinyxml2::XMLElement& element, SAttributes& attributes)
{
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
    {
        const std::string_view name = a->Name();
        if (name == "transform")
        {
            SXform local;
            ParseTransform(a->Value(), local);
            attributes.xform = Multiply(local, attributes.xform);
        }
        else if (name != "style")
            ApplyProperty(name, a->Value(), attributes);
    }
    // Declarations in "style" win over presentation attributes.
    if (const char* style = element.Attribute("style"))
        ApplyStyle(style, attributes);
}

// ---- path building

class CPathBuilder
{
public:
    explicit CPathBuilder(const SXform& xform) : mXform(xform) {}

    void MoveTo(double x, double y)
    {
        Flush(false);
        mX = mStartX = x;
        mY = mStartY = y;
        mPoints.clear();
        Push(x, y);
    }
    void LineTo(double x, double y)
    {
        Begin();
        const double dx = x - mX, dy = y - mY;
        CubicTo(mX + dx / 3, mY + dy / 3, x - dx / 3, y - dy / 3, x, y);
    }
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y)
    {
        Begin();
        Push(x1, y1);
        Push(x2, y2);
        Push(x, y);
        mX = x;
        mY = y;
    }
    void QuadTo(double cx, double cy, double x, double y)
    {
        CubicTo(mX + 2.0 / 3.0 * (cx - mX), mY + 2.0 / 3.0 * (cy - mY), x + 2.0 / 3.0 * (cx - x),
                y + 2.0 / 3.0 * (cy - y), x, y);
    }
    void ArcTo(double rx, double ry, double rotation, bool large, bool sweep, double x, double y);
    void Close()
    {
        if (mPoints.empty())
            return;
        LineTo(mStartX, mStartY);
        Flush(true);
        mX = mStartX;
        mY = mStartY;
    }
    void Flush(bool closed)
    {
        if (mPoints.size() >= 2)
        {
            SPath path;
            path.points = mPoints;
            path.closed = closed;
            mPaths.push_back(std::move(path));
        }
        mPoints.clear();
    }
    double X() const { return mX; }
    double Y() const { return mY; }
    std::vector<SPath>& Paths() { return mPaths; }
    bool Finite() const { return mFinite; }

private:
    void Begin()
    {
        if (mPoints.empty())
        {
            mStartX = mX;
            mStartY = mY;
            Push(mX, mY);
        }
    }
    void Push(double x, double y)
    {
        mXform.Apply(x, y);
        mFinite = mFinite && std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e30 && std::fabs(y) < 1e30;
        mPoints.push_back(static_cast<float>(x));
        mPoints.push_back(static_cast<float>(y));
    }

    SXform mXform;
    std::vector<float> mPoints;
    std::vector<SPath> mPaths;
    double mX = 0, mY = 0, mStartX = 0, mStartY = 0;
    bool mFinite = true;
};

void CPathBuilder::ArcTo(double rx, double ry, double rotation, bool large, bool sweep, double x, double y)
{
    const double x1 = mX, y1 = mY;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx < 1e-9 || ry < 1e-9 || (x1 == x && y1 == y))
    {
        LineTo(x, y);
        return;
    }
    const double phi = rotation * kPi / 180.0;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (x1 - x) / 2, dy = (y1 - y) / 2;
    const double x1p = cs * dx + sn * dy, y1p = -sn * dx + cs * dy;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1)
    {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    if (large == sweep)
        coef = -coef;
    const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
    const double cx = cs * cxp - sn * cyp + (x1 + x) / 2, cy = sn * cxp + cs * cyp + (y1 + y) / 2;
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    if (!sweep && delta > 0)
        delta -= 2 * kPi;
    else if (sweep && delta < 0)
        delta += 2 * kPi;
    if (!std::isfinite(delta) || !std::isfinite(theta))
    {
        LineTo(x, y);
        return;
    }
    const int segments = std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)), 1, 4);
    const double step = delta / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = theta;
    for (int i = 0; i < segments; ++i)
    {
        const double a2 = a + step;
        const double c1 = std::cos(a), s1 = std::sin(a), c2 = std::cos(a2), s2 = std::sin(a2);
        const auto point = [&](double px, double py, double& ox, double& oy) {
            ox = cs * rx * px - sn * ry * py + cx;
            oy = sn * rx * px + cs * ry * py + cy;
        };
        double p1x, p1y, p2x, p2y, ex, ey;
        point(c1 - k * s1, s1 + k * c1, p1x, p1y);
        point(c2 + k * s2, s2 - k * c2, p2x, p2y);
        if (i == segments - 1)
        {
            ex = x;
            ey = y;
        }
        else
            point(c2, s2, ex, ey);
        CubicTo(p1x, p1y, p2x, p2y, ex, ey);
        a = a2;
    }
}

void ParsePathData(std::string_view d, CPathBuilder& path)
{
    char command = 0;
    double lastCx = 0, lastCy = 0; // reflected control point
    char lastCommand = 0;
    while (true)
    {
        SkipSeparators(d);
        if (d.empty())
            break;
        const char c = d.front();
        if (std::isalpha(static_cast<unsigned char>(c)))
        {
            command = c;
            d.remove_prefix(1);
            if (command == 'Z' || command == 'z')
            {
                path.Close();
                lastCommand = command;
                continue;
            }
        }
        else if (command == 0 || command == 'Z' || command == 'z')
            break; // numbers without a command
        const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        const double ox = relative ? path.X() : 0.0, oy = relative ? path.Y() : 0.0;
        double v[7];
        const auto read = [&](int count) {
            for (int i = 0; i < count; ++i)
                if (!ReadNumber(d, v[i]))
                    return false;
            return true;
        };
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const size_t before = d.size();
        switch (upper)
        {
        case 'M':
            if (!read(2))
                return;
            path.MoveTo(ox + v[0], oy + v[1]);
            command = relative ? 'l' : 'L'; // further pairs are lines
            break;
        case 'L':
            if (!read(2))
                return;
            path.LineTo(ox + v[0], oy + v[1]);
            break;
        case 'H':
            if (!read(1))
                return;
            path.LineTo(ox + v[0], path.Y());
            break;
        case 'V':
            if (!read(1))
                return;
            path.LineTo(path.X(), oy + v[0]);
            break;
        case 'C':
            if (!read(6))
                return;
            path.CubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
            lastCx = ox + v[2];
            lastCy = oy + v[3];
            break;
        case 'S':
        {
            if (!read(4))
                return;
            const bool smooth = lastCommand == 'C' || lastCommand == 'S';
            const double x1 = smooth ? 2 * path.X() - lastCx : path.X();
            const double y1 = smooth ? 2 * path.Y() - lastCy : path.Y();
            path.CubicTo(x1, y1, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            lastCx = ox + v[0];
            lastCy = oy + v[1];
            break;
        }
        case 'Q':
            if (!read(4))
                return;
            path.QuadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
            lastCx = ox + v[0];
            lastCy = oy + v[1];
            break;
        case 'T':
        {
            if (!read(2))
                return;
            const bool smooth = lastCommand == 'Q' || lastCommand == 'T';
            const double cx = smooth ? 2 * path.X() - lastCx : path.X();
            const double cy = smooth ? 2 * path.Y() - lastCy : path.Y();
            path.QuadTo(cx, cy, ox + v[0], oy + v[1]);
            lastCx = cx;
            lastCy = cy;
            break;
        }
        case 'A':
        {
            bool large = false, sweep = false;
            if (!ReadNumber(d, v[0]) || !ReadNumber(d, v[1]) || !ReadNumber(d, v[2]) || !ReadFlag(d, large) ||
                !ReadFlag(d, sweep) || !ReadNumber(d, v[3]) || !ReadNumber(d, v[4]))
                return;
            path.ArcTo(v[0], v[1], v[2], large, sweep, ox + v[3], oy + v[4]);
            break;
        }
        default:
            return;
        }
        lastCommand = upper;
        if (d.size() == before)
            return; // no progress: stop rather than loop
    }
    path.Flush(false);
}

// ---- the document walk

struct SGradientDef
{
    bool radial = false;
    bool userSpace = false;
    SXform transform;
    int spread = 0;
    std::string x1 = "0%", y1 = "0%", x2 = "100%", y2 = "0%";
    std::string cx = "50%", cy = "50%", r = "50%", fx, fy;
    std::vector<SGradientStop> stops;
};

struct SPendingShape
{
    SShape shape;
    SPaintSpec fill, stroke;
    double fillOpacity, strokeOpacity;
    double bounds[4]; // x1, y1, x2, y2 in user space of the shape before its transform
    SXform xform;
};

class CParser
{
public:
    std::unique_ptr<SImage> Parse(const tinyxml2::XMLElement& root);

private:
    void Walk(const tinyxml2::XMLElement& element, const SAttributes& inherited, int depth);
    void Shape(const tinyxml2::XMLElement& element, const SAttributes& attributes);
    void Gradient(const tinyxml2::XMLElement& element, bool radial);
    bool Resolve(const SPaintSpec& spec, double opacity, const SPendingShape& pending, SPaint& paint);

    double mViewWidth = 0, mViewHeight = 0;
    std::vector<SPendingShape> mShapes;
    std::map<std::string, SGradientDef> mGradients;
};

double Attribute(const tinyxml2::XMLElement& element, const char* name, double reference, double fallback = 0.0)
{
    const char* value = element.Attribute(name);
    return value != nullptr ? ParseLength(value, reference, fallback) : fallback;
}

void CParser::Gradient(const tinyxml2::XMLElement& element, bool radial)
{
    const char* id = element.Attribute("id");
    if (id == nullptr)
        return;
    SGradientDef def;
    def.radial = radial;
    if (const char* units = element.Attribute("gradientUnits"))
        def.userSpace = std::strcmp(units, "userSpaceOnUse") == 0;
    if (const char* transform = element.Attribute("gradientTransform"))
        ParseTransform(transform, def.transform);
    if (const char* spread = element.Attribute("spreadMethod"))
        def.spread = std::strcmp(spread, "reflect") == 0 ? 1 : std::strcmp(spread, "repeat") == 0 ? 2 : 0;
    for (const char* name : {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"})
        if (const char* value = element.Attribute(name))
        {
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
        SAttributes a;
        ReadAttributes(*stop, a);
        double offset = 0;
        if (const char* text = stop->Attribute("offset"))
        {
            std::string_view s = Trim(text);
            if (ReadNumber(s, offset))
            {
                SkipSpaces(s);
                if (!s.empty() && s.front() == '%')
                    offset /= 100.0;
            }
        }
        if (!std::isfinite(offset))
            offset = 0;
        offset = std::clamp(offset, 0.0, 1.0);
        // Offsets never decrease.
        if (!def.stops.empty())
            offset = std::max(offset, static_cast<double>(def.stops.back().offset));
        const uint32_t alpha = static_cast<uint32_t>(a.stopOpacity * 255.0 + 0.5);
        def.stops.push_back(SGradientStop{(a.stopColor & 0xFFFFFF) | (alpha << 24), static_cast<float>(offset)});
    }
    mGradients[id] = std::move(def);
}

void CParser::Shape(const tinyxml2::XMLElement& element, const SAttributes& attributes)
{
    const std::string_view name = element.Name();
    CPathBuilder path(attributes.xform);
    SPendingShape pending;
    double bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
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
        if (!(rx > 0) || !(ry > 0))
            return;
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
        while (ReadNumber(points, x) && ReadNumber(points, y))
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
    path.Flush(false);
    // A number that is not finite would stop the whole drawing: such a shape is dropped.
    if (!path.Finite() || path.Paths().empty() || !std::isfinite(attributes.strokeWidth))
        return;
    // Bounds in the shape's own coordinates, for gradients in bounding-box units.
    SXform inverse;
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
    pending.shape.paths = std::move(path.Paths());
    pending.shape.opacity = static_cast<float>(attributes.opacity);
    const double scale = std::sqrt(std::fabs(attributes.xform.m[0] * attributes.xform.m[3] -
                                             attributes.xform.m[1] * attributes.xform.m[2]));
    pending.shape.strokeWidth = static_cast<float>(attributes.strokeWidth * scale);
    pending.shape.fillRule = attributes.fillRule;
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

void CParser::Walk(const tinyxml2::XMLElement& element, const SAttributes& inherited, int depth)
{
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        const std::string_view name = child->Name();
        if (name == "linearGradient" || name == "radialGradient")
        {
            Gradient(*child, name == "radialGradient");
            continue;
        }
        SAttributes attributes = inherited;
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
    const SGradientDef& def = it->second;
    auto gradient = std::make_shared<SGradient>();
    gradient->spread = def.spread;
    for (SGradientStop stop : def.stops)
    {
        const uint32_t alpha = static_cast<uint32_t>(((stop.color >> 24) & 0xFF) * opacity + 0.5);
        stop.color = (stop.color & 0xFFFFFF) | (std::min<uint32_t>(alpha, 255) << 24);
        gradient->stops.push_back(stop);
    }
    // Coordinates of the gradient in its units: the bounding box maps the unit square.
    double ox = 0, oy = 0, sw = mViewWidth, sh = mViewHeight;
    if (!def.userSpace)
    {
        ox = pending.bounds[0];
        oy = pending.bounds[1];
        sw = pending.bounds[2] - pending.bounds[0];
        sh = pending.bounds[3] - pending.bounds[1];
    }
    const double sl = std::sqrt(sw * sw + sh * sh) / std::sqrt(2.0);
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
        g.m[0] = r;
        g.m[3] = r;
        g.m[4] = cx;
        g.m[5] = cy;
        gradient->fx = r != 0.0 ? static_cast<float>(fx / r) : 0.0f;
        gradient->fy = r != 0.0 ? static_cast<float>(fy / r) : 0.0f;
        paint.type = kPaintRadialGradient;
    }
    g = Multiply(Multiply(g, def.transform), pending.xform);
    SXform inverse;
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

std::unique_ptr<SImage> CParser::Parse(const tinyxml2::XMLElement& root)
{
    auto image = std::make_unique<SImage>();
    double width = Attribute(root, "width", 0.0, 0.0), height = Attribute(root, "height", 0.0, 0.0);
    double vb[4] = {0, 0, 0, 0};
    bool hasViewBox = false;
    if (const char* viewBox = root.Attribute("viewBox"))
    {
        std::string_view s = viewBox;
        hasViewBox = ReadNumber(s, vb[0]) && ReadNumber(s, vb[1]) && ReadNumber(s, vb[2]) && ReadNumber(s, vb[3]) &&
                     vb[2] > 0 && vb[3] > 0 && std::isfinite(vb[2]) && std::isfinite(vb[3]);
    }
    mViewWidth = hasViewBox ? vb[2] : width;
    mViewHeight = hasViewBox ? vb[3] : height;
    SAttributes attributes;
    ReadAttributes(root, attributes);
    // The viewBox fills the given size (centred, aspect kept, unless "none").
    if (hasViewBox)
    {
        if (width <= 0)
            width = vb[2];
        if (height <= 0)
            height = vb[3];
        double sx = width / vb[2], sy = height / vb[3];
        double tx = -vb[0] * sx, ty = -vb[1] * sy;
        const char* aspect = root.Attribute("preserveAspectRatio");
        if (aspect == nullptr || std::strstr(aspect, "none") == nullptr)
        {
            const double s = std::min(sx, sy);
            tx = -vb[0] * s + (width - vb[2] * s) / 2;
            ty = -vb[1] * s + (height - vb[3] * s) / 2;
            sx = sy = s;
        }
        SXform view;
        view.m[0] = sx;
        view.m[3] = sy;
        view.m[4] = tx;
        view.m[5] = ty;
        attributes.xform = Multiply(attributes.xform, view);
    }
    Walk(root, attributes, 0);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool first = true;
    for (SPendingShape& pending : mShapes)
    {
        SShape& shape = pending.shape;
        if (!Resolve(pending.fill, pending.fillOpacity, pending, shape.fill) ||
            !Resolve(pending.stroke, pending.strokeOpacity, pending, shape.stroke))
            continue;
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
    CParser parser;
    return parser.Parse(*root);
}

} // namespace Velmor::Platform::SVG
