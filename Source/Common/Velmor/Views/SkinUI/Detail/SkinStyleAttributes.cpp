// The attributes every element shares for its looks: scale, font group, blend mode, cursor and
// opacity.

#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"

#include "Velmor/AppEngine/Parsing/CSkinParser.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/GUI/CCursor.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"
#include "Velmor/Graphics/Fonts/IFontDescription.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Reads the shared look attributes into plain values: fonts, scaling, blend operators, cursors and
// opacity. Font reading edits an inherited SSkinFont in place, so an absent attribute keeps what
// was there, and CreateSkinFont later turns the result into a drawable font. Unusable values do
// not stop the build: they are clamped or replaced by a default, in several cases with a message
// of kind 1. Only the scaling reader can also tell its caller that an attribute was invalid.
void Log(Core::IMessageLog* log, int kind, const std::string& text)
{
    // The log is optional; without one the message is dropped and the caller's fallback applies
    // all the same.
    if (log != nullptr)
        log->Log(kind, text.c_str(), 0);
}

/** The text when it starts with a decimal integer, an optional sign first; else null. */
const char* SizeText(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return nullptr;
    // The sign is skipped only for the digit test and stays in the returned text, because
    // ReadFontAttributes needs it to recognise a relative size. "+2" and "150%" pass; "+" and ".5"
    // do not.
    const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
    return std::isdigit(static_cast<unsigned char>(*digits)) ? text : nullptr;
}

/** The leading integer of a size text; a skin's absurd digits saturate rather than overflow. */
long long LeadingInteger(const char* text)
{
    // Stops at the first character that is no digit, so "150%" gives 150 and "12.7" gives 12.
    return std::strtoll(text, nullptr, 10);
}

// A name's position is its operator number, so entries must keep their places: "src_over" is 2 and
// "multiply" is 14.
constexpr const char* kBlendNames[] = {
    "clear",    "src",     "src_over", "src_in",   "src_out",     "src_atop",   "dst",        "dst_over",
    "dst_in",   "dst_out", "dst_atop", "xor",      "plus",        "",           "multiply",   "screen",
    "overlay",  "darken",  "lighten",  "color_dodge", "color_burn", "hard_light", "soft_light", "difference",
    "exclusion", "hue",    "saturation", "color",  "value",
};

// The position is the kind handed to CreateSystemCursor, so the order matters here too: "hand" is
// 1 and "Ibeam" is 12.
constexpr const char* kCursorNames[] = {
    "normal", "hand", "cross", "wait", "up", "size", "size_h", "size_v", "size_up_left", "size_up_right",
    "no",     "working", "Ibeam", "open_hand",
};

} // namespace

// Takes only face, size and size mode from the font manager's default; the other members keep the
// initial values of SSkinFont.
SSkinFont SystemSkinFont()
{
    const Graphics::IFontDescription& system = Graphics::CFontManager::GetInstance().GetDefaultFontDescription();
    SSkinFont font;
    font.face = system.GetFace();
    font.size = system.GetSize();
    font.sizeMode = system.GetSizeMode();
    return font;
}

// The caller owns the returned object. Size and size mode go in together, as ReadFontAttributes
// also stores them as a pair.
std::unique_ptr<Graphics::IFont> CreateSkinFont(const SSkinFont& font)
{
    // Shared through the font manager: a skin's many texts in a few fonts make a few native fonts.
    auto created = std::make_unique<Graphics::CSharedFont>(Graphics::CFontManager::GetInstance());
    Graphics::IFontDescription& description = created->GetDescription();
    description.SetFace(font.face.c_str());
    description.SetSize(font.size, font.sizeMode);
    description.SetQuality(font.quality);
    description.SetWeight(font.weight);
    description.SetItalic(font.italic);
    description.SetUnderline(font.underline);
    return created;
}

