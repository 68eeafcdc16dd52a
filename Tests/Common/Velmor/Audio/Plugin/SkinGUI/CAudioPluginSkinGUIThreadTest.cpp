#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

#include "SkinGUITestSupport.h"
#include "Velmor/Serialization/Documents/CMemDataObject.h"

#include <gtest/gtest.h>

#include <thread>

namespace Velmor::Audio::Plugin::Testing
{
namespace
{

// A host restores its project on a thread of its own while the editor is open: the values take
// effect at once, the skin's reload waits for the main thread.
TEST(AudioPluginSkinGUIThreads, StateReadOnAnotherThreadReloadsOnTheMainThread)
{
    CEditorHost host;
    CAudioPluginSkinGUI& gui = *host.gui;
    gui.SetConnections(&host.connections);
    ASSERT_TRUE(gui.Open(host.HostView()));
    const int loads = gui.GetSkinLoadCount();

    Serialization::CMemDataObject state;
    ASSERT_TRUE(state.WriteInt("version", 1));
    ASSERT_TRUE(state.WriteBool("useDefault", true));
    ASSERT_TRUE(state.WriteDouble("skinZoom", 1.5));
    std::thread restorer([&] {
        gui.BeginStateRestore();
        EXPECT_TRUE(gui.DeSerializeFrom(state));
        gui.EndStateRestore();
    });
    restorer.join();
    EXPECT_EQ(gui.GetSkinZoom(), 1.5);
    EXPECT_EQ(gui.GetSkinLoadCount(), loads);

    host.loop.RunPending();
    EXPECT_EQ(gui.GetSkinLoadCount(), loads + 1);
    EXPECT_TRUE(gui.GetSkinWidget().IsSkinLoaded(host.paths.defaultSkin.c_str(), 1.5));
    EXPECT_EQ(gui.GetWorkQueue().GetPendingCount(), 0);
}

} // namespace
} // namespace Velmor::Audio::Plugin::Testing
