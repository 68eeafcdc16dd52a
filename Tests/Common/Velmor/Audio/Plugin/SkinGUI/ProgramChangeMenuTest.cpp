/*
 * Checks the program change submenu alone: which item is marked for the current channel, and where
 * a chosen channel is stored. Both tests connect a local value to a CGUIConnections, fill a popup
 * menu from it and look at the lines or choose an item by its path.
 */
#include "Velmor/Audio/Plugin/SkinGUI/ProgramChangeMenu.h"

#include "Velmor/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/CGUIConnections.h"
#include "Velmor/Audio/Plugin/IMIDICCSetting.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/System/CFilePath.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace Velmor::Audio::Plugin
{
namespace
{

using namespace EditorTest;

TEST(ProgramChangeMenuTest, EighteenChannelsWithTheCurrentOneChecked)
{
    std::vector<std::string> expected = {"MIDI Program Change", "  Disabled", "  All Channels"};
    for (int channel = 1; channel <= 16; ++channel)
        expected.push_back("  Channel " + std::to_string(channel));
    for (const int current : {-1, 0, 5, 16})
    {
        Core::TValue<int, Core::CEventProvider> channel;
        channel.SetValue(current);
        CGUIConnections connections;
        connections.Edit().programChangeChannel = &channel;
        GUI::CPopupMenu menu;
        AddProgramChangeSubmenu(menu, connections);
        std::vector<std::string> lines = DumpMenu(menu);
        ASSERT_EQ(lines.size(), 19u) << current;
        lines[static_cast<std::size_t>(current + 2)].erase(lines[static_cast<std::size_t>(current + 2)].size() - 4);
        EXPECT_EQ(lines, expected) << current << ": the item at value + 1 is the one checked";
    }
    // With no channel value connected the menu must stay empty, title included.
    CGUIConnections without;
    GUI::CPopupMenu menu;
    AddProgramChangeSubmenu(menu, without);
    EXPECT_EQ(menu.GetItemsCount(), 0);
}

TEST(ProgramChangeMenuTest, ChoosingAChannelKeepsItGloballyOnlyInTheApplication)
{
    for (const char* format : {"App", "VST3"})
    {
        CFolders folders;
        CAudioPluginDefaultSettings global(folders);
        // Starts equal to the channel value, so a later difference between the two shows where the
        // choice went.
        global.SetProgramChangeChannel(-1);
        Core::TValue<int, Core::CEventProvider> channel;
        channel.SetValue(-1);
        CGUIConnections connections;
        connections.Edit().programChangeChannel = &channel;
        connections.Edit().defaultSettings = &global;
        connections.SetFormatName(format);
        GUI::CPopupMenu menu;
        AddProgramChangeSubmenu(menu, connections);
        ASSERT_TRUE(menu.ChoosePath("MIDI Program Change/Channel 7")) << format;
        EXPECT_EQ(channel.GetValue(), 7) << format;
        // In the application both values become 7 and the preferences file exists; otherwise the
        // global one keeps -1 and there is no file.
        const bool app = std::string(format) == "App";
        EXPECT_EQ(global.GetProgramChangeChannel(), app ? 7 : -1) << format;
        EXPECT_EQ(System::CFilePath::Exists(folders.GetGlobalPreferencesFilePath()), app) << format << ": saved";
    }
}

} // namespace
} // namespace Velmor::Audio::Plugin
