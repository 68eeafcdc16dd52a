#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tinyxml2
{
class XMLElement;
}

namespace Velmor::Platform::SVG::Detail
{

// Attribute values of the markup: numbers, lengths, colours, transforms and the inherited style.

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDpi = 96.0;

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
SXform Multiply(const SXform& a, const SXform& b);
bool Invert(const SXform& a, SXform& out);

// ---- text scanning ("C" locale numbers)

void SkipSpaces(std::string_view& s);
void SkipSeparators(std::string_view& s);
bool ReadNumber(std::string_view& s, double& value);
bool ReadFlag(std::string_view& s, bool& flag);
std::string_view Trim(std::string_view s);
/** A length in pixels; percentages of reference. */
double ParseLength(std::string_view text, double reference, double fallback);
bool ParseColor(std::string_view text, uint32_t& color);
double ParseOpacity(std::string_view text, double fallback);
/** Applies the transform list in s after xform. */
void ParseTransform(std::string_view s, SXform& xform);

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

bool ParsePaint(std::string_view text, SPaintSpec& paint);
void ApplyProperty(std::string_view name, std::string_view value, SAttributes& attributes);
void ApplyStyle(std::string_view style, SAttributes& attributes);
/** The element's presentation attributes and "style" over what attributes holds (inherited). */
void ReadAttributes(const tinyxml2::XMLElement& element, SAttributes& attributes);

} // namespace Velmor::Platform::SVG::Detail
