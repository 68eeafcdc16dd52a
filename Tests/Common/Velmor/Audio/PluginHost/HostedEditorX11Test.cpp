/*
 * Tests plug-in editors embedded in our own X11 window, on a real test display. Each test builds a
 * display with an event loop, gets an editor from a loaded plug-in or from a small stand-alone
 * class, attaches it to a window and turns the loop until the expected state shows on the server.
 * Pixels, child windows and sizes are read back from there and compared. Painting needs several
 * turns of the loop, so the checks on pictures poll with a time limit. Editors are also closed and
 * attached again, and a window that vanishes early must leave only a logged error.
 */
#include "Velmor/Audio/PluginHost/SlotUI/CPluginEditorWindow.h"
#include "Support/HomeFolder.h"

#include "Platform/X11/X11TestDisplay.h"
#include "Tools/VST3Render/RenderRuns.h"
#include "Velmor/Audio/Plugin/Editor/IPluginEditor.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/Core/Events/CEventProvider.h"
#include "Velmor/Core/IMessageLog.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Support/OutsideAllocations.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace Velmor::Audio::PluginHost
{
namespace
{

using Platform::X11::CX11Backend;
using Platform::X11::Testing::ReadWindowPixels;
using Platform::X11::Testing::Sync;
using Platform::X11::Testing::WriteScreenshot;

constexpr const char* kDragonfly = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
// What a plug-in may take under the sanitizers to show its first picture.
constexpr int kPaintBoundMs = 20000;

/** Our display as the product has it: the backend's events and every descriptor and timer a
    hosted view registers run from the GUI loop of the test's thread. */
struct CDisplayFixture
{
    // The order of the members matters: the loop takes its clock from the backend, and the window
    // needs the backend too, so the backend is built first and destroyed last.
    CX11Backend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};

    // The plug-in GUI's own window, which stays while editor windows come and go, and the
    // display's connection with it.
    GUI::CWindow skinWindow{backend};

    CDisplayFixture()
    {
        EXPECT_TRUE(backend.Connect());
        loop.AddDescriptor(backend.GetDescriptor(), [this] { backend.DispatchEvents(); });
        skinWindow.SetSize({1, 1});
        EXPECT_TRUE(skinWindow.Create());
    }
    // The handler captures this, so it is taken out before the members it uses go away.
    ~CDisplayFixture() { loop.RemoveDescriptor(backend.GetDescriptor()); }

    /** Runs the loop until done answers true; false when the bound passed first. */
    bool RunUntil(const std::function<bool()>& done, int boundMs = kPaintBoundMs)
    {
        // The condition is tested before the clock, so one that already holds passes without a
        // turn of the loop. The limit is looked at only between turns, so the wait can run over by
        // the length of one turn.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            loop.RunOnce(20);
        }
        return true;
    }
    std::vector<std::uint32_t> Pixels(const CPluginEditorWindow& window)
    {
        Sync(backend.GetConnection());
        const Core::C2DSize size = window.GetSize();
        return ReadWindowPixels(backend.GetConnection(), static_cast<xcb_window_t>(window.GetNativeHandle()),
                                size.width, size.height);
    }
    /** The windows the plug-in made in ours. */
    std::vector<xcb_window_t> Children(const CPluginEditorWindow& window)
    {
        std::vector<xcb_window_t> children;
        xcb_connection_t* connection = backend.GetConnection();
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
            connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window.GetNativeHandle())), nullptr);
        // A failed query looks the same as a window without children, which suits callers that
        // poll.
        if (tree == nullptr)
            return children;
        const xcb_window_t* list = xcb_query_tree_children(tree);
        // The list points into the reply, so it is copied before the reply is freed.
        children.assign(list, list + xcb_query_tree_children_length(tree));
        std::free(tree);
        return children;
    }
    Core::C2DSize Geometry(xcb_window_t window)
    {
        // A window that has gone gives no reply, and the answer is then an empty size.
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(backend.GetConnection(), xcb_get_geometry(backend.GetConnection(), window), nullptr);
        if (geometry == nullptr)
            return {};
        const Core::C2DSize size(geometry->width, geometry->height);
        std::free(geometry);
        return size;
    }
};

