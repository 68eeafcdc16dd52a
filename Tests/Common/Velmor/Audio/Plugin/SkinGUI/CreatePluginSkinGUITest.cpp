// The product's editor object on the test display: the pictures its skins put in the process-wide
// cache stay while an editor of the module is alive and go with the last one, so do their fonts,
// and an editor made after that shows its skin again.
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/SkinGUITestSupport.h"
#include "Platform/X11/CSharedDisplay.h"
#include "Platform/X11/X11TestDisplay.h"
#include "Support/CTemporaryFolder.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CResourcesManager.h"
#include "Velmor/Views/Dialogs/CFileDialog.h"
#include "Velmor/Graphics/Fonts/CFontManager.h"
#include "Velmor/GUI/CWindow.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin
{
namespace
{

using Platform::X11::CSharedDisplay;

// What an editor may take under the sanitizers to show its first picture.
constexpr int kEditorPaintBoundMs = 20000;
constexpr int kPictureSide = 40;

Graphics::CGraphicResourcesManagerBase& SharedPictures()
{
    return dynamic_cast<Graphics::CGraphicResourcesManagerBase&>(
        GUI::CResourcesManager::GetInstance().GetGraphicResourcesManager());
}

/** A skin of a picture of one colour (0xRRGGBB) above its name in a font of that size: name.xml and
    name.png in the folder. */
std::string WritePictureSkin(const std::filesystem::path& folder, const std::string& name, std::uint32_t colour,
                             int fontSize)
{
    std::filesystem::create_directories(folder);
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureSide, kPictureSide);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, (colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(picture, (folder / (name + ".png")).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(picture);
    const std::filesystem::path skin = folder / (name + ".xml");
    std::ofstream(skin) << "<SKIN><COLUMN spacing='0' margin='0'><IMAGE image='" << name << ".png'/><TEXT value='"
                        << name << "' font_size='" << fontSize << "'/></COLUMN></SKIN>";
    return skin.string();
}

/** The editor object as the module makes it, opened with the skin given in a host window of its
    own on the module's display. */
struct CProductEditor
{
    CProductEditor(CSharedDisplay& display, const std::string& skin) : hostWindow(display.GetBackend())
    {
        paths.data = paths.skins = paths.userSkins = std::filesystem::path(skin).parent_path().string() + "/";
        paths.defaultSkin = settings.defaultSkin = settings.skin = skin;
        CGUIConnections::CFields& fields = connections.Edit();
        fields.dataPath = &paths;
        fields.defaultSettings = &settings;
        hostWindow.SetSize({200, 100});
        EXPECT_TRUE(hostWindow.Create());
        hostWindow.Show(true);
        gui.reset(CreatePluginSkinGUI());
        auto* skinGUI = dynamic_cast<CAudioPluginSkinGUI*>(gui.get());
        if (skinGUI == nullptr)
            return;
        skinGUI->GetSkinWidget().SetShowLoadingReport(false);
        gui->SetConnections(&connections);
        opened = gui->Open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow.GetNativeHandle())));
        gui->SetVisible(true);
    }
    ~CProductEditor()
    {
        if (gui != nullptr)
            gui->Close();
        gui.reset();
    }

    Testing::CFakePaths paths;
    Testing::CFakeSettings settings;
    CGUIConnections connections;
    GUI::CWindow hostWindow;
    std::unique_ptr<ICustomPluginGUI> gui;
    bool opened = false;
};

/** Runs the display's loop until the editor's window shows the colour in its middle. */
bool ShowsColour(CSharedDisplay& display, const CProductEditor& editor, std::uint32_t colour)
{
    if (editor.gui == nullptr || editor.gui->GetNativeView() == nullptr)
        return false;
    const auto window = static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(editor.gui->GetNativeView()));
    xcb_connection_t* connection = display.GetBackend().GetConnection();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEditorPaintBoundMs);
    while (std::chrono::steady_clock::now() < end)
    {
        display.GetRunLoop().RunOnce(20);
        Platform::X11::Testing::Sync(connection);
        const std::vector<std::uint32_t> pixels =
            Platform::X11::Testing::ReadWindowPixels(connection, window, kPictureSide, kPictureSide);
        if (pixels.size() == static_cast<std::size_t>(kPictureSide * kPictureSide) &&
            pixels[static_cast<std::size_t>(kPictureSide / 2 * kPictureSide + kPictureSide / 2)] == colour)
            return true;
    }
    return false;
}

