// The editor's menus, dialogs and links: what needs no menu of its own.
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"

namespace Velmor::Audio::Plugin
{

void CAudioPluginSkinGUI::ShowAbout()
{
}

void CAudioPluginSkinGUI::OpenSkinsWebPage()
{
}

void CAudioPluginSkinGUI::OpenWebsite()
{
}

void CAudioPluginSkinGUI::OpenManual()
{
}

void CAudioPluginSkinGUI::ShowMainMenu()
{
}

void CAudioPluginSkinGUI::ShowPresetsMenu()
{
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
}

} // namespace Velmor::Audio::Plugin
