/*
 * Checks the cairo-backed draw surface through the numbers it hands to cairo and the pixels that
 * come out. Most tests draw on a small canvas and compare its premultiplied ARGB words; others
 * fetch the underlying cairo context by interface query to read its matrix, source or status.
 * Transforms, clips, paths and sources are state of the surface that carries over from call to
 * call, so a test that needs a clean start takes a new canvas. The last tests wrap a native
 * context owned by the caller and check scale, bounds and hand-over.
 */
#include "Common/Velmor/Graphics/GraphicsTestSupport.h"

#include "Velmor/Graphics/Drawing/CairoDrawSurface.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Drawing/IDrawClipping.h"
#include "Velmor/Graphics/Drawing/IDrawPath.h"
#include "Velmor/Graphics/Drawing/IDrawPattern.h"
#include "Velmor/Graphics/Drawing/IDrawPatternFactory.h"
#include "Velmor/Graphics/Drawing/IDrawPatternSelect.h"
#include "Velmor/Graphics/Drawing/IDrawSettings.h"
#include "Velmor/Graphics/Drawing/IDrawTransform.h"
#include "Velmor/Graphics/Drawing/IGradientDrawPattern.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"

#include "Platform/Bitmap/BitmapContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmor::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Testing::SCanvas;

// Reads the matrix from the cairo context itself, so a test sees what cairo will use. The surface
// must answer the cairo context query, as the result isn't checked for null.
cairo_matrix_t MatrixOf(IDrawSurface& surface)
{
    cairo_matrix_t m;
    cairo_get_matrix(static_cast<cairo_t*>(surface.QueryInterface(kCairoContextInterfaceId)), &m);
    return m;
}

TEST(CairoDrawSurfaceTests, InterfaceQueriesAnswerTheirObjects)
{
    SCanvas canvas(4, 4);
    IDrawSurface& s = *canvas.surface;
    EXPECT_EQ(s.QueryInterface(nullptr), nullptr);
    EXPECT_EQ(s.QueryInterface("{00000000-0000-0000-0000-000000000000}"), nullptr);
    EXPECT_NE(s.QueryInterface(kCairoContextInterfaceId), nullptr);
    EXPECT_EQ(s.QueryInterface(kNativeContextInterfaceId), canvas.bitmap.GetNativeHandle());
    // Asking twice must give the same object, and that object shows the canvas's own pixels rather
    // than a copy.
    void* target = s.QueryInterface(kTargetBitmapInterfaceId);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(s.QueryInterface(kTargetBitmapInterfaceId), target);
    EXPECT_EQ(static_cast<IBitmap*>(target)->GetPixels(), canvas.bitmap.GetPixels());
    double x = 0, y = 0;
    s.GetDeviceScale(x, y);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
}

