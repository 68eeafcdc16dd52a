/*
 * Drives the picture cache end to end with small PNG and SVG files written to a temporary folder,
 * and checks it through counts, byte totals and pixels. Requests go either straight to the manager
 * or through a proxy, which draws on the same cached pictures but keeps its own budget. A returned
 * bitmap is an owning handle on shared pixels, so the order in which handles, proxies and purges
 * end decides what stays cached. Later tests cover refused files, budgets checked before decoding,
 * and drawables that fetch a picture again at the device's scale.
 */
#include "GraphicsTestSupport.h"

#include "Velmor/Graphics/Images/CGraphicResourcesManager.h"
#include "Velmor/Graphics/Images/ImageFiles.h"
#include "Velmor/Graphics/Drawing/CairoDrawSurface.h"
#include "Velmor/Graphics/Bitmaps/IRGBPixelAccess.h"

#include "Platform/Bitmap/BitmapContext.h"

#include "Support/CTemporaryFolder.h"
#include "Support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

namespace Velmor::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Testing::SPNGFixture;

// Pictures of a skin: an opaque 4 × 2 picture (left half black, right half white), one with a
// transparent pixel, and a mask.
class GraphicResourcesTests : public ::testing::Test
{
protected:
    GraphicResourcesTests()
    {
        // One row is 16 bytes, four RGBA pixels: two of 0,0,0,255 and then two of 255,255,255,255.
        std::vector<uint8_t> row;
        for (int x = 0; x < 4; ++x)
            row.insert(row.end(), {uint8_t(x < 2 ? 0 : 255), uint8_t(x < 2 ? 0 : 255), uint8_t(x < 2 ? 0 : 255), 255});
        Testing::WritePNG(mFolder / "opaque.png", SPNGFixture{4, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {row, row}});
        std::vector<uint8_t> holed = row;
        // Byte 3 is the alpha of the first pixel, and only the first row uses this copy, so
        // exactly one of the eight pixels is transparent.
        holed[3] = 0;
        Testing::WritePNG(mFolder / "holed.png", SPNGFixture{4, 2, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {holed, row}});
    }

    std::string Path(const char* name) { return mFolder / name; }

    Velmor::Testing::CTemporaryFolder mFolder;
    // The framework builds a new fixture for each test, so counts, budgets and remembered failures
    // start afresh. Being declared after the folder, the manager is destroyed before it.
    CGraphicResourcesManager mManager;
};

