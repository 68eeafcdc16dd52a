/*
 * Loads real plug-ins through a skin's slot on an X11 display and checks, by window title and
 * pixels, that their editors appear, close, reopen and come back from saved state. CSlotDisplay
 * runs the event loop and inspects windows, while CX11EditorHost holds the editor object with its
 * folders and settings. A load goes through both scripted helpers: CEditorMenuChoice picks the
 * menu entry and CScriptedChooser answers the file dialog. Windows appear and vanish only as
 * events are handled, so the checks poll through RunUntil.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "Platform/X11/X11TestDisplay.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Audio/PluginHost/PluginFolders.h"
#include "Velmor/DataModel/Objects/Actions/IConstAction.h"
#include "Velmor/GUI/CMenu.h"
#include "Velmor/GUI/CWindow.h"
#include "Velmor/GUI/Private/CGUIRunLoop.h"

#include "Common/Velmor/AppEngine/ParserTestSupport.h"
#include "Common/Velmor/Audio/Plugin/SkinGUI/SkinGUITestSupport.h"
#include "Support/CMemoryDataStream.h"
#include "Support/CTemporaryFolder.h"
#include "Support/SchedulingFakes.h"

#include "Support/OutsideAllocations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace Velmor::Audio::Plugin
{
namespace
{

using Platform::X11::CX11Backend;
using Platform::X11::Testing::ReadPropertyText;
using Platform::X11::Testing::ReadWindowPixels;
using Platform::X11::Testing::Sync;
using Platform::X11::Testing::WriteScreenshot;

// What a plug-in may take under the sanitizers to show its first picture.
constexpr int kPaintBoundMs = 20000;

using Velmor::Testing::COutsideAllocations;

/** Chooses the menu entry given, once. */
class CEditorMenuChoice final : public GUI::IMenuTracker
{
public:
    // The tracker is registered for the whole process, so this object has to exist before the menu
    // is run and until it has returned.
    explicit CEditorMenuChoice(std::string path) : choice(std::move(path)) { GUI::CMenuBase::SetTracker(this); }
    ~CEditorMenuChoice() override { GUI::CMenuBase::SetTracker(nullptr); }
    void Track(GUI::CMenuBase& menu, GUI::BackendWindow, std::int32_t, std::int32_t) override
    {
        // Answers at once from the path, without using the window or the position. The flag stays
        // false when no menu was run at all.
        chosen = menu.ChoosePath(choice);
    }
    std::string choice;
    bool chosen = false;
};

/** The display as a host gives it: a window of the host's to open the editor in, the backend's
    events and the plug-ins' descriptors and timers on the test thread's loop. */
struct CSlotDisplay
{
    // The order matters: the loop is built on the backend's clock and the window on the backend,
    // so the backend is created first and destroyed last.
    CX11Backend backend;
    GUI::Private::CGUIRunLoop loop{&backend.GetClock()};
    GUI::CWindow hostWindow{backend};

    CSlotDisplay()
    {
        // The ASSERT macros return from the function and cannot be used in a constructor, so a
        // failure is recorded here and the remaining steps still run.
        EXPECT_TRUE(backend.Connect());
        // The callback holds this object's address, so the display must not be moved or copied
        // while it is registered.
        loop.AddDescriptor(backend.GetDescriptor(), [this] { backend.DispatchEvents(); });
        hostWindow.SetSize({400, 300});
        EXPECT_TRUE(hostWindow.Create());
        hostWindow.Show(true);
    }
    // Runs before the members are destroyed, while the loop and the backend both still exist.
    ~CSlotDisplay() { loop.RemoveDescriptor(backend.GetDescriptor()); }

