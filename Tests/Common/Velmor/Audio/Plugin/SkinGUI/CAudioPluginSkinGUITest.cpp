/*
 * Runs the skin editor as a host would: connects it, opens it in a window, changes its zoom, gives
 * it skins that fail, closes it and destroys it. The connections are set before the editor is
 * opened, and the global skin comes from the host's settings, so a test that needs its own skin
 * writes it there before Open. A zoom change posts a reload, which takes place when
 * host.loop.RunPending runs or in the next Open. GetSkinLoadCount therefore means something only
 * after that, and is the usual way to tell a reload from none.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "SkinGUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"
#include "Velmor/DataModel/Objects/Params/CCaptureParam.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace Velmor::Audio::Plugin::Testing
{
namespace
{

TEST(AudioPluginSkinGUI, DisconnectedEditorHasTheDefaultOptionsAndNoServices)
{
    CEditorHost host;
    CAudioPluginSkinGUI& gui = *host.gui;
    // The first round looks at an editor that was never connected. It ends by setting null
    // connections, so the second round shows that disconnecting explicitly gives the same
    // defaults.
    for (int round = 0; round < 2; ++round)
    {
        const CAudioPluginOptions options = gui.GetConnections().GetOptions();
        EXPECT_TRUE(options.stateSavingEnabled);
        EXPECT_EQ(options.undoHistoryDepth, 128);
        EXPECT_TRUE(options.skinChoiceOffered);
        EXPECT_EQ(options.startPresetMode, 2);
        EXPECT_TRUE(options.spareFlag1);
        EXPECT_FALSE(options.spareFlag2);
        EXPECT_TRUE(options.spareFlag3);
        EXPECT_FALSE(options.spareFlag4);
        EXPECT_EQ(gui.GetConnections().GetHistoryManager(), nullptr);
        EXPECT_EQ(gui.GetConnections().GetDataPath(), nullptr);
        EXPECT_STREQ(gui.GetName(), "");
        gui.SetConnections(nullptr);
    }
    // Without connections or a parent window the opening is refused before any skin is loaded.
    EXPECT_FALSE(gui.Open(nullptr));
    EXPECT_EQ(gui.GetNativeView(), nullptr);
    EXPECT_EQ(gui.GetSkinLoadCount(), 0);
}

TEST(AudioPluginSkinGUI, OpensTheGlobalSkinAndReloadsOnceForTwoZooms)
{
    CEditorHost host;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    ASSERT_TRUE(gui.Open(host.HostView()));
    ASSERT_NE(gui.GetNativeView(), nullptr);
    EXPECT_EQ(gui.GetSkinLoadCount(), 1);
    EXPECT_EQ(gui.GetSize(), Core::C2DSize(120, 80));
    EXPECT_TRUE(gui.IsUsingGlobalSkin());

    // Both arrive before the main thread runs: one reload, with the last value.
    EXPECT_TRUE(gui.SetZoom(1.5));
    EXPECT_TRUE(gui.SetZoom(2.0));
    // Still 1, because SetZoom only posts the work and the old skin stays until the loop runs.
    EXPECT_EQ(gui.GetSkinLoadCount(), 1);
    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), 2);
    EXPECT_TRUE(gui.GetSkinWidget().IsSkinLoaded(host.paths.defaultSkin.c_str(), 2.0));

    // The same zoom again reloads nothing; a zoom that cannot scale is refused.
    EXPECT_TRUE(gui.SetZoom(2.0));
    EXPECT_FALSE(gui.SetZoom(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(gui.SetZoom(0.0));
    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), 2);
}

TEST(AudioPluginSkinGUI, ZoomWrittenBySkinReloadsAtItsScale)
{
    CEditorHost host;
    const std::string skin =
        host.Write("data/Skins/zoom.xml", "<SKIN width='50' height='40'><ROW><PARAM_TEXT param_id='gui.zoom'/></ROW></SKIN>");
    // Open loads the global skin named here, so this has to come first.
    host.settings.skin = skin;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    ASSERT_TRUE(gui.Open(host.HostView()));
    // The parameter is looked up among the objects of the loaded skin. This pointer is good only
    // until the reload, which makes the parameter again, so it is not used after the loop has run.
    auto* zoom = AppEngine::FindAppObject<DataModel::ICaptureParam>(
        gui.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects(), "gui.zoom", false);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->GetValue(), 100.0);
    const int loads = gui.GetSkinLoadCount();
    // The parameter counts in percent and the editor in factors: 150 becomes 1.5. The editor's
    // zoom changes at once, while the skin at that scale waits for the loop.
    zoom->SetValue(150.0);
    EXPECT_EQ(gui.GetSkinZoom(), 1.5);
    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1);
    EXPECT_TRUE(gui.GetSkinWidget().IsSkinLoaded(skin.c_str(), 1.5));
}

// On a screen of 800 x 600 an editor of 500 x 300 fits up to 160 %: every zoom the menu offers
// either gives an editor of that size or is refused, and the zoom always says the editor's size.
TEST(AudioPluginSkinGUI, EveryOfferedZoomIsTheEditorsOrRefusedOnASmallScreen)
{
    CEditorHost host;
    // The width sets the limit: 500 x 1.6 is exactly 800, while a height of 300 would fit up to
    // 200 %. At 170 % the editor would be 850 wide and is refused.
    host.backend.SetScreenBounds({0, 0, 800, 600});
    const std::string skin = host.Write("data/Skins/zoom.xml",
                                        "<SKIN width='500' height='300'><ROW><PARAM_TEXT param_id='gui.zoom'/></ROW></SKIN>");
    host.settings.skin = skin;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    ASSERT_TRUE(gui.Open(host.HostView()));
    // The parameter is made again with each load.
    const auto zoomParam = [&] {
        return AppEngine::FindAppObject<DataModel::ICaptureParam>(
            gui.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects(), "gui.zoom", false);
    };
    struct SCase
    {
        double asked;
        double editor; // the zoom the editor then has
    };
    // The cases run in order on one editor, and a refused zoom leaves the one before it in force.
    // So 170 to 200 stay at 160 when they follow 160, but 200 after 100 stays at 100: a refusal
    // does not pick the largest zoom that fits.
    const SCase cases[] = {{70, 70},   {80, 80},   {90, 90},   {100, 100}, {110, 110}, {120, 120},
                           {130, 130}, {140, 140}, {150, 150}, {160, 160}, {170, 160}, {180, 160},
                           {190, 160}, {200, 160}, {100, 100}, {200, 100}, {70, 70}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.asked);
        ASSERT_NE(zoomParam(), nullptr);
        zoomParam()->SetValue(c.asked);
        host.loop.RunPending();
        // Looked up again, since the loop may have replaced the parameter. After a refusal it must
        // show the editor's zoom and not the value just asked for.
        ASSERT_NE(zoomParam(), nullptr);
        EXPECT_DOUBLE_EQ(zoomParam()->GetValue(), c.editor);
        // Compared with a tolerance because the factor is not exact in binary: 1.1 * 100.0 comes
        // out slightly above 110.
        EXPECT_DOUBLE_EQ(gui.GetSkinZoom() * 100.0, c.editor);
        // One pixel is allowed for rounding to whole sizes.
        EXPECT_NEAR(gui.GetSize().width, 500.0 * c.editor / 100.0, 1.0);
        EXPECT_NEAR(gui.GetSize().height, 300.0 * c.editor / 100.0, 1.0);
    }
}

TEST(AudioPluginSkinGUI, SkinShowingThePresetNameAndModifiedMarkLoads)
{
    CEditorHost host;
    host.settings.skin = host.Write("data/Skins/preset.xml",
                                    "<SKIN width='50' height='40'><ROW><TEXT string_id='current_preset.name'/>"
                                    "<PARAM_TEXT param_id='current_preset.modified'/></ROW></SKIN>");
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    ASSERT_TRUE(gui.Open(host.HostView()));
    // Open also returns true when a skin fails and another takes its place, so the lack of error
    // texts is what shows that this skin itself was loaded.
    EXPECT_TRUE(host.ErrorTexts().empty());
    ASSERT_NE(gui.GetNativeView(), nullptr);
    const AppEngine::IConstAppObjectsDictionary& objects = gui.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects();
    auto* name = AppEngine::FindAppObject<DataModel::IConstCaptureString>(objects, "current_preset.name", false);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetValue(), "No Name");
    auto* modified = AppEngine::FindAppObject<DataModel::IConstCaptureParam>(objects, "current_preset.modified", false);
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->GetValue(), 0.0);
}

// A skin that fails in an editor inside a host leaves a note that waits for nobody and falls
// back as a missing skin does: the preset's skin to the global one, the global one to the default.
// No chooser opens (a host that drives no loop, or opens the editor headless, would wait on it).
TEST(AudioPluginSkinGUI, FailedSkinsFallBackWithANoteAndNoDialog)
{
    struct SCase
    {
        const char* name;
        bool presetSkin;  // the broken skin is the preset's own, not the global one
        bool globalLoads; // the global skin (for a preset's skin) loads
        bool defaultLoads;
        std::vector<std::string> texts;
        bool shown;
    };
    const std::string defaultFailed = "Could not load factory default skin. Please reinstall the software.";
    // In the third case two skins fail but one note is expected: it names the preset's skin and
    // the one finally shown, and global.xml gets no note of its own. Only when the default fails
    // as well is there a second text.
    const SCase cases[] = {
        {"the global skin, the default loads", false, false, true,
         {"Could not load skin \"broken.xml\". The default skin is shown instead."}, true},
        {"the preset's skin, the global loads", true, true, true,
         {"Could not load skin \"broken.xml\". The global skin is shown instead."}, true},
        {"the preset's skin, the global fails too", true, false, true,
         {"Could not load skin \"broken.xml\". The default skin is shown instead."}, true},
        {"the default fails too", false, false, false, {"Could not load skin \"broken.xml\".", defaultFailed}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEditorHost host;
        // In place before Open, so that a dialog would leave its title here.
        CScriptedChooser chooser;
        // Malformed on purpose: the ROW element is never closed.
        const std::string broken = host.Write("data/Skins/broken.xml", "<SKIN><ROW></SKIN>");
        const std::string global = host.Write("user/Skins/global.xml", c.globalLoads ? kSkinText : "<SKIN");
        // When the broken skin is the global one, global.xml is written but nothing refers to it.
        host.settings.skin = c.presetSkin ? global : broken;
        // Replaces the default skin with text that is not XML, so the last fallback has nothing to
        // load.
        if (!c.defaultLoads)
            host.Write("data/Skins/default.xml", "not a skin");
        CAudioPluginSkinGUI& gui = *host.gui;
        gui.SetConnections(&host.connections);
        // This takes the editor off the global skin. The later check that it uses the global skin
        // thus shows that the fallback has put it back.
        if (c.presetSkin)
            gui.SetSkinFile(broken.c_str());
        // True even when no skin could be loaded. Whether there is something to show has to be
        // asked of GetNativeView, which is then null.
        EXPECT_EQ(gui.Open(host.HostView()), true);
        EXPECT_EQ(host.ErrorTexts(), c.texts);
        EXPECT_TRUE(chooser.titles.empty()) << "no dialog";
        EXPECT_EQ(gui.GetNativeView() != nullptr, c.shown);
        EXPECT_TRUE(gui.IsUsingGlobalSkin());
        if (c.shown)
            EXPECT_STREQ(gui.GetSkinFilePath(), (c.globalLoads ? global : host.paths.defaultSkin).c_str());
        if (c.shown && !c.globalLoads)
        {
            // The global settings now name the default skin, and are saved.
            EXPECT_EQ(host.settings.skin, host.paths.defaultSkin);
            EXPECT_EQ(host.settings.saves, 1);
        }
    }
}

TEST(AudioPluginSkinGUI, MissingPresetSkinFallsBackToTheGlobalOneWithoutAMessage)
{
    CEditorHost host;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    // No file is written at this path. SetSkinFile takes it all the same, and the fallback happens
    // only when Open tries to load it. A missing file is passed over silently, unlike a broken
    // one, which leaves a note.
    gui.SetSkinFile((host.folder / "gone.xml").string().c_str());
    EXPECT_FALSE(gui.IsUsingGlobalSkin());
    ASSERT_TRUE(gui.Open(host.HostView()));
    EXPECT_TRUE(gui.IsUsingGlobalSkin());
    EXPECT_STREQ(gui.GetSkinFilePath(), host.paths.defaultSkin.c_str());
    EXPECT_TRUE(host.ErrorTexts().empty());
}

/** The window a window lies in: a window of ours, else the host's it was made in. */
std::uintptr_t ParentOf(const Platform::HeadlessGUI::CHeadlessBackend& backend, GUI::BackendWindow window)
{
    // An unknown or destroyed window gives 0, so a result that differs from the host's window does
    // not prove that the window still exists.
    const auto* record = backend.FindWindow(window);
    if (record == nullptr)
        return 0;
    return record->params.parent != 0 ? record->params.parent : record->params.foreignParent;
}

