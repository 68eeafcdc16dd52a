/*
 * Tests how a text label paints and which area it marks for redrawing when its text changes its
 * size. A scene puts a self-sizing label on a coloured root inside a host with a headless backend,
 * and the tests read single pixels from the backend's cairo buffer. Pixels are current only after
 * the host's Redraw(), while the label's rectangle and the host's dirty rectangle are read
 * straight after a text change, before the next redraw.
 */
#include "Platform/HeadlessGUI/CHeadlessBackend.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/Views/LightWidgets/CTextLightWidget.h"
#include "Velmor/GUI/Private/IGUIBackend.h"
#include "Velmor/GUI/Private/Screenshots.h"
#include "Velmor/Graphics/C2DGraphicsBase.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace Velmor::GUI::LightWidgets
{
namespace
{

/** A plain coloured root so that a transparent label shows what lies beneath it. */
class CBackground : public CLightWidget
{
public:
    // As a pixel this colour is 0x1E5AA0 (30 = 0x1E, 90 = 0x5A, 160 = 0xA0), the value the tests
    // look for wherever the background shows.
    explicit CBackground(Core::C2DSize size) : mDrawer(30, 90, 160, true)
    {
        mDrawer.SetSize(size);
        ConnectGraphics();
    }
    ~CBackground() override { DisconnectGraphics(); }
    Graphics::I2DGraphics& GetGraphics() override { return mDrawer; }

private:
    Graphics::CColorDrawer mDrawer;
};

struct CLabelScene
{
    explicit CLabelScene(bool transparent)
    {
        root = new CBackground({240, 60});
        label = new CTextLightWidget(transparent);
        // The label's size then follows its text, so the tests set only a position and ask
        // GetRectangle() for the rest.
        label->GetDrawer().SetAutoSize(true);
        label->GetText().SetValue("Drive");
        label->SetPosition({10, 10});
        root->AddChild(*label, true, nullptr);
        host = std::make_unique<CLightWidgetAdapter>(backend, root, true);
        host->Create({0, 0});
    }

    std::uint32_t Pixel(int x, int y)
    {
        cairo_surface_t* buffer = backend.GetBackBuffer(host->GetWindow());
        // Cairo requires a flush before the pixels of a surface are read directly.
        cairo_surface_flush(buffer);
        // The stride counts bytes, so the row is found with a byte pointer before the cast to
        // 32-bit pixels.
        const unsigned char* row = cairo_image_surface_get_data(buffer) + y * cairo_image_surface_get_stride(buffer);
        // The mask drops the top byte, so colours compare as 0xRRGGBB.
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    }

    Platform::HeadlessGUI::CHeadlessBackend backend;
    CBackground* root = nullptr;
    CTextLightWidget* label = nullptr;
    std::unique_ptr<CLightWidgetAdapter> host;
};

// Counts pixels whose blue and red are both below 0x40. Neither the white label box nor the
// background, with its blue of 0xA0, passes, so only dark text is counted. Text edges blended to a
// lighter shade are left out.
int CountDarkPixels(CLabelScene& scene, const Core::C2DRectangle& area)
{
    int dark = 0;
    for (int y = area.origin.y; y < area.origin.y + area.size.height; ++y)
        for (int x = area.origin.x; x < area.origin.x + area.size.width; ++x)
            if ((scene.Pixel(x, y) & 0xFF) < 0x40 && ((scene.Pixel(x, y) >> 16) & 0xFF) < 0x40)
                ++dark;
    return dark;
}

TEST(TextLightWidgetTest, OpaqueLabelsFillTheControlBackgroundTransparentOnesOnlyDrawText)
{
    for (bool transparent : {false, true})
    {
        SCOPED_TRACE(transparent ? "transparent" : "opaque");
        CLabelScene scene(transparent);
        const Core::C2DRectangle area = scene.label->GetRectangle();
        ASSERT_GT(area.size.width, 10);
        ASSERT_GT(area.size.height, 5);
        ASSERT_TRUE(scene.host->Redraw());
        // A corner of the label box holds no glyph.
        EXPECT_EQ(scene.Pixel(area.origin.x, area.origin.y), transparent ? 0x1E5AA0u : 0xFFFFFFu);
        EXPECT_GT(CountDarkPixels(scene, area), 10) << "black text is drawn";
        EXPECT_EQ(scene.Pixel(area.origin.x + area.size.width + 2, area.origin.y), 0x1E5AA0u) << "nothing outside";
        // Writes a picture of both variants when the environment variable names a folder; the
        // checks do not depend on it.
        if (const char* folder = std::getenv("VELMOR_SCREENSHOTS"))
            Private::WriteBackBufferToPNGFile(scene.backend, scene.host->GetWindow(),
                                              (std::string(folder) + "/text-label-" + (transparent ? "clear" : "opaque") + ".png").c_str());
    }
}

TEST(TextLightWidgetTest, ASelfSizingTextInvalidatesItsOldAndNewArea)
{
    CLabelScene scene(false);
    // Redrawing first means that the dirty rectangle read below comes from the text change and not
    // from the creation of the scene.
    ASSERT_TRUE(scene.host->Redraw());
    const Core::C2DRectangle before = scene.label->GetRectangle();
    scene.label->GetText().SetValue("Drive and more drive");
    const Core::C2DRectangle after = scene.label->GetRectangle();
    EXPECT_GT(after.size.width, before.size.width);
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_EQ(scene.host->GetDirtyRectangle(), after) << "the larger new area covers the old one";

    ASSERT_TRUE(scene.host->Redraw());
    scene.label->GetText().SetValue("D");
    const Core::C2DRectangle shrunk = scene.label->GetRectangle();
    EXPECT_LT(shrunk.size.width, after.size.width);
    EXPECT_EQ(scene.host->GetDirtyRectangle(), after) << "the old area is cleared too";
    ASSERT_TRUE(scene.host->Redraw());
    // A point just inside the right end of the longer text's box, which the box of the single
    // letter no longer reaches.
    EXPECT_EQ(scene.Pixel(after.origin.x + after.size.width - 2, after.origin.y + 1), 0x1E5AA0u)
        << "the background shows again where the longer text was";
}

} // namespace
} // namespace Velmor::GUI::LightWidgets