TEST(CairoDrawSurfaceTests, QuarterTurnsAreExactMatrices)
{
    struct SCase
    {
        double angle;
        cairo_matrix_t expected;
    };
    // The first four numbers are xx, yx, xy, yy; at 90 degrees (1, 0) therefore maps to (0, 1).
    // Whole turns drop out, so -270 equals 90 and -720 equals 0. The comparison is exact on
    // purpose: a cosine of 90 degrees computed in floating point is about 6e-17, not 0, and would
    // blur edges that should fall on pixel borders.
    const SCase cases[] = {
        {90, {0, 1, -1, 0, 0, 0}},   {-270, {0, 1, -1, 0, 0, 0}}, {180, {-1, 0, 0, -1, 0, 0}},
        {270, {0, -1, 1, 0, 0, 0}},  {360, {1, 0, 0, 1, 0, 0}},   {0, {1, 0, 0, 1, 0, 0}},
        {-720, {1, 0, 0, 1, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        // Rotations accumulate, so each angle needs a fresh surface.
        SCanvas canvas(2, 2);
        canvas.surface->GetTransform().Rotate(c.angle);
        const cairo_matrix_t m = MatrixOf(*canvas.surface);
        EXPECT_EQ(m.xx, c.expected.xx) << c.angle;
        EXPECT_EQ(m.yx, c.expected.yx) << c.angle;
        EXPECT_EQ(m.xy, c.expected.xy) << c.angle;
        EXPECT_EQ(m.yy, c.expected.yy) << c.angle;
    }
    SCanvas canvas(2, 2);
    // Other angles go through trigonometry, so only closeness can be asked for.
    canvas.surface->GetTransform().Rotate(45);
    EXPECT_NEAR(MatrixOf(*canvas.surface).xx, std::sqrt(0.5), 1e-12);
}

TEST(CairoDrawSurfaceTests, PathAndClipExtents)
{
    SCanvas canvas(100, 100);
    IDrawSurface& s = *canvas.surface;
    s.GetPath().Rectangle(10, 20, 30, 40);
    double x1, y1, x2, y2;
    s.GetPath().GetExtents(x1, y1, x2, y2);
    // Path extents are two corners (10 + 30 = 40, 20 + 40 = 60), while the clip extents below are
    // an origin and a size.
    EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{10, 20, 40, 60}));
    s.ClipWithPath();
    EXPECT_EQ(s.GetClipping().GetClipExtents(), Core::C2DDoubleRectangle(10, 20, 30, 40));
    EXPECT_TRUE(s.GetClipping().IsInClip(11, 21));
    EXPECT_FALSE(s.GetClipping().IsInClip(5, 5));

    // Cleared so that the extents below can only be the arc's.
    s.GetPath().Clear();
    // Angles are in degrees and, with y pointing down, run clockwise from the right: the quarter
    // goes from (60, 50) to (50, 60).
    s.GetPath().Arc(50, 50, 10, 0, 90);
    s.GetPath().GetExtents(x1, y1, x2, y2);
    EXPECT_NEAR(x1, 50, 1e-9);
    EXPECT_NEAR(y1, 50, 1e-9);
    EXPECT_NEAR(x2, 60, 1e-9);
    EXPECT_NEAR(y2, 60, 1e-9);
}

TEST(CairoDrawSurfaceTests, GetClipRectangleRoundsOutwardInSize)
{
    SCanvas canvas(20, 20);
    IDrawSurface& s = *canvas.surface;
    s.GetPath().Rectangle(0.5, 0.5, 9.2, 9.0);
    s.ClipWithPath();
    // The origin 0.5 goes down to 0 and the size is rounded up by itself: 9.2 becomes 10 and 9.0
    // stays 9. The far edge isn't considered, so the bottom at 9.5 doesn't add a tenth row.
    EXPECT_EQ(GetClipRectangle(s), C2DRectangle(0, 0, 10, 9));
    EXPECT_FALSE(IsClipEmpty(s));
    // Clips intersect and never widen. The first one ends at 9.7, so nothing is left of a
    // rectangle that starts at 15.
    ClipToRectangle(s, C2DRectangle(15, 15, 3, 3));
    EXPECT_TRUE(IsClipEmpty(s));
}

// Integer rectangles cover exactly their pixels; a one-wide stroke the outermost ring.
TEST(CairoDrawSurfaceTests, IntegerRectanglesCoverExactlyTheirPixels)
{
    SCanvas canvas(12, 10);
    IDrawSurface& s = *canvas.surface;
    const C2DRectangle filled(1, 2, 4, 3);
    SelectSourceColor(s, 0, 0, 0, 1.0);
    FillRectangle(s, filled);
    // This frame covers columns 6 to 10 and rows 1 to 6; its stroke has to stay inside them, on
    // the outermost pixels.
    const C2DRectangle framed(6, 1, 5, 6);
    s.GetSettings().SetLineWidth(1.0);
    StrokeRectangle(s, framed);
    canvas.Snapshot("rectangles");
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const bool inFill = x >= 1 && x < 5 && y >= 2 && y < 5;
            const bool inFrame = x >= 6 && x < 11 && y >= 1 && y < 7;
            const bool onRing = inFrame && (x == 6 || x == 10 || y == 1 || y == 6);
            // Empty pixels are compared as well, so any antialiased spill beside the fill or the
            // ring fails the test.
            EXPECT_EQ(canvas.At(x, y), inFill || onRing ? Testing::kOpaqueBlack : 0u) << x << ", " << y;
        }
}

