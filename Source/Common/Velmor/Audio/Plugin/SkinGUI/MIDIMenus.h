#pragma once

#include "Velmor/Core/Commands/ICommand.h"

#include <string>

namespace Velmor::Core
{
template <class T>
class TIValue;
}
namespace Velmor::GUI
{
class IMenu;
}

namespace Velmor::Audio::Plugin
{

class IPluginGUIConnections;

/** Adds the "MIDI Program Change" submenu: "Disabled", "All Channels", "Channel 1" … "Channel 16",
    the current channel checked. Nothing without a program-change channel value. */
void AddProgramChangeSubmenu(GUI::IMenu& menu, const IPluginGUIConnections& connections);

/** Sets the preset's program-change channel; the stand-alone application ("App") also keeps it
    in the global settings. */
void SelectProgramChangeChannel(const IPluginGUIConnections& connections, int channel);

/** Makes the preset's MIDI settings follow the global ones again: both CC lists from the global
    settings, both use-default flags set; answers whether it did (it needs the MIDI controller and
    the global settings), so the caller records an undo step. */
bool ResetPresetMIDISettings(const IPluginGUIConnections& connections);

/** The skin action name of the MIDI menu of input (or output) control index:
    "Show_dsp.input<index>_ControlSetup". */
std::string GetControlSetupActionName(bool isOutput, int index);

/** Clears a use-default flag: a skin that edits a "midi." setting gives that side settings of its
    own (the flag may be null). */
class CUseOwnMIDISettingsCommand final : public Core::ICommand
{
public:
    explicit CUseOwnMIDISettingsCommand(Core::TIValue<bool>* useDefault) : mUseDefault(useDefault) {}
    void Execute() override;

private:
    Core::TIValue<bool>* mUseDefault;
};

} // namespace Velmor::Audio::Plugin
