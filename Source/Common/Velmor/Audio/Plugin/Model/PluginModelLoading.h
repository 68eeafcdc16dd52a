#pragma once

#include "Velmor/Audio/Plugin/CAudioPluginCreationInfo.h"

namespace Velmor::AppEngine
{
class ISkinModel;
}
namespace Velmor::Containers
{
class CNamedAttributes;
}
namespace Velmor::Core
{
class ICommand;
}
namespace Velmor::CoreUtilities
{
class CMemMessageLog;
}

namespace Velmor::Audio::Plugin
{

class IAudioPluginDataPath;
class IPluginGUIConnections;

/** Writes the defines that describe the plug-in to model and skin files: "PLUGIN_AUDIO_INPUTS_COUNT"
    and "..._OUTPUTS_COUNT" (only with process information), name, version, copyright and
    manufacturer (with product information), the user documents and data paths (with data paths)
    and the eleven object counts ("0" for a missing list). */
void SetPluginModelDefines(const IPluginGUIConnections& connections, Containers::CNamedAttributes& defines);

/** Makes the plug-in's package data folder readable and its user data folder readable and
    writable to every skin, model and script loaded from now on (the path policy of outside input). */
void AllowOutsideInputFolders(const IAudioPluginDataPath& paths);

/** Loads the plug-in's own model: defines, the customization (may be null), the pre-parse,
    the plug-in's objects the file refers to (ExposePluginToModel with the two listeners, no MIDI
    listeners, no polling), what the shared and global models (each may be null) expose and the
    file refers to, then the parse. True when both passes succeeded; every message goes to the
    log. Runs on the model's thread. */
bool LoadPluginModel(const char* path, AppEngine::ISkinModel& model, const IPluginGUIConnections& connections,
                     CoreUtilities::CMemMessageLog& log, Core::ICommand* firstListener, Core::ICommand* secondListener,
                     AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel,
                     RegisterPluginModelObjects customize);

} // namespace Velmor::Audio::Plugin