TEST(CairoDrawSurfaceTests, IntegerLinesRunThroughPixelCentres)
{
    SCanvas canvas(12, 12);
    IDrawSurface& s = *canvas.surface;
    double x1, y1, x2, y2;
    DrawLine(s, C2DPoint(0, 5), C2DPoint(10, 5));
    s.GetPath().GetExtents(x1, y1, x2, y2);
    // The row is moved to its pixel centre, 5.5, and the far end to 10.5. The extents are read
    // after drawing, so DrawLine leaves its path in place; the second line's extents don't include
    // the first, so it also starts a new one.
    EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{0, 5.5, 10.5, 5.5}));
    DrawLine(s, C2DPoint(5, 0), C2DPoint(5, 10));
    s.GetPath().GetExtents(x1, y1, x2, y2);
    EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{5.5, 0.5, 5.5, 10.5}));
}

TEST(CairoDrawSurfaceTests, SourceColoursAreBytesOverTwoFiftyFive)
{
    SCanvas canvas(1, 1);
    IDrawSurface& s = *canvas.surface;
    cairo_t* cr = static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId));
    double r, g, b, a;
    // An alpha above 1 must read back as 1.0, just like full opacity.
    for (double alpha : {1.0, 1.5})
    {
        SelectSourceColor(s, 255, 0, 128, alpha);
        cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
        EXPECT_EQ(r, 1.0);
        EXPECT_EQ(a, 1.0);
        // The expected value repeats the arithmetic in float, multiplying by the reciprocal before
        // widening. 128 / 255.0 computed in double differs in the last digits and would fail this
        // exact comparison.
        EXPECT_EQ(b, static_cast<double>(static_cast<float>(128 * (1.0f / 255.0f))));
    }
    // Just below 1 must stay as it is and not be taken for opaque.
    SelectSourceColor(s, 255, 0, 0, 0.999);
    cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
    EXPECT_EQ(a, 0.999);
}

// A bitmap drawn at twice its size against a per-pixel bilinear copy of it.
TEST(CairoDrawSurfaceTests, ABitmapScaledByTwoIsBilinear)
{
    CDIBBitmap source(C2DSize(4, 4), 32);
    std::unique_ptr<IRGBPixelAccess> access(source.CreatePixelAccess());
    // Red grows with x and green with y, so a mix-up of the axes shows; blue is constant. The
    // largest value, 3 × 80 = 240, still fits a byte.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            access->SetPixel(C2DPoint(x, y), SRGBColor{static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 80), 40});
    SCanvas canvas(8, 8);
    DrawBitmap(*canvas.surface, source, C2DRectangle(0, 0, 4, 4), C2DRectangle(0, 0, 8, 8), kFilterBilinear, 1.0);
    canvas.Snapshot("scaled");
    auto sample = [&](double u, double v, int shift) {
        // Padded edges: coordinates clamp to the outer pixel centres.
        u = std::clamp(u, 0.0, 3.0);
        v = std::clamp(v, 0.0, 3.0);
        const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
        // At the clamped maximum of 3 the right or lower neighbour would be column or row 4,
        // outside the bitmap. Its weight is 0 there, but it is still read, so the index is
        // limited.
        const int x1 = std::min(x0 + 1, 3), y1 = std::min(y0 + 1, 3);
        const double fx = u - x0, fy = v - y0;
        auto c = [&](int x, int y) {
            const SRGBColor p = access->GetPixel(C2DPoint(x, y));
            // The shift that takes a channel out of the canvas word also chooses it here: 16 is
            // red, 8 green and 0 blue.
            return static_cast<double>(shift == 16 ? p.r : shift == 8 ? p.g : p.b);
        };
        return (c(x0, y0) * (1 - fx) + c(x1, y0) * fx) * (1 - fy) + (c(x0, y1) * (1 - fx) + c(x1, y1) * fx) * fy;
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint32_t word = canvas.At(x, y);
            // Full alpha up to the border shows that the edges are padded and not blended with
            // transparency.
            EXPECT_EQ(word >> 24, 255u);
            for (int shift : {16, 8, 0})
            {
                // Maps the centre of a target pixel back to the source. For x = 3, 3.5 / 2 - 0.5 =
                // 1.25, so red is 0.75 × 80 + 0.25 × 160 = 100. For x = 0 the result is -0.25,
                // which sample clamps to 0. One level of difference is allowed for rounding.
                const double expected = sample((x + 0.5) / 2 - 0.5, (y + 0.5) / 2 - 0.5, shift);
                EXPECT_NEAR(static_cast<double>((word >> shift) & 0xFF), expected, 1.0) << x << ", " << y;
            }
        }
}

