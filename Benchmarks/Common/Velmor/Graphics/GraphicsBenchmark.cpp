/*
 * Times drawing, image loading, SVG rendering, cached image requests and scaling through the
 * graphics layer, each beside a counterpart written directly on cairo, librsvg or a hash map. The
 * drawing pairs use a 256 by 256 target with the same coordinates, colours and texts, so a change
 * to one side has to be made to the other or their ratio loses its meaning. Files() supplies the
 * PNG and SVG that the loaders read, written when first asked for. Ratios are registered by
 * benchmark name before main hands over to RunWithRatios.
 */
#include "Support/RatioReporter.h"

#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Fonts/CFont.h"
#include "Velmor/Graphics/Images/CGraphicResourcesManager.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"
#include "Velmor/Graphics/Drawing/CairoBridges.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Fonts/IDrawFont.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Images/ImageFiles.h"
#include "Velmor/Graphics/Images/SVGRendering.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Velmor;
using namespace Velmor::Graphics;

namespace
{

constexpr int kSide = 256;

// Files the loaders read, written once per run.
struct SFiles
{
    // The process id in the folder's name keeps runs at the same time apart, so one run's cleanup
    // can't remove another's files.
    std::string folder;
    std::string png;
    std::string svg;
    SFiles()
    {
        folder = (std::filesystem::temp_directory_path() / ("velmor-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
        png = folder + "/picture.png";
        svg = folder + "/picture.svg";
        CDIBBitmap picture(Core::C2DSize(kSide, kSide), 32);
        auto* words = static_cast<uint32_t*>(picture.GetPixels());
        // The unsigned product wraps at 32 bits, and the shift leaves 24 bits of colour under a
        // full alpha byte: i = 1 gives 0xFF9E3779. Neighbouring pixels differ widely, so the PNG
        // isn't a flat picture that would compress to almost nothing. The loop takes the rows to
        // follow one another without gaps.
        for (int i = 0; i < kSide * kSide; ++i)
            words[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        WriteBitmapToPNGFile(picture, png.c_str());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a benchmark opens it. Width and height match kSide, which the librsvg counterpart uses
        // as its viewport.
        std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='256' height='256'>"
                              "<defs><radialGradient id='g'><stop offset='0' stop-color='#fff'/>"
                              "<stop offset='1' stop-color='#036'/></radialGradient></defs>"
                              "<circle cx='128' cy='128' r='120' fill='url(#g)'/>"
                              "<path d='M20 200 C 80 120 180 280 236 200 A 60 40 0 0 1 20 200 Z' fill='#c40' "
                              "opacity='0.7'/><rect x='40' y='40' width='60' height='30' fill='green'/></svg>";
    }
    ~SFiles()
    {
        // With an error code, a file that can't be removed is ignored rather than thrown out of a
        // destructor, which would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

SFiles& Files()
{
    // Built on the first call and destroyed at normal exit, so a run without image benchmarks
    // writes nothing. Callers fetch their path before the timed loop, which keeps the writing out
    // of the figures.
    static SFiles files;
    return files;
}

void BM_SurfaceRectangles(benchmark::State& state)
{
    CDIBBitmap target(Core::C2DSize(kSide, kSide), 32);
    // Declared after the bitmap it draws on, so it is destroyed before it.
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            // The cast wraps the red value: i = 300 gives 44.
            SelectSourceColor(*surface, static_cast<uint8_t>(i), 40, 80, 1.0);
            // The offsets stay below 200, so a rectangle of 40 by 30 ends by 239 across and 229
            // down, inside the target. Nothing is clipped away and every fill covers the same
            // area.
            FillRectangle(*surface, Core::C2DRectangle(i % 200, (i * 7) % 200, 40, 30));
        }
}
BENCHMARK(BM_SurfaceRectangles);

void BM_CairoRectangles(benchmark::State& state)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
        {
            cairo_set_source_rgb(cr, static_cast<uint8_t>(i) / 255.0, 40 / 255.0, 80 / 255.0);
            // The fill below preserves its path, so without this the rectangles would pile up and
            // each fill would repaint all earlier ones.
            cairo_new_path(cr);
            cairo_rectangle(cr, i % 200, (i * 7) % 200, 40, 30);
            cairo_fill_preserve(cr);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_CairoRectangles);

void BM_SurfaceTexts(benchmark::State& state)
{
    CDIBBitmap target(Core::C2DSize(kSide, kSide), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    // Font and size are set once, outside the loop, as in the cairo counterpart; only placing and
    // drawing the text is timed.
    surface->GetFont().SelectFontFace("DejaVu Sans", kFontSlantNormal, kFontWeightNormal);
    surface->GetFont().SetFontSize(12);
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
        {
            surface->GetPath().MoveTo(i % 200, 12 + i % 240);
            surface->WriteText("Drive 7.5 dB");
        }
}
BENCHMARK(BM_SurfaceTexts);

void BM_CairoTexts(benchmark::State& state)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(target);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
        {
            // cairo_show_text moves the current point to the end of the text, so each text needs
            // its own start. The baseline runs from 12 to 211 for the 200 texts.
            cairo_move_to(cr, i % 200, 12 + i % 240);
            cairo_show_text(cr, "Drive 7.5 dB");
        }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_CairoTexts);

// Texts that are not ASCII: covered by DejaVu Sans (a look at the glyphs, then cairo), and with a
// character it lacks (laid out by Pango with a fallback face, where cairo alone draws a box).
constexpr const char* kAccentedText = "Dur\xC3\xA9" "e 7.5 \xC2\xB5s";
// A hex escape takes every hex digit that follows it, which is why the literal above is split
// before its "e". Here a space ends the last escape by itself.
constexpr const char* kFallbackText = "Drive \xE4\xB8\xAD 7.5 dB";

// The body of BM_SurfaceTexts with the text as a parameter, so that the accented and fallback runs
// differ only in their characters.
void SurfaceTexts(benchmark::State& state, const char* text)
{
    CDIBBitmap target(Core::C2DSize(kSide, kSide), 32);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    surface->GetFont().SelectFontFace("DejaVu Sans", kFontSlantNormal, kFontWeightNormal);
    surface->GetFont().SetFontSize(12);
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
        {
            surface->GetPath().MoveTo(i % 200, 12 + i % 240);
            surface->WriteText(text);
        }
}

// The counterpart of SurfaceTexts, with the same face, size and positions. The text must be valid
// UTF-8 with a closing zero, as cairo_show_text requires.
void CairoTexts(benchmark::State& state, const char* text)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(target);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
        {
            cairo_move_to(cr, i % 200, 12 + i % 240);
            cairo_show_text(cr, text);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}

void BM_SurfaceAccentedTexts(benchmark::State& state) { SurfaceTexts(state, kAccentedText); }
BENCHMARK(BM_SurfaceAccentedTexts);
void BM_CairoAccentedTexts(benchmark::State& state) { CairoTexts(state, kAccentedText); }
BENCHMARK(BM_CairoAccentedTexts);
void BM_SurfaceFallbackTexts(benchmark::State& state) { SurfaceTexts(state, kFallbackText); }
BENCHMARK(BM_SurfaceFallbackTexts);
void BM_CairoFallbackTexts(benchmark::State& state) { CairoTexts(state, kFallbackText); }
BENCHMARK(BM_CairoFallbackTexts);

// A translucent picture: cairo skips painting a picture it knows to be clear.
void FillPicture(uint32_t* words)
{
    // Needs room for 48 * 48 = 2304 words. Cairo's ARGB32 holds premultiplied colour, so no
    // channel may exceed alpha: here alpha is 0x80, red 0x40, green 0x20 and blue 0x10 to 0x1F.
    // Adding at most 15 never carries into green; i = 17 gives 0x80402011.
    for (int i = 0; i < 48 * 48; ++i)
        words[i] = 0x80402010u + static_cast<uint32_t>(i % 16);
}

void BM_SurfaceBitmaps(benchmark::State& state)
{
    CDIBBitmap target(Core::C2DSize(kSide, kSide), 32);
    CDIBBitmap picture(Core::C2DSize(48, 48), 32);
    FillPicture(static_cast<uint32_t*>(picture.GetPixels()));
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
    // The picture is filled and the surface made beforehand, so only the draws count. With offsets
    // below 200, a 48 by 48 picture ends by 247 and stays inside the target.
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            DrawBitmapPart(*surface, picture, Core::C2DPoint(), Core::C2DPoint(i % 200, (i * 3) % 200),
                           Core::C2DSize(48, 48));
}
BENCHMARK(BM_SurfaceBitmaps);

void BM_CairoBitmaps(benchmark::State& state)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards,
    // or it may go on using what it knew of the old contents.
    cairo_surface_flush(picture);
    FillPicture(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(picture)));
    cairo_surface_mark_dirty(picture);
    cairo_t* cr = cairo_create(target);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
        {
            // Save and restore undo the translation and the clip. Without them the offsets would
            // add up and the clips would shrink to their intersection.
            cairo_save(cr);
            cairo_translate(cr, i % 200, (i * 3) % 200);
            cairo_set_source_surface(cr, picture, 0, 0);
            // Setting a source surface makes a new pattern each time, so the filter has to be set
            // again at every draw.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            // The path is not part of the saved state and cairo_clip_preserve leaves it in place,
            // so the last rectangle has to be dropped here.
            cairo_new_path(cr);
            cairo_rectangle(cr, 0, 0, 48, 48);
            cairo_clip_preserve(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_CairoBitmaps);

// The same calls with the picture wrapped anew at each draw, as a bitmap source is.
void BM_CairoBitmapsWrapped(benchmark::State& state)
{
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    std::vector<uint32_t> pixels(48 * 48, 0);
    FillPicture(pixels.data());
    cairo_t* cr = cairo_create(target);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
        {
            // Wraps the vector's memory without copying it, so the pixels must outlive the
            // surface. A row is 48 * 4 = 192 bytes.
            cairo_surface_t* picture = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, 48, 48, 48 * 4);
            cairo_save(cr);
            cairo_translate(cr, i % 200, (i * 3) % 200);
            cairo_set_source_surface(cr, picture, 0, 0);
            // Gives up only this function's reference; the source pattern keeps the surface alive
            // until cairo_restore brings back the earlier source.
            cairo_surface_destroy(picture);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_new_path(cr);
            cairo_rectangle(cr, 0, 0, 48, 48);
            cairo_clip_preserve(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_CairoBitmapsWrapped);

void BM_LoadPNGFile(benchmark::State& state)
{
    const std::string& path = Files().png;
    // Each turn reads and decodes the file, then frees the result at once, so memory doesn't grow
    // with the number of turns.
    for (auto _ : state)
        FreeBitmapContext(LoadPNGFile(path.c_str(), nullptr));
}
BENCHMARK(BM_LoadPNGFile);

void BM_CairoLoadPNG(benchmark::State& state)
{
    const std::string& path = Files().png;
    // On failure cairo returns an error surface instead of null, and destroying that does nothing.
    for (auto _ : state)
        cairo_surface_destroy(cairo_image_surface_create_from_png(path.c_str()));
}
BENCHMARK(BM_CairoLoadPNG);

void BM_RenderSVG(benchmark::State& state)
{
    const std::string& path = Files().svg;
    for (auto _ : state)
        FreeBitmapContext(RenderSVGFileToBitmap(path.c_str(), nullptr, 1.0));
}
BENCHMARK(BM_RenderSVG);

void BM_LibrsvgRenderSVG(benchmark::State& state)
{
    const std::string& path = Files().svg;
    for (auto _ : state)
    {
        // Parsing, the target surface and the context are all inside the loop, because
        // RenderSVGFileToBitmap also starts from a path and returns a new bitmap each time.
        RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), nullptr);
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
        cairo_t* cr = cairo_create(target);
        // The viewport equals the document's own 256 by 256, so librsvg renders at scale 1, like
        // the 1.0 passed in BM_RenderSVG.
        const RsvgRectangle viewport{0, 0, kSide, kSide};
        rsvg_handle_render_document(handle, cr, &viewport, nullptr);
        cairo_destroy(cr);
        cairo_surface_destroy(target);
        g_object_unref(handle);
    }
}
BENCHMARK(BM_LibrsvgRenderSVG);

void BM_GetImageBitmapHit(benchmark::State& state)
{
    CGraphicResourcesManager manager;
    const std::string& path = Files().png;
    // The first request is made and released outside the loop, so that its cost isn't counted
    // among the repeated ones. Each returned bitmap belongs to the caller, who deletes it.
    delete manager.GetImageBitmap(path.c_str(), nullptr, 1.0);
    for (auto _ : state)
        delete manager.GetImageBitmap(path.c_str(), nullptr, 1.0);
}
BENCHMARK(BM_GetImageBitmapHit);

void BM_HashLookup(benchmark::State& state)
{
    std::unordered_map<std::string, int> map{{Files().png, 1}};
    const std::string& path = Files().png;
    for (auto _ : state)
    {
        // The same work as a hit minus the share: build the key, find it.
        const std::string key(path.c_str());
        // Makes the result count as used; otherwise the compiler could drop the lookup.
        benchmark::DoNotOptimize(map.find(key));
    }
}
BENCHMARK(BM_HashLookup);

void BM_CreateScaledBitmap(benchmark::State& state)
{
    // Loaded once, so only the scaling and the release of its result are timed.
    CBitmap picture(LoadPNGFile(Files().png.c_str(), nullptr));
    for (auto _ : state)
        delete CreateScaledBitmap(static_cast<const IBitmap&>(picture), 1.5);
}
BENCHMARK(BM_CreateScaledBitmap);

void BM_CairoScale(benchmark::State& state)
{
    cairo_surface_t* picture = cairo_image_surface_create_from_png(Files().png.c_str());
    // 256 * 1.5 gives a side of 384.
    const int side = static_cast<int>(std::round(kSide * 1.5));
    for (auto _ : state)
    {
        // A new target in each turn, since CreateScaledBitmap also hands back a new bitmap for
        // every call.
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
        cairo_t* cr = cairo_create(target);
        // The scale has to come before the source is set, because cairo fixes a pattern's position
        // by the matrix in force at that moment. Set the other way round, the picture would stay
        // at 256 by 256.
        cairo_scale(cr, 1.5, 1.5);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        // Bilinear samples at the border then repeat the edge pixels instead of blending with
        // transparency.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        // Given in unscaled units: under the scale of 1.5 this clip covers the full 384 by 384.
        cairo_rectangle(cr, 0, 0, kSide, kSide);
        cairo_clip(cr);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(target);
    }
    cairo_surface_destroy(picture);
}
BENCHMARK(BM_CairoScale);

// Each entry names the measured benchmark, then its reference. BM_SurfaceBitmaps serves two:
// against a picture surface kept for the whole run, and against one wrapped anew for each draw. A
// false result from AddRatio stops the chain, so the entries after it are not registered.
const bool kRatios = VelmorBench::AddRatio("1,000 rectangles: surface / raw cairo", "BM_SurfaceRectangles", "BM_CairoRectangles") &&
                     VelmorBench::AddRatio("200 texts: surface / raw cairo", "BM_SurfaceTexts", "BM_CairoTexts") &&
                     VelmorBench::AddRatio("200 accented texts: surface / raw cairo", "BM_SurfaceAccentedTexts",
                                           "BM_CairoAccentedTexts") &&
                     VelmorBench::AddRatio("200 texts with a fallback character: surface through Pango / raw cairo's "
                                           "boxes",
                                           "BM_SurfaceFallbackTexts", "BM_CairoFallbackTexts") &&
                     VelmorBench::AddRatio("100 bitmap draws: helpers / raw cairo", "BM_SurfaceBitmaps", "BM_CairoBitmaps") &&
                     VelmorBench::AddRatio("100 bitmap draws: helpers / cairo wrapping anew", "BM_SurfaceBitmaps", "BM_CairoBitmapsWrapped") &&
                     VelmorBench::AddRatio("PNG 256 x 256: LoadPNGFile / cairo", "BM_LoadPNGFile", "BM_CairoLoadPNG") &&
                     VelmorBench::AddRatio("SVG at 256 x 256: ours / librsvg", "BM_RenderSVG", "BM_LibrsvgRenderSVG") &&
                     VelmorBench::AddRatio("GetImageBitmap hit / hash lookup", "BM_GetImageBitmapHit", "BM_HashLookup") &&
                     VelmorBench::AddRatio("scale by 1.5: CreateScaledBitmap / cairo", "BM_CreateScaledBitmap", "BM_CairoScale");

} // namespace

int main(int argc, char** argv) { return VelmorBench::RunWithRatios(argc, argv); }
