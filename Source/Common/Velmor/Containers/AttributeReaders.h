#pragma once

#include <cstdint>

namespace Velmor::Containers
{
class IConstNamedAttributes;

/** A 24-bit colour as markup writes it: '#' and six hexadecimal digits. */
struct CAttributeColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const CAttributeColor&, const CAttributeColor&) = default;
};

// Typed reads of attribute values, as every markup handler does them. An absent attribute gives
// null, false or the caller's default; nothing is reported.

/** Equal texts, or both absent (text null and no such attribute). Case-sensitive. */
bool IsAttributeEqual(const IConstNamedAttributes& attributes, const char* name, const char* text);
/** "true" or "1". */
bool IsAttributeTrue(const IConstNamedAttributes& attributes, const char* name);
/** "false" or "0". */
bool IsAttributeFalse(const IConstNamedAttributes& attributes, const char* name);
/** The decimal number the value starts with ("12px" gives 12); else 1 for "true", 0 for "false",
    otherwise the default. */
int GetIntAttribute(const IConstNamedAttributes& attributes, const char* name, int defaultValue);
/** As GetIntAttribute for a floating-point number; numbers are read in the classic locale. */
double GetDoubleAttribute(const IConstNamedAttributes& attributes, const char* name, double defaultValue);
float GetFloatAttribute(const IConstNamedAttributes& attributes, const char* name, float defaultValue);
/** The hexadecimal number after the first character of a value holding a '#' (#RRGGBB; only the
    low 24 bits count); the default when the attribute is absent or has no '#'. */
CAttributeColor GetColorAttribute(const IConstNamedAttributes& attributes, const char* name,
                                  CAttributeColor defaultColor);
/** The value as a normalized path, joined to the base folder when relative. A new[] text the caller
    releases with delete[]; null when the attribute is absent. */
char* GetPathAttribute(const IConstNamedAttributes& attributes, const char* name, const char* baseFolder);
} // namespace Velmor::Containers