    bool RunUntil(const std::function<bool()>& done, int boundMs = kPaintBoundMs)
    {
        // The condition is tested before the time, so one that comes true during the last turn
        // still counts, and one that already holds returns without running the loop. The bound is
        // checked only between turns, so a slow turn or condition can overrun it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            loop.RunOnce(20);
        }
        return true;
    }
    void* HostView() const
    {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow.GetNativeHandle()));
    }
    /** The viewable top window whose title ends with the text, 0 when there is none. */
    xcb_window_t FindTopWindow(const std::string& titleEnd)
    {
        xcb_connection_t* c = backend.GetConnection();
        Sync(c);
        xcb_window_t found = 0;
        // Only the first screen's root is searched, and only its direct children.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (tree == nullptr)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i)
        {
            const std::string title = ReadPropertyText(c, children[i], XCB_ATOM_WM_NAME);
            // The length is compared first because the subtraction would wrap round for a title
            // shorter than the text. For "Slot: Reverb" and "Reverb" it compares from position 12
            // - 6 = 6. A window that exists but is not viewable counts as absent, so a hidden
            // editor reads as closed.
            if (title.size() >= titleEnd.size() && title.compare(title.size() - titleEnd.size(), titleEnd.size(), titleEnd) == 0 &&
                Platform::X11::Testing::IsViewable(c, children[i]))
                found = children[i];
        }
        // The reply belongs to the caller, and the children array lies inside it, so it is freed
        // only after the loop.
        std::free(tree);
        return found;
    }
    Core::C2DSize Geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(backend.GetConnection(), xcb_get_geometry(backend.GetConnection(), window), nullptr);
        // There is no reply when the window has gone in the meantime; the caller then gets a
        // default size instead of a crash.
        if (geometry == nullptr)
            return {};
        const Core::C2DSize size(geometry->width, geometry->height);
        std::free(geometry);
        return size;
    }
    std::vector<std::uint32_t> Pixels(xcb_window_t window)
    {
        const Core::C2DSize size = Geometry(window);
        Sync(backend.GetConnection());
        return ReadWindowPixels(backend.GetConnection(), window, size.width, size.height);
    }
    /** Waits for the editor window of the plug-in named to show more than one colour in its
        top-left and in its bottom-right quarter: the editor painted all of it. */
    xcb_window_t WaitForEditor(const std::string& pluginName)
    {
        xcb_window_t window = 0;
        const bool painted = RunUntil([&] {
            // Looked up again on each turn, so a window that was replaced while waiting does not
            // leave an old handle in use.
            window = FindTopWindow(pluginName);
            if (window == 0)
                return false;
            const Core::C2DSize size = Geometry(window);
            const std::vector<std::uint32_t> pixels = Pixels(window);
            // The window can change size or vanish between the two requests. Without this check
            // the index below could run past the end of the pixels.
            if (pixels.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height))
                return false;
            // For a 400 by 300 window the first pass covers x 0 to 199 and y 0 to 149, the second
            // x 200 to 399 and y 150 to 299. A quarter filled with a single colour counts as
            // unpainted, and so does an empty one, which has no colours at all.
            for (const bool lowerRight : {false, true})
            {
                std::set<std::uint32_t> colours;
                for (int y = lowerRight ? size.height / 2 : 0; y < (lowerRight ? size.height : size.height / 2); ++y)
                    for (int x = lowerRight ? size.width / 2 : 0; x < (lowerRight ? size.width : size.width / 2); ++x)
                        colours.insert(pixels[static_cast<std::size_t>(y) * size.width + x]);
                if (colours.size() < 2)
                    return false;
            }
            return true;
        });
        // A window that was found but not painted in time also gives 0.
        return painted ? window : 0;
    }
};

