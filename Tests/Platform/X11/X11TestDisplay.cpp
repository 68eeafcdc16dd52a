/*
 * Gives the X11 tests a display, a way to wait for results, synthetic input and a look at what the
 * server holds. A test first settles the display, then creates its backend and drives it with
 * PumpUntil or RunLoopUntil, which dispatch events on the test's own thread until a condition
 * holds or time runs out. The input helpers end in Sync, so the server has handled the input when
 * they return. The readers wait for a reply, copy what they need and free it, and answer an empty
 * result when the request fails.
 */
#include "X11TestDisplay.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <xcb/xtest.h>

namespace Velmor::Platform::X11::Testing
{

bool UseTestDisplay(std::string& why)
{
    // The outcome is kept for the whole process: later calls repeat the first answer and its
    // reason, even if the environment has changed since.
    static int state = 0; // 0 unknown, 1 ready, 2 none
    static std::string reason;
    if (state == 0)
    {
        // Assume failure first, so that a branch only has to set a reason; the branches that
        // succeed raise the state to 1.
        state = 2;
        // With the fixture's folder set, a DISPLAY already in the environment is not used as a
        // fallback.
        if (const char* folder = std::getenv("VELMOR_XVFB_STATE"))
        {
            std::ifstream file(std::string(folder) + "/display");
            std::string display;
            if (file >> display && !display.empty())
            {
                // Overwrites an inherited DISPLAY. Connections opened with a null name read this
                // variable, so a test has to come through here before it connects.
                setenv("DISPLAY", display.c_str(), 1);
                state = 1;
            }
            else
                reason = "the Xvfb fixture wrote no display name";
        }
        else if (std::getenv("DISPLAY") != nullptr)
            state = 1;
        else
            reason = "no display (run through ctest, which starts Xvfb)";
    }
    why = reason;
    return state == 1;
}

void Sync(xcb_connection_t* connection)
{
    // The server handles one connection's requests in order, so a reply to this last one means the
    // earlier ones are done. The focus itself is of no interest. A failed request gives null,
    // which free accepts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool IsViewable(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    // A mapped window under an unmapped ancestor is reported as unviewable and not as viewable. A
    // window that no longer exists gives no reply and counts as not viewable.
    const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool PumpUntil(CX11Backend& backend, const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true)
    {
        // The round trip brings the events caused by earlier requests into the queue before they
        // are dispatched.
        if (xcb_connection_t* c = backend.GetConnection())
            Sync(c);
        backend.DispatchEvents();
        // Tested before the clock, so even a timeout of 0 gets one dispatch and one check.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Sleeps until the backend's connection has input, but 10 ms at most: done may depend on
        // something this descriptor does not announce, such as a second connection served inside
        // done.
        pollfd watch{backend.GetDescriptor(), POLLIN, 0};
        poll(&watch, 1, 10);
    }
}

bool RunLoopUntil(GUI::Private::CGUIRunLoop& loop, CX11Backend& backend, const std::function<bool()>& done,
                  int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Unlike in PumpUntil, a condition that already holds returns without dispatching anything. A
    // turn that fulfils it after the deadline still counts, because done is tested before the
    // clock.
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (xcb_connection_t* c = backend.GetConnection())
            Sync(c);
        backend.DispatchEvents();
        loop.RunOnce(10);
    }
    return true;
}

std::int32_t PopupAndRun(GUI::Private::CGUIRunLoop& loop, CX11Backend& backend, GUI::CPopupMenu& menu,
                         BackendWindow owner, std::int32_t x, std::int32_t y)
{
    std::int32_t answer = -2;
    // Kept apart from the answer, so that the wait does not depend on which index the menu hands
    // on.
    bool answered = false;
    menu.Popup(owner, x, y, [&](std::int32_t index) {
        answer = index;
        answered = true;
    });
    RunLoopUntil(loop, backend, [&] { return answered; });
    // The handler captures answer and answered by reference, so it must not be called after this
    // function returns. The tracker may already be gone, hence the null check.
    if (!answered && GUI::CMenuBase::GetTracker() != nullptr)
    {
        // The handler's locals go now: the menu closes without it.
        GUI::CMenuBase::GetTracker()->Forget(menu);
        menu.ForgetTracker();
    }
    return answer;
}

void FakeMotion(xcb_connection_t* connection, int x, int y)
{
    // Detail 0 makes the position absolute, and no root window means the screen the pointer is on.
    // Coordinates must fit 16 bits.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, XCB_NONE, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    Sync(connection);
}