TEST(AudioPluginSkinGUI, CloseKeepsTheRootForTheNextOpening)
{
    CEditorHost host;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    ASSERT_TRUE(gui.Open(host.HostView()));
    // The native view is a pointer that carries the backend's integer handle, hence the two casts.
    const auto root = static_cast<GUI::BackendWindow>(reinterpret_cast<std::uintptr_t>(gui.GetNativeView()));
    EXPECT_EQ(ParentOf(host.backend, root), host.hostWindow);

    // Removed from the host's window before the host destroys it.
    gui.Close();
    EXPECT_NE(ParentOf(host.backend, root), host.hostWindow);
    host.backend.DestroyWindow(host.hostWindow);
    // Tells a root that was taken out of the host's window from one that was destroyed with it,
    // which ParentOf alone would not.
    EXPECT_TRUE(host.backend.IsWindow(root));

    GUI::SBackendWindowParams params;
    params.frame = {0, 0, 300, 200};
    const GUI::BackendWindow second = host.backend.CreateWindow(params);
    // Opens in a different host window: the same root moves there, and the load count stays at 1
    // because the skin is kept along with it.
    ASSERT_TRUE(gui.Open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(second))));
    EXPECT_EQ(ParentOf(host.backend, root), second);
    EXPECT_EQ(gui.GetSkinLoadCount(), 1);
}