TEST(CreatePluginSkinGUI, LastEditorGoneEmptiesThePictureCacheAndANewEditorShowsItsSkinAgain)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    // The test's thread is the host's main thread, with the display's loop as a view makes it.
    const std::shared_ptr<CSharedDisplay> display = CSharedDisplay::Acquire();
    (void)display->GetRunLoop();
    Velmor::Testing::CTemporaryFolder folder;
    const std::string first = WritePictureSkin(folder.Path(), "first", 0x2040C0, 17);
    const std::string second = WritePictureSkin(folder.Path(), "second", 0xC06020, 19);
    // What another part of the program left to the cache alone goes too; what it holds stays.
    GUI::CResourcesManager::GetInstance().PurgeResources(false);
    const std::size_t others = SharedPictures().GetPictureCount();
    const std::int64_t othersMemory = SharedPictures().GetPictureMemory();
    // The default font lives as long as the module.
    (void)Graphics::CFontManager::GetInstance().GetDefaultFont();
    const std::size_t fonts = Graphics::CFontManager::GetInstance().GetCachedCount();

    auto one = std::make_unique<CProductEditor>(*display, first);
    ASSERT_TRUE(one->opened);
    EXPECT_TRUE(ShowsColour(*display, *one, 0x2040C0));
    EXPECT_EQ(SharedPictures().GetPictureCount(), others + 1);
    auto two = std::make_unique<CProductEditor>(*display, second);
    ASSERT_TRUE(two->opened);
    EXPECT_TRUE(ShowsColour(*display, *two, 0xC06020));
    EXPECT_EQ(SharedPictures().GetPictureCount(), others + 2);
    EXPECT_GT(Graphics::CFontManager::GetInstance().GetCachedCount(), fonts);

    // The first skin's picture stays for the next opening while the module has an editor.
    one.reset();
    EXPECT_EQ(SharedPictures().GetPictureCount(), others + 2);
    two.reset();
    EXPECT_EQ(SharedPictures().GetPictureCount(), others);
    EXPECT_EQ(SharedPictures().GetPictureMemory(), othersMemory);
    EXPECT_EQ(Graphics::CFontManager::GetInstance().GetCachedCount(), fonts);

    // Opened and closed once more: the skin shows as it did, and leaves nothing again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        auto again = std::make_unique<CProductEditor>(*display, first);
        ASSERT_TRUE(again->opened);
        EXPECT_TRUE(ShowsColour(*display, *again, 0x2040C0));
        EXPECT_EQ(SharedPictures().GetPictureCount(), others + 1);
        again.reset();
        EXPECT_EQ(SharedPictures().GetPictureCount(), others);
        EXPECT_EQ(Graphics::CFontManager::GetInstance().GetCachedCount(), fonts);
    }
}

// The module's menus and file chooser are its editors' together: the first editor closed leaves the
// second its menus and chooser, in either order, and the last one takes them down.
TEST(CreatePluginSkinGUI, EditorsShareThePopupsAndTheLastOneTakesThemDown)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    const std::shared_ptr<CSharedDisplay> display = CSharedDisplay::Acquire();
    (void)display->GetRunLoop();
    Velmor::Testing::CTemporaryFolder folder;
    const std::string skin = WritePictureSkin(folder.Path(), "shared", 0x2040C0, 17);
    GUI::IMenuTracker* const before = GUI::CMenuBase::GetTracker();
    GUI::Dialogs::IFileChooser* const chooserBefore = GUI::Dialogs::GetFileChooser();
    GUI::CMenuBase::SetTracker(nullptr);
    GUI::Dialogs::SetFileChooser(nullptr);
    for (const bool firstGoesFirst : {true, false})
    {
        SCOPED_TRACE(firstGoesFirst ? "the first editor goes first" : "the second goes first");
        auto one = std::make_unique<CProductEditor>(*display, skin);
        GUI::IMenuTracker* const tracker = GUI::CMenuBase::GetTracker();
        GUI::Dialogs::IFileChooser* const chooser = GUI::Dialogs::GetFileChooser();
        ASSERT_NE(tracker, nullptr);
        ASSERT_NE(chooser, nullptr);
        auto two = std::make_unique<CProductEditor>(*display, skin);
        EXPECT_EQ(GUI::CMenuBase::GetTracker(), tracker);
        (firstGoesFirst ? one : two).reset();
        EXPECT_EQ(GUI::CMenuBase::GetTracker(), tracker) << "the other editor keeps its menus";
        EXPECT_EQ(GUI::Dialogs::GetFileChooser(), chooser);
        (firstGoesFirst ? two : one).reset();
        EXPECT_EQ(GUI::CMenuBase::GetTracker(), nullptr);
        EXPECT_EQ(GUI::Dialogs::GetFileChooser(), nullptr);
    }
    GUI::CMenuBase::SetTracker(before);
    GUI::Dialogs::SetFileChooser(chooserBefore);
}

} // namespace
} // namespace Velmor::Audio::Plugin
