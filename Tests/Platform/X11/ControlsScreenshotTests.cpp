/*
 * Draws the controls straight into the back buffer of a bare backend window, with no widgets or
 * window class in between, so a failure here points at the painter or the backend. The drawing is
 * flushed, presented once the window is viewable, read back from the server and compared with the
 * buffer. Two sampled colours then show that the right thing was drawn, since the comparison alone
 * would also pass for two equal but empty images.
 */
#include "X11TestDisplay.h"

#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/DataModel/Objects/CAction.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/Widgets/CTextEditBox.h"
#include "Velmor/GUI/Widgets/ControlPainter.h"
#include "Velmor/Graphics/CCairoBitmap.h"
#include "Velmor/Graphics/IDrawSurface.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <memory>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using namespace GUI::Widgets;
using Core::C2DRectangle;

/** Every drawn control in one window, read back from the display and written to a PNG file for
    people to look at (VELMOR_SCREENSHOT_DIR); the pixels on the screen are the back buffer's. */
TEST(ControlsScreenshotTest, AWindowOfEveryControl)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    constexpr int kWidth = 560;
    constexpr int kHeight = 390;
    CX11Backend backend;
    GUI::Private::SBackendWindowParams params;
    params.frame = {0, 0, kWidth, kHeight};
    params.title = "Controls";
    // Creation can fail and then gives 0, so the handle is checked before anything uses it.
    const BackendWindow window = backend.CreateWindow(params);
    ASSERT_NE(window, 0u);
    backend.ShowWindow(window, true);

    DataModel::CCaptureText selectedText("Crunch 2 \xC3\xA9t\xC3\xA9");
    CTextEditBox selecting(selectedText, nullptr);
    // The caret is placed first and then extended with true, so this field shows a selection,
    // while the one for the typed text below is drawn without one having been set.
    selecting.SetCaret(7, false);
    selecting.SetCaret(13, true);
    DataModel::CCaptureText typedText("Preset name");
    CTextEditBox typing(typedText, nullptr);
    GUI::CMenu menu("Preset");
    menu.AddTextItem("Open\xE2\x80\xA6", "");
    menu.AddTextItem("Save", "");
    menu.CheckItem(1, true);
    menu.AddSeparator();
    // The submenu and the action below are created with new and never deleted here; both are
    // handed over with the flag set to true.
    menu.AddSubMenu(new GUI::CMenu("Recent"), true);
    auto* disabled = new DataModel::Objects::CAction();
    disabled->GetInfo().SetName("Revert");
    disabled->SetEnabled(false);
    menu.AddItem(disabled, true, "");

    {
        // The bitmap and the surface wrap the window's own buffer. The inner block ends their life
        // before that buffer is presented and read directly.
        Graphics::CCairoBitmap bitmap(backend.GetBackBuffer(window));
        std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
        ASSERT_TRUE(surface);
        ControlPainter::PaintWindowBackground(*surface, C2DRectangle(0, 0, kWidth, kHeight));
        ControlPainter::PaintButton(*surface, C2DRectangle(20, 20, 90, 26), "Cancel", false, false, true);
        ControlPainter::PaintButton(*surface, C2DRectangle(120, 20, 90, 26), "OK", false, true, true);
        ControlPainter::PaintButton(*surface, C2DRectangle(220, 20, 90, 26), "Pressed", true, false, true);
        ControlPainter::PaintButton(*surface, C2DRectangle(320, 20, 90, 26), "Disabled", false, false, false);
        ControlPainter::PaintCheckBox(*surface, C2DRectangle(20, 62, 110, 20), "Bypass", true);
        ControlPainter::PaintCheckBox(*surface, C2DRectangle(140, 62, 140, 20), "Oversampling", false);
        ControlPainter::PaintPopupList(*surface, C2DRectangle(20, 98, 180, 26), "Clean channel");
        ControlPainter::PaintTextField(*surface, C2DRectangle(220, 98, 200, 26), selecting, true);
        ControlPainter::PaintTextField(*surface, C2DRectangle(220, 134, 200, 26), typing, true);
        ControlPainter::PaintTabs(*surface, C2DRectangle(20, 180, 300, 150), {"Amp", "Cabinet", "Effects"}, 1);
        ControlPainter::PaintScrollBar(*surface, C2DRectangle(300, 210, 14, 115), 600, 150);
        // The height allows for the four text entries, Open, Save, Recent and Revert, plus the
        // separator and 8 pixels more.
        ControlPainter::PaintMenu(*surface, C2DRectangle(350, 180, 180, 4 * ControlPainter::kMenuItemHeight +
                                                                         ControlPainter::kMenuSeparatorHeight + 8),
                                  menu, 1);
        ControlPainter::PaintTooltip(*surface, C2DRectangle(20, 350, 150, 24), "Gain: 4.5 dB");
        // Needed before the block ends, so that what was painted is in the buffer when it is
        // presented.
        surface->FlushToNative();
    }
    const SBackendRect all{0, 0, kWidth, kHeight};
    // An X window keeps no pixels while it is not viewable, so presenting earlier could be lost.
    // The query is repeated as events are pumped.
    ASSERT_TRUE(PumpUntil(backend, [&] {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            backend.GetConnection(), xcb_get_window_attributes(backend.GetConnection(), static_cast<xcb_window_t>(window)),
            nullptr);
        // The reply is null if the request failed, which counts as not viewable yet; freeing null
        // is harmless.
        const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }));
    // One rectangle covers the whole window, so the comparison below can include every pixel.
    backend.Present(window, &all, 1);
    Sync(backend.GetConnection());
    const std::vector<std::uint32_t> pixels =
        ReadWindowPixels(backend.GetConnection(), static_cast<xcb_window_t>(window), kWidth, kHeight);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));

    cairo_surface_t* buffer = backend.GetBackBuffer(window);
    cairo_surface_flush(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    int differing = 0;
    // Buffer rows are stride bytes apart and the pixels read back are kWidth to a row, so the two
    // need separate indexing. The mask leaves out the top byte, which holds no colour.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += pixels[static_cast<std::size_t>(y * kWidth + x)] !=
                         (*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    // The default button's blue and the check box's, the window's grey.
    EXPECT_EQ(pixels[30 * kWidth + 125], 0x2F6FD6u);
    // With a width of 560, index 2805 is the point (5, 5), outside the controls. The blue was
    // sampled at (125, 30), 5 pixels inside the OK button.
    EXPECT_EQ(pixels[5 * kWidth + 5], 0xECECECu);

    WriteScreenshot(backend.GetConnection(), static_cast<xcb_window_t>(window), kWidth, kHeight, "controls");
}

} // namespace
} // namespace Velmor::Platform::X11