TEST(AudioPluginSkinGUI, WorkPostedToTheMainThreadIsDroppedWithTheEditor)
{
    CEditorHost host;
    host.gui->SetConnections(&host.connections);
    ASSERT_TRUE(host.gui->Open(host.HostView()));
    EXPECT_TRUE(host.gui->SetZoom(1.25));
    // Confirms that work really is waiting; otherwise destroying the editor next would test
    // nothing.
    EXPECT_EQ(host.gui->GetWorkQueue().GetPendingCount(), 1);
    host.gui.reset();
    // The reload posted above must not reach the editor that is gone.
    host.loop.RunPending();
}

TEST(AudioPluginSkinGUI, WorkPostedBeforeAnyLoopRunsAtOpen)
{
    CEditorHost host;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    // Accepted before the editor has ever been opened; the reload waits in the editor's queue.
    EXPECT_TRUE(gui.SetZoom(1.25));
    EXPECT_EQ(gui.GetWorkQueue().GetPendingCount(), 1);
    ASSERT_TRUE(gui.Open(host.HostView()));
    // The loop is not run in this test, so Open itself has to empty the queue. When it returns,
    // the skin is already loaded at 1.25 and not first at 1.0.
    EXPECT_EQ(gui.GetWorkQueue().GetPendingCount(), 0);
    EXPECT_TRUE(gui.GetSkinWidget().IsSkinLoaded(host.paths.defaultSkin.c_str(), 1.25));
}

} // namespace
} // namespace Velmor::Audio::Plugin::Testing
