/*
 * Checks how SVG markup is measured, drawn and hit, by sizes, by chosen pixels, by counts of the
 * drawing work and by comparing whole pictures with librsvg. The fixture's Write puts markup into
 * a file and hands back its path, which RenderSVGFileToBitmap or LoadImageFile turns into a
 * bitmap; CSVGImage and CSVGSourceGraphics are given the markup directly. Sizes and coordinates in
 * markup may be huge or not finite, and several tests pin down how such input is refused, dropped
 * or brought within a bound.
 */
#include "GraphicsTestSupport.h"

#include "Velmor/Graphics/Drawing/IDrawSurface.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Images/ImageFiles.h"
#include "Velmor/Graphics/Images/SVGRendering.h"

#include "Support/CTemporaryFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace Velmor::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;

class SVGTests : public ::testing::Test
{
protected:
    // Writes text to a file in the test's folder and returns its path. The unnamed stream is
    // destroyed at the end of its statement, so the file is complete before the caller opens it. A
    // name used again replaces the earlier file, which the view box test relies on.
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = mFolder / name;
        std::ofstream(path) << text;
        return path;
    }

    Velmor::Testing::CTemporaryFolder mFolder;
};

TEST_F(SVGTests, PictureSizesComeFromSizeViewBoxOrShapes)
{
    struct SCase
    {
        const char* markup;
        double width, height;
    };
    // Units count at 96 pixels to the inch: 1in and 72pt are both 96, and 10mm is 10 × 96 / 25.4 =
    // 37.8. Without a size the view box gives it, and without that the shapes do: the rectangle
    // reaches 2 + 10 = 12 and 3 + 5 = 8, measured from the origin and not from its own corner.
    const SCase cases[] = {
        {"<svg width='40' height='20'/>", 40, 20},
        {"<svg width='1in' height='72pt'/>", 96, 96},
        {"<svg viewBox='0 0 30 10'/>", 30, 10},
        {"<svg><rect x='2' y='3' width='10' height='5'/></svg>", 12, 8},
        {"<svg width='10mm' height='2.54cm'/>", 10 * 96 / 25.4, 96},
    };
    for (const SCase& c : cases)
    {
        std::unique_ptr<CSVGImage> image(CSVGImage::Create(c.markup));
        ASSERT_NE(image, nullptr) << c.markup;
        EXPECT_NEAR(image->GetWidth(), c.width, 1e-4) << c.markup;
        EXPECT_NEAR(image->GetHeight(), c.height, 1e-4) << c.markup;
    }
    // No text, another root element and an unfinished tag all give null instead of an empty
    // picture.
    EXPECT_EQ(CSVGImage::Create(nullptr), nullptr);
    EXPECT_EQ(CSVGImage::Create("<html/>"), nullptr);
    EXPECT_EQ(CSVGImage::Create("<svg"), nullptr);
}

TEST_F(SVGTests, FilesRenderAtTheScaleWithinTheBound)
{
    const std::string small = Write("small.svg", "<svg width='10.4' height='10.6'><rect width='5' height='5'/></svg>");
    bool transparent = false;
    CBitmap twice(RenderSVGFileToBitmap(small.c_str(), &transparent, 2.0));
    // 10.4 × 2 = 20.8 and 10.6 × 2 = 21.2 both round to 21.
    EXPECT_EQ(twice.GetSize(), C2DSize(21, 21));
    EXPECT_TRUE(transparent);
    transparent = false;
    // At this scale the sides are 0.416 and 0.424, which round to 0, and a picture without pixels
    // is refused. The flag is still written, as true, where a failed PNG load writes false.
    EXPECT_EQ(RenderSVGFileToBitmap(small.c_str(), &transparent, 0.04), nullptr);
    EXPECT_TRUE(transparent);
    EXPECT_EQ(RenderSVGFileToBitmap((mFolder / "missing.svg").c_str(), nullptr, 1.0), nullptr);
    // Sizes from files and skins: refused before anything is allocated.
    const std::string huge = Write("huge.svg", "<svg width='1e9' height='10'/>");
    EXPECT_EQ(RenderSVGFileToBitmap(huge.c_str(), nullptr, 1.0), nullptr);
    // The scale alone can pass the bound: 10400 × 10600 pixels would take 440,960,000 bytes.
    EXPECT_EQ(RenderSVGFileToBitmap(small.c_str(), nullptr, 1000.0), nullptr);
    // Through the file loader, by extension.
    CBitmap loaded(LoadImageFile(small.c_str(), &transparent));
    // At scale 1 the sides round to the nearest pixel: 10.4 down to 10 and 10.6 up to 11.
    EXPECT_EQ(loaded.GetSize(), C2DSize(10, 11));
}

