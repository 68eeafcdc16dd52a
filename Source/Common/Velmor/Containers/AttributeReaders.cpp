/*
 * Reads attribute texts as booleans, numbers, colours and paths. Each reader looks the name up
 * once through GetValue, takes null as absent and converts the text on the spot, so nothing is
 * cached and the attributes stay unchanged.
 */
#include "Velmor/Containers/AttributeReaders.h"

#include "Velmor/Containers/IConstNamedAttributes.h"
#include "Velmor/Core/Text/TextFunctions.h"
#include "Velmor/System/Files/CFilePath.h"

#include <cstdlib>
#include <cstring>

namespace Velmor::Containers
{
namespace
{
// The null test lets callers pass an absent attribute straight on; strcmp must not be given null.
bool IsOneOf(const char* value, const char* a, const char* b)
{
    return value != nullptr && (std::strcmp(value, a) == 0 || std::strcmp(value, b) == 0);
}
} // namespace

bool IsAttributeEqual(const IConstNamedAttributes& attributes, const char* name, const char* text)
{
    return Core::AreStringsEqual(attributes.GetValue(name), text);
}

bool IsAttributeTrue(const IConstNamedAttributes& attributes, const char* name)
{
    return IsOneOf(attributes.GetValue(name), "true", "1");
}

// Not the opposite of IsAttributeTrue: an absent attribute or a text such as "yes" gives false
// from both.
bool IsAttributeFalse(const IConstNamedAttributes& attributes, const char* name)
{
    return IsOneOf(attributes.GetValue(name), "false", "0");
}

int GetIntAttribute(const IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return defaultValue;
    int number = 0;
    // A positive result means a number was read, even with other text behind it. The words are
    // tried only after that fails, so "true" gives 1 and "yes" the default.
    if (Core::ParseInt(value, number, 10) > 0)
        return number;
    if (std::strcmp(value, "true") == 0)
        return 1;
    if (std::strcmp(value, "false") == 0)
        return 0;
    return defaultValue;
}

double GetDoubleAttribute(const IConstNamedAttributes& attributes, const char* name, double defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return defaultValue;
    double number = 0.0;
    if (Core::ParseDouble(value, number) > 0)
        return number;
    if (std::strcmp(value, "true") == 0)
        return 1.0;
    if (std::strcmp(value, "false") == 0)
        return 0.0;
    return defaultValue;
}

// Parsed as a double and then narrowed, so the words and the default behave as in
// GetDoubleAttribute.
float GetFloatAttribute(const IConstNamedAttributes& attributes, const char* name, float defaultValue)
{
    return static_cast<float>(GetDoubleAttribute(attributes, name, defaultValue));
}

CAttributeColor GetColorAttribute(const IConstNamedAttributes& attributes, const char* name,
                                  CAttributeColor defaultColor)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr || std::strchr(value, '#') == nullptr)
        return defaultColor;
    // For "#FF8000" the number is 0xFF8000, which the shifts split into red 255, green 128 and
    // blue 0. Digits above the low 24 bits fall away in the masks.
    const unsigned long long number = std::strtoull(value + 1, nullptr, 16);
    return CAttributeColor{static_cast<std::uint8_t>((number >> 16) & 0xFF),
                           static_cast<std::uint8_t>((number >> 8) & 0xFF), static_cast<std::uint8_t>(number & 0xFF)};
}

char* GetPathAttribute(const IConstNamedAttributes& attributes, const char* name, const char* baseFolder)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return nullptr;
    System::CFilePath path(value);
    path.Normalize();
    // Only a relative path uses baseFolder. The joined path is normalized again, since the first
    // pass saw the relative part alone.
    if (!path.IsAbsolute())
    {
        System::CFilePath joined(baseFolder);
        joined.Append(path.GetPath());
        joined.Normalize();
        path = joined;
    }
    // The path object ends with this function, so its text is copied into a buffer that the caller
    // then owns.
    return Core::NewCharBuffer(path.GetPath());
}
} // namespace Velmor::Containers
