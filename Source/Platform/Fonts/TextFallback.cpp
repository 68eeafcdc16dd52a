/*
 * Draws, outlines and measures one line of UTF-8 text through Pango for a cairo context, so that
 * characters the current font lacks come from other faces. FontCoversText checks whether that font
 * has the glyphs. The other three entry points lay the text out with the context's own font,
 * options and transformation; showing and outlining share OnLine, which also moves the current
 * point on. Each thread reuses one Pango context, and the generation counter of the font files
 * tells it when to refresh.
 */
#include "Platform/Fonts/TextFallback.h"

#include "Platform/Fonts/NativeFont.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>

namespace Velmor::Platform::Fonts
{

namespace
{

// Pango's font maps and contexts belong to one thread: each drawing thread keeps its own context
// on its default font map, told when font files were registered since it last looked.
class CThreadLayoutContext
{
public:
    CThreadLayoutContext() : mContext(pango_font_map_create_context(pango_cairo_font_map_get_default())) {}
    ~CThreadLayoutContext() { g_object_unref(mContext); }
    CThreadLayoutContext(const CThreadLayoutContext&) = delete;
    CThreadLayoutContext& operator=(const CThreadLayoutContext&) = delete;

    PangoContext* Get()
    {
        // Read once, before the map is told: a registration landing in between leaves mGeneration
        // behind the counter, so the next call refreshes again. Reading it afterwards could miss
        // that change.
        const unsigned generation = GetFontFilesGeneration();
        if (generation != mGeneration)
        {
            PangoFontMap* map = pango_context_get_font_map(mContext);
            if (PANGO_IS_FC_FONT_MAP(map))
                pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
            pango_context_changed(mContext);
            mGeneration = generation;
        }
        return mContext;
    }

private:
    PangoContext* mContext;
    unsigned mGeneration = 0;
};

PangoContext* ThreadContext()
{
    thread_local CThreadLayoutContext context;
    return context.Get();
}

// The current font of the context as Pango describes it.
PangoFontDescription* DescribeCurrentFont(cairo_t* cr)
{
    PangoFontDescription* description = pango_font_description_new();
    cairo_font_face_t* face = cairo_get_font_face(cr);
    const char* family = "sans-serif";
    bool italic = false, bold = false;
    if (face != nullptr && cairo_font_face_get_type(face) == CAIRO_FONT_TYPE_TOY)
    {
        family = cairo_toy_font_face_get_family(face);
        italic = cairo_toy_font_face_get_slant(face) != CAIRO_FONT_SLANT_NORMAL;
        bold = cairo_toy_font_face_get_weight(face) == CAIRO_FONT_WEIGHT_BOLD;
    }
    else if (face != nullptr)
        GetFaceTraits(face, family, italic, bold);
    // Pango copies the name, so a string owned by the face need not outlive the description. A
    // face without traits keeps the defaults above, as GetFaceTraits changes nothing when it
    // returns false.
    pango_font_description_set_family(description, family != nullptr && *family != '\0' ? family : "sans-serif");
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    cairo_matrix_t matrix;
    cairo_get_font_matrix(cr, &matrix);
    // The length of the font matrix's y axis is the size, also under rotation: a plain size of 13
    // has xy 0 and yy 13, which gives 13 and is stored as 13 * 1024 = 13312 Pango units; xy 3 and
    // yy 4 give 5.
    const double size = std::hypot(matrix.xy, matrix.yy);
    pango_font_description_set_absolute_size(description, (std::isfinite(size) ? size : 0.0) * PANGO_SCALE);
    return description;
}

// A one-line layout of the text in the context's font, font options and transformation.
PangoLayout* CreateLayout(cairo_t* cr, const char* text)
{
    PangoContext* context = ThreadContext();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr, options);
    // The thread's Pango context serves whichever cairo context is drawn to, so options and
    // transformation are set anew for each layout.
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    PangoFontDescription* description = DescribeCurrentFont(cr);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, text, -1);
    return layout;
}

double FromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

// Runs the operation on the layout's line with the current point as its origin, then moves the
// current point on by the line's advance, as cairo's own text calls do.
template <class TOperation>
void OnLine(cairo_t* cr, const char* text, TOperation operation)
{
    double x = 0.0, y = 0.0;
    if (cairo_has_current_point(cr))
        cairo_get_current_point(cr, &x, &y);
    PangoLayout* layout = CreateLayout(cr, text);
    PangoRectangle logical{};
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0))
    {
        cairo_move_to(cr, x, y);
        operation(line);
        // The logical width counts trailing spaces, which the ink leaves out. Without a line it
        // stays 0 and the point does not advance.
        pango_layout_line_get_extents(line, nullptr, &logical);
    }
    g_object_unref(layout);
    cairo_move_to(cr, x + FromPango(logical.width), y);
}

} // namespace

bool FontCoversText(cairo_t* cr, const char* text)
{
    if (cr == nullptr || text == nullptr)
        return true;
    const char* p = text;
    while (*p != '\0' && (static_cast<unsigned char>(*p) & 0x80) == 0)
        ++p;
    if (*p == '\0')
        return true;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0.0, 0.0, text, -1, &glyphs, &count, nullptr,
                                         nullptr, nullptr)
        != CAIRO_STATUS_SUCCESS)
        return true;
    bool covered = true;
    // Glyph index 0 is the font's missing-glyph entry; the first one found settles the answer.
    for (int i = 0; i < count && covered; ++i)
        covered = glyphs[i].index != 0;
    cairo_glyph_free(glyphs);
    return covered;
}

void ShowTextWithFallback(cairo_t* cr, const char* text)
{
    if (cr != nullptr && text != nullptr)
        OnLine(cr, text, [cr](PangoLayoutLine* line) { pango_cairo_show_layout_line(cr, line); });
}

void TextPathWithFallback(cairo_t* cr, const char* text)
{
    if (cr != nullptr && text != nullptr)
        OnLine(cr, text, [cr](PangoLayoutLine* line) { pango_cairo_layout_line_path(cr, line); });
}

void TextExtentsWithFallback(cairo_t* cr, const char* text, cairo_text_extents_t& extents)
{
    // Cleared first, so null arguments or a layout without a line give zero extents; y_advance
    // stays 0 in every case.
    extents = cairo_text_extents_t{};
    if (cr == nullptr || text == nullptr)
        return;
    PangoLayout* layout = CreateLayout(cr, text);
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0))
    {
        PangoRectangle ink{}, logical{};
        pango_layout_line_get_extents(line, &ink, &logical);
        extents.x_bearing = FromPango(ink.x);
        extents.y_bearing = FromPango(ink.y);
        extents.width = FromPango(ink.width);
        extents.height = FromPango(ink.height);
        extents.x_advance = FromPango(logical.width);
    }
    g_object_unref(layout);
}

} // namespace Velmor::Platform::Fonts
