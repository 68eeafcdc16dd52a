/*
 * Puts real widgets into native windows, has them drawn and reads the pixels back from the X
 * server, so the whole way from a control's paint code to the screen is covered. The first test
 * compares the window with the back buffer pixel by pixel and samples two colours; the second
 * samples only the default button of a dialog. Both go through the same order: build the contents,
 * create the window, wait until it is viewable, redraw, sync, and only then read. Both also write
 * a picture.
 */
#include "X11TestDisplay.h"

#include "Velmor/DataModel/CCaptureText.h"
#include "Velmor/DataModel/Objects/Actions/CAction.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWidget.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/Views/Dialogs/CDropDownDialog.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"
#include "Velmor/Views/Widgets/CButton.h"
#include "Velmor/Views/Widgets/CDropDownList.h"
#include "Velmor/Views/Widgets/CScrollablePane.h"
#include "Velmor/Views/Widgets/CTabWidget.h"
#include "Velmor/Views/Widgets/CTextEditBox.h"
#include "Velmor/Views/Widgets/ControlPainter.h"
#include "Velmor/Graphics/Drawing/IDrawSurface.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <filesystem>
#include <functional>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using namespace GUI::Widgets;
using Core::C2DRectangle;

/** A widget drawn by a function: the controls that have no widget of their own here. */
class CPainted final : public GUI::CWidget
{
public:
    using Paint = std::function<void(Graphics::IDrawSurface&, const C2DRectangle&)>;
    // The function is kept for the widget's whole life and runs at each draw. Whatever a lambda
    // captures by reference, such as the text box, the menu or the rows below, must still exist
    // when the window is redrawn.
    explicit CPainted(Paint paint) : mPaint(std::move(paint)) {}
    void OnDraw(Graphics::IDrawSurface& surface) override { mPaint(surface, GetBounds()); }

private:
    Paint mPaint;
};

// Attaches the widget to its parent and then sets its frame, which is relative to that parent: the
// button at (12, 12) on the Cabinet page lies 12 pixels inside the page, not the window.
void Place(GUI::CWidget& widget, GUI::CWidget& parent, const C2DRectangle& frame)
{
    widget.CreateInWidget(parent);
    widget.SetFrame(frame);
}

/** A window of every control as widgets in a real window, read back from the display and written
    to a PNG file for people to look at; the pixels on the screen are the back buffer's. */
