// kordrax-signal-flow: draws the product's chain, section by section in the order the sound passes
// them, with what each section holds and where the side chain taps, as PNG and as PDF.
// usage: kordrax-signal-flow OUT.png OUT.pdf
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// The drawing in points: the manual's text width (6.3 in) by a third of a page.
constexpr double kWidth = 454.0; // 450 drawn, from 2 in
constexpr double kHeight = 158.0;
constexpr double kBoxHeight = 40.0;
constexpr double kRowGap = 16.0;
constexpr double kTop = 4.0;

struct SBox
{
    const char* title;
    std::vector<const char*> lines; // what the section holds, small
    double x, width;
    int row;
    bool main = false; // the distortion, drawn stronger
};

double RowY(int row)
{
    return kTop + row * (kBoxHeight + kRowGap);
}

void Text(cairo_t* cr, const char* text, double centreX, double y, double size, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_move_to(cr, centreX - extents.x_advance / 2.0, y);
    cairo_show_text(cr, text);
}

void Arrow(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    // The head, pointing along the last segment (horizontal or vertical here).
    const double dx = x1 > x0 ? -5.0 : x1 < x0 ? 5.0 : 0.0;
    const double dy = y1 > y0 ? -5.0 : y1 < y0 ? 5.0 : 0.0;
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x1 + dx + dy * 0.6, y1 + dy + dx * 0.6);
    cairo_line_to(cr, x1 + dx - dy * 0.6, y1 + dy - dx * 0.6);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Box(cairo_t* cr, const SBox& box)
{
    const double y = RowY(box.row);
    cairo_rectangle(cr, box.x, y, box.width, kBoxHeight);
    if (box.main)
        cairo_set_source_rgb(cr, 0.99, 0.90, 0.80);
    else
        cairo_set_source_rgb(cr, 0.93, 0.95, 0.98);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.15, 0.2, 0.3);
    cairo_set_line_width(cr, box.main ? 1.4 : 0.8);
    cairo_stroke(cr);
    const double centre = box.x + box.width / 2.0;
    const double lines = static_cast<double>(box.lines.size());
    const double titleY = y + kBoxHeight / 2.0 - lines * 4.0 + 3.5;
    Text(cr, box.title, centre, titleY, 8.5, true);
    for (std::size_t i = 0; i < box.lines.size(); ++i)
        Text(cr, box.lines[i], centre, titleY + 10.0 + 8.0 * static_cast<double>(i), 6.3, false);
}

void Draw(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, 2.0, 0.0); // the outer lines inside the page
    const std::vector<SBox> boxes = {
        {"Input", {"one channel"}, 0, 50, 0},
        {"In Gain", {}, 66, 56, 0},
        {"Noise Gate", {"threshold, ratio,", "attack, release"}, 138, 82, 0},
        {"Compressor", {"threshold, ratio,", "attack, release"}, 236, 82, 0},
        {"Makeup Gain", {}, 334, 72, 0},
        {"Pre EQ", {"low and high cut, shelves,", "three peaks, comb,", "impulse response, gain"}, 0, 120, 1},
        {"Kordraxion",
         {"dynamics, oversampling, phase shift,", "wave shaper, bit depth, decimation,",
          "anti-alias, dry/wet mix, gain"},
         150,
         170,
         1,
         true},
        {"Post EQ", {"the same bands", "as the Pre EQ"}, 346, 104, 1},
        {"Out Gain", {}, 232, 64, 2},
        {"Limiter", {"at most 0 dBFS"}, 310, 70, 2},
        {"Output", {}, 394, 56, 2},
    };
    for (const SBox& box : boxes)
        Box(cr, box);
    cairo_set_source_rgb(cr, 0.15, 0.2, 0.3);
    cairo_set_line_width(cr, 0.9);
    const double mid[3] = {RowY(0) + kBoxHeight / 2.0, RowY(1) + kBoxHeight / 2.0, RowY(2) + kBoxHeight / 2.0};
    // Along each row, box to box.
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
        if (boxes[i].row == boxes[i + 1].row)
            Arrow(cr, boxes[i].x + boxes[i].width, mid[boxes[i].row], boxes[i + 1].x, mid[boxes[i].row]);
    // From the end of a row down to the start of the next.
    const double turn01 = RowY(0) + kBoxHeight + kRowGap / 2.0;
    cairo_move_to(cr, 334 + 35, RowY(0) + kBoxHeight);
    cairo_line_to(cr, 334 + 35, turn01);
    cairo_line_to(cr, 60, turn01);
    cairo_stroke(cr);
    Arrow(cr, 60, turn01, 60, RowY(1));
    const double turn12 = RowY(1) + kBoxHeight + kRowGap / 2.0;
    cairo_move_to(cr, 346 + 52, RowY(1) + kBoxHeight);
    cairo_line_to(cr, 346 + 52, turn12);
    cairo_line_to(cr, 212, turn12);
    cairo_line_to(cr, 212, mid[2]);
    cairo_stroke(cr);
    Arrow(cr, 212, mid[2], 232, mid[2]);

    // The side chain: what drives the Kordraxion dynamics, picked from five taps.
    const double chainX = 10.0;
    const double chainWidth = 118.0;
    const double chainY = RowY(2) + 4.0;
    cairo_rectangle(cr, chainX, chainY, chainWidth, kBoxHeight - 8.0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.4);
    const double dash[] = {3.0, 2.0};
    cairo_set_dash(cr, dash, 2, 0.0);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    Text(cr, "Side Chain", chainX + chainWidth / 2.0, chainY + 13, 8.0, true);
    Text(cr, "input, gate, compressor,", chainX + chainWidth / 2.0, chainY + 23, 6.3, false);
    Text(cr, "Pre EQ or external input", chainX + chainWidth / 2.0, chainY + 31, 6.3, false);
    const double tapX = 186.0;
    cairo_move_to(cr, chainX + chainWidth, chainY + 10);
    cairo_line_to(cr, tapX, chainY + 10);
    cairo_stroke(cr);
    Arrow(cr, tapX, chainY + 10, tapX, RowY(1) + kBoxHeight);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    Text(cr, "drives its dynamics", (chainX + chainWidth + tapX) / 2.0 + 4.0, chainY + 20, 6.0, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kordrax-signal-flow OUT.png OUT.pdf\n");
        return 1;
    }
    int result = 0;
    // The picture to look at, at three pixels a point.
    constexpr double kPixelsPerPoint = 3.0;
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kWidth * kPixelsPerPoint),
                                                      static_cast<int>(kHeight * kPixelsPerPoint));
    cairo_t* cr = cairo_create(png);
    cairo_scale(cr, kPixelsPerPoint, kPixelsPerPoint);
    Draw(cr);
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(png, argv[1]) != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "kordrax-signal-flow: cannot write %s\n", argv[1]);
        result = 1;
    }
    cairo_surface_destroy(png);

    cairo_surface_t* pdf = cairo_pdf_surface_create(argv[2], kWidth, kHeight);
    // groff's PDF writer embeds only PDF 1.4: a cross-reference table, no object streams.
    cairo_pdf_surface_restrict_to_version(pdf, CAIRO_PDF_VERSION_1_4);
    cr = cairo_create(pdf);
    Draw(cr);
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "kordrax-signal-flow: cannot write %s\n", argv[2]);
        result = 1;
    }
    cairo_surface_destroy(pdf);
    return result;
}