TEST_F(GraphicResourcesTests, PicturesAreSharedByNameAndScale)
{
    const std::string opaque = Path("opaque.png");
    std::unique_ptr<ISharedBitmap> a(mManager.GetImageBitmap(opaque.c_str(), nullptr, 1.0));
    std::unique_ptr<ISharedBitmap> b(mManager.GetImageBitmap(opaque.c_str(), nullptr, 1.0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPixels(), b->GetPixels());
    // Two handles are out here; the third share is the manager's own, which keeps the picture
    // cached when both are gone.
    EXPECT_EQ(a->GetShareCount(), 3);
    std::unique_ptr<ISharedBitmap> twice(mManager.GetImageBitmap(opaque.c_str(), nullptr, 2.0));
    EXPECT_EQ(twice->GetSize(), C2DSize(8, 4));
    EXPECT_EQ(mManager.GetPictureCount(), 2u);
    // Each scale is an entry of its own at four bytes a pixel: 32 bytes for 4 × 2 plus 128 for 8 ×
    // 4, so 160 in all.
    EXPECT_EQ(mManager.GetPictureMemory(), 4 * 2 * 4 + 8 * 4 * 4);
    // A skin scale of 1000 asks for a picture beyond the bound: null, remembered.
    EXPECT_EQ(mManager.GetImageBitmap(opaque.c_str(), nullptr, 5000.0), nullptr);
}

TEST_F(GraphicResourcesTests, FailuresAreRememberedUntilAForcedPurge)
{
    const std::string later = Path("later.png");
    EXPECT_EQ(mManager.GetImageBitmap(later.c_str(), nullptr, 1.0), nullptr);
    // The file now exists and is valid, so a null from here on can only come from the remembered
    // failure.
    std::filesystem::copy_file(Path("opaque.png"), later);
    EXPECT_EQ(mManager.GetImageBitmap(later.c_str(), nullptr, 1.0), nullptr);
    // An unforced purge keeps remembered failures; only the forced one below makes the manager
    // look at the disk again.
    mManager.PurgeResources(false);
    EXPECT_EQ(mManager.GetImageBitmap(later.c_str(), nullptr, 1.0), nullptr);
    mManager.PurgeResources(true);
    std::unique_ptr<ISharedBitmap> found(mManager.GetImageBitmap(later.c_str(), nullptr, 1.0));
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(mManager.GetImageBitmap(nullptr, nullptr, 1.0), nullptr);
    EXPECT_EQ(mManager.GetImageBitmap("", nullptr, 1.0), nullptr);
}

TEST_F(GraphicResourcesTests, MasksAndJoinedPictures)
{
    const std::string opaque = Path("opaque.png"), holed = Path("holed.png");
    // With every pixel opaque there is no transparency to describe, so the result is null instead
    // of a solid mask.
    EXPECT_EQ(mManager.GetAlphaMaskBitmap(opaque.c_str(), 1.0), nullptr);
    std::unique_ptr<ISharedBitmap> alpha(mManager.GetAlphaMaskBitmap(holed.c_str(), 1.0));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetBitsPerPixel(), 8);
    std::unique_ptr<IRGBPixelAccess> access(alpha->CreatePixelAccess());
    EXPECT_EQ(access->GetPixel(C2DPoint(0, 0)).r, 0);
    // This pixel is black but opaque, so 255 shows that the mask is taken from alpha and not from
    // colour.
    EXPECT_EQ(access->GetPixel(C2DPoint(1, 0)).r, 255);

    // Unlike the alpha mask, this one is made for an opaque picture too.
    std::unique_ptr<ISharedBitmap> grey(mManager.GetMaskBitmap(opaque.c_str(), 1.0));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->GetBitsPerPixel(), 8);

    // Starts as true so that the check for false proves the call wrote to it.
    bool transparent = true;
    const std::string missing = Path("missing.png");
    // When the second picture can't be loaded, the first is returned alone and keeps its own
    // opacity.
    std::unique_ptr<ISharedBitmap> first(mManager.GetJoinedImageBitmap(opaque.c_str(), missing.c_str(), &transparent, 1.0));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(transparent);
    // Taken after both source pictures have been asked for, so the join may add its result and
    // nothing else.
    const size_t pictures = mManager.GetPictureCount();
    std::unique_ptr<ISharedBitmap> joined(mManager.GetJoinedImageBitmap(holed.c_str(), opaque.c_str(), &transparent, 1.0));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(transparent);
    EXPECT_EQ(mManager.GetPictureCount(), pictures + 1);
    // The opaque picture's black half becomes transparent in the joined one.
    const auto* words = static_cast<const uint32_t*>(joined->GetPixels());
    // Pixel 0 lies in the mask's black half and is zero in all four bytes, alpha included; pixel 3
    // lies in the white half and stays opaque white.
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[3], 0xFFFFFFFFu);
}

TEST_F(GraphicResourcesTests, PurgesKeepWhatIsStillShared)
{
    const std::string opaque = Path("opaque.png"), holed = Path("holed.png");
    std::unique_ptr<ISharedBitmap> held(mManager.GetImageBitmap(opaque.c_str(), nullptr, 1.0));
    // The handle is deleted at once, so this picture is left with the manager's share alone, while
    // the other is still held by the test.
    delete mManager.GetImageBitmap(holed.c_str(), nullptr, 1.0);
    EXPECT_EQ(mManager.GetPictureMemory(), 64);
    // The two pictures take 64 bytes, which is under 100, so this purge must free nothing.
    mManager.SetMemoryBudget(100);
    mManager.PurgeIfOverBudget();
    EXPECT_EQ(mManager.GetPictureCount(), 2u);
    // Any picture is over a budget of 0, yet only the unshared one goes: 64 bytes fall to 32.
    mManager.SetMemoryBudget(0);
    mManager.PurgeIfOverBudget();
    EXPECT_EQ(mManager.GetPictureCount(), 1u);
    EXPECT_EQ(mManager.GetPictureMemory(), 32);
    mManager.PurgeResources(true);
    EXPECT_EQ(mManager.GetPictureMemory(), 0);
    // A forced purge drops the manager's entry even for a picture in use, but the pixels live as
    // long as the handle does.
    EXPECT_NE(held->GetPixels(), nullptr);
}

TEST_F(GraphicResourcesTests, ClientProxiesShareTheOwnersPictures)
{
    const std::string opaque = Path("opaque.png");
    {
        // The inner block sets the order of teardown: the handles, declared later, go first, then
        // the client, and only then is the owner's count read.
        CGraphicResourcesManagerProxy client(mManager);
        bool transparent = true;
        std::unique_ptr<ISharedBitmap> a(client.GetImageBitmap(opaque.c_str(), &transparent, 1.0));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(transparent);
        std::unique_ptr<ISharedBitmap> b(client.GetImageBitmap(opaque.c_str(), nullptr, 1.0));
        EXPECT_EQ(a->GetPixels(), b->GetPixels());
        EXPECT_EQ(mManager.GetPictureCount(), 1u);
        std::unique_ptr<ISharedBitmap> share(a->Share());
        // The count belongs to the picture and not to the handle, so both handles report the same
        // number.
        EXPECT_EQ(share->GetShareCount(), a->GetShareCount());
    }
    // The client's teardown freed what only it used, in the owner too.
    EXPECT_EQ(mManager.GetPictureCount(), 0u);
}