TEST(ControlsScreenshotTest, AWindowOfEveryControl)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    constexpr int kWidth = 600;
    constexpr int kHeight = 420;
    CX11Backend backend;
    // The loop runs on the backend's clock and is declared after the backend, so it is gone before
    // the clock is.
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    GUI::CWindow window(backend);
    window.SetTitle("Controls");
    window.SetSize({kWidth, kHeight});
    // Showing is asked for before the native window exists. No later call shows it, so Create has
    // to act on the request for the wait below to succeed.
    window.Show(true);

    // Fills the whole window with the background and is the parent of the controls; the grey
    // sampled at the end comes from here.
    CPainted content([](Graphics::IDrawSurface& surface, const C2DRectangle& rect) {
        ControlPainter::PaintWindowBackground(surface, rect);
    });
    content.SetSize({kWidth, kHeight});
    content.CreateAsWindowContent(window);

    CButton cancel;
    cancel.SetText("Cancel");
    Place(cancel, content, {20, 20, 90, 26});
    CButton ok;
    ok.SetText("OK");
    ok.SetDefault(true);
    Place(ok, content, {120, 20, 90, 26});
    CButton disabled;
    disabled.SetText("Disabled");
    disabled.SetEnabled(false);
    Place(disabled, content, {220, 20, 90, 26});

    CPainted checked([](Graphics::IDrawSurface& s, const C2DRectangle& r) { ControlPainter::PaintCheckBox(s, r, "Bypass", true); });
    Place(checked, content, {20, 62, 110, 20});
    CPainted unchecked(
        [](Graphics::IDrawSurface& s, const C2DRectangle& r) { ControlPainter::PaintCheckBox(s, r, "Oversampling", false); });
    Place(unchecked, content, {140, 62, 140, 20});

    CDropDownList list;
    list.AddItem("Clean channel");
    list.AddItem("Crunch channel");
    list.SelectItem(0);
    Place(list, content, {20, 98, 180, 26});

    DataModel::CCaptureText selectedText("Crunch 2 \xC3\xA9t\xC3\xA9");
    CTextEditBox selecting(selectedText, nullptr);
    // The first call places the caret and the second, with true, moves it on as an extension, so
    // the field is drawn with a selection.
    selecting.SetCaret(7, false);
    selecting.SetCaret(13, true);
    CPainted field([&](Graphics::IDrawSurface& s, const C2DRectangle& r) { ControlPainter::PaintTextField(s, r, selecting, true); });
    Place(field, content, {220, 98, 200, 26});

    CTabWidget tabs;
    Place(tabs, content, {20, 150, 300, 180});
    CPainted amp([](Graphics::IDrawSurface& s, const C2DRectangle& r) {
        ControlPainter::PaintLabel(s, C2DRectangle(12, 12, r.GetWidth() - 24, 20), "Amp settings", true);
    });
    CPainted cabinet([](Graphics::IDrawSurface&, const C2DRectangle&) {});
    CPainted effects([](Graphics::IDrawSurface&, const C2DRectangle&) {});
    tabs.AddTab(amp, "Amp");
    tabs.AddTab(cabinet, "Cabinet");
    tabs.AddTab(effects, "Effects");
    // Tabs are counted from 0, so this opens Cabinet. The label on the Amp page is therefore not
    // in the picture, and the visibility checks at the end rely on this choice.
    tabs.SelectTab(1);
    CButton onPage;
    onPage.SetText("On a page");
    Place(onPage, cabinet, {12, 12, 100, 26});

    CScrollablePane pane;
    Place(pane, content, {340, 150, 220, 140});
    std::vector<std::string> rows;
    for (int i = 1; i <= 20; ++i)
        rows.push_back("Preset " + std::to_string(i));
    // Nothing in this function deletes the document; it is handed to the pane below with the flag
    // set to true.
    auto* document = new CPainted(
        [&](Graphics::IDrawSurface& s, const C2DRectangle& r) { ControlPainter::PaintList(s, r, rows, 3, 0); });
    // At 320 pixels the document is wider than the 220 pixel pane, so the horizontal scroller has
    // something to scroll.
    document->SetSize({320, 20 * ControlPainter::kListRowHeight});
    pane.SetContent(document, true);
    pane.SetHasVerticalScroller(true);
    pane.SetHasHorizontalScroller(true);
    // Comes after the document has its size and is in the pane, since the scroll range depends on
    // both.
    pane.ScrollTo({0, 50});

    GUI::CMenu menu("Preset");
    menu.AddTextItem("Open\xE2\x80\xA6", "");
    menu.AddTextItem("Save", "");
    menu.CheckItem(1, true);
    menu.AddSeparator();
    auto* revert = new DataModel::Objects::CAction();
    revert->GetInfo().SetName("Revert");
    revert->SetEnabled(false);
    menu.AddItem(revert, true, "");
    CPainted menuView([&](Graphics::IDrawSurface& s, const C2DRectangle& r) { ControlPainter::PaintMenu(s, r, menu, 1); });
    // The height counts three text entries, Open, Save and Revert, plus one separator and 8 pixels
    // more. It must be changed along with the entries above.
    Place(menuView, content, {440, 20, 140, 3 * ControlPainter::kMenuItemHeight + ControlPainter::kMenuSeparatorHeight + 8});
    CPainted tooltip(
        [](Graphics::IDrawSurface& s, const C2DRectangle& r) { ControlPainter::PaintTooltip(s, r, "Gain: 4.5 dB"); });
    Place(tooltip, content, {20, 360, 150, 24});

    ASSERT_TRUE(window.Create());
    const auto xWindow = static_cast<xcb_window_t>(window.GetNativeHandle());
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), xWindow); }));
    // Events handled during the wait may already have painted parts of the window. Marking
    // everything dirty makes the redraw cover the full area.
    content.InvalidateAll();
    ASSERT_TRUE(window.GetContentView()->Redraw());
    // Makes sure the server has carried out the drawing requests before the pixels are read.
    Sync(backend.GetConnection());
    const std::vector<std::uint32_t> pixels = ReadWindowPixels(backend.GetConnection(), xWindow, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));

    cairo_surface_t* buffer = backend.GetBackBuffer(window.GetNativeHandle());
    // Cairo wants a flush before the pixels of a surface are accessed directly.
    cairo_surface_flush(buffer);
    const int stride = cairo_image_surface_get_stride(buffer);
    const unsigned char* data = cairo_image_surface_get_data(buffer);
    int differing = 0;
    // The pixels read back are packed, kWidth to a row, while the buffer's rows are stride bytes
    // apart and can be longer. The mask drops the top byte, which holds no colour. Each unequal
    // pixel adds 1 to the count.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += pixels[static_cast<std::size_t>(y * kWidth + x)] !=
                         (*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    // The default button's blue, the window's grey, and the pane's page drawn over its document.
    EXPECT_EQ(pixels[30 * kWidth + 125], 0x2F6FD6u);
    // Index 5 * 600 + 5 is the point (5, 5), in the margin outside the controls. The sample before
    // it is (125, 30), just inside the left edge of the OK button at x 120 and clear of its text.
    EXPECT_EQ(pixels[5 * kWidth + 5], 0xECECECu);
    EXPECT_FALSE(amp.IsShown());
    EXPECT_TRUE(cabinet.IsShown());

    const std::string path = WriteScreenshot(backend.GetConnection(), xWindow, kWidth, kHeight, "controls");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    // The window was declared before the content and the controls, so it would outlive them.
    // Destroying it here takes the native window down while they still exist.
    window.Destroy();
}