/** The editor object on the display, with the folders and the settings of a test of its own. */
struct CX11EditorHost
{
    explicit CX11EditorHost(CSlotDisplay& display, const std::string& skinText)
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() / "velmor-skin-gui-x11" /
                 (std::string(info->test_suite_name()) + "." + info->name());
        // Hosts created one after another in the same test share this folder, and each empties it.
        // The earlier host has to be gone by then, and the later one finds none of its files.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "data" / "Skins");
        std::filesystem::create_directories(folder / "user" / "Skins");
        paths.data = (folder / "data").string();
        paths.skins = (folder / "data" / "Skins").string() + "/";
        paths.userSkins = (folder / "user" / "Skins").string() + "/";
        paths.defaultSkin = Write("data/Skins/slot.xml", skinText);
        settings.defaultSkin = settings.skin = paths.defaultSkin;
        CGUIConnections::CFields& fields = connections.Edit();
        fields.dataPath = &paths;
        fields.defaultSettings = &settings;
        gui = std::make_unique<CAudioPluginSkinGUI>(display.backend, &invoker, &timer);
        gui->GetSkinWidget().SetShowLoadingReport(false);
        // Set before any test code can open the editor, so the folders and settings are known by
        // then.
        gui->SetConnections(&connections);
    }
    ~CX11EditorHost()
    {
        // The editor is closed and destroyed here, before any member it was given; the display it
        // draws on has to outlive this host.
        if (gui != nullptr)
            gui->Close();
        gui.reset();
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    const auto& Objects() const
    {
        return gui->GetSkinWidget().GetSkinData().GetSkinModel().GetObjects();
    }
    std::string LoadedName() const
    {
        auto* name = AppEngine::FindAppObject<DataModel::IConstCaptureString>(Objects(), "name", false);
        // A missing object and a null value both read as an empty name, which the test takes as
        // nothing loaded.
        return name != nullptr && name->GetValue() != nullptr ? name->GetValue() : "";
    }
    /** Runs the slot's menu and chooses the entry; false when the entry was not there. */
    bool Choose(const std::string& entry)
    {
        auto* menu = AppEngine::FindAppObject<DataModel::Objects::IConstAction>(Objects(), "slot_menu", false);
        if (menu == nullptr)
            return false;
        // Installed before the action runs, so that the menu it opens is answered from the script.
        CEditorMenuChoice choice(entry);
        menu->Execute();
        // Runs what the menu entry queued before returning, so the caller can look at the outcome
        // straight away. The result says only that the entry was found, not that its work
        // succeeded.
        invoker.RunAll();
        return choice.chosen;
    }

    std::filesystem::path folder;
    Velmor::Testing::CManualTimerProvider timer;
    Velmor::Testing::CQueuedInvoker invoker;
    Testing::CFakePaths paths;
    Testing::CFakeSettings settings;
    CGUIConnections connections;
    std::unique_ptr<CAudioPluginSkinGUI> gui;
};

/** A skin with a slot; the attributes given go on the slot's action. */
std::string SlotSkin(const std::string& slotAttributes)
{
    // The attributes land inside the ACTION tag, just before its end, so they have to be written
    // as name='value' pairs; an empty text leaves the tag as it is. The slot and show entries are
    // marked persistent, while name and loaded are not.
    return "<SKIN width='120' height='80'>"
           "<PROPERTY id='slot' name='Slot' persistent='true'/><PARAM id='rate' max='200000' default='48000'/>"
           "<PARAM id='block' max='8192' default='256'/>"
           "<STRING id='name'/><PARAM id='loaded' max='1'/><PARAM id='show' max='1' persistent='true'/>"
           "<ACTION id='slot_menu' type='load_plugin_action' plugin_property_id='slot' sample_rate_param_id='rate'"
           " max_block_size_param_id='block'"
           " plugin_name_string_id='name' plugin_loaded_param_id='loaded' plugin_show_editor_param_id='show' " +
           slotAttributes +
           "/><ROW><INVISIBLE_ACTION_BUTTON action_id='slot_menu' width='20' height='20'/>"
           "<TEXT string_id='name'/></ROW></SKIN>";
}

/** A plug-in loaded through a skin's slot on the display shows its own editor in our window; the
    window closes and opens again from the slot's menu, and a second editor object given the first
    one's state brings the plug-in and its editor back. */