// A 10 × 10 view box in a 20 × 10 picture: where its square lands.
TEST_F(SVGTests, ViewBoxesAreAlignedAsAsked)
{
    struct SCase
    {
        const char* aspect;
        int firstInked, lastInked;
    };
    // The box fits at scale 1 and leaves 10 columns spare: five on each side by default, all on
    // the right for xMinYMin, all on the left for xMaxYMax. With none it is stretched to 20
    // columns, and slice scales it by 2 to fill the width and cuts off what is too high.
    for (const SCase& c : {SCase{nullptr, 5, 14}, SCase{"xMinYMin", 0, 9}, SCase{"xMaxYMax meet", 10, 19},
                           SCase{"none", 0, 19}, SCase{"xMidYMid slice", 0, 19}})
    {
        const std::string aspect = c.aspect != nullptr ? std::string(" preserveAspectRatio='") + c.aspect + "'" : "";
        const std::string path = Write("view.svg", "<svg width='20' height='10' viewBox='0 0 10 10'" + aspect +
                                                       "><rect width='10' height='10' fill='black'/></svg>");
        CBitmap bitmap(RenderSVGFileToBitmap(path.c_str(), nullptr, 1.0));
        ASSERT_EQ(bitmap.GetSize(), C2DSize(20, 10));
        const auto* words = static_cast<const uint32_t*>(bitmap.GetPixels());
        // Searches row 5 for the first and last solid black pixel. Blended pixels do not count,
        // and -1 stays if there is no black at all.
        int first = -1, last = -1;
        for (int x = 0; x < 20; ++x)
            if (words[5 * 20 + x] == 0xFF000000u)
            {
                first = first < 0 ? x : first;
                last = x;
            }
        EXPECT_EQ(first, c.firstInked) << (c.aspect != nullptr ? c.aspect : "default");
        EXPECT_EQ(last, c.lastInked) << (c.aspect != nullptr ? c.aspect : "default");
    }
}

TEST_F(SVGTests, ShapesWithNumbersThatAreNotFiniteAreDropped)
{
    // 1e999 and 1e400 are beyond the range of a double. Just the two shapes that use them are left
    // out, and the green square after them is still drawn.
    const std::string path = Write("bad.svg", "<svg width='8' height='8'>"
                                              "<path d='M 0 0 L 1e999 0 L 0 8 z' fill='red'/>"
                                              "<rect width='8' height='8' fill='blue' transform='scale(1e400)'/>"
                                              "<rect x='2' y='2' width='4' height='4' fill='#00ff00'/></svg>");
    CBitmap bitmap(RenderSVGFileToBitmap(path.c_str(), nullptr, 1.0));
    ASSERT_NE(bitmap.GetPixels(), nullptr);
    const auto* words = static_cast<const uint32_t*>(bitmap.GetPixels());
    // The red and the blue shape would both cover this corner, and the green one does not reach
    // it.
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[3 * 8 + 3], 0xFF00FF00u);
}