TEST(CairoDrawSurfaceTests, QuarterTurnsMovePixelsExactly)
{
    SCanvas canvas(6, 6);
    IDrawSurface& s = *canvas.surface;
    // The order matters: translating first puts the centre of the turn at (3, 3). The unit square
    // at (1, 0) turns into x from -1 to 0 and y from 1 to 2, which lands on pixel (2, 4).
    s.GetTransform().Translate(3, 3);
    s.GetTransform().Rotate(90);
    SelectSourceColor(s, 0, 0, 0, 1.0);
    FillRectangle(s, C2DRectangle(1, 0, 1, 1)); // (1, 0) lands on (0, 1) of the translated space
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(canvas.At(x, y), x == 2 && y == 4 ? Testing::kOpaqueBlack : 0u) << x << ", " << y;
}

TEST(CairoDrawSurfaceTests, OpacityAndMasksArePremultiplied)
{
    SCanvas canvas(3, 1);
    IDrawSurface& s = *canvas.surface;
    s.GetSource().SetRGB(1.0, 0.0, 0.0);
    // Limits the half-transparent paint to the first pixel, so the second one proves that the clip
    // holds.
    ClipToRectangle(s, C2DRectangle(0, 0, 1, 1));
    s.PaintWithAlpha(0.5);
    s.SaveState();
    s.RestoreState();

    SCanvas masked(2, 1);
    CDIBBitmap mask(C2DSize(2, 1), 8);
    static_cast<uint8_t*>(mask.GetPixels())[0] = 64;
    static_cast<uint8_t*>(mask.GetPixels())[1] = 255;
    masked.surface->GetSource().SetRGB(0.0, 0.0, 1.0);
    // Nearest sampling keeps the two mask bytes apart; a blending filter could mix 64 and 255.
    masked.surface->GetMask().SetBitmap(mask, 0, 0, kExtendNone, kFilterNearest);
    masked.surface->PaintWithMask();
    EXPECT_EQ(canvas.At(0, 0), 0x80800000u);
    EXPECT_EQ(canvas.At(1, 0), 0u);
    // A mask value of 64 scales alpha and blue alike, giving 0x40 in both; 255 leaves the source
    // at full strength.
    EXPECT_EQ(masked.At(0, 0), 0x40000040u);
    EXPECT_EQ(masked.At(1, 0), 0xFF0000FFu);

    // Without a mask, PaintWithMask paints.
    SCanvas plain(1, 1);
    plain.surface->GetSource().SetRGB(0, 1, 0);
    plain.surface->PaintWithMask();
    EXPECT_EQ(plain.At(0, 0), 0xFF00FF00u);
}

