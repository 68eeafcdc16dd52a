/*
 * Drives the editor view over a fake GUI that counts calls, then over no GUI at all, where opening
 * fails and the size is the default one.
 */
#include "Velmor/Audio/Plugin/Editor/CPluginEditor.h"

#include "Common/Velmor/Audio/Plugin/FakePluginGUI.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::Plugin::Testing
{
namespace
{

TEST(PluginEditor, ForwardsToTheGUIAndShowsItWhateverTheOpeningAnswered)
{
    CFakeGUI::SLog log;
    CFakeGUI gui(log);
    CPluginEditor editor(&gui);
    EXPECT_FALSE(editor.Open(nullptr));
    // The fake refuses a null parent, yet the count is 1: the view makes the GUI visible even when
    // its opening answered false.
    EXPECT_EQ(log.shows, 1);
    EXPECT_TRUE(editor.Open(reinterpret_cast<void*>(std::uintptr_t{3})));
    EXPECT_EQ(log.shows, 2);
    EXPECT_EQ(editor.GetSize(), gui.size);
    EXPECT_EQ(&editor.GetSizeChangedEvent(), &gui.sizeChanged);
    EXPECT_TRUE(editor.SetScaleFactor(1.5));
    editor.Close();
    EXPECT_EQ(log.closes, 1);

    // Without a GUI there is nothing to open.
    CPluginEditor none(nullptr);
    EXPECT_FALSE(none.Open(reinterpret_cast<void*>(std::uintptr_t{3})));
    EXPECT_EQ(none.GetSize(), Core::C2DSize());
}

} // namespace
} // namespace Velmor::Audio::Plugin::Testing