void FakeButton(xcb_connection_t* connection, bool press, int button)
{
    // The position is ignored for buttons: the click lands where the pointer is, so call
    // FakeMotion first.
    xcb_test_fake_input(connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync(connection);
}

void FakeKey(xcb_connection_t* connection, bool press, std::uint8_t keycode)
{
    // The server delivers the key by the current keyboard focus, so the window meant to get it
    // needs the focus before this call.
    xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync(connection);
}

void TypeKey(xcb_connection_t* connection, std::uint32_t keysym)
{
    // Looked up once, so that press and release name the same key. No modifier is pressed along
    // with it, so the keysym has to be one the key gives unshifted.
    const std::uint8_t code = FindKeycode(connection, keysym);
    FakeKey(connection, true, code);
    FakeKey(connection, false, code);
}

xcb_window_t GetOwnFocusedWindow(CX11Backend& backend, xcb_connection_t* connection)
{
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focused = focus != nullptr ? focus->focus : 0;
    std::free(focus);
    // The focus may also be none, the pointer root or another client's window; IsWindow sorts
    // those out.
    return focused != XCB_NONE && backend.IsWindow(focused) ? focused : 0;
}

std::uint8_t FindKeycode(xcb_connection_t* connection, std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both ends are included: codes 8 to 255 make 248 keys. X key codes start at 8 or above, so
    // the count fits the request's 8 bits.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    if (reply == nullptr)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    std::uint8_t found = 0;
    // The reply is a table with one row per key code, and column 0 is the unshifted keysym. With 7
    // columns and a lowest code of 8, i = 30 reads entry 210 and stands for code 38.
    for (int i = 0; i < count && found == 0; ++i)
        if (reply->keysyms_per_keycode > 0 && syms[i * reply->keysyms_per_keycode] == keysym)
            found = static_cast<std::uint8_t>(setup->min_keycode + i);
    std::free(reply);
    return found;
}

std::vector<std::uint32_t> ReadWindowPixels(xcb_connection_t* connection, xcb_window_t window, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    // All planes are asked for. The server refuses the request for a window that is not viewable,
    // which gives an empty result here.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        nullptr);
    if (reply == nullptr)
        return pixels;
    // A 24-bit screen stores pixels in 32 bits, blue first on this little-endian machine.
    const auto* data = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    // A reply with fewer than 4 bytes per pixel leaves the result empty. The bytes 10 20 30 and a
    // fourth become 0x302010; the fourth is dropped.
    if (length >= width * height * 4)
        for (int i = 0; i < width * height; ++i)
            pixels.push_back((std::uint32_t{data[i * 4 + 2]} << 16) | (std::uint32_t{data[i * 4 + 1]} << 8) | data[i * 4]);
    std::free(reply);
    return pixels;
}

std::string WriteScreenshot(xcb_connection_t* connection, xcb_window_t window, int width, int height, const char* name)
{
    const char* artifacts = std::getenv("VELMOR_ARTIFACT_DIR");
    const std::string folder = artifacts != nullptr && *artifacts != 0 ? artifacts : ::testing::TempDir();
    std::vector<std::uint32_t> pixels = ReadWindowPixels(connection, window, width, height);
    // Also catches a failed read, which gives no pixels at all.
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    // The pixels arrive with a zero top byte, which cairo's ARGB32 would take as fully
    // transparent: 0x00302010 becomes 0xFF302010.
    for (std::uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    std::error_code error;
    // The error code keeps this from throwing; a folder that could not be made shows when the PNG
    // fails to write.
    std::filesystem::create_directories(folder, error);
    const std::string path = (std::filesystem::path(folder) / (std::string(name) + ".png")).string();
    // The surface draws on the vector's memory without copying it, so pixels must stay alive and
    // unresized until the surface is destroyed.
    cairo_surface_t* shot = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                CAIRO_FORMAT_ARGB32, width, height, width * 4);
    const bool written = cairo_surface_write_to_png(shot, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(shot);
    return written ? path : std::string();
}

std::vector<std::uint32_t> ReadProperty32(xcb_connection_t* connection, xcb_window_t window, std::uint32_t property)
{
    std::vector<std::uint32_t> items;
    // The length is counted in 32-bit units, so at most 4096 bytes are read and a longer property
    // is cut off.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (reply == nullptr)
        return items;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The value's length is in bytes, hence the division. A property that does not exist has
    // format 0 and gives an empty list.
    if (reply->format == 32)
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
    return items;
}

std::string ReadPropertyText(xcb_connection_t* connection, xcb_window_t window, std::uint32_t property)
{
    std::string text;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (reply == nullptr)
        return text;
    // The bytes carry no terminating zero, so the length is passed along.
    if (reply->format == 8)
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

} // namespace Velmor::Platform::X11::Testing
