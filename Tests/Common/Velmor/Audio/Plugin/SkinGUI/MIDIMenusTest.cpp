/*
 * Checks the program change submenu, the reset of a preset's CC settings, and two small helpers:
 * the command that gives a side its own settings again and the builder of action names. Each test
 * points fields of a CGUIConnections at local values and passes it to the function under test, so
 * the locals have to live as long as the connections are used. An unset field is a case of its
 * own: without a channel value the menu stays empty, and without controller and global settings
 * the reset returns false.
 */
#include "Velmor/Audio/Plugin/SkinGUI/MIDIMenus.h"

#include "Velmor/Audio/Plugin/Package/CAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/Editor/CGUIConnections.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCMessage.h"
#include "Velmor/Audio/Plugin/MIDIControl/CMIDICCSetting.h"
#include "Velmor/Audio/Plugin/Detail/TMIDICCSettingVector.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDICCSetting.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Core/TValue.h"
#include "Velmor/System/Files/CFilePath.h"

#include "Common/Velmor/Audio/Plugin/SkinGUI/SettingsDialogTestSupport.h"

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
    // The value -1 is Disabled, 0 is All Channels and 1 to 16 are the channels. These four take
    // both special items, a channel in the middle and the last one.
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
        // Both stores start at -1, so a 7 found in the global settings can only come from the
        // choice below.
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
        // For "App" the choice must also reach the global settings and their file on disk. For
        // "VST3" the 7 stays in the channel value, the global one keeps -1 and no file is written.
        const bool app = std::string(format) == "App";
        EXPECT_EQ(global.GetProgramChangeChannel(), app ? 7 : -1) << format;
        EXPECT_EQ(System::CFilePath::Exists(folders.GetGlobalPreferencesFilePath()), app) << format << ": saved";
    }
}

TEST(PresetMIDISettingsTest, ResetFollowsTheGlobalSettingsAgain)
{
    CFolders folders;
    CAudioPluginDefaultSettings global(folders);
    const CParams params({"Drive"});
    // One parameter on each side goes with the lists of one setting that follow.
    global.SetParamInfos(CInfos(params), CInfos(params));
    Detail::TMIDICCSettingVector<CMIDICCSetting> globalInputs(1), inputs(1), outputs(1);
    globalInputs[0].SetNumber(33);
    global.SetInputCCSettings(globalInputs);
    Core::TValue<bool, Core::CEventProvider> inputFlag, outputFlag;
    // False means that the preset uses its own settings, so the reset has to turn both flags to
    // true.
    inputFlag.SetValue(false);
    outputFlag.SetValue(false);
    CGUIConnections connections;
    EXPECT_FALSE(ResetPresetMIDISettings(connections)) << "nothing without controller and global settings";
    connections.Edit().defaultSettings = &global;
    connections.Edit().inputMIDIUseDefault = &inputFlag;
    connections.Edit().outputMIDIUseDefault = &outputFlag;
    // Hands out the test's lists through pointers that are dereferenced without a check, so in and
    // out must be set before a getter is called.
    struct CController final : IMIDIController
    {
        const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const override { return *in; }
        Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return *in; }
        const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const override { return *out; }
        Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return *out; }
        IConstMIDICCMessage& GetLastCCMessage() override { return message; }
        Core::IEventProvider& GetEventProvider() override { return event; }
        Containers::IVector<IMIDICCSetting>* in = nullptr;
        Containers::IVector<IMIDICCSetting>* out = nullptr;
        CMIDICCMessage message;
        Core::CEventProvider event;
    } controller;
    controller.in = &inputs;
    controller.out = &outputs;
    connections.Edit().midiController = &controller;
    ASSERT_TRUE(ResetPresetMIDISettings(connections));
    EXPECT_EQ(inputs[0].GetNumber(), 33);
    EXPECT_TRUE(inputFlag.GetValue());
    EXPECT_TRUE(outputFlag.GetValue());

    // A skin's edit of a "midi." setting gives the side settings of its own again.
    CUseOwnMIDISettingsCommand own(&inputFlag);
    // The reset left this flag true, so the false expected next is the command's doing.
    own.Execute();
    EXPECT_FALSE(inputFlag.GetValue());
    // The name is made of the side and a zero-based index: false with 3 gives input3, true with 0
    // gives output0.
    EXPECT_EQ(GetControlSetupActionName(false, 3), "Show_dsp.input3_ControlSetup");
    EXPECT_EQ(GetControlSetupActionName(true, 0), "Show_dsp.output0_ControlSetup");
}

} // namespace
} // namespace Velmor::Audio::Plugin
