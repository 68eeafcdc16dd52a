// The attributes that size, place and align layout cells.

#include "Velmor/AppEngine/SkinUI/Detail/SkinCellAttributes.h"

#include "Velmor/AppEngine/SkinUI/Detail/CSkinBuildState.h"
#include "Velmor/AppEngine/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/Layout/CGroupLayoutCell.h"
#include "Velmor/Layout/ILayoutOptions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Guards strtod, which answers 0 for text without a number: "abc%" would otherwise pass as a valid
// size of 0. It also turns away "nan%" and "inf%", which strtod does accept.
bool StartsWithNumber(const char* text)
{
    // One sign, then one point may precede the digit: "-.5" passes, while "+-5" and a leading
    // space do not.
    const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
    if (*digits == '.')
        ++digits;
    return std::isdigit(static_cast<unsigned char>(*digits)) != 0;
}

} // namespace

int ClampSkinLength(int value, int lowest, const char* name, Core::IMessageLog* log)
{
    if (value >= lowest && value <= kMaxSkinSide)
        return value;
    // Only out-of-range values get here, so one comparison picks the end: with lowest -1, a value
    // of -7 becomes -1.
    const int clamped = value < lowest ? lowest : kMaxSkinSide;
    if (log != nullptr)
        log->Log(1,
                 (std::string("\"") + name + "\": " + std::to_string(value) + " is out of range, " +
                  std::to_string(clamped) + " is used")
                     .c_str(),
                 0);
    return clamped;
}

void ReadCellDisplayAttributes(Layout::IGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log)
{
    // Answers 0 for the start word, 2 for the end word and 1 for anything else, a missing
    // attribute included.
    auto align = [&](const char* name, const char* start, const char* end) {
        return Containers::IsAttributeEqual(attributes, name, start) ? 0
               : Containers::IsAttributeEqual(attributes, name, end) ? 2
                                                                     : 1;
    };
    group.SetInternalAlign(align("internal_h_align", "left", "right"), align("internal_v_align", "top", "bottom"));
    group.SetDisplayed(!Containers::IsAttributeFalse(attributes, "display"));
    auto length = [&](const char* name, int defaultValue, int lowest) {
        return ClampSkinLength(Containers::GetIntAttribute(attributes, name, defaultValue), lowest, name, log);
    };
    group.SetOffset(Core::C2DVector(length("h_offset", 0, -kMaxSkinSide), length("v_offset", 0, -kMaxSkinSide)));
    // Set only when the attribute is present, so that a group without it keeps the scaling it has.
    if (attributes.GetValue("scaling") != nullptr)
        group.SetScaling(ReadElementScaling(attributes, log));
    // The default -1 equals the lowest value allowed, so a missing limit passes through as -1
    // without a warning; "-5" is raised to -1 with one.
    group.SetMinSize(Core::C2DSize(length("min_width", -1, -1), length("min_height", -1, -1)));
    group.SetMaxSize(Core::C2DSize(length("max_width", -1, -1), length("max_height", -1, -1)));
}

void ReadGroupLayoutAttributes(Layout::CGroupLayoutCell& group, const Containers::IConstNamedAttributes& attributes,
                               Core::IMessageLog* log)
{
    ReadCellDisplayAttributes(group, attributes, log);
    group.SetReflow(Containers::IsAttributeTrue(attributes, "reflow"));
    group.SetFlip(Containers::IsAttributeTrue(attributes, "flip"));
    const double flex = Containers::GetDoubleAttribute(attributes, "spacing_flex", 0.0);
    // NaN or an infinity is replaced by 0 before it can reach the layout arithmetic.
    group.SetSpacingFlex(std::isfinite(flex) ? flex : 0.0);
}

double ReadRelativeSize(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    // The order of the tests matters: null and empty text must be ruled out before the last
    // character is looked up at length minus one.
    const char* text = attributes.GetValue(name);
    if (text == nullptr || *text == '\0' || text[std::strlen(text) - 1] != '%' || !StartsWithNumber(text))
        return -1.0;
    // strtod stops at the percent sign, so "50%" gives 50 and then 0.5. A number too large for a
    // double comes back infinite and is answered with -1.
    const double percent = std::strtod(text, nullptr);
    return std::isfinite(percent) ? percent * 0.01 : -1.0;
}

void ReadLayoutOptionsAttributes(Layout::ILayoutOptions& options, const Containers::IConstNamedAttributes& attributes)
{
    // An alignment that is missing or not one of the two words leaves the option untouched, unlike
    // the internal alignment of a group, which falls back to 1.
    if (Containers::IsAttributeEqual(attributes, "h_align", "left"))
        options.SetHAlign(0);
    else if (Containers::IsAttributeEqual(attributes, "h_align", "right"))
        options.SetHAlign(2);
    if (Containers::IsAttributeEqual(attributes, "v_align", "top"))
        options.SetVAlign(0);
    else if (Containers::IsAttributeEqual(attributes, "v_align", "bottom"))
        options.SetVAlign(2);
    // Presence is tested apart from the value, because 0 is a real position: "0" sets it, while a
    // missing attribute leaves the option unset by this call.
    if (const char* text = attributes.GetValue("h_position"); text != nullptr)
        options.SetHPosition(Containers::GetIntAttribute(attributes, "h_position", 0));
    if (const char* text = attributes.GetValue("v_position"); text != nullptr)
        options.SetVPosition(Containers::GetIntAttribute(attributes, "v_position", 0));
    // "0%" counts as given and sets 0. A plain "120" and a negative "-20%" both read as negative
    // and leave the width alone.
    if (const double width = ReadRelativeSize(attributes, "width"); width >= 0.0)
        options.SetWidth(static_cast<float>(width));
    if (const double height = ReadRelativeSize(attributes, "height"); height >= 0.0)
        options.SetHeight(static_cast<float>(height));
    // Flex is written on every call, so a missing attribute resets it to 0, as do negative,
    // infinite and NaN values.
    const float flex = Containers::GetFloatAttribute(attributes, "flex", 0.0f);
    options.SetFlex(std::isfinite(flex) && flex > 0.0f ? flex : 0.0f);
}

} // namespace Velmor::AppEngine::Detail