/** A PNG file's pixels as 0xRRGGBB, with its size; empty when it does not read. */
std::vector<std::uint32_t> ReadPNG(const std::string& path, int& width, int& height)
{
    std::vector<std::uint32_t> pixels;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
    {
        width = cairo_image_surface_get_width(image);
        height = cairo_image_surface_get_height(image);
        // Rows may be padded, so each one starts at y * stride and not at y * width * 4.
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    }
    // Cairo returns a surface object even when the file cannot be read, so this is right in both
    // cases. After a failure width and height keep the caller's values.
    cairo_surface_destroy(image);
    return pixels;
}

int CountDiffering(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    // Different lengths answer -1, so a wait for exactly 0 goes on while the window does not yet
    // have its final size.
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

// Blank means fewer than two different colours, so a window filled with one colour counts as
// blank, and so does an empty result from a failed read.
bool IsBlank(const std::vector<std::uint32_t>& pixels)
{
    return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size() < 2;
}

using Velmor::Testing::COutsideAllocations;

// Null when the bundle does not hold exactly one plug-in, when its id does not parse, or when it
// cannot be created; the tests assert on it.
std::unique_ptr<VST3Host::CVST3PluginAdapter> LoadProduct()
{
    const auto plugins = VST3Host::CVST3PluginAdapter::ListPlugins(KORDRAX_BUNDLE);
    if (plugins.size() != 1)
        return nullptr;
    char classId[16];
    if (!VST3Host::ClassIdFromString(plugins[0].first, classId))
        return nullptr;
    return std::unique_ptr<VST3Host::CVST3PluginAdapter>(VST3Host::CVST3PluginAdapter::Create(KORDRAX_BUNDLE, classId));
}

/** HOME in a folder of the test's while it lives, so that no settings of the machine choose the
    skin. */
class CProductHome
{
public:
    // The folder is declared before the scope, so it exists when HOME is pointed at it and is
    // removed only after HOME has been put back.
    CProductHome() : mScope(mFolder.Path()) {}
    const ::Velmor::Testing::CTemporaryFolder& Folder() const { return mFolder; }

private:
    ::Velmor::Testing::CTemporaryFolder mFolder;
    ::Velmor::Testing::CHomeFolderScope mScope;
};

// The product's own view in our window is what the render tool shows of the same bundle.
TEST(HostedEditorX11Test, TheProductsViewInOurWindowIsTheRenderToolsPicture)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // Made before either picture, so the render tool and the hosted view both run with the same
    // empty home.
    CProductHome home;
    const std::string png = (std::filesystem::path(home.Folder().Path()) / "render-tool.png").string();
    const auto run = ::Velmor::Testing::RunRenderHost(KORDRAX_BUNDLE, "--editor-png '" + png + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> reference = ReadPNG(png, width, height);
    ASSERT_FALSE(reference.empty());

    CDisplayFixture f;
    auto adapter = LoadProduct();
    ASSERT_NE(adapter, nullptr);
    Plugin::IPluginEditor* editor = adapter->GetEditor();
    ASSERT_NE(editor, nullptr);
    // Asking twice must give the same editor, not a second one.
    EXPECT_EQ(adapter->GetEditor(), editor);
    {
        // The block ends the window's life before the last check below, so that destroying the
        // window object is tested as a way of closing the editor.
        CPluginEditorWindow window(f.backend, nullptr);
        window.Show(true);
        ASSERT_TRUE(window.AttachEditor(editor, &adapter->GetProductInfo(), 0));
        EXPECT_EQ(editor->GetSize(), Core::C2DSize(width, height));
        EXPECT_EQ(window.GetSize(), Core::C2DSize(width, height));
        std::vector<std::uint32_t> pixels;
        // The picture may be built up over several paints, so the comparison is repeated until no
        // pixel differs. The last pixels read are kept for the message if the time runs out.
        const bool same = f.RunUntil([&] {
            pixels = f.Pixels(window);
            return CountDiffering(pixels, reference) == 0;
        });
        EXPECT_TRUE(same) << CountDiffering(pixels, reference) << " of " << reference.size() << " pixels differ";
        EXPECT_FALSE(WriteScreenshot(f.backend.GetConnection(), static_cast<xcb_window_t>(window.GetNativeHandle()),
                                     width, height, "hosted-vst3-editor")
                         .empty());

        // Closed with the window and opened again: the same picture.
        window.Destroy();
        // An empty size is how a closed editor shows itself; the window object stays usable and
        // takes the editor again.
        EXPECT_EQ(editor->GetSize(), Core::C2DSize());
        ASSERT_TRUE(window.AttachEditor(editor, &adapter->GetProductInfo(), 0));
        EXPECT_TRUE(f.RunUntil([&] { return CountDiffering(f.Pixels(window), reference) == 0; }));
    }
    // This time nobody called Destroy: the window's destructor has to have closed the editor.
    EXPECT_EQ(editor->GetSize(), Core::C2DSize());
}

// Instances of one bundle come and go, each with a display and loop of ours that the one before
// did not know: the bundle's views keep to the loop of their own frame.
TEST(HostedEditorX11Test, TheProductsViewsOfInstancesOneAfterAnotherEachRunOnTheirOwnLoop)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CProductHome home;
    for (int instance = 0; instance < 3; ++instance)
    {
        // Everything is made afresh in each round and goes in reverse order at its end: the
        // window, then the adapter, then the display. From the second round on, a view that still
        // held on to the earlier loop would never paint here.
        CDisplayFixture f;
        auto adapter = LoadProduct();
        ASSERT_NE(adapter, nullptr) << instance;
        Plugin::IPluginEditor* editor = adapter->GetEditor();
        ASSERT_NE(editor, nullptr) << instance;
        CPluginEditorWindow window(f.backend, nullptr);
        window.Show(true);
        ASSERT_TRUE(window.AttachEditor(editor, &adapter->GetProductInfo(), 0)) << instance;
        // Only some picture is asked for, since the exact one is compared in the test before; what
        // counts is that the paint events arrive.
        EXPECT_TRUE(f.RunUntil([&] { return !IsBlank(f.Pixels(window)); })) << instance;
        window.Destroy();
    }
}

