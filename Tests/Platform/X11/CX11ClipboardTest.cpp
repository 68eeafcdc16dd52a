#include "X11TestDisplay.h"

#include "Platform/X11/CX11Clipboard.h"
#include "Platform/X11/CX11Connection.h"
#include "Velmor/GUI/Private/ClipboardFormats.h"
#include "Velmor/System/Clipboard/IClipboardData.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Velmor::Platform::X11
{
namespace
{

using namespace Testing;
using namespace GUI::Private;

std::vector<std::string> Types(System::IClipboard& clipboard)
{
    std::vector<std::string> types;
    if (auto iterator = clipboard.CreateTypesIterator())
        for (iterator->First(); !iterator->IsDone(); iterator->Next())
            types.push_back(iterator->GetValue());
    return types;
}

TEST(X11ClipboardTest, RoundTripsBetweenTwoConnections)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CX11Clipboard copying;
    CX11Clipboard pasting;
    ASSERT_TRUE(copying.IsAvailable());

    // 1 MiB of text goes out in chunks (INCR) and arrives whole.
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "line " + std::to_string(i) + " caf\xC3\xA9\n";
    text.resize(1u << 20);
    ASSERT_TRUE(SetClipboardText(copying, text.c_str()));
    std::string pasted;
    ASSERT_TRUE(GetClipboardText(pasting, pasted));
    EXPECT_EQ(pasted.size(), text.size());
    EXPECT_TRUE(pasted == text);

    // A file and a type of our own, listed in order under the framework's names.
    ASSERT_TRUE(copying.Clear());
    ASSERT_TRUE(SetClipboardFile(copying, "/tmp/a b/é.wav"));
    ASSERT_TRUE(copying.SetData("\x01\x02", 2, "com.velmor.preset"));
    EXPECT_EQ(Types(pasting), (std::vector<std::string>{GetFileClipboardFormat(), "com.velmor.preset"}));
    std::string path;
    ASSERT_TRUE(GetClipboardFile(pasting, path));
    EXPECT_EQ(path, "/tmp/a b/é.wav");
    std::unique_ptr<System::IClipboardData> own = pasting.GetData("com.velmor.preset");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(own->GetBytes()), 2), "\x01\x02");
    EXPECT_FALSE(pasting.HasType(GetTextClipboardFormat()));

    // Copying on the other side takes the selection away: the first sees the change and reads it.
    const int before = copying.GetChangeCount();
    ASSERT_TRUE(SetClipboardText(pasting, "from the other side"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (copying.GetChangeCount() == before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(copying.GetChangeCount(), before);
    ASSERT_TRUE(GetClipboardText(copying, pasted));
    EXPECT_EQ(pasted, "from the other side");
}

TEST(X11ClipboardTest, AnOwnerThatNeverAnswersCostsOnlyTheTimeout)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // A selection owner whose connection nobody reads.
    xcb_connection_t* silent = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(silent), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(silent)).data;
    const xcb_window_t window = xcb_generate_id(silent);
    xcb_create_window(silent, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(silent, window, InternAtom(silent, "CLIPBOARD"), XCB_CURRENT_TIME);
    Sync(silent);

    CX11Clipboard clipboard;
    clipboard.SetReadTimeout(100);
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    EXPECT_FALSE(GetClipboardText(clipboard, text));
    EXPECT_TRUE(Types(clipboard).empty());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Four text targets and the target list, 100 ms each at most, with room for a loaded machine.
    EXPECT_LT(took.count(), 2000);
    xcb_disconnect(silent);
}

} // namespace
} // namespace Velmor::Platform::X11
