// A skin's cursors on the display: the pointer over a widget whose "cursor" names a system cursor
// shows that cursor, as the X server reports the one it shows; elsewhere the arrow.
#include "X11TestDisplay.h"

#include "Common/Velmor/Views/SkinUI/SkinWidgetTestSupport.h"
#include "Velmor/Views/SkinUI/CGUISkinWidget.h"
#include "Velmor/GUI/CLightWidgetAdapter.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <xcb/xfixes.h>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;

TEST(X11SkinCursorTest, ThePointerShowsTheCursorOfTheSkinWidgetUnderIt)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // Three knobs of 40 stand in a row, covering 0 to 40, 40 to 80 and 80 to 120. The points 20,
    // 60 and 100 used below are their middles; the second knob names no cursor.
    const std::string path = AppEngine::Testing::CSkinWidgetHost::Write(
        "<SKIN width='120' height='40'><PARAM id='p' max='1'/><ROW>"
        "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='40' cursor='system::hand'/>"
        "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='40'/>"
        "<INVISIBLE_PARAM_KNOB param_id='p' width='40' height='40' cursor='system::Ibeam'/></ROW></SKIN>",
        "skin.xml");
    CX11Backend backend;
    // The loop is given the backend's clock, so the backend is declared first and destroyed last.
    GUI::Private::CGUIRunLoop loop(&backend.GetClock());
    AppEngine::CGUISkinWidget widget(backend);
    widget.SetShowLoadingReport(false);
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
    ASSERT_TRUE(widget.CreateView({0, 0}));
    const auto window = static_cast<xcb_window_t>(static_cast<GUI::CLightWidgetAdapter&>(*widget.GetWidget()).GetWindow());
    xcb_connection_t* c = backend.GetConnection();
    ASSERT_TRUE(PumpUntil(backend, [&] { return IsViewable(c, window); }));
    // XFixes expects a client to agree on a version before its other requests. The answer itself
    // isn't needed, only freed.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    ASSERT_NE(origin, nullptr);
    // Faked motion takes screen coordinates, so the window's origin is added to each point.
    const int left = origin->dst_x;
    const int top = origin->dst_y;
    std::free(origin);

    // The serial of the cursor the server shows with the pointer at x in the skin.
    const auto shownAt = [&](int x) {
        FakeMotion(c, left + x, top + 20);
        // The widget must handle the motion before its cursor changes, so events are pumped for a
        // fixed time before the server is asked.
        Sync(c);
        (void)PumpUntil(backend, [] { return false; }, 200);
        xcb_xfixes_get_cursor_image_reply_t* image =
            xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
        // The serial tells cursors apart without comparing their pictures. Zero stands for a
        // missing reply, which the first check below rules out for the hand.
        const std::uint32_t serial = image != nullptr ? image->cursor_serial : 0;
        std::free(image);
        return serial;
    };
    const std::uint32_t hand = shownAt(20);
    const std::uint32_t plain = shownAt(60);
    const std::uint32_t ibeam = shownAt(100);
    EXPECT_NE(hand, 0u);
    EXPECT_NE(hand, plain);
    EXPECT_NE(ibeam, plain);
    EXPECT_NE(ibeam, hand);
    // The server gives each cursor image its own serial, so an equal one means the cursor was
    // reused and not created anew.
    EXPECT_EQ(shownAt(20), hand) << "the same cursor again over the same widget";
    EXPECT_EQ(shownAt(60), plain);
}

} // namespace
} // namespace Velmor::Platform::X11
