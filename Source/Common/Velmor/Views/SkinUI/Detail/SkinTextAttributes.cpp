// The shared readers of drawn text, edit boxes and windows.

#include "Velmor/Views/SkinUI/Detail/SkinTextAttributes.h"

#include "Velmor/Views/SkinUI/Detail/CSkinBuildState.h"
#include "Velmor/Views/SkinUI/Detail/SkinStyleAttributes.h"
#include "Velmor/Containers/AttributeReaders.h"
#include "Velmor/Graphics/Fonts/CFont.h"
#include "Velmor/Graphics/Fonts/CFontDescription.h"
#include "Velmor/Graphics/Fonts/CTextDrawer.h"

#include <algorithm>
#include <string>

namespace Velmor::AppEngine::Detail
{

namespace
{

// Colours are packed as 0xRRGGBB. The current one is split into bytes to serve as the default,
// 0x102030 becoming 0x10, 0x20 and 0x30, and the result is packed the same way, with the bits
// above the lowest 24 zero.
std::uint32_t ReadColor(const Containers::IConstNamedAttributes& attributes, const char* name, std::uint32_t current)
{
    const Containers::CAttributeColor color = Containers::GetColorAttribute(
        attributes, name, {std::uint8_t(current >> 16), std::uint8_t(current >> 8), std::uint8_t(current)});
    return (std::uint32_t(color.red) << 16) | (std::uint32_t(color.green) << 8) | color.blue;
}

// Gives 0 for the start name, 2 for the end name and 1, the middle, for anything else, including a
// missing or misspelt value.
int Alignment(const Containers::IConstNamedAttributes& attributes, const char* name, const char* start,
              const char* end)
{
    if (Containers::IsAttributeEqual(attributes, name, start))
        return 0;
    if (Containers::IsAttributeEqual(attributes, name, end))
        return 2;
    return 1;
}

} // namespace

// Turns the attributes into plain numbers without touching a drawer. A "fit_text" that matches
// none of the three names leaves fitMode at the default of STextFormat.
STextFormat ReadTextFormatAttributes(const Containers::IConstNamedAttributes& attributes, double escapement)
{
    STextFormat format;
    if (Containers::IsAttributeEqual(attributes, "fit_text", "truncate"))
        format.fitMode = 1;
    else if (Containers::IsAttributeEqual(attributes, "fit_text", "ellipsis"))
        format.fitMode = 2;
    else if (Containers::IsAttributeEqual(attributes, "fit_text", "abbreviate"))
        format.fitMode = 3;
    // Bit 1 means a single line and is set unless "multiline" is true; bit 2 breaks words. Neither
    // attribute gives 1, both true give 2.
    format.flags = (Containers::IsAttributeTrue(attributes, "multiline") ? 0 : 1) |
                   (Containers::IsAttributeTrue(attributes, "word_break") ? 2 : 0);
    format.vAlign = Alignment(attributes, "text_v_align", "top", "bottom");
    format.hAlign = Alignment(attributes, "text_h_align", "left", "right");
    format.escapement = escapement;
    return format;
}

// The font made here lives only until the end of the statement, which is enough because the drawer
// takes a copy.
void ApplySkinFont(Graphics::CTextDrawer& drawer, const SSkinFont& font)
{
    drawer.SetFont(*CreateSkinFont(font));
}

// Configures the drawer from the attributes and the innermost inherited style, and returns its
// size in skin units. A width or height of -1 means not given. The size is read last, since
// format, font and automatic sizing all have to be set before it is measured.
Core::C2DSize SetUpTextDrawer(Graphics::CTextDrawer& drawer, const Containers::IConstNamedAttributes& attributes,
                              CSkinBuildState& state, int width, int height)
{
    // The back of each style stack is the innermost enclosing setting; an empty stack falls back
    // to the root's value. Colour and font below follow the same rule.
    const double escapement = !state.mEscapements.empty() ? state.mEscapements.back() : state.mRoot.fontEscapement;
    STextFormat format = ReadTextFormatAttributes(attributes, escapement);
    // Without a width there is nothing to break the words at: the widget is as wide as its text.
    if (width == -1)
        format.flags &= ~2;
    Graphics::CTextFormat textFormat;
    textFormat.flags = static_cast<std::uint8_t>(format.flags);
    textFormat.verticalAlignment = format.vAlign;
    textFormat.horizontalAlignment = format.hAlign;
    textFormat.rotation = format.escapement;
    drawer.SetTextFormat(textFormat);
    // A mode of -1 leaves the drawer's own fit mode as it is.
    if (format.fitMode != -1)
        drawer.SetFitMode(format.fitMode);
    const std::uint32_t color = !state.mTextColors.empty() ? state.mTextColors.back() : state.mRoot.textColor;
    drawer.SetTextColor({static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                         static_cast<std::uint8_t>(color)});
    ApplySkinFont(drawer, !state.mFonts.empty() ? state.mFonts.back().font : state.mRoot.font.font);
    drawer.SetTransparent(true);
    drawer.SetAutoSizeXY(width == -1, height == -1);

    const double scale = state.mElementScale * state.GetEnclosingScale();
    const Core::C2DSize measured = drawer.GetSize();
    // Undoes the scaling of the measured pixels: at scale 2, 45 pixels give 22.5 and round to 23
    // units. A scale of 0 or less cannot be divided by, so the pixels are returned unchanged.
    auto toSkinUnits = [scale](int pixels) { return scale > 0.0 ? RoundSkinPixels(pixels / scale) : pixels; };
    return Core::C2DSize(toSkinUnits(measured.width), toSkinUnits(measured.height));
}

// Only the two colours are inherited from current when their attributes are missing; edges,
// "change_on_type" and the sides are decided anew for each element.
SEditBoxStyle ReadTextEditBoxAttributes(const Containers::IConstNamedAttributes& attributes,
                                        const SEditBoxStyle& current)
{
    SEditBoxStyle style = current;
    style.background = ReadColor(attributes, "background_color", current.background);
    // The inner call supplies the default of the outer one: "background_edit_color" wins, then
    // "background_color", then the inherited edit colour. Giving just "background_color" therefore
    // colours both areas.
    style.editBackground =
        ReadColor(attributes, "background_edit_color", ReadColor(attributes, "background_color", current.editBackground));
    style.bordered = !Containers::IsAttributeFalse(attributes, "show_edges");
    style.changeOnType = Containers::IsAttributeTrue(attributes, "change_on_type");
    style.width = std::clamp(Containers::GetIntAttribute(attributes, "width", 100), 0, kMaxSkinSide);
    style.height = std::clamp(Containers::GetIntAttribute(attributes, "height", 20), 0, kMaxSkinSide);
    return style;
}

// Each attribute owns one bit. Those read with notFalse are on unless switched off, the others off
// unless switched on, so a window that sets none of them gets 1 + 2 + 4 + 16 + 32 = 55.
int ReadWindowFlags(const Containers::IConstNamedAttributes& attributes)
{
    auto notFalse = [&](const char* name, int bit) { return Containers::IsAttributeFalse(attributes, name) ? 0 : bit; };
    auto isTrue = [&](const char* name, int bit) { return Containers::IsAttributeTrue(attributes, name) ? bit : 0; };
    return notFalse("enable_close", 1) | notFalse("enable_minimize", 2) | notFalse("enable_maximize", 4) |
           isTrue("borderless", 8) | notFalse("enable_sys_menu", 16) | notFalse("enable_titlebar", 32) |
           isTrue("floating", 64) | isTrue("enable_resize", 128);
}

// The prefix goes straight before "draw_style", so "back_" reads "back_draw_style"; null counts as
// no prefix. Any value other than the two names gives 2.
int ReadDrawStyle(const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
    const std::string name = std::string(prefix != nullptr ? prefix : "") + "draw_style";
    if (Containers::IsAttributeEqual(attributes, name.c_str(), "points"))
        return 0;
    if (Containers::IsAttributeEqual(attributes, name.c_str(), "wireframe"))
        return 1;
    return 2;
}

void MakeWindowContentAttributes(Containers::CNamedAttributes& content,
                                 const Containers::IConstNamedAttributes& window, bool buffering)
{
    content = window;
    // The suffix keeps the content's id distinct from the window's: "main" becomes "main.content".
    // A window without an id leaves its content without one.
    if (const char* id = window.GetValue("id"); id != nullptr && *id != '\0')
        content.SetValue("id", (std::string(id) + ".content").c_str());
    // These settings belong to the window itself; left in the copy, they would be applied to the
    // content as well.
    for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
        content.RemoveValue(name);
    content.SetValue("mouse_sensitive", "true");
    // Fills in "false" only where the window says nothing, so an explicit value in the skin
    // stands.
    if (buffering)
        for (const char* name : {"anti_flicker", "buffered"})
            if (content.GetValue(name) == nullptr)
                content.SetValue(name, "false");
}

} // namespace Velmor::AppEngine::Detail
