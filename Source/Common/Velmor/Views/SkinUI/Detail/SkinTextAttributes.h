#pragma once

#include "Velmor/Containers/CNamedAttributes.h"
#include "Velmor/Core/Geometry/C2DSize.h"

#include <cstdint>

namespace Velmor::Graphics
{
class CTextDrawer;
}

namespace Velmor::AppEngine::Detail
{

class CSkinBuildState;
struct SSkinFont;

/** How drawn text is fitted and aligned. */
struct STextFormat
{
    /** 1 truncate, 2 ellipsis, 3 abbreviate; -1 keeps the drawer's own. */
    int fitMode = -1;
    /** Bit 0 single line, bit 1 word break. */
    int flags = 1;
    /** 0 top, 1 centre, 2 bottom. */
    int vAlign = 1;
    /** 0 left, 1 centre, 2 right. */
    int hAlign = 1;
    double escapement = 0.0;
    bool operator==(const STextFormat&) const = default;
};

STextFormat ReadTextFormatAttributes(const Containers::IConstNamedAttributes& attributes, double escapement);

/** The element's font, already scaled to pixels, as the drawer's font. */
void ApplySkinFont(Graphics::CTextDrawer& drawer, const SSkinFont& font);

/** Readies the text drawer of a text element: the format, the current font and text colour, no
    background, and automatic sizing on each axis not given (width, height: -1 when not given).
    Answers the measured text in skin units. */
Core::C2DSize SetUpTextDrawer(Graphics::CTextDrawer& drawer, const Containers::IConstNamedAttributes& attributes,
                              CSkinBuildState& state, int width, int height);

/** The colours and behaviour of a native text edit box (colours 0xRRGGBB). */
struct SEditBoxStyle
{
    std::uint32_t textColor = 0;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t editBackground = 0xFFFFFF;
    bool bordered = true;
    bool changeOnType = false;
    /** The default size of the box, bounded like every side a skin gives. */
    int width = 100;
    int height = 20;
    bool operator==(const SEditBoxStyle&) const = default;
};

/** current holds the box's own colours and the text colour to use; "width" and "height" are
    clamped to 0..kMaxSkinSide without a message. */
SEditBoxStyle ReadTextEditBoxAttributes(const Containers::IConstNamedAttributes& attributes,
                                        const SEditBoxStyle& current);

/** Window style bits: 1 close, 2 minimize, 4 maximize, 8 borderless, 16 system menu, 32 title
    bar, 64 floating, 128 resizable. */
int ReadWindowFlags(const Containers::IConstNamedAttributes& attributes);

/** "<prefix>draw_style": 0 points, 1 wireframe, anything else 2 (solid). */
int ReadDrawStyle(const Containers::IConstNamedAttributes& attributes, const char* prefix);

/** The attributes a window's content widget is built from: the window element's, its "id"
    followed by ".content", without what belongs to the window itself ("display", "visible",
    "opacity", "h_position", "v_position"), mouse-sensitive, and with buffering off unless the
    element asked for it. */
void MakeWindowContentAttributes(Containers::CNamedAttributes& content,
                                 const Containers::IConstNamedAttributes& window, bool buffering);

} // namespace Velmor::AppEngine::Detail
