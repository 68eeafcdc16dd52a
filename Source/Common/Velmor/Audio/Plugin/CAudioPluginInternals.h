#pragma once

#include "Velmor/Audio/Plugin/CAudioPluginInternalsBase.h"

namespace Velmor::Audio::Plugin
{

/** The internals over the package's own folders and the process-wide global settings. */
class CAudioPluginInternals final : public CAudioPluginInternalsBase
{
public:
    /** formatName: "VST3" from the VST3 wrapper; may be null. */
    CAudioPluginInternals(const CAudioPluginCreationInfo& info, const char* formatName);
};

} // namespace Velmor::Audio::Plugin
