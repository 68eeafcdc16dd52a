#pragma once

#include <cairo.h>

namespace Velmor::Platform::Fonts
{

/** Whether the context's current font has a glyph for every character of the UTF-8 text; ASCII
    text is taken as covered without a look. */
bool FontCoversText(cairo_t* cr, const char* text);

/** cairo_show_text, cairo_text_path and cairo_text_extents for text the current font does not
    cover: the text is laid out by Pango in the current font's family, slant, weight and size, and
    the characters that font lacks are drawn from the faces fontconfig falls back on. The text is
    one line, its origin on the baseline at the current point, which moves on by its advance. */
void ShowTextWithFallback(cairo_t* cr, const char* text);
void TextPathWithFallback(cairo_t* cr, const char* text);
void TextExtentsWithFallback(cairo_t* cr, const char* text, cairo_text_extents_t& extents);

} // namespace Velmor::Platform::Fonts
