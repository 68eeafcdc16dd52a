#pragma once

// A plug-in bundle may come in two halves: the processing half, which a host loads, and the
// editor half (GUI toolkit, graphics, fonts, X11, the skin's script engine and the markup
// reader), which the processing half loads only when it needs it. Programs that link both halves
// in leave the loader unset: the editor's code is then always there.

namespace Velmor::Audio::Plugin
{

class IPluginGUI;

/** Loads the editor half; true when it is loaded. */
using LoadEditorLibraryFunction = bool (*)();
/** Makes the product's real GUI object, or null; installed by the editor half. */
using CreatePluginGUIFunction = IPluginGUI* (*)();

void SetEditorLibraryLoader(LoadEditorLibraryFunction load) noexcept;
/** True when the editor's code is present: linked in, or loaded now (or before) by the loader.
    The first call of a split bundle loads the library; later calls answer at once. */
bool LoadEditorLibrary();

void SetPluginGUIFactory(CreatePluginGUIFunction create) noexcept;
CreatePluginGUIFunction GetPluginGUIFactory() noexcept;

} // namespace Velmor::Audio::Plugin
