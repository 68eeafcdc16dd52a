/*
 * Turns the text of SVG attributes into numbers, lengths, colours, paints and matrices, and
 * gathers them in an SAttributes. ReadAttributes sends an element's transform to ParseTransform
 * and its other attributes to ApplyProperty, then passes the style text through ApplyStyle to that
 * same ApplyProperty. The Read and Skip helpers shorten the view they are given, so calls in
 * sequence read one token after another. ParseColor and ParsePaint leave their output untouched
 * when the text is malformed, so a value already there, such as an inherited one, survives.
 */
#include "Platform/SVG/SVGValues.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Velmor::Platform::SVG::Detail
{

namespace
{

struct SNamedColor
{
    const char* name;
    uint32_t rgb;
};
// The colour keywords of SVG 1.1.
constexpr SNamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969},
    {"dimgrey", 0x696969}, {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA}, {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899}, {"lightslategrey", 0x778899}, {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32}, {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA}, {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F},
    {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};

// Puts red in the low byte, the reverse of the 0xRRGGBB table: 0xFF8C00 gives 0x008CFF. The alpha
// byte stays 0, as opacities are parsed separately.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

} // namespace

// Gives the transform that applies a first and then b, so the order matters. With a moving by 10
// and b scaling by 2, m[4] is 20, and x = 1 lands on (1 + 10) * 2 = 22.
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

// Returns false, with out untouched, when the determinant is close to 0, as for a scale of 0 on
// one axis, where points cannot be mapped back. out must be a different object from a, since
// entries of a are still read after the first ones of out are written.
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

// Skips leading separators, reads one number and leaves s right behind it. Numbers need no gap
// between them: "10-5" gives 10 and then -5, "1.5.5" gives 1.5 and then .5. On false, s has lost
// no more than its leading separators.
bool ReadNumber(std::string_view& s, double& value)
{
    SkipSeparators(s);
    if (s.empty())
        return false;
    const char* begin = s.data();
    // from_chars does not accept a leading plus sign, which SVG allows.
    if (*begin == '+')
        ++begin;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    if (error != std::errc())
    {
        // from_chars leaves value unchanged in this case but still reports where the number ends,
        // so reading can go on behind it.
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

// The result is a view into the same text and lives no longer than that text.
std::string_view Trim(std::string_view s)
{
    SkipSpaces(s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Converts to pixels. reference is what 100% stands for, so 50% of 200 gives 100. fallback is
// returned only when no number can be read; a number with an unknown unit counts as pixels.
double ParseLength(std::string_view text, double reference, double fallback)
{
    std::string_view s = Trim(text);
    double v = 0;
    // An e counts as an exponent only with digits behind it, so "2em" reads as 2 and leaves "em"
    // for the unit.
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
    // No font size is looked up: em and ex stand for a fixed 16 and 8 pixels.
    if (s == "em")
        return v * 16.0;
    if (s == "ex")
        return v * 8.0;
    if (s == "%")
        return v / 100.0 * reference;
    return v;
}

// ---- colours

bool ParseColor(std::string_view text, uint32_t& color)
{
    // Hex digits, rgb() and keywords are tried in turn, and color is written only on success.
    std::string_view s = Trim(text);
    if (s.size() >= 2 && s.front() == '#')
    {
        s.remove_prefix(1);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
        const size_t digits = static_cast<size_t>(end - s.data());
        if (error != std::errc() || digits != s.size())
            return false;
        // Multiplying by 17 doubles a hex digit, so #f80 gives 255, 136, 0.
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
            // Tested before the clamp, which would turn infinity into 255 and let NaN through to
            // the integer cast.
            if (!std::isfinite(v))
                return false;
            // Keeps the casts below in range. They drop the fraction: 50% is 127.5 and becomes
            // 127.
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

bool ParsePaint(std::string_view text, SPaintSpec& paint)
{
    // kind does not follow EPaintType: 0 is none, 1 a plain colour and 2 a reference by id,
    // whatever that id names.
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
        // Without a closing bracket, find gives npos and the rest of the text becomes the id. The
        // id is copied into a string, so it does not depend on the markup staying in memory.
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

// Takes a fraction or a percentage, so 0.5 and 50% agree, and limits it to 0 to 1. Text without a
// finite number gives fallback.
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

// Works from left to right and combines each transform with what xform already holds, so the
// caller must set it beforehand. Each pass cuts s behind a closing bracket, which makes the loop
// end. An unknown name or too few numbers skips that entry alone; the ones after it still count.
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
            // A single argument moves along x alone, whereas scale below repeats it for y.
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
            // To turn about a point, that point is moved to the origin and back afterwards:
            // rotate(90 10 0) takes (11, 0) to (1, 0), turns it to (0, 1) and ends at (10, 1).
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

// Unknown names do nothing, and ReadAttributes relies on this, as it also passes attributes such
// as id or d. Opacity is multiplied into the value already there, so 0.5 on top of 0.5 gives 0.25;
// the other properties are replaced.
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
        // find gives npos for a last declaration without a semicolon, and the two min calls turn
        // that into the end of the text. In "fill:red;opacity:.5" the first pass takes 8
        // characters and drops 9.
        const size_t end = std::min(style.find(';'), style.size());
        const std::string_view declaration = style.substr(0, end);
        style.remove_prefix(std::min(end + 1, style.size()));
        const size_t colon = declaration.find(':');
        if (colon != std::string_view::npos)
            ApplyProperty(Trim(declaration.substr(0, colon)), declaration.substr(colon + 1), attributes);
    }
}

// attributes comes in with the values to inherit and leaves with the element's own laid over them.
// Call this once per element on its own copy: transform and opacity combine with what is there, so
// a second call would count them twice.
void ReadAttributes(const tinyxml2::XMLElement& element, SAttributes& attributes)
{
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next())
    {
        const std::string_view name = a->Name();
        if (name == "transform")
        {
            SXform local;
            ParseTransform(a->Value(), local);
            // The element's own transform acts on a point before the inherited one does.
            attributes.xform = Multiply(local, attributes.xform);
        }
        else if (name != "style")
            ApplyProperty(name, a->Value(), attributes);
    }
    // Declarations in "style" win over presentation attributes.
    if (const char* style = element.Attribute("style"))
        ApplyStyle(style, attributes);
}

} // namespace Velmor::Platform::SVG::Detail
