/*
 * Gives the shared base its configuration for the package's file paths, fetched in the initializer
 * list because the base constructor already reads settings from it.
 */
#include "Velmor/Audio/Plugin/CAudioPluginInternals.h"

#include "Velmor/Audio/Plugin/Package/CAudioPluginDllFilePaths.h"
#include "Velmor/Audio/Plugin/TAudioPluginConfig.h"

namespace Velmor::Audio::Plugin
{

CAudioPluginInternals::CAudioPluginInternals(const CAudioPluginCreationInfo& info, const char* formatName)
    : CAudioPluginInternalsBase(info, formatName,
                                TAudioPluginConfig<CAudioPluginDllFilePaths>::GetInstance(info.packageInfo))
{
}

} // namespace Velmor::Audio::Plugin
