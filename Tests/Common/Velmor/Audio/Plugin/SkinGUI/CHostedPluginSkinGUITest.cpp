/*
 * Shows a hosted plug-in's parameters in a skin, for plug-ins that bring no editor. Connecting a
 * plug-in fills the connection record, naming a skin file decides what is loaded, and opening the
 * editor loads it; a new file named while the editor is open waits until the main loop runs its
 * pending work. The tests follow this path with fake plug-ins, using the skin load counter to tell
 * a reload from none, and once with a plug-in installed on the machine.
 */
#include "Velmor/Audio/Plugin/SkinGUI/CHostedPluginSkinGUI.h"

#include "SettingsDialogTestSupport.h"
#include "SkinGUITestSupport.h"
#include "Velmor/AppEngine/Connect/FindAppObject.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/DataModel/DynamicObjectBuilders.h"

#include "Common/Velmor/Audio/PluginHost/FakeHostedPlugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Velmor::Audio::Plugin::Testing
{
namespace
{

using Velmor::Testing::CFakePlugin;

// Searches the model of the skin that is loaded at the moment, so the editor has to be open with
// its skin before a parameter can be found. Null means the id is not there.
DataModel::ICaptureParam* FindParam(CAudioPluginSkinGUI& gui, const char* id)
{
    return AppEngine::FindAppObject<DataModel::ICaptureParam>(
        gui.GetSkinWidget().GetSkinData().GetSkinModel().GetObjects(), id, false);
}

TEST(HostedPluginSkinGUI, ConnectsThePluginsInformationLayoutAndParametersOnly)
{
    CEditorHost host;
    CFakePlugin plugin("Plain", {"A", "B"}, 3, 1);
    // The constructor alone connects the plug-in; no skin or window is needed for these checks.
    CHostedPluginSkinGUI gui(host.backend, &plugin, &host.invoker, &host.timer);
    const CGUIConnections& connections = gui.GetConnections();
    EXPECT_EQ(gui.GetConnectedPlugin(), &plugin);
    EXPECT_EQ(connections.GetProductInfo(), &plugin.GetProductInfo());
    EXPECT_EQ(connections.GetProcessInfo(), &plugin.GetProcessor().GetProcessInfo());
    EXPECT_EQ(connections.GetInputParams(), &plugin.GetProcessor().GetParams());
    EXPECT_EQ(connections.GetOutputParams(), nullptr);
    EXPECT_EQ(connections.GetHistoryManager(), nullptr);
    EXPECT_EQ(connections.GetDefaultSettings(), nullptr);
    EXPECT_EQ(connections.GetDataPath(), nullptr);
    EXPECT_EQ(connections.GetPresetsManager(), nullptr);
    EXPECT_EQ(connections.GetPeriodicCommand(), nullptr);
    const CAudioPluginOptions options = connections.GetOptions();
    EXPECT_TRUE(options.stateSavingEnabled);
    EXPECT_EQ(options.undoHistoryDepth, 128);
    EXPECT_EQ(options.startPresetMode, 2);
    EXPECT_TRUE(gui.IsOutputPolling());
    // The interface and the class must give the same editor object.
    EXPECT_EQ(&gui.GetEditor(), &static_cast<PluginHost::IGenericPluginEditor&>(gui).GetEditor());
}

TEST(HostedPluginSkinGUI, ConnectingTheSamePluginAgainKeepsTheLoadedSkin)
{
    CEditorHost host;
    CFakePlugin plugin("Plain", {"A", "B", "C", "D"});
    CFakePlugin other("Other", {"X"});
    CHostedPluginSkinGUI gui(host.backend, &plugin, &host.invoker, &host.timer);
    gui.SetSkinFile(host.Write("generic.xml", kGenericSkin).c_str());
    ASSERT_TRUE(gui.GetEditor().Open(host.HostView()));
    ASSERT_NE(gui.GetNativeView(), nullptr);
    EXPECT_EQ(gui.GetSkinLoadCount(), 1);

    // Handing the record again would unload the skin.
    gui.ConnectPluginGUI(&plugin);
    EXPECT_NE(gui.GetNativeView(), nullptr);
    EXPECT_EQ(gui.GetSkinLoadCount(), 1);

    // A different plug-in does replace the record, which unloads the skin and takes the native
    // view with it.
    gui.ConnectPluginGUI(&other);
    EXPECT_EQ(gui.GetNativeView(), nullptr);
    EXPECT_EQ(gui.GetConnections().GetProductInfo(), &other.GetProductInfo());
    // Null disconnects the plug-in while the editor is still open.
    gui.ConnectPluginGUI(nullptr);
    EXPECT_EQ(gui.GetConnections().GetProductInfo(), nullptr);
    gui.GetEditor().Close();
}

TEST(HostedPluginSkinGUI, SkinShowsThePluginsParametersAndFollowsANewSkinFile)
{
    CEditorHost host;
    CFakePlugin plugin("Plain", {"A", "B", "C", "D"});
    CHostedPluginSkinGUI gui(host.backend, &plugin, &host.invoker, &host.timer);
    const std::string generic = host.Write("generic.xml", kGenericSkin);
    gui.SetSkinFile(generic.c_str());
    ASSERT_TRUE(gui.GetEditor().Open(host.HostView()));
    // Ids follow the parameter's position, not its name: D, the fourth, is dsp.input3.
    for (const char* id : {"dsp.input0", "dsp.input1", "dsp.input2", "dsp.input3"})
        EXPECT_NE(FindParam(gui, id), nullptr) << id;
    EXPECT_TRUE(host.ErrorTexts().empty());

    // The same file loads nothing; another one loads on the main thread.
    gui.SetSkinFile(generic.c_str());
    // A reload would wait in the queue, so it gets its chance to run before the count is checked.
    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), 1);
    gui.SetSkinFile(host.Write("small.xml", kSkinText).c_str());
    EXPECT_EQ(gui.GetSkinLoadCount(), 1);
    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), 2);
    EXPECT_EQ(gui.GetSize(), Core::C2DSize(120, 80));
    gui.GetEditor().Close();
}

