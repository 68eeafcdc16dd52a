/*
 * Exercises picture drawing on small bitmaps whose pixels are known: colour gradients, a catalog
 * of shared pictures, drawers that show a picture or one frame of a strip, and operations that
 * make new bitmaps. Results are read back as premultiplied words from a canvas or from the bitmap
 * itself. Pictures are declared before the catalogs and drawers that refer to them, so they are
 * destroyed after these. Several tests feed missing entries, pictures without pixels and extreme
 * numbers, which need a defined answer too.
 */
#include "GraphicsTestSupport.h"

#include "Velmor/Core/Commands/TArgCommand.h"
#include "Velmor/Graphics/Bitmaps/BitmapOperations.h"
#include "Velmor/Graphics/Images/CImageCatalog.h"
#include "Velmor/Graphics/Images/CImageGraphics.h"
#include "Velmor/Graphics/Images/CMultiImageDrawers.h"
#include "Velmor/Graphics/DrawingHelpers.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"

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

/** A 32-bit picture filled with one opaque colour. */
std::unique_ptr<CDIBBitmap> Picture(int width, int height, uint32_t word = 0xFF204060u)
{
    auto bitmap = std::make_unique<CDIBBitmap>(C2DSize(width, height), 32);
    auto* words = static_cast<uint32_t*>(bitmap->GetPixels());
    for (int i = 0; i < width * height; ++i)
        words[i] = word;
    return bitmap;
}

TEST(ImagesTests, HSVGradientsAreAlwaysDefined)
{
    CHSVColorGradient gradient;
    EXPECT_EQ(gradient.GetColorAt(0.5), (SRGBColor{127, 127, 127}));
    double h, s, v;
    struct SCase
    {
        SRGBColor color;
        double h, s, v;
    };
    // Hue runs from 0 to 6 with red at 0 and blue at 4, saturation from 0 to 1 and value from 0 to
    // 255. For 255, 0, 128 the hue is (0 - 128) / 255 = -0.502, and adding 6 gives 5.498. Grey has
    // no hue and answers 0.
    for (const SCase& c : {SCase{{255, 0, 0}, 0, 1, 255}, SCase{{0, 0, 255}, 4, 1, 255},
                           SCase{{255, 0, 128}, 6 - 128.0 / 255, 1, 255}, SCase{{90, 90, 90}, 0, 0, 90}})
    {
        gradient.SetStartColor(c.color);
        gradient.GetStartHSV(h, s, v);
        EXPECT_DOUBLE_EQ(h, c.h);
        EXPECT_DOUBLE_EQ(s, c.s);
        EXPECT_DOUBLE_EQ(v, c.v);
    }
    // Hue runs straight between the two numbers: from blue at 4 to red at 0 the middle is 2,
    // green, and not the shorter way round through magenta.
    gradient.SetStartColor(SRGBColor{0, 0, 255});
    gradient.SetEndColor(SRGBColor{255, 0, 0});
    EXPECT_EQ(gradient.GetColorAt(0.5), (SRGBColor{0, 255, 0}));
    // Positions outside 0..1 and NaN are clamped; hue 6 is red again.
    EXPECT_EQ(gradient.GetColorAt(7.0), (SRGBColor{255, 0, 0}));
    EXPECT_EQ(gradient.GetColorAt(std::numeric_limits<double>::quiet_NaN()), (SRGBColor{0, 0, 255}));
    // Both ends have hue 5.498, so this checks the way to HSV and back: blue must return as 128,
    // not as 127 through a truncated fraction.
    gradient.SetStartColor(SRGBColor{255, 0, 128});
    gradient.SetEndColor(SRGBColor{255, 0, 128});
    EXPECT_EQ(gradient.GetColorAt(1.0), (SRGBColor{255, 0, 128}));
    // A grey end takes the other end's hue: grey to red passes no other hue.
    gradient.SetStartColor(SRGBColor{128, 128, 128});
    gradient.SetEndColor(SRGBColor{255, 0, 0});
    const SRGBColor middle = gradient.GetColorAt(0.5);
    EXPECT_EQ(middle.g, middle.b);
    EXPECT_GT(middle.r, middle.g);
    double r, g, b;
    gradient.GetUnitColorAt(1.0, r, g, b);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(g, 0.0);
}

