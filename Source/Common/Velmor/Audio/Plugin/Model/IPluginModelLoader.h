#pragma once

#include "Velmor/Audio/Plugin/CAudioPluginCreationInfo.h"

namespace Velmor::AppEngine
{
class ISkinModel;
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

class IPluginGUIConnections;

/** Fills a model from a model file: the one way the plug-in model holder reaches the model
    language. Every error goes to the log (type 0); the holder drops a model whose log holds one.
    [loader thread] */
class IPluginModelLoader
{
public:
    /** The plug-in's own model: exposes the plug-in's objects from the record, imports what the
        shared and global models expose (each may be null), then parses the file. */
    virtual bool LoadPluginModel(const char* path, AppEngine::ISkinModel& model,
                                 const IPluginGUIConnections& connections, CoreUtilities::CMemMessageLog& log,
                                 Core::ICommand* stateChanged, Core::ICommand* trackedStateChanged,
                                 AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel,
                                 RegisterPluginModelObjects registration) = 0;
    /** A shared or global model; the registration runs before the file is parsed. */
    virtual bool LoadModelFile(const char* path, AppEngine::ISkinModel& model, CoreUtilities::CMemMessageLog& log,
                               RegisterPluginModelObjects registration) = 0;
    virtual ~IPluginModelLoader() = default;
};

/** The loader used when none is set: the model language (LoadPluginModel, and AppEngine's
    LoadModelFile with the registration run before the parse). */
IPluginModelLoader& GetDefaultPluginModelLoader();

} // namespace Velmor::Audio::Plugin
