// The product's editor taken down in the orders hosts take, through the bundle as a host loads it,
// after its main menu was opened from the header's button (and closed with Escape, or left up):
// the view removed before or after the instance is terminated and released, the host's window
// destroyed first. The AddressSanitizer build finds what any of them reaches after it went.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "HostEditorFrame.h"
#include "HostedInstance.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugView.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Support/CTemporaryFolder.h"
#include "Support/TestDisplay.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velmor::Platform::VST3;

const unsigned char kKordraxClass[16] = {0x4B, 0x72, 0x64, 0x78, 0x3A, 0x91, 0x4E, 0x0C,
                                         0xA7, 0x52, 0x1D, 0xE8, 0x6F, 0x30, 0xB4, 0x15};
// The header's menu button of the product skin at 100 %, in the editor's view.
constexpr int kMenuButtonX = 1174;
// Measured from the view's corner but sent as screen coordinates, which agree because SHostEditor
// puts its window at 0, 0.
constexpr int kMenuButtonY = 21;
// Escape on the virtual server's keyboard map.
constexpr std::uint8_t kEscapeKeycode = 9;

/** The module loaded once, with the user's folders in a home of the test's own. */
struct SModule
{
    static SModule& Get()
    {
        static SModule module;
        return module;
    }
    IPluginFactory* (*getFactory)() = nullptr;

private:
    SModule()
    {
        // The folder is made and the environment set before dlopen, so code run while loading
        // already finds the temporary home.
        fs::create_directories(fs::path(home.Path()) / "home");
        setenv("HOME", (fs::path(home.Path()) / "home").c_str(), 1);
        // By the XDG convention this variable takes precedence over HOME, and left set it would
        // lead back to the real user's settings.
        unsetenv("XDG_CONFIG_HOME");
        handle = dlopen(KORDRAX_BUNDLE "/Contents/x86_64-linux/Kordrax.so", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        // Stays null unless ModuleEntry succeeded, which is what the test asserts first.
        if (entry != nullptr && entry(handle))
            getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    }
    Velmor::Testing::CTemporaryFolder home;
    void* handle = nullptr;
};

/** Our top-level windows on the screen that no window manager decorates: the menus. */
int CountPopups(xcb_connection_t* connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Asks for the root's direct children only: a menu is one of them, the editor inside the
    // host's window is not.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree == nullptr)
        return 0;
    int popups = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        // The reply is null if a window went away between the two requests; such a window is not
        // counted.
        if (attributes != nullptr && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            ++popups;
        std::free(attributes);
    }
    std::free(tree);
    return popups;
}

/** The host's side: its window on the screen's corner, its frame and loop, the view attached. */
struct SHostEditor
{
    explicit SHostEditor(IEditController& controller) : connection(xcb_connect(nullptr, nullptr))
    {
        // xcb_connect returns an object even on failure, so the error has to be asked for. This
        // early return, like the one below, leaves attached false for the test to find.
        if (xcb_connection_has_error(connection) != 0)
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        view = controller.createView("editor");
        ViewRect rect;
        if (view == nullptr || view->getSize(&rect) != kResultOk)
            return;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                          static_cast<std::uint16_t>(std::max(1, rect.right - rect.left)),
                          static_cast<std::uint16_t>(std::max(1, rect.bottom - rect.top)), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection, window);
        // The reply arrives only after the server has handled the requests before it, so the
        // window exists when the plug-in, perhaps over a connection of its own, creates a child in
        // it.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        // The frame is set before the view is attached, so the editor can reach the host's loop
        // while it builds its window.
        frame = std::make_unique<VST3Render::CHostFrame>(connection, window, loop);
        (void)view->setFrame(frame.get());
        attached = view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)),
                                  kPlatformTypeX11EmbedWindowID) == kResultOk;
        Run(500);
    }
    // Remove and DestroyWindow do nothing the second time, so this also fits after a teardown
    // order that has already called them, and cleans up when an assertion ends the test early.
    ~SHostEditor()
    {
        Remove();
        DestroyWindow();
        xcb_disconnect(connection);
    }
    // Keeps the host's loop turning for the given time; waiting without it would give the editor
    // no events.
    void Run(int ms)
    {
        const std::int64_t end = VST3Render::NowMs() + ms;
        while (VST3Render::NowMs() < end)
            loop.RunOnce(10);
    }
    void Fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // XTEST input passes through the server like that of a real device and goes to whatever
        // lies under the pointer or has the keyboard. For a motion, detail 0 makes x and y
        // absolute.
        xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
        xcb_flush(connection);
        Run(100);
    }
    void ClickMenuButton()
    {
        // The pointer has to be there first, because a press happens where the pointer is and
        // carries no position of its own.
        Fake(XCB_MOTION_NOTIFY, 0, kMenuButtonX, kMenuButtonY);
        Fake(XCB_BUTTON_PRESS, 1);
        Fake(XCB_BUTTON_RELEASE, 1);
        Run(500);
    }
    void PressEscape()
    {
        Fake(XCB_KEY_PRESS, kEscapeKeycode);
        Fake(XCB_KEY_RELEASE, kEscapeKeycode);
        Run(300);
    }
    /** The host's removal of the view: removed, no frame, released. */
    void Remove()
    {
        if (view == nullptr)
            return;
        // A view that never got attached is only released, without the call to removed.
        if (attached)
            (void)view->removed();
        (void)view->setFrame(nullptr);
        view->release();
        view = nullptr;
        attached = false;
    }
    void DestroyWindow()
    {
        if (window == 0)
            return;
        // The server destroys child windows along with their parent, so the editor loses its own
        // window while the view still exists.
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
        window = 0;
    }

    xcb_connection_t* connection;
    VST3Render::CHostRunLoop loop;
    // Declared after the loop it was given, and so destroyed before it.
    std::unique_ptr<VST3Render::CHostFrame> frame;
    IPlugView* view = nullptr;
    xcb_window_t window = 0;
    bool attached = false;
};