TEST(HostedPluginSkinGUI, GenericEditorFunctionsRefuseWhatTheyCannotShow)
{
    // The three functions accept null: no editor is created, no skin is loaded, and releasing
    // simply returns.
    EXPECT_EQ(CreateGenericPluginEditor(nullptr), nullptr);
    EXPECT_FALSE(LoadGenericPluginEditorSkin(nullptr, "/skins/generic.xml"));
    ReleaseGenericPluginEditor(nullptr);
}

const char* const kFreeverb = "/usr/lib/vst/MaFreeverb-vst.so";

TEST(HostedPluginSkinGUI, PluginWithoutEditorShowsItsParametersInAGenericSkin)
{
    // Depends on a file outside the project, so the test is skipped, not failed, where the plug-in
    // is missing.
    if (!std::filesystem::exists(kFreeverb))
        GTEST_SKIP() << kFreeverb << " is not installed";
    CEditorHost host;
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(VSTHost::CVSTPluginAdapter::Create(kFreeverb, 0));
    ASSERT_NE(plugin, nullptr);
    // The checks below rest on these two facts: the plug-in has no editor of its own, and its four
    // parameters match the loop's range.
    ASSERT_EQ(plugin->GetEditor(), nullptr);
    ASSERT_EQ(plugin->GetProcessor().GetParamsCount(), 4);
    CHostedPluginSkinGUI gui(host.backend, plugin.get(), &host.invoker, &host.timer);
    gui.SetSkinFile(host.Write("generic.xml", kGenericSkin).c_str());
    ASSERT_TRUE(gui.GetEditor().Open(host.HostView()));
    for (int i = 0; i < 4; ++i)
    {
        DataModel::ICaptureParam* param = FindParam(gui, ("dsp.input" + std::to_string(i)).c_str());
        ASSERT_NE(param, nullptr) << i;
        EXPECT_STREQ(param->GetObjectInfo().GetName(),
                     plugin->GetProcessor().GetParams().GetItem(i).GetObjectInfo().GetName());
    }
    EXPECT_TRUE(host.ErrorTexts().empty());
    // The native view pointer carries the backend's window handle, so it is cast back to an
    // integer type before use.
    EditorTest::Screenshot(host.backend,
                           static_cast<GUI::BackendWindow>(reinterpret_cast<std::uintptr_t>(gui.GetNativeView())),
                           *gui.GetSkinWidget().GetWidget(), "hosted-generic-editor");
    gui.GetEditor().Close();
}

} // namespace
} // namespace Velmor::Audio::Plugin::Testing