// Every hostile file a skin's picture can be, as PNG and SVG, beside its twin: an empty place at
// once, nothing read for it; the twin draws.
TEST_F(GraphicResourcesTests, AHostilePictureFileLeavesItsPlaceEmptyAtOnce)
{
    std::string png, svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'><rect width='4' height='2'/></svg>";
    {
        std::ifstream in(Path("opaque.png"), std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(Path("twin.svg"), std::ios::binary) << svg;
    // Numbering gives each case its own path, so a failure remembered for one file can't answer
    // for the next.
    int index = 0;
    for (const Velmor::Testing::EHostileFile kind : Velmor::Testing::kHostileFiles)
        for (const auto& [extension, start, twin] : {std::tuple{".png", png, Path("opaque.png")},
                                                      std::tuple{".svg", svg, Path("twin.svg")}})
        {
            SCOPED_TRACE(std::string(Velmor::Testing::HostileFileName(kind)) + " " + extension);
            const std::string hostile = Path(("hostile" + std::to_string(index++) + extension).c_str());
            ASSERT_TRUE(Velmor::Testing::MakeHostileFile(kind, hostile, start));
            CGraphicResourcesManagerProxy client(mManager);
            // The 20 seconds only keep a stuck load from hanging the test run; the real limits are
            // the one second and 1 MiB (1 << 20 bytes) checked below.
            const Velmor::Testing::SBoundedRun refused = Velmor::Testing::RunOnThreadWithin(
                std::chrono::seconds(20),
                [&] {
                    // The handle is released inside the callback, and only 1 or 0 leaves it.
                    std::unique_ptr<ISharedBitmap> bitmap(client.GetImageBitmap(hostile.c_str(), nullptr, 1.0));
                    return bitmap != nullptr ? 1 : 0;
                },
                "a hostile picture");
            EXPECT_EQ(refused.result, 0);
            EXPECT_LT(refused.seconds, 1.0);
            EXPECT_LT(refused.allocatedBytes, std::int64_t(1) << 20);
            // The same client is asked again, so a refusal must not spoil its later requests.
            const std::unique_ptr<ISharedBitmap> drawn(client.GetImageBitmap(twin.c_str(), nullptr, 1.0));
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->GetSize(), C2DSize(4, 2));
        }
}

// A client's pictures take at most its budget: a picture past it is refused before it is
// decoded, stays refused for that client, and another client with room still gets it.
TEST_F(GraphicResourcesTests, AClientsPicturesStayWithinItsBudget)
{
    std::vector<std::uint8_t> row(256 * 4, 200);
    std::vector<std::vector<std::uint8_t>> rows(256, row);
    for (const char* name : {"a.png", "b.png", "c.png"})
        Testing::WritePNG(Path(name), SPNGFixture{256, 256, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, rows});
    constexpr std::int64_t kPicture = 256 * 256 * 4;
    CGraphicResourcesManagerProxy skin(mManager);
    // A picture is 262,144 bytes and the budget 655,360. Two pictures leave 131,072, half of what
    // the third needs.
    skin.SetPictureBudget(2 * kPicture + kPicture / 2);
    std::unique_ptr<ISharedBitmap> a(skin.GetImageBitmap(Path("a.png").c_str(), nullptr, 1.0));
    std::unique_ptr<ISharedBitmap> b(skin.GetImageBitmap(Path("b.png").c_str(), nullptr, 1.0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(skin.GetImageBitmap(Path("c.png").c_str(), nullptr, 1.0), nullptr);
    // Refused before decoding: the owner holds no third picture.
    EXPECT_EQ(mManager.GetPictureMemory(), 2 * kPicture);
    // Twice the size counts too, though the owner would only scale what it holds.
    EXPECT_EQ(skin.GetImageBitmap(Path("a.png").c_str(), nullptr, 2.0), nullptr);
    // Neither refusal was charged: the total is still that of the two pictures handed out.
    EXPECT_EQ(skin.GetPictureMemory(), 2 * kPicture);

    // The manager did not remember the refusal as a failed load, or this client would get null as
    // well.
    CGraphicResourcesManagerProxy other(mManager);
    const std::unique_ptr<ISharedBitmap> c(other.GetImageBitmap(Path("c.png").c_str(), nullptr, 1.0));
    EXPECT_NE(c, nullptr);
    // Shared pictures count for each client that shows them.
    CGraphicResourcesManagerProxy small(mManager);
    // The budget is half a picture. The manager already holds a.png, so no decoding would be
    // needed, and it is refused all the same.
    small.SetPictureBudget(kPicture / 2);
    EXPECT_EQ(small.GetImageBitmap(Path("a.png").c_str(), nullptr, 1.0), nullptr);
}

// A skin's build asks the process-wide cache under its budget: past it a picture is refused
// before it is decoded and is not remembered as failed, so the next skin with room gets it.
TEST_F(GraphicResourcesTests, ASkinsBuildDecodesPicturesOnlyWithinItsBudget)
{
    std::vector<std::vector<std::uint8_t>> rows(256, std::vector<std::uint8_t>(256 * 4, 90));
    for (const char* name : {"a.png", "b.png", "c.png"})
        Testing::WritePNG(Path(name), SPNGFixture{256, 256, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, rows});
    constexpr std::int64_t kPicture = 256 * 256 * 4;
    {
        // The budget is never passed to the manager: it applies to the calls made while this
        // object lives, so the requests must stay inside the block.
        const CPictureDecodeBudget skin(2 * kPicture + kPicture / 2);
        const std::unique_ptr<ISharedBitmap> a(mManager.GetImageBitmap(Path("a.png").c_str(), nullptr, 1.0));
        const std::unique_ptr<ISharedBitmap> b(mManager.GetImageBitmap(Path("b.png").c_str(), nullptr, 1.0));
        EXPECT_NE(a, nullptr);
        EXPECT_NE(b, nullptr);
        EXPECT_EQ(mManager.GetImageBitmap(Path("c.png").c_str(), nullptr, 1.0), nullptr);
        EXPECT_TRUE(skin.WasExceeded());
        EXPECT_EQ(mManager.GetPictureMemory(), 2 * kPicture);
    }
    // Created only after the first budget has ended, and kept alive across the request below.
    const CPictureDecodeBudget next(CPictureDecodeBudget::kSkinBudget);
    const std::unique_ptr<ISharedBitmap> c(mManager.GetImageBitmap(Path("c.png").c_str(), nullptr, 1.0));
    EXPECT_NE(c, nullptr);
}

TEST_F(GraphicResourcesTests, ResourceDrawablesRefetchAndHitTestInBitmapPixels)
{
    const std::string opaque = Path("opaque.png");
    std::unique_ptr<I2DGraphics> graphics(mManager.CreateImageGraphics(opaque.c_str(), 1.0, 1.0));
    ASSERT_NE(graphics, nullptr);
    graphics->SetSize(C2DSize(4, 2));
    // The picture counts as opaque although its black half can't be hit, so hit testing here goes
    // by colour and not by alpha.
    EXPECT_FALSE(graphics->IsTransparent());
    EXPECT_FALSE(graphics->HitTest(C2DPoint(0, 0))); // black
    EXPECT_TRUE(graphics->HitTest(C2DPoint(3, 1)));  // white
    // Columns run from 0 to 3, so x = 4 is just outside and misses.
    EXPECT_FALSE(graphics->HitTest(C2DPoint(4, 0)));

    // Drawn at device scale 2 it fetches the picture at twice the scale; points in the drawable's
    // coordinates still find their pixels.
    BitmapContextRef context = CreateFlippedBitmapContext(C2DSize(8, 4), 32);
    // The 4 × 2 drawable now covers all 8 × 4 device pixels, which is what makes it ask for the
    // doubled picture.
    Platform::Bitmap::ScaleCTM(context, 2.0, 2.0);
    {
        // The block ends the surface before the context's pixels are read and the context is
        // freed.
        std::unique_ptr<IAdaptedDrawSurface> surface(CAdaptedCairoSurface::Create(context, 4, 2));
        graphics->Draw(*surface);
    }
    EXPECT_EQ(mManager.GetPictureCount(), 2u);
    // The picture in use is now 8 pixels wide with white from column 4. Point x = 2 maps to column
    // 4 and hits; x = 1 maps to column 2 and misses.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(graphics->HitTest(C2DPoint(x, 1)), x >= 2) << x;
    const auto* words = static_cast<const uint32_t*>(GetBitmapContextData(context));
    EXPECT_EQ(words[0], 0xFF000000u);
    // Index 7 is the last pixel of the first 8-pixel row, in the white half.
    EXPECT_EQ(words[7], 0xFFFFFFFFu);
    // Freed by hand, and only after the last read through words, which points into its memory.
    FreeBitmapContext(context);
    // A file that isn't there gives no drawable at all, not one that draws nothing.
    EXPECT_EQ(mManager.CreateImageGraphics(Path("none.png").c_str(), 1.0, 1.0), nullptr);
}

} // namespace
} // namespace Velmor::Graphics