TEST(KordraxEditorTeardown, TheEditorGoesInEveryOrderAHostTakesAfterItsMainMenu)
{
    VELMOR_REQUIRE_EDITOR_DISPLAY();
    ASSERT_NE(SModule::Get().getFactory, nullptr) << dlerror();
    struct SOrder
    {
        const char* name;
        std::function<void(SHostEditor&, Velmor::Testing::CHostedInstance&)> down;
    };
    const SOrder orders[] = {
        {"removed, then the instance terminated",
         [](SHostEditor& editor, Velmor::Testing::CHostedInstance& instance) {
             editor.Remove();
             editor.Run(200);
             instance.Release();
         }},
        {"the instance terminated, then removed",
         [](SHostEditor& editor, Velmor::Testing::CHostedInstance& instance) {
             // The view outlives the terminated instance here, and the loop runs on in between, so
             // timers or events of the editor can still arrive with the instance gone.
             instance.Release();
             editor.Run(200);
             editor.Remove();
         }},
        {"the host's window destroyed first",
         [](SHostEditor& editor, Velmor::Testing::CHostedInstance& instance) {
             editor.DestroyWindow();
             editor.Run(200);
             editor.Remove();
             instance.Release();
         }},
    };
    // Two menu states times three orders: six passes, each with an instance and an editor of its
    // own.
    for (const bool escaped : {true, false})
        for (const SOrder& order : orders)
        {
            SCOPED_TRACE(std::string(order.name) + (escaped ? ", the main menu closed with Escape" : ", the main menu up"));
            Velmor::Testing::CHostedInstance instance(*SModule::Get().getFactory(), kKordraxClass, true);
            ASSERT_NE(instance.controller, nullptr);
            SHostEditor editor(*instance.controller);
            ASSERT_TRUE(editor.attached);
            // Counted beforehand, as other popups may already be on the display; the later checks
            // compare with this number instead of zero.
            const int before = CountPopups(editor.connection);
            editor.ClickMenuButton();
            EXPECT_EQ(CountPopups(editor.connection), before + 1) << "the main menu is up";
            if (escaped)
            {
                editor.PressEscape();
                EXPECT_EQ(CountPopups(editor.connection), before);
            }
            order.down(editor, instance);
            // Gives late callbacks a chance to run into something freed, and the server time to
            // take down the menu's window before the last count.
            editor.Run(200);
            EXPECT_EQ(CountPopups(editor.connection), before) << "no menu outlives its editor";
        }
}

} // namespace