TEST(SlotEditorsX11Test, APlugInLoadedThroughTheSlotShowsItsEditorAndComesBackFromTheState)
{
    VELMOR_REQUIRE_TEST_DISPLAY();
    const std::string dragonfly = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
    // Without an editor of its own, a plug-in shows the generic skin the slot names.
    const ::Velmor::Testing::CTemporaryFolder skins;
    // Kept outside the hosts' folder, because each host empties that one and both hosts of a case
    // name this same file.
    const std::string generic = (std::filesystem::path(skins.Path()) / "generic.xml").string();
    std::ofstream(generic, std::ios::binary) << Testing::kGenericSkin;
    struct
    {
        const char* screenshot;
        const char* entry;
        std::string file;
        std::string slotAttributes;
    } const cases[] = {
        {"slot-vst3-editor", "Load VST3...", KORDRAX_BUNDLE, ""},
        {"slot-vst2-editor", "Load VST...", dragonfly, ""},
        {"slot-generic-editor", "Load VST...", "/usr/lib/vst/MaFreeverb-vst.so",
         "generic_editor_skin_path='" + generic + "'"},
    };
    // Holds the folder that contains the bundle, not the bundle itself: for "/x/A.vst3" that is
    // "/x".
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST3,
                                 {std::filesystem::path(KORDRAX_BUNDLE).parent_path().string()});
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST2, {"/usr/lib/lxvst", "/usr/lib/vst"});
    const COutsideAllocations outside;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        if (!std::filesystem::exists(c.file))
        {
            // A missing plug-in fails the test but not by returning, so the other cases still run.
            ADD_FAILURE() << c.file << " is not there";
            continue;
        }
        // The display, the saved state and the name live outside the inner block, because the
        // second host needs them after the first one has been destroyed.
        CSlotDisplay display;
        ::Velmor::Testing::CMemoryDataStream saved;
        std::string name;
        {
            CX11EditorHost host(display, SlotSkin(c.slotAttributes));
            ASSERT_TRUE(host.gui->Open(display.HostView()))
                << AppEngine::Testing::FormatLog(host.gui->GetSkinWidget().GetMessageLog());
            Testing::CScriptedChooser chooser;
            // Queued before the menu entry is chosen, as the file dialog asks for it during that
            // call. It serves one dialog; a further one would be cancelled.
            chooser.answers.push_back(c.file);
            ASSERT_TRUE(host.Choose(c.entry));
            name = host.LoadedName();
            ASSERT_FALSE(name.empty());
            // Loading opens the editor.
            xcb_window_t window = display.WaitForEditor(name);
            ASSERT_NE(window, 0u) << "the editor of " << name << " shows something";
            // Kept to check that the editor reopens at the same size.
            const Core::C2DSize size = display.Geometry(window);
            EXPECT_GT(size.width, 1);
            EXPECT_GT(size.height, 1);
            EXPECT_FALSE(WriteScreenshot(display.backend.GetConnection(), window, size.width, size.height, c.screenshot).empty());

            ASSERT_TRUE(host.Choose("Hide Editor"));
            EXPECT_TRUE(display.RunUntil([&] { return display.FindTopWindow(name) == 0; })) << "the editor window closed";
            ASSERT_TRUE(host.Choose("Show Editor"));
            window = display.WaitForEditor(name);
            EXPECT_NE(window, 0u) << "opened again";
            EXPECT_EQ(display.Geometry(window), size);
            // Saved after the editor was shown again, so the state is that of a visible editor.
            // The second half depends on this, since it never chooses "Show Editor".
            ASSERT_TRUE(host.gui->SerializeTo(saved));
        }
        // The restored editor has the same title, so the old window must be gone first; otherwise
        // the search below could find it and pass without a new editor.
        EXPECT_TRUE(display.RunUntil([&] { return display.FindTopWindow(name) == 0; }))
            << "the editor window went with its editor object";

        CX11EditorHost host(display, SlotSkin(c.slotAttributes));
        // The state goes in before the editor is opened, and no file is chosen here, so the
        // plug-in can only come from the saved data.
        ASSERT_TRUE(host.gui->DeSerializeFrom(saved));
        ASSERT_TRUE(host.gui->Open(display.HostView()));
        // Finishes queued work before the name is read.
        host.invoker.RunAll();
        EXPECT_EQ(host.LoadedName(), name);
        const xcb_window_t window = display.WaitForEditor(name);
        ASSERT_NE(window, 0u) << "the restored plug-in's editor opens again";
        const Core::C2DSize size = display.Geometry(window);
        EXPECT_FALSE(WriteScreenshot(display.backend.GetConnection(), window, size.width, size.height,
                                     (std::string(c.screenshot) + "-restored").c_str())
                         .empty());
    }
    // Empty lists keep the folders set above from reaching tests that run later in the same
    // process.
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST3, {});
    PluginHost::SetPluginFolders(PluginHost::EPluginFormat::VST2, {});
}

} // namespace
} // namespace Velmor::Audio::Plugin
