// The product's editor half: its skin GUI object, and the script engine and libraries that its
// skins (and any model with scripts) run. Installed when the editor library loads, or at start
// in a program that links it in.
#include "Velmor/AppEngineAngelScript/Scripting.h"
#include "Velmor/Audio/Plugin/EditorLibrary.h"
#include "Velmor/Audio/Plugin/SkinGUI/CAudioPluginSkinGUI.h"
#include "Velmor/ScriptLibraries/ScriptLibraries.h"

namespace Velmor::Audio::Plugin
{

namespace
{

const bool gEditorInstalled = (AppEngineAngelScript::InstallScripting(), ScriptLibraries::InstallScriptLibraries(),
                               SetPluginGUIFactory([]() -> IPluginGUI* { return CreatePluginSkinGUI(); }), true);

} // namespace

} // namespace Velmor::Audio::Plugin
