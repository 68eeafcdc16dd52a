// Installs the editor view when the editor half is loaded, or at start where it is linked in.
#include "Ext/VST3Plugin/Editor/CVST3PlugEditor.h"

namespace VelmorExt::VST3Plugin
{

namespace
{

IVST3EditorView* CreateEditorView(Velmor::Audio::Plugin::IPluginGUI* gui, Velmor::Platform::VST3::FUnknown* component,
                                  CVST3Controller* controller)
{
    return new CVST3PlugEditor(gui, component, controller);
}

const bool gViewInstalled = (SetVST3EditorViewFactory(&CreateEditorView), true);

} // namespace

} // namespace VelmorExt::VST3Plugin