TEST(HostedEditorX11Test, AVST2EditorOpensAtItsSizeShowsSomethingAndOpensAgain)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // Depends on a plug-in installed on the machine, so its absence skips the test and does not
    // fail it.
    if (!std::filesystem::exists(kDragonfly))
        GTEST_SKIP() << kDragonfly << " is not installed";
    // Declared first so that it outlasts the display and the adapter, including what the plug-in
    // does while it is unloaded.
    const COutsideAllocations outside;
    CDisplayFixture f;
    std::unique_ptr<VSTHost::CVSTPluginAdapter> adapter(VSTHost::CVSTPluginAdapter::Create(kDragonfly, 0));
    ASSERT_NE(adapter, nullptr);
    Plugin::IPluginEditor* editor = adapter->GetEditor();
    ASSERT_NE(editor, nullptr);
    CPluginEditorWindow window(f.backend, nullptr);
    window.SetTitlePrefix("Slot 1: ");
    window.Show(true);
    // The second round opens the same editor in the same window object, which shows that closing
    // left nothing behind in either.
    for (int opening = 0; opening < 2; ++opening)
    {
        ASSERT_TRUE(window.AttachEditor(editor, &adapter->GetProductInfo(), 0)) << opening;
        const Core::C2DSize size = editor->GetSize();
        EXPECT_GT(size.width, 1) << opening;
        EXPECT_GT(size.height, 1) << opening;
        EXPECT_EQ(window.GetSize(), size) << opening;
        // The prefix was set before any editor was attached and has to survive the Destroy between
        // the rounds.
        EXPECT_EQ(std::string(window.GetTitle()), std::string("Slot 1: ") + adapter->GetProductInfo().GetName());
        // The plug-in's own window lies in ours, at the size it answered.
        std::vector<xcb_window_t> children;
        // The child is polled for, as the plug-in may create it on a connection of its own, whose
        // requests are not ordered with ours.
        ASSERT_TRUE(f.RunUntil([&] {
            children = f.Children(window);
            return !children.empty();
        })) << opening;
        EXPECT_EQ(f.Geometry(children.front()), size) << opening;
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(f.RunUntil([&] {
            pixels = f.Pixels(window);
            return !IsBlank(pixels);
        })) << opening;
        EXPECT_FALSE(WriteScreenshot(f.backend.GetConnection(), static_cast<xcb_window_t>(window.GetNativeHandle()),
                                     size.width, size.height, opening == 0 ? "hosted-vst2-editor" : "hosted-vst2-editor-again")
                         .empty());
        window.Destroy();
        EXPECT_EQ(editor->GetSize(), Core::C2DSize()) << opening;
        // Asks the adapter's own editor as well, so that an empty size alone does not pass for
        // closed.
        EXPECT_FALSE(adapter->GetVSTEditor()->IsOpen()) << opening;
    }
}

