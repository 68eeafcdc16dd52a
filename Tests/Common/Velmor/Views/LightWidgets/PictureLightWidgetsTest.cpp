/*
 * Checks that light widgets showing a picture or a drawable own, place, paint and refresh them as
 * asked. The ownership tests build a CGraphicsLightWidget directly and let CWatchedDrawer report
 * through flags in the test what happened when it was deleted. The drawing tests share
 * CPictureScene, which hangs a bitmap widget and a drawer widget on a dark root and shows them
 * through a CLightWidgetAdapter on a headless backend. A test calls the host's Redraw first, then
 * reads pixels from the back buffer, or compares the dirty rectangle that a change left behind.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Views/LightWidgets/CBitmapLightWidget.h"
#include "Velmor/Views/LightWidgets/CGraphicsLightWidget.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"
#include "Velmor/Graphics/Bitmaps/CSharedBitmap.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace Velmor::GUI::LightWidgets
{
namespace
{

/** A coloured area that tells, as it goes, whether anyone still listened to it. */
class CWatchedDrawer : public Graphics::CColorDrawer
{
public:
    // Both flags are held by reference, because they are read after the drawer is gone; they must
    // outlive it.
    CWatchedDrawer(bool& deleted, bool& listenedAtDeletion) : CColorDrawer(200, 40, 40, true), mDeleted(deleted), mListened(listenedAtDeletion) {}
    ~CWatchedDrawer() override
    {
        // The event belongs to the base class, which is destroyed after this body, so it can still
        // be asked for its listeners here.
        mDeleted = true;
        mListened = mRedrawEvent.HasListeners();
    }
    bool IsListened() const { return mRedrawEvent.HasListeners(); }
    void Redraw() { RedrawAll(); }

private:
    bool& mDeleted;
    bool& mListened;
};

/** A 32-bit opaque picture, its left half of one colour and its right half of another, so that
    tiles show. */
std::unique_ptr<Graphics::CDIBBitmap> Picture(int width, int height, std::uint32_t left, std::uint32_t right)
{
    // Rows are filled without padding, width words each. At 24 wide, columns 0 to 11 take the left
    // colour and 12 to 23 the right one; an odd width gives the extra column to the right.
    auto bitmap = std::make_unique<Graphics::CDIBBitmap>(Core::C2DSize(width, height), 32);
    auto* words = static_cast<std::uint32_t*>(bitmap->GetPixels());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words[y * width + x] = x < width / 2 ? left : right;
    return bitmap;
}

TEST(GraphicsLightWidgetTest, AnOwnedDrawableIsDeletedAfterTheWidgetStopsListeningABorrowedOneSurvives)
{
    for (bool owned : {false, true})
    {
        SCOPED_TRACE(owned ? "owned" : "borrowed");
        bool deleted = false;
        bool listenedAtDeletion = false;
        auto* drawer = new CWatchedDrawer(deleted, listenedAtDeletion);
        auto* widget = new CGraphicsLightWidget(drawer, owned);
        EXPECT_EQ(&widget->GetGraphics(), drawer);
        EXPECT_EQ(widget->OwnsGraphics(), owned);
        EXPECT_TRUE(drawer->IsListened()) << "connected at construction";
        drawer->SetSize({30, 20});
        EXPECT_EQ(widget->GetSize(), Core::C2DSize(30, 20));

        // The drawer may be gone after this line, so the checks that follow go through the flags
        // until ownership is known. In the borrowed round its destructor has not run, and
        // listenedAtDeletion still holds its initial false.
        delete widget;
        EXPECT_EQ(deleted, owned);
        EXPECT_FALSE(listenedAtDeletion);
        if (!owned)
        {
            EXPECT_FALSE(drawer->IsListened());
            // A widget still subscribed would be reached here after its deletion.
            drawer->SetSize({40, 10});
            drawer->Redraw();
            delete drawer;
        }
    }
}

TEST(GraphicsLightWidgetTest, ANullDrawableIsRefused)
{
    for (bool owned : {false, true})
        EXPECT_THROW(CGraphicsLightWidget(nullptr, owned), std::invalid_argument);
}

/** A dark root holding a picture widget and a drawable widget, drawn by a headless host. */
struct CPictureScene
{
    CPictureScene()
    {
        root = new CGraphicsLightWidget(new Graphics::CColorDrawer(20, 20, 20, true), true);
        root->GetGraphics().SetSize({160, 80});
        picture = Picture(24, 16, 0xFF3080C0u, 0xFFE0C040u);
        image = new CBitmapLightWidget;
        // The widget gets a plain pointer while the scene keeps the picture in its unique_ptr. The
        // image has to be set before FitSizeToImage, which takes the 24 x 16 size from it.
        image->GetImageGraphics().SetImage(picture.get(), nullptr);
        image->GetImageGraphics().FitSizeToImage();
        image->SetPosition({10, 10});
        root->AddChild(*image, true, nullptr);
        swatch = new CWatchedDrawer(swatchDeleted, swatchListened);
        swatch->SetSize({30, 30});
        auto* canvas = new CGraphicsLightWidget(swatch, true);
        canvas->SetPosition({110, 40});
        root->AddChild(*canvas, true, nullptr);
        host = std::make_unique<CLightWidgetAdapter>(backend, root, true);
        host->Create({0, 0});
    }