TEST(ImagesTests, CatalogsAnswerDefaultsForMissingEntries)
{
    auto picture = Picture(10, 10);
    CImageCatalog catalog(3);
    catalog.SetImage(0, picture.get(), nullptr);
    catalog.SetAlphaImage(2, picture.get(), nullptr, 128);
    // The catalog has slots 0 to 2, so this call is ignored.
    catalog.SetImage(5, picture.get(), nullptr);
    // Slot 1 was not filled: it counts as transparent, measures 0 × 0 and is not hit.
    EXPECT_TRUE(catalog.IsTransparent(1));
    EXPECT_EQ(catalog.GetImageSize(1), C2DSize());
    EXPECT_FALSE(catalog.HitTest(1, C2DPoint(1, 1), C2DPoint(), 0.2));
    EXPECT_FALSE(catalog.IsTransparent(0));
    // The picture itself is opaque; the alpha of 128 given with the slot makes this entry
    // transparent.
    EXPECT_TRUE(catalog.IsTransparent(2));
    EXPECT_TRUE(catalog.HitTest(0, C2DPoint(9, 9), C2DPoint(), 0.2));
    // The picture covers 0 to 9 both ways, so coordinate 10 is already outside.
    EXPECT_FALSE(catalog.HitTest(0, C2DPoint(9, 10), C2DPoint(), 0.2));
    EXPECT_FALSE(catalog.HitTest(0, C2DPoint(10, 9), C2DPoint(), 0.2));
    EXPECT_TRUE(catalog.HaveSameImage(0, 2));
    EXPECT_FALSE(catalog.HaveSameImage(0, 1));
    // One share belongs to the creator and one to each of slots 0 and 2; the ignored index 5 took
    // none.
    EXPECT_EQ(picture->GetShareCount(), 3);
}

TEST(ImagesTests, MasksHitAboveTheThreshold)
{
    auto picture = Picture(2, 1);
    CDIBBitmap mask(C2DSize(2, 1), 8);
    static_cast<uint8_t*>(mask.GetPixels())[0] = 51; // 0.2: not above
    // 52 / 255 is about 0.204, the first byte value above the threshold.
    static_cast<uint8_t*>(mask.GetPixels())[1] = 52;
    CMultiImageDrawer drawer;
    drawer.GetCatalog().SetImagesCount(1);
    drawer.GetCatalog().SetImage(0, picture.get(), &mask);
    EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(drawer.HitTest(C2DPoint(1, 0)));
}

TEST(ImagesTests, FilmStripsPlaceTheirFrames)
{
    // 64 frames of 40 × 40 stacked; frame 10 starts at y = 400.
    auto strip = std::make_unique<CDIBBitmap>(C2DSize(40, 2560), 32);
    // Each pixel holds its frame number in the blue byte, so a word read back tells which frame
    // was drawn: frame 10 gives 0xFF00000A.
    auto* words = static_cast<uint32_t*>(strip->GetPixels());
    for (int y = 0; y < 2560; ++y)
        for (int x = 0; x < 40; ++x)
            words[y * 40 + x] = 0xFF000000u | static_cast<uint32_t>(y / 40);
    CMultiFilmStripDrawer drawer;
    drawer.GetCatalog().SetImagesCount(2);
    drawer.GetCatalog().SetImage(0, strip.get(), nullptr);
    drawer.GetCatalog().SetImage(1, strip.get(), nullptr);
    drawer.SetFrameCount(64);
    drawer.FitSizeToFrames();
    EXPECT_EQ(drawer.GetSize(), C2DSize(40, 40));
    drawer.SetFrameIndex(10);
    Testing::SCanvas canvas(40, 40);
    drawer.Draw(*canvas.surface);
    EXPECT_EQ(canvas.At(0, 0), 0xFF00000Au);
    EXPECT_EQ(canvas.At(39, 39), 0xFF00000Au);

    // Declared after the drawer, because its destructor removes the listener from the drawer's
    // event and needs the drawer alive.
    Testing::CRedrawCounter redraws(drawer);
    drawer.SetImageIndex(1); // the same picture: nothing visible changes
    EXPECT_EQ(redraws.count, 0);
    drawer.SetFrameIndex(11);
    EXPECT_EQ(redraws.count, 1);

    // A frame count from the skin below 1 acts as 1.
    drawer.SetFrameIndex(0);
    // As a single frame the whole strip is shown, so the fitted height is 2560 / 1. A count of 0
    // used as it stands would divide by zero.
    for (int count : {0, -3})
    {
        drawer.SetFrameCount(count);
        drawer.FitSizeToFrames();
        EXPECT_EQ(drawer.GetSize(), C2DSize(40, 2560));
        drawer.Draw(*canvas.surface);
        EXPECT_TRUE(drawer.HitTest(C2DPoint(1, 1)));
    }
}