// A surface cuts a curve into lines in proportion to the square root of its size: an arc of a huge
// radius through the picture reaches it as a bounded number of pieces, none much larger than the
// view, and still fills the same pixels. A picture of ordinary curves reaches it unchanged.
TEST_F(SVGTests, HugeCurvesReachTheSurfaceInBoundedPieces)
{
    // Each path joins two points 64 apart on a circle of radius 1e9, the long way round. An arc
    // counts as 4 segments, so 1000 of them make the 4000 expected below.
    std::string huge = "<svg width='64' height='64'>";
    for (int i = 0; i < 1000; ++i)
        huge += "<path d='M0 32 A1e9 1e9 0 1 1 64 32' fill='red'/>";
    huge += "</svg>";
    const char* ordinary = "<svg width='64' height='64'><circle cx='32' cy='32' r='40' fill='red'/>"
                           "<path d='M0 0 C 0 60 64 60 64 0' fill='none' stroke='blue'/></svg>";
    const struct
    {
        const char* name;
        std::string markup;
        double scale;
        size_t segments;
        bool cut;
    } cases[] = {
        {"huge arcs", huge, 1.0, 4000, true},
        {"huge arcs, drawn larger", huge, 4.0, 4000, true},
        {"ordinary curves", ordinary, 1.0, 6, false},
        {"ordinary curves, drawn larger", ordinary, 4.0, 6, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSVGImage> image(CSVGImage::Create(c.markup.c_str()));
        ASSERT_NE(image, nullptr);
        const int side = static_cast<int>(64 * c.scale);
        CDIBBitmap target(C2DSize(side, side), 32);
        {
            // Nothing flushes this surface, so the inner scope ends its life before the pixels of
            // target are read.
            std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
            ASSERT_NE(surface, nullptr);
            // The scale is set on the surface and not in the document, so the count of segments
            // has to be the same at 1 and at 4.
            surface->GetTransform().Scale(c.scale, c.scale);
            image->Draw(*surface);
        }
        const SSVGDrawWork& work = image->GetLastDrawWork();
        EXPECT_EQ(work.segments, c.segments);
        // A subpath adds one element for its start, and a segment adds at most kMaxSVGCurvePieces.
        EXPECT_LE(work.elements, work.subpaths + work.segments * kMaxSVGCurvePieces);
        // Three sides of the 64-unit picture. The bound is the same at both scales, so it does not
        // grow with the pixels.
        EXPECT_LE(work.largestCurve, 3 * 64.0);
        if (!c.cut)
        {
            // Uncut means exactly one element for each segment. The pixel checks below are about
            // the huge arcs, so ordinary curves stop here.
            EXPECT_EQ(work.elements, work.subpaths + work.segments);
            continue;
        }
        EXPECT_GT(work.elements, work.subpaths + work.segments);
        // The circle's centre lies a thousand million units above: the upper half is inside.
        const auto* words = static_cast<const uint32_t*>(target.GetPixels());
        // Looks in the middle column at a quarter and at three quarters of the height: for a side
        // of 64 these are rows 16 and 48, above and below the arc's ends at row 32.
        EXPECT_EQ(words[side / 4 * side + side / 2], 0xFFFF0000u);
        EXPECT_EQ(words[side * 3 / 4 * side + side / 2], 0u);
    }
}

// Rendered by us and by librsvg at one size, compared per pixel. Gradients in bounding-box
// units sit in square boxes: the drawing keeps circles round and gradient lines square to their
// axis in user space, where the reference stretches both with an oblong box.
TEST_F(SVGTests, ShapesAndGradientsMatchAnIndependentRenderer)
{
    struct SCase
    {
        const char* name;
        const char* body;
        const char* referenceBody; // when the reference is given another document
    };
    // A focal point outside the circle is pulled onto r·√0.999 from the centre: the reference
    // gets that point written out (0.5 + 0.4 × √0.999).
    const char* focal = "<defs><radialGradient id='f' cx='0.5' cy='0.5' r='0.4' fx='%s' fy='0.5'>"
                        "<stop offset='0' stop-color='white'/><stop offset='0.6' stop-color='#4080ff'/>"
                        "<stop offset='1' stop-color='black'/></radialGradient></defs>"
                        "<rect x='2' y='2' width='78' height='78' fill='url(#f)'/>";
    char focalOurs[512], focalReference[512];
    // 0.95 lies 0.45 from the centre, outside the radius of 0.4. The pulled point is 0.4 × √0.999
    // = 0.3998 from the centre, which is the 0.8998 given to the reference.
    std::snprintf(focalOurs, sizeof(focalOurs), focal, "0.95");
    std::snprintf(focalReference, sizeof(focalReference), focal, "0.899800");
    // With a null referenceBody both renderers read the same file; the focal case alone needs two
    // documents.
    const SCase cases[] = {
        {"shapes", "<rect x='4' y='4' width='30' height='20' fill='#3060c0'/>"
                   "<circle cx='60' cy='20' r='14' fill='rgb(200,40,40)' opacity='0.5'/>"
                   "<ellipse cx='20' cy='48' rx='16' ry='9' fill='green' fill-opacity='0.75'/>"
                   "<path d='M44 40 Q60 30 76 40 T92 56 L44 60 Z' fill='orange'/>"
                   "<path d='M4 64 A12 8 30 1 1 28 70' fill='purple'/>"
                   "<polygon points='40,66 70,78 40,78 70,66' fill='navy' fill-rule='evenodd'/>"
                   "<g transform='translate(70 60) rotate(30)'><rect width='12' height='6' fill='teal'/></g>"
                   "<rect x='84' y='2' width='10' height='8' fill='crimson'/>"
                   "<rect x='84' y='12' width='10' height='8' fill='lightgoldenrodyellow' stroke='darkslateblue'/>",
         nullptr},
        {"gradients", "<defs><linearGradient id='l' x1='0' y1='0' x2='1' y2='1'>"
                      "<stop offset='0' stop-color='red'/><stop offset='0.5' stop-color='yellow' stop-opacity='0.5'/>"
                      "<stop offset='1' stop-color='blue'/></linearGradient>"
                      "<radialGradient id='r' cx='0.5' cy='0.5' r='0.4' fx='0.7' fy='0.4'>"
                      "<stop offset='0' stop-color='white'/><stop offset='1' stop-color='black'/></radialGradient>"
                      "<linearGradient id='rep' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='10' y2='0' "
                      "spreadMethod='repeat'><stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>"
                      "</linearGradient>"
                      "<linearGradient id='ref' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='10' y2='0' "
                      "spreadMethod='reflect'><stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>"
                      "</linearGradient></defs>"
                      "<rect x='2' y='2' width='36' height='36' fill='url(#l)'/>"
                      "<rect x='52' y='2' width='36' height='36' fill='url(#r)'/>"
                      "<rect x='2' y='44' width='92' height='16' fill='url(#rep)'/>"
                      "<rect x='2' y='64' width='92' height='16' style='fill:url(#ref)'/>",
         nullptr},
        // Stops taken from a referred gradient, as drawing programs write them.
        {"referred", "<defs><linearGradient id='stops'><stop offset='0' stop-color='#208040'/>"
                     "<stop offset='1' stop-color='#f0e020'/></linearGradient>"
                     "<linearGradient id='use' xlink:href='#stops' gradientUnits='userSpaceOnUse' x1='0' y1='0' "
                     "x2='0' y2='80'/></defs><rect x='4' y='4' width='88' height='74' fill='url(#use)'/>",
         nullptr},
        {"focal", focalOurs, focalReference},
    };
    for (const SCase& c : cases)
    {
        // librsvg reads elements by their namespace, so xmlns is needed for it to see them as SVG,
        // and xlink has to be declared for the href of the referred gradient.
        const std::string markup =
            std::string("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                        "width='96' height='82'>") +
            c.body + "</svg>";
        const std::string path = Write((std::string(c.name) + ".svg").c_str(), markup);
        CBitmap ours(RenderSVGFileToBitmap(path.c_str(), nullptr, 1.0));
        ASSERT_EQ(ours.GetSize(), C2DSize(96, 82)) << c.name;

        const std::string referencePath =
            c.referenceBody == nullptr
                ? path
                : Write((std::string(c.name) + "-reference.svg").c_str(),
                        std::string("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                    "width='96' height='82'>") +
                            c.referenceBody + "</svg>");
        // GLib expects an error pointer to be null before it is passed in.
        GError* error = nullptr;
        RsvgHandle* handle = rsvg_handle_new_from_file(referencePath.c_str(), &error);
        ASSERT_NE(handle, nullptr) << c.name;
        // ARGB32 holds premultiplied words in the machine's own byte order, as our bitmaps do, and
        // starts out cleared, so the bytes of both can be compared as they are.
        cairo_surface_t* reference = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 96, 82);
        cairo_t* cr = cairo_create(reference);
        // The viewport equals the document's size, so librsvg draws at scale 1 as well.
        const RsvgRectangle viewport{0, 0, 96, 82};
        ASSERT_TRUE(rsvg_handle_render_document(handle, cr, &viewport, &error)) << c.name;
        // The context is released and the surface flushed before its data is read directly. The
        // surface itself has to live until the loop below is done with b.
        cairo_destroy(cr);
        cairo_surface_flush(reference);
        g_object_unref(handle);

        if (const char* folder = std::getenv("VELMOR_GRAPHICS_SNAPSHOTS"))
        {
            WriteBitmapToPNGFile(ours, (std::string(folder) + "/svg-" + c.name + ".png").c_str());
            cairo_surface_write_to_png(reference, (std::string(folder) + "/svg-" + c.name + "-reference.png").c_str());
        }
        // Edges are anti-aliased alike but not identically: most pixels agree within 3 levels,
        // every pixel within 96 (an edge pixel), and the average difference stays below 1 level.
        const auto* a = static_cast<const uint8_t*>(ours.GetPixels());
        const uint8_t* b = cairo_image_surface_get_data(reference);
        // Cairo chooses the length of its rows, so it is asked for, while our rows are taken as
        // exactly 96 × 4 bytes.
        const int stride = cairo_image_surface_get_stride(reference);
        int close = 0, worst = 0;
        double total = 0;
        for (int y = 0; y < 82; ++y)
            for (int x = 0; x < 96; ++x)
            {
                int largest = 0;
                // A pixel differs by as much as its worst channel, alpha included. Bytes are
                // promoted to int before the subtraction, so a negative result reaches abs intact.
                for (int k = 0; k < 4; ++k)
                    largest = std::max(largest, std::abs(a[(y * 96 + x) * 4 + k] - b[y * stride + x * 4 + k]));
                close += largest <= 3;
                worst = std::max(worst, largest);
                total += largest;
            }
        cairo_surface_destroy(reference);
        // 7872 × 97 / 100 is 7635 in whole numbers, so at most 237 of the 7872 pixels may differ
        // by more than 3 levels.
        EXPECT_GE(close, 96 * 82 * 97 / 100) << c.name;
        EXPECT_LE(worst, 96) << c.name;
        EXPECT_LT(total / (96 * 82), 1.0) << c.name;
    }
}

TEST_F(SVGTests, InlineDocumentsFollowSizeScaleAndMargins)
{
    CSVGSourceGraphics graphics;
    Containers::CNamedAttributes attributes;
    graphics.SetSource("<rect width='40' height='20' fill='white'/>", attributes);
    graphics.SetScale(2.0);
    graphics.SetSize(C2DSize(100, 60));
    // The size is in pixels and the document in units before scaling: 100 / 2 = 50 by 60 / 2 = 30.
    // As the attributes hold no view box, one of that size is added.
    EXPECT_EQ(graphics.BuildDocument(true), "<svg width=\"50.000000\" height=\"30.000000\" viewBox=\"0 0 50.000000 "
                                            "30.000000\">\n<rect width='40' height='20' fill='white'/></svg>\n");
    attributes.SetValue("viewBox", "0 0 40 20");
    graphics.SetSource("<rect width='40' height='20' fill='white'/>", attributes);
    // A view box among the attributes takes the place of the generated one, as an element may not
    // carry the same attribute twice.
    EXPECT_EQ(graphics.BuildDocument(true).find("viewBox=\"0 0 50"), std::string::npos);

    CSVGSourceGraphics fitted;
    Containers::CNamedAttributes sized;
    sized.SetValue("width", "40");
    sized.SetValue("height", "20");
    fitted.SetSource("<rect width='40' height='20' fill='white'/>", sized);
    fitted.SetScale(2.0);
    fitted.FitSizeToSource();
    fitted.SetHMargin(3);
    fitted.SetVMargin(1);
    // 40 × 2 + 2 × 3 = 86 and 20 × 2 + 2 × 1 = 42: margins count on both sides and are not scaled.
    // The second fit starts from the source again and not from the size left by the first, so
    // repeated fits do not add up.
    fitted.FitSizeToSource();
    EXPECT_EQ(fitted.GetSize(), C2DSize(86, 42));
}

// Sizes from markup are bounded before they become integers.
TEST_F(SVGTests, FittingToAHugePictureStaysWithinTheBound)
{
    CSVGSourceGraphics graphics;
    Containers::CNamedAttributes attributes;
    attributes.SetValue("viewBox", "0 0 40 20");
    graphics.SetSource("<rect width='40' height='8888888820'/>", attributes);
    graphics.SetScale(3.0);
    graphics.FitSizeToSource();
    EXPECT_EQ(graphics.GetSize(), C2DSize(120, 60)); // the view box gives the size
    CSVGSourceGraphics unsized;
    unsized.SetSource("<rect width='40' height='8888888820'/>", Containers::CNamedAttributes());
    unsized.SetScale(2.0);
    // Without attributes the size comes from the rectangle: its height of 8888888820 × 2 does not
    // fit an int, and this margin makes the width about 2e300. Both have to be cut to
    // kMaxBitmapSide while they are still doubles.
    unsized.SetHMargin(1e300);
    unsized.FitSizeToSource();
    EXPECT_EQ(unsized.GetSize(), C2DSize(kMaxBitmapSide, kMaxBitmapSide));
}

TEST_F(SVGTests, HitTestsAndTransparencyFollowTheCachedPicture)
{
    struct SCase
    {
        const char* fill;
        bool hit;
    };
    // Grey 50 misses, 51 hits; white hits; a transparent pixel misses.
    for (const SCase& c : {SCase{"rgb(50,50,50)", false}, SCase{"rgb(51,51,51)", true}, SCase{"white", true}})
    {
        CSVGSourceGraphics graphics;
        Containers::CNamedAttributes attributes;
        graphics.SetSource((std::string("<rect width='10' height='10' fill='") + c.fill + "'/>").c_str(), attributes);
        graphics.SetSize(C2DSize(10, 10));
        // A hit goes by brightness, with the limit itself included: 51 / 255 is 0.2 and hits, 50 /
        // 255 is 0.196 and misses. A bitmap's mask differs here, as it misses at exactly 0.2.
        EXPECT_EQ(graphics.HitTest(C2DPoint(5, 5)), c.hit) << c.fill;
        // Transparency goes by alpha and not by brightness, so the dark square that is missed
        // still counts as opaque.
        EXPECT_FALSE(graphics.IsTransparent()) << c.fill;
    }
    // The rectangle fills the left half. Columns 5 to 9 stay empty, which is enough to make the
    // whole picture transparent.
    CSVGSourceGraphics partial;
    Containers::CNamedAttributes attributes;
    partial.SetSource("<rect width='5' height='10' fill='white'/>", attributes);
    partial.SetSize(C2DSize(10, 10));
    EXPECT_FALSE(partial.HitTest(C2DPoint(7, 5)));
    EXPECT_TRUE(partial.HitTest(C2DPoint(2, 5)));
    EXPECT_TRUE(partial.IsTransparent());
    EXPECT_FALSE(partial.SetOpacity(0.5));
}

} // namespace
} // namespace Velmor::Graphics
