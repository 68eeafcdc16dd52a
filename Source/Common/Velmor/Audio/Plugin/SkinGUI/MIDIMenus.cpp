/*
 * Builds the program-change channel menu and lets a preset take over the global MIDI settings,
 * reaching both sides through the connections object. Each channel item calls
 * SelectProgramChangeChannel, so a choice in the menu takes the same path as a direct call.
 * Optional objects the connections answer as null are skipped or end the call early.
 */
#include "Velmor/Audio/Plugin/SkinGUI/MIDIMenus.h"

#include "Velmor/Audio/Plugin/Package/IAudioPluginDefaultSettings.h"
#include "Velmor/Audio/Plugin/MIDIControl/IMIDIController.h"
#include "Velmor/Audio/Plugin/Editor/IPluginGUIConnections.h"
#include "Velmor/Audio/Plugin/SkinGUI/MenuActions.h"
#include "Velmor/Core/TIValue.h"
#include "Velmor/GUI/CMenu.h"

#include <cstdio>
#include <cstring>

namespace Velmor::Audio::Plugin
{

void AddProgramChangeSubmenu(GUI::IMenu& menu, const IPluginGUIConnections& connections)
{
    Core::TIValue<int>* channelValue = connections.GetProgramChangeChannel();
    if (channelValue == nullptr)
        return;
    auto* submenu = new GUI::CMenu("MIDI Program Change");
    for (int channel = -1; channel <= 16; ++channel)
    {
        char label[32];
        if (channel < 0)
            std::snprintf(label, sizeof(label), "Disabled");
        else if (channel == 0)
            std::snprintf(label, sizeof(label), "All Channels");
        else
            std::snprintf(label, sizeof(label), "Channel %d", channel);
        // The item keeps a pointer to the connections, which must therefore outlive the menu; the
        // channel is copied.
        const IPluginGUIConnections* record = &connections;
        AddFunctionItem(*submenu, label, [record, channel] { SelectProgramChangeChannel(*record, channel); });
    }
    // The first item is channel -1, so an item's index is its channel plus one: -1 gives 0,
    // channel 16 gives 17.
    submenu->CheckItem(channelValue->GetValue() + 1, true);
    menu.AddSubMenu(submenu, true);
}

void SelectProgramChangeChannel(const IPluginGUIConnections& connections, int channel)
{
    if (Core::TIValue<int>* value = connections.GetProgramChangeChannel())
        value->SetValue(channel);
    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    if (global != nullptr && std::strcmp(connections.GetFormatName(), "App") == 0)
    {
        // The channel is set before Save, so that the saved settings already hold it.
        global->SetProgramChangeChannel(channel);
        global->Save();
    }
}

bool ResetPresetMIDISettings(const IPluginGUIConnections& connections)
{
    IMIDIController* controller = connections.GetMIDIController();
    IAudioPluginDefaultSettings* global = connections.GetDefaultSettings();
    // Both are checked before anything changes, so a false answer leaves the preset as it was.
    if (controller == nullptr || global == nullptr)
        return false;
    global->GetInputCCSettings(controller->GetInputCCSettings());
    global->GetOutputCCSettings(controller->GetOutputCCSettings());
    if (Core::TIValue<bool>* flag = connections.GetInputMIDIUseDefault())
        flag->SetValue(true);
    if (Core::TIValue<bool>* flag = connections.GetOutputMIDIUseDefault())
        flag->SetValue(true);
    return true;
}

std::string GetControlSetupActionName(bool isOutput, int index)
{
    // The index is used as given: output 3 gives "Show_dsp.output3_ControlSetup".
    return std::string("Show_") + (isOutput ? "dsp.output" : "dsp.input") + std::to_string(index) + "_ControlSetup";
}

void CUseOwnMIDISettingsCommand::Execute()
{
    if (mUseDefault != nullptr)
        mUseDefault->SetValue(false);
}

} // namespace Velmor::Audio::Plugin