TEST(ImagesTests, TiledAndStretchedPictures)
{
    auto picture = Picture(30, 20);
    CImageGraphics graphics;
    graphics.SetImage(picture.get(), nullptr);
    graphics.SetSize(C2DSize(100, 50));
    graphics.SetFillMode(1);
    Testing::SCanvas canvas(100, 50);
    graphics.Draw(*canvas.surface);
    // Tiles start at x = 0, 30, 60, 90 and y = 0, 20, 40, so this last pixel lies in a tile cut
    // off at the right and the bottom.
    EXPECT_EQ(canvas.At(99, 49), 0xFF204060u);
    EXPECT_TRUE(graphics.HitTest(C2DPoint(95, 45)));
    graphics.SetFillMode(2);
    // A new canvas, as the pixels left by the tiled drawing would already pass the checks.
    Testing::SCanvas stretched(100, 50);
    graphics.Draw(*stretched.surface);
    // The corners have to keep the full colour: a filter that blended in the transparent outside
    // would lower their alpha.
    EXPECT_EQ(stretched.At(0, 0), 0xFF204060u);
    EXPECT_EQ(stretched.At(99, 49), 0xFF204060u);
    EXPECT_FALSE(graphics.IsTransparent());
}

// A picture that failed to load has no pixels: nothing is drawn, not the previous source.
TEST(ImagesTests, PicturesWithoutPixelsDrawNothing)
{
    Testing::SCanvas canvas(4, 4);
    // Leaves red as the surface's source: code that painted without setting a source of its own
    // would show up as red pixels.
    canvas.surface->GetSource().SetRGB(1, 0, 0);
    CImageGraphics graphics;
    graphics.SetSize(C2DSize(4, 4));
    for (int mode : {0, 1, 2})
    {
        graphics.SetFillMode(mode);
        graphics.Draw(*canvas.surface);
    }
    const CSharedBitmap empty;
    CMultiFilmStripDrawer strip;
    strip.GetCatalog().SetImagesCount(1);
    strip.GetCatalog().SetImage(0, &empty, nullptr);
    strip.SetSize(C2DSize(4, 4));
    strip.Draw(*canvas.surface);
    DrawBitmap(*canvas.surface, empty, C2DRectangle(0, 0, 1, 1), C2DRectangle(0, 0, 4, 4), kFilterBilinear, 1.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.At(x, y), 0u) << x << ", " << y;
}