TEST(CairoDrawSurfaceTests, PatternsReleasedAfterUseLeaveTheSourceInPlace)
{
    SCanvas canvas(10, 1);
    IDrawSurface& s = *canvas.surface;
    {
        std::unique_ptr<IGradientDrawPattern> gradient(s.GetPatterns().NewLinearGradient(0, 0, 10, 0));
        ASSERT_NE(gradient, nullptr);
        gradient->AddColorStopRGB(0, 0, 0, 0);
        gradient->AddColorStopRGB(1, 1, 1, 1);
        // The gradient object is destroyed at the end of this block, before Paint, so the
        // surface's source must keep the pattern alive by itself.
        gradient->SelectAsSource();
    }
    s.Paint();
    // Pixel centres lie at 5% and 95% of the gradient, about 13 and 242, so the limits leave room
    // for rounding.
    EXPECT_LT((canvas.At(0, 0) >> 16) & 0xFF, 30u);
    EXPECT_GT((canvas.At(9, 0) >> 16) & 0xFF, 225u);
    // Until PopGroup, drawing goes to a separate layer. The layer comes back as a pattern that the
    // caller owns, and like the gradient it must stay usable as the source after its object is
    // released.
    s.PushGroup();
    s.GetSource().SetRGB(1, 0, 0);
    s.Paint();
    std::unique_ptr<IDrawPattern> group(s.PopGroup());
    ASSERT_NE(group, nullptr);
    group->SelectAsSource();
    group.reset();
    s.Paint();
    EXPECT_EQ(canvas.At(5, 0), 0xFFFF0000u);
}

// One non-finite number must not put the context in its error state and lose the frame.
TEST(CairoDrawSurfaceTests, NonFiniteArgumentsAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SCanvas canvas(4, 4);
    IDrawSurface& s = *canvas.surface;
    IDrawPath& p = s.GetPath();
    p.MoveTo(nan, 0);
    p.LineTo(0, inf);
    p.CurveTo(0, 0, nan, 0, 0, 0);
    p.Rectangle(0, 0, inf, 1);
    p.Arc(0, 0, nan, 0, 90);
    // The earlier calls were ignored, so there is no current point, and a relative line without
    // one would be an error to cairo in itself. The call has to be dropped before it reaches
    // cairo.
    p.RelLineTo(nan, 1);
    s.GetTransform().Translate(nan, 0);
    s.GetTransform().Scale(inf, 1);
    s.GetTransform().Rotate(nan);
    s.GetSettings().SetLineWidth(nan);
    s.GetSource().SetRGB(nan, 0, 0);
    s.PaintWithAlpha(nan);
    cairo_t* cr = static_cast<cairo_t*>(s.QueryInterface(kCairoContextInterfaceId));
    // A cairo error is sticky: once set, later drawing on that context does nothing.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    SelectSourceColor(s, 0, 0, 0, 1.0);
    // Proves that drawing still works and that the bad translation, scale and rotation left no
    // trace: the square lands exactly on (1, 1).
    FillRectangle(s, C2DRectangle(1, 1, 1, 1));
    EXPECT_EQ(canvas.At(1, 1), Testing::kOpaqueBlack);
}

// 8- and 16-bit bitmaps draw through an ARGB32 copy written back in their own format.
TEST(CairoDrawSurfaceTests, GreyAndRGB555BitmapsAreDrawnInto)
{
    for (int depth : {8, 16})
    {
        CDIBBitmap bitmap(C2DSize(4, 2), depth);
        {
            // The surface lives only in this block, because the pixels are read from the bitmap
            // itself, after the copy has been written back.
            std::unique_ptr<IDrawSurface> s(bitmap.CreateDrawSurface());
            ASSERT_NE(s, nullptr);
            SelectSourceColor(*s, 200, 100, 50, 1.0);
            FillRectangle(*s, C2DRectangle(1, 0, 2, 1));
        }
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        // With five bits a channel, 100 becomes 12 × 8 = 96 and 50 becomes 6 × 8 = 48, while 200
        // is 25 × 8 and survives unchanged.
        const SRGBColor expected = depth == 8 ? SRGBColor{112, 112, 112} : SRGBColor{200, 96, 48};
        EXPECT_EQ(access->GetPixel(C2DPoint(1, 0)), expected) << depth;
        EXPECT_EQ(access->GetPixel(C2DPoint(2, 0)), expected) << depth;
        EXPECT_EQ(access->GetPixel(C2DPoint(0, 0)), SRGBColor{}) << depth;
        EXPECT_EQ(access->GetPixel(C2DPoint(1, 1)), SRGBColor{}) << depth;
    }
}