    std::uint32_t Pixel(int x, int y)
    {
        // Cairo may hold back drawing until the flush, so the data is read after it. The stride
        // counts bytes, hence the row is found on a byte pointer and only then indexed in 32-bit
        // pixels. The mask drops the alpha byte, so expected colours are written as plain RGB.
        cairo_surface_t* buffer = backend.GetBackBuffer(host->GetWindow());
        cairo_surface_flush(buffer);
        const unsigned char* row = cairo_image_surface_get_data(buffer) + y * cairo_image_surface_get_stride(buffer);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    }

    void Screenshot(const char* name)
    {
        // Writes a picture only when the environment variable names a folder; an ordinary run
        // leaves no files.
        if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
            Private::WriteBackBufferToPNGFile(backend, host->GetWindow(), (std::string(folder) + "/" + name + ".png").c_str());
    }

    // Members are destroyed from the last to the first: the host goes before the picture and the
    // backend it draws with, so keep it declared after them.
    Platform::HeadlessGUI::CHeadlessBackend backend;
    bool swatchDeleted = false;
    bool swatchListened = false;
    std::unique_ptr<Graphics::CDIBBitmap> picture;
    CGraphicsLightWidget* root = nullptr;
    CBitmapLightWidget* image = nullptr;
    CWatchedDrawer* swatch = nullptr;
    std::unique_ptr<CLightWidgetAdapter> host;
};

TEST(BitmapLightWidgetTest, ThePictureAndTheGivenDrawableAreDrawnInTheirPlaces)
{
    CPictureScene scene;
    EXPECT_EQ(scene.image->GetRectangle(), Core::C2DRectangle(10, 10, 24, 16)) << "sized to the picture";
    ASSERT_TRUE(scene.host->Redraw());
    // The picture covers x 10 to 33 and y 10 to 25, so these three probes are its first pixel, its
    // last pixel and the first column beyond it.
    EXPECT_EQ(scene.Pixel(10, 10), 0x3080C0u);
    EXPECT_EQ(scene.Pixel(33, 25), 0xE0C040u);
    EXPECT_EQ(scene.Pixel(34, 10), 0x141414u) << "nothing beyond the picture";
    // The swatch starts at x 110: 125 is inside it and 109 is the column just before. 0xC82828 is
    // the drawer's 200, 40, 40 and 0x141414 the root's 20, 20, 20.
    EXPECT_EQ(scene.Pixel(125, 55), 0xC82828u);
    EXPECT_EQ(scene.Pixel(109, 55), 0x141414u);
    scene.Screenshot("picture-light-widgets");
}

TEST(BitmapLightWidgetTest, TheDrawablesRedrawsAndResizesReachTheHost)
{
    CPictureScene scene;
    ASSERT_TRUE(scene.host->Redraw());
    // Starting from an empty dirty rectangle ties what appears later to the change under test;
    // each further Redraw below clears it again.
    EXPECT_EQ(scene.host->GetDirtyRectangle(), Core::C2DRectangle());

    // Tiling over a larger area: the widget grows and redraws there.
    scene.image->GetImageGraphics().SetSize({60, 30});
    EXPECT_EQ(scene.host->GetDirtyRectangle(), Core::C2DRectangle(10, 10, 60, 30));
    ASSERT_TRUE(scene.host->Redraw());
    EXPECT_EQ(scene.Pixel(60, 30), 0x141414u) << "shown normally, the picture covers its own size only";
    scene.image->GetImageGraphics().SetFillMode(1);
    EXPECT_EQ(scene.host->GetDirtyRectangle(), Core::C2DRectangle(10, 10, 60, 30)) << "the fill mode change redraws";
    ASSERT_TRUE(scene.host->Redraw());
    // Tiles start at the widget's corner. Pixel 60 is 50 columns in, and 50 mod 24 = 2 falls in
    // the left colour; pixel 50 is 40 in, and 40 mod 24 = 16 falls in the right one.
    EXPECT_EQ(scene.Pixel(60, 30), 0x3080C0u) << "tiled";
    EXPECT_EQ(scene.Pixel(50, 30), 0xE0C040u);
    scene.Screenshot("picture-light-widget-tiled");

    // The drawer reports its redraw in its own terms; the host must see it moved to the widget's
    // position, 110, 40.
    scene.swatch->Redraw();
    EXPECT_EQ(scene.host->GetDirtyRectangle(), Core::C2DRectangle(110, 40, 30, 30));
}

} // namespace
} // namespace Velmor::GUI::LightWidgets