// Opacities and frame positions come from skins and models: any double is drawn without overflow.
TEST(ImagesTests, OutlandishOpacitiesAndFramesDrawSafely)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto picture = Picture(4, 8);
    Testing::SCanvas canvas(4, 4);
    // NaN fails every ordering comparison, so it can slip through a clamp built from them. No
    // pixel is compared here; the calls just have to return.
    for (double opacity : {nan, std::numeric_limits<double>::infinity(), -1e300, 1e300, 0.5})
    {
        CImageGraphics graphics;
        graphics.SetAlphaImage(picture.get(), nullptr, 200);
        graphics.SetSize(C2DSize(4, 4));
        graphics.SetOpacity(opacity);
        for (int mode : {0, 1, 2})
        {
            graphics.SetFillMode(mode);
            graphics.Draw(*canvas.surface);
        }
        CImageCatalog catalog(1);
        catalog.SetImage(0, picture.get(), nullptr);
        catalog.DrawImage(0, *canvas.surface, C2DRectangle(0, 0, 4, 4), C2DPoint(), opacity);
    }
    CMultiFilmStripDrawer strip;
    strip.GetCatalog().SetImagesCount(1);
    strip.GetCatalog().SetImage(0, picture.get(), nullptr);
    strip.SetFrameCount(2);
    strip.SetSize(C2DSize(4, 4));
    // The strip has two frames of 4 rows, so frame 1 starts at row 4. The extremes times 4 do not
    // fit an int; they must draw without overflow and hit nothing.
    for (int frame : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1})
    {
        strip.SetFrameIndex(frame);
        strip.Draw(*canvas.surface);
        EXPECT_EQ(strip.HitTest(C2DPoint(1, 1)), frame == 1);
    }
}

TEST(ImagesTests, BitmapOperations)
{
    CDIBBitmap source(C2DSize(3, 2), 32);
    std::unique_ptr<IRGBPixelAccess> access(source.CreatePixelAccess());
    access->SetPixel(C2DPoint(1, 1), SRGBColor{200, 100, 50});
    std::unique_ptr<ISharedBitmap> scaled(CreateScaledBitmap(source, 2.0));
    EXPECT_EQ(scaled->GetSize(), C2DSize(6, 4));
    std::unique_ptr<ISharedBitmap> rounded(CreateScaledBitmap(source, 1.25));
    EXPECT_EQ(rounded->GetSize(), C2DSize(4, 3)); // 3.75 and 2.5 rounded half away from zero
    // A width of 3 × 1e9 does not fit an int, so the size has to be judged before it is converted.
    EXPECT_EQ(CreateScaledBitmap(source, 1e9), nullptr);
    EXPECT_EQ(CreateScaledBitmap(source, std::numeric_limits<double>::infinity()), nullptr);

    std::unique_ptr<ISharedBitmap> mask(CreateAlphaMask(source));
    EXPECT_EQ(mask->GetBitsPerPixel(), 8);
    // The mask is white where a pixel was set and black where the source is still cleared. Column
    // 3 is past the last one and answers the default colour.
    EXPECT_EQ(GetPixelColor(*mask, C2DPoint(1, 1)), (SRGBColor{255, 255, 255}));
    EXPECT_EQ(GetPixelColor(*mask, C2DPoint(0, 0)), (SRGBColor{}));
    EXPECT_EQ(GetPixelColor(*mask, C2DPoint(3, 0)), (SRGBColor{}));

    auto white = Picture(3, 2, 0xFFFFFFFFu);
    auto black = Picture(3, 2, 0xFF000000u);
    // The mask gives the alpha: white makes even the cleared pixels opaque black, and black zeroes
    // the colour too, since pixels are premultiplied.
    std::unique_ptr<ISharedBitmap> kept(JoinImageWithMask(source, *white));
    std::unique_ptr<ISharedBitmap> gone(JoinImageWithMask(source, *black));
    const auto* keptWords = static_cast<const uint32_t*>(kept->GetPixels());
    const auto* goneWords = static_cast<const uint32_t*>(gone->GetPixels());
    // Index 4 is (1, 1) in rows of 3, and 200, 100, 50 is C8 64 32 in hexadecimal.
    EXPECT_EQ(keptWords[4], 0xFFC86432u);
    EXPECT_EQ(keptWords[0], 0xFF000000u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(goneWords[i], 0u);
}

} // namespace
} // namespace Velmor::Graphics