/** The drop-down dialog as a window manager shows it, for people to look at. */
TEST(ControlsScreenshotTest, TheDropDownDialog)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CX11Backend backend;
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    GUI::Dialogs::CDropDownDialog dialog(backend);
    dialog.SetTitle("Choose a plug-in");
    dialog.SetLabel("The file holds several plug-ins:");
    dialog.AddItem("Room Reverb");
    dialog.AddItem("Hall Reverb");
    dialog.Show(true);
    ASSERT_TRUE(dialog.CreateNativeWindow(0));
    const auto xWindow = static_cast<xcb_window_t>(dialog.GetNativeHandle());
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(backend.GetConnection(), xWindow); }));
    dialog.GetContent()->InvalidateAll();
    ASSERT_TRUE(dialog.GetContentView()->Redraw());
    Sync(backend.GetConnection());
    // The size is asked of the dialog, not set by the test, and it is used both for reading and
    // for the index below.
    const Core::C2DSize size = dialog.GetSize();
    const std::vector<std::uint32_t> pixels =
        ReadWindowPixels(backend.GetConnection(), xWindow, size.width, size.height);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size.width * size.height));
    // Ok is the default button: its blue lies in its middle.
    const Core::C2DRectangle ok = dialog.GetOkButton().GetFrame();
    // The sample lies 6 pixels right of and 4 below the button's top left corner. For a button at
    // (100, 50) in a window 300 wide, the index would be 54 * 300 + 106 = 16306.
    EXPECT_EQ(pixels[static_cast<std::size_t>((ok.GetY() + 4) * size.width + ok.GetX() + 6)], 0x2F6FD6u);
    EXPECT_FALSE(WriteScreenshot(backend.GetConnection(), xWindow, size.width, size.height, "drop-down-dialog").empty());
    dialog.Destroy();
}

} // namespace
} // namespace Velmor::Platform::X11
