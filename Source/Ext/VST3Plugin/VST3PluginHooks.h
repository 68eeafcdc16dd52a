#pragma once

#include "Ext/VST3Plugin/SVST3PluginClass.h"

namespace VelmorExt::VST3Plugin
{

/** Defined by the product the bundle is built for: fills its class description and create
    function. Called once, by the first GetPluginFactory. */
void DescribeVST3PluginClass(SVST3PluginClass& plugin);

} // namespace VelmorExt::VST3Plugin