int RoundSkinPixels(double value)
{
    // NaN is the one value unequal to itself, and it has no defined conversion to int.
    if (!(value == value))
        return 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(value);
    // Both limits are tested before the cast, since converting a double outside the range of int
    // is undefined; infinities end at the limits as well.
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

// Updates the font in place and uses sizeMode both ways: the inherited mode comes in, the
// element's mode goes out.
void ReadFontAttributes(SSkinFont& font, int& sizeMode, const Containers::IConstNamedAttributes& attributes,
                        const SSkinScale& scale, const char* elementName, Core::IMessageLog* log)
{
    if (const char* face = attributes.GetValue("font_face"); face != nullptr)
        font.face = face;
    const int inheritedMode = sizeMode;
    // Only "character" changes the mode; any other value keeps the inherited one.
    const int mode = Containers::IsAttributeEqual(attributes, "font_size_mode", "character") ? 1 : inheritedMode;
    const char* name = "font_size";
    const char* text = SizeText(attributes, name);
    if (text == nullptr)
    {
        // "font_height" counts only when "font_size" is absent or does not start with a number.
        name = "font_height";
        text = SizeText(attributes, name);
    }
    if (text != nullptr)
    {
        const double value = static_cast<double>(LeadingInteger(text));
        // Scales absolute sizes and relative steps, but not percentages, which are taken of the
        // current font size. With scales 1.5 and 2 the factor is 3: "10" gives 30, "+2" on a font
        // of 30 gives 36, and "50%" of 30 gives 15.
        const double factor = scale.element * scale.enclosing;
        // A sign anywhere in the text makes it relative, and that is tested before the percent
        // sign: "+10%" adds 10 scaled units, not a tenth.
        const bool relative = std::strpbrk(text, "+-") != nullptr;
        const bool percent = std::strchr(text, '%') != nullptr;
        double size = 0.0;
        if (relative)
            size = std::max(0.0, font.size + std::round(factor * value));
        else if (percent)
            size = std::trunc(font.size * value / 100.0);
        else
            size = std::round(factor * value);
        // Relative and percentage sizes start from a number stored under the inherited mode, so a
        // change of mode on the same element mixes two measures.
        if ((relative || percent) && mode != inheritedMode)
            Log(log, 1,
                std::string(elementName != nullptr ? elementName : "") + " font_size=" + text +
                    ": mixing font size modes may result in unexpected font size");
        // Written as a negation so that NaN is caught too, which keeps the cast to int below
        // within range.
        if (!(size <= kMaxSkinFontSize))
        {
            Log(log, 1,
                std::string("\"") + name + "\": " + text + " is out of range, " + std::to_string(kMaxSkinFontSize) +
                    " is used");
            size = kMaxSkinFontSize;
        }
        font.size = static_cast<int>(size);
        // The font's mode changes only together with its size, so a mode without a size does not
        // reinterpret the inherited number.
        font.sizeMode = mode;
    }
    // Passed on even when no size was given, so that sizes read later with this variable use the
    // new mode.
    sizeMode = mode;

    // Here and in the groups below, a value that matches none of the names leaves the inherited
    // setting alone.
    if (Containers::IsAttributeEqual(attributes, "font_weight", "bold"))
        font.weight = 700;
    else if (Containers::IsAttributeEqual(attributes, "font_weight", "normal"))
        font.weight = 400;
    if (Containers::IsAttributeEqual(attributes, "text_decoration", "underline"))
        font.underline = true;
    else if (Containers::IsAttributeEqual(attributes, "text_decoration", "none"))
        font.underline = false;
    if (Containers::IsAttributeEqual(attributes, "font_style", "italic"))
        font.italic = true;
    else if (Containers::IsAttributeEqual(attributes, "font_style", "normal"))
        font.italic = false;
    static constexpr struct
    {
        const char* name;
        int quality;
    } kQualities[] = {{"cleartype", 2}, {"anti_alias", 1}, {"no_anti_alias", 3}, {"default", 0}};
    for (const auto& quality : kQualities)
        if (Containers::IsAttributeEqual(attributes, "font_quality", quality.name))
            font.quality = quality.quality;
}

// Reads through the parser when there is one, else directly from the attributes. The flag is
// written only on failure, so the caller has to set it to true beforehand.
double ReadElementScaling(const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* log,
                          CSkinParser* parser, bool* valid)
{
    double scaling = 1.0;
    if (parser == nullptr)
        scaling = Containers::GetDoubleAttribute(attributes, "scaling", 1.0);
    else if (!parser->GetNumberAttribute(attributes, "scaling", &scaling))
    {
        if (valid != nullptr)
            *valid = false;
        return 1.0;
    }
    // A scale that is not positive would fold the element away or mirror it.
    if (!(scaling > 0.0))
        return 1.0;
    if (scaling > kMaxSkinScaling)
    {
        // The cast to int keeps std::to_string from printing decimals.
        Log(log, 1,
            std::string("\"scaling\": ") + attributes.GetValue("scaling") + " is out of range, " +
                std::to_string(static_cast<int>(kMaxSkinScaling)) + " is used");
        return kMaxSkinScaling;
    }
    return scaling;
}

int GetBlendOperator(const char* name)
{
    // No name gives 13, while a name that is not in the table gives 2, the place of "src_over".
    if (name == nullptr)
        return 13;
    for (int op = 0; op < static_cast<int>(std::size(kBlendNames)); ++op)
        if (*kBlendNames[op] != '\0' && std::strcmp(name, kBlendNames[op]) == 0)
            return op;
    return 2;
}

// The name must not be null, as strcmp reads it directly. The match is case-sensitive, and -1
// means unknown.
int GetSystemCursorKind(const char* name)
{
    for (int kind = 0; kind < static_cast<int>(std::size(kCursorNames)); ++kind)
        if (std::strcmp(name, kCursorNames[kind]) == 0)
            return kind;
    return -1;
}

// Null means the default cursor. An absent or empty attribute returns it silently; an unknown
// system name or a failed load is logged first.
GUI::ICursor* CreateCursorFromAttributes(const Containers::IConstNamedAttributes& attributes, const char* skinFolder,
                                         GUI::IResourcesManager* resources, Core::IMessageLog* log)
{
    const char* value = attributes.GetValue("cursor");
    if (value == nullptr || *value == '\0')
        return nullptr;
    // The prefix is searched for anywhere in the value and the name is what follows it:
    // "system::hand" looks up "hand" and gets kind 1.
    if (const char* system = std::strstr(value, "system::"); system != nullptr)
    {
        const char* name = system + std::strlen("system::");
        const int kind = GetSystemCursorKind(name);
        if (kind < 0)
        {
            Log(log, 1, std::string("'") + name + "': unknown system cursor. Using default cursor instead.");
            return nullptr;
        }
        return GUI::CCursor::CreateSystemCursor(kind);
    }
    // Owns the resolved path, which is freed on return; the message below still needs it.
    std::unique_ptr<char[]> path(Containers::GetPathAttribute(attributes, "cursor", skinFolder));
    // A missing resources manager or path ends up as a failed load and is reported in the same
    // way.
    GUI::ICursor* cursor = resources != nullptr && path != nullptr ? resources->GetCursor(path.get()) : nullptr;
    if (cursor == nullptr)
        Log(log, 1,
            std::string("'") + (path != nullptr ? path.get() : value) +
                "': could not load cursor. Using default cursor instead.");
    return cursor;
}

// An absent or empty attribute gives no value, so the caller can tell "not set" from an explicit
// 1.
std::optional<double> ReadOpacityAttribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    // A percent sign brings the number down to the 0 to 1 range: "50%" gives 0.5, and "150%" gives
    // 1.5, which is clamped to 1. Both defaults amount to fully opaque.
    const double opacity = std::strchr(text, '%') != nullptr ? Containers::GetDoubleAttribute(attributes, name, 100.0) * 0.01
                                                             : Containers::GetDoubleAttribute(attributes, name, 1.0);
    // NaN reads as fully opaque rather than poisoning the window.
    return opacity == opacity ? std::clamp(opacity, 0.0, 1.0) : 1.0;
}

} // namespace Velmor::AppEngine::Detail