TEST(CairoDrawSurfaceTests, AnUnflippedContextHasItsOriginBottomLeft)
{
    BitmapContextRef context = CreateBitmapContext(C2DSize(2, 2), 32);
    CBitmap bitmap(context);
    {
        std::unique_ptr<IDrawSurface> s(bitmap.CreateDrawSurface());
        s->GetSource().SetRGB(0, 0, 0);
        FillRectangle(*s, C2DRectangle(0, 0, 1, 1));
    }
    const auto* words = static_cast<const uint32_t*>(bitmap.GetPixels());
    // Memory starts with the top row. The square at (0, 0) appears in the second row, at index 1 ×
    // 2 + 0 = 2, so y grows upwards in this context.
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[2], Testing::kOpaqueBlack); // bottom row, left
}

TEST(CairoDrawSurfaceTests, AnAdaptedSurfaceTurnsTheNativeScaleIntoDeviceScale)
{
    BitmapContextRef context = CreateFlippedBitmapContext(C2DSize(200, 100), 32);
    Platform::Bitmap::ScaleCTM(context, 2.0, 2.0);
    // The size is given in units of the scaled space: 100 × 50 at a scale of 2 fills the 200 × 100
    // pixels.
    IAdaptedDrawSurface* surface = CAdaptedCairoSurface::Create(context, 100, 50);
    ASSERT_NE(surface, nullptr);
    double x = 0, y = 0;
    surface->GetDeviceScale(x, y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 2.0);
    surface->GetSource().SetRGB(0, 0, 0);
    FillRectangle(*surface, C2DRectangle(99, 49, 1, 1));
    // Detach hands the context back once. After that the surface answers null and a scale of 0,
    // and deleting it leaves the context to the test, which still reads and frees it.
    EXPECT_EQ(surface->Detach(), context);
    EXPECT_EQ(surface->Detach(), nullptr);
    surface->GetDeviceScale(x, y);
    EXPECT_EQ(x, 0.0);
    delete surface;
    const auto* words = static_cast<const uint32_t*>(GetBitmapContextData(context));
    // The unit square at (99, 49) covers device columns 198 and 199 and rows 98 and 99. This is
    // its last pixel, and (197, 97) lies just outside its corner.
    EXPECT_EQ(words[199 * 1 + 99 * 200], Testing::kOpaqueBlack);
    EXPECT_EQ(words[197 + 97 * 200], 0u);
    EXPECT_EQ(CAdaptedCairoSurface::Create(nullptr, 10, 10), nullptr);
    FreeBitmapContext(context);
}

// A view draws inside its own size; a negative side comes from the clip box of its context.
TEST(CairoDrawSurfaceTests, AnAdaptedSurfaceStaysInsideTheViewsSize)
{
    BitmapContextRef context = CreateFlippedBitmapContext(C2DSize(200, 100), 32);
    Platform::Bitmap::ScaleCTM(context, 2.0, 2.0);
    // The clip is set after scaling, so its height of 30 covers 60 device rows.
    Platform::Bitmap::ClipToRect(context, Platform::Bitmap::SRect{0, 0, 100, 30});
    {
        // The width 40 is taken as given, while the height -1 is replaced by the clip's 30.
        std::unique_ptr<IAdaptedDrawSurface> surface(CAdaptedCairoSurface::Create(context, 40, -1));
        ASSERT_NE(surface, nullptr);
        surface->GetSource().SetRGB(0, 0, 0);
        surface->Paint();
        EXPECT_EQ(GetClipRectangle(*surface), C2DRectangle(0, 0, 40, 30));
    }
    const auto* words = static_cast<const uint32_t*>(GetBitmapContextData(context));
    // 40 × 30 units are 80 × 60 device pixels, so (79, 59) is the last one painted, and its
    // neighbours to the right and below stay empty. The surface went away without Detach, yet the
    // context is still readable and is freed here.
    EXPECT_EQ(words[59 * 200 + 79], Testing::kOpaqueBlack);
    EXPECT_EQ(words[59 * 200 + 80], 0u);
    EXPECT_EQ(words[60 * 200 + 79], 0u);
    FreeBitmapContext(context);
}

} // namespace
} // namespace Velmor::Graphics