/** An editor in the manner of a plug-in: a window of its own, on a connection of its own, inside
    the parent it is given. */
class CChildWindowEditor final : public Plugin::IPluginEditor
{
public:
    // A connection separate from the backend's, so the parent's window id is all the two share.
    // Ids are valid across the whole server, which is what makes embedding work.
    CChildWindowEditor() : mConnection(xcb_connect(nullptr, nullptr)) {}
    ~CChildWindowEditor() override { xcb_disconnect(mConnection); }
    Core::C2DSize GetSize() const override { return mSize; }
    Core::IEventProvider& GetSizeChangedEvent() override { return mEvent; }
    bool Open(void* parent) override
    {
        window = xcb_generate_id(mConnection);
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, window,
                          static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(parent)), 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(mConnection, window);
        // XCB only queues requests. Without this round trip a query on the other connection could
        // come before the window exists.
        Sync(mConnection);
        mSize = Core::C2DSize(200, 100);
        // Comes after the size is set, so a listener that calls GetSize from the event reads 200
        // by 100.
        mEvent.Notify();
        return true;
    }
    void Close() override
    {
        // The id is kept after the window is destroyed, because the test goes on to use it as the
        // name of a window that is gone.
        if (window != 0)
            xcb_destroy_window(mConnection, window);
        Sync(mConnection);
        mSize = Core::C2DSize();
    }
    bool SetScaleFactor(double) override { return false; }
    void Idle() override {}

    xcb_window_t window = 0;

private:
    xcb_connection_t* mConnection;
    Core::C2DSize mSize;
    Core::CEventProvider mEvent;
};

class CErrorLines final : public Core::IMessageLog
{
public:
    // Copies the text, so the lines can be read after the caller's buffer has gone.
    void Log(int, const char* text, unsigned) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

TEST(HostedEditorX11Test, XErrorsOnAnEditorsWindowsAreLoggedAndNeverFatal)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    CDisplayFixture f;
    CErrorLines log;
    f.backend.SetErrorLog(&log);
    CChildWindowEditor editor;
    CPluginEditorWindow window(f.backend, nullptr);
    ASSERT_TRUE(window.AttachEditor(&editor, nullptr, 0));
    // Exactly one child, and the editor's own: the attachment reached the server before the window
    // is taken away.
    ASSERT_EQ(f.Children(window), std::vector<xcb_window_t>{editor.window});
    // The plug-in's window goes by itself while we still act on it.
    editor.Close();
    // Sent on our connection, so the server reports the error to the backend and not to the
    // editor's connection.
    xcb_map_window(f.backend.GetConnection(), editor.window);
    // The request has to leave the buffer, or the loop would wait for an error the server has no
    // reason to send.
    xcb_flush(f.backend.GetConnection());
    EXPECT_TRUE(f.RunUntil([&] { return f.backend.GetErrorCount() == 1; }));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("X error 3"), std::string::npos) << log.lines[0]; // BadWindow
    // The display goes on.
    window.Destroy();
    // A new window in the same parent, after the error, proves that the connection is still in
    // working order.
    ASSERT_TRUE(window.AttachEditor(&editor, nullptr, 0));
    EXPECT_EQ(window.GetSize(), Core::C2DSize(200, 100));
    window.Destroy();
    // The log is destroyed before the display fixture, which was declared earlier, so the backend
    // must let go of it here.
    f.backend.SetErrorLog(nullptr);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
