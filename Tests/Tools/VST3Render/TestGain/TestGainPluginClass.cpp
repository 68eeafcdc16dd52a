/*
 * Describes the test gain plug-in to the VST3 hooks: its identifier, its texts, its category and
 * the function that creates an instance.
 */
#include "Ext/VST3Plugin/VST3PluginHooks.h"
#include "TestGain/CTestGainPlugin.h"

namespace VelmorExt::VST3Plugin
{

void DescribeVST3PluginClass(SVST3PluginClass& plugin)
{
    plugin.classId = Velmor::Testing::CTestGainPlugin::kClassId;
    plugin.vendor = "Velmor Tests";
    plugin.name = "Test Gain";
    plugin.version = "1.0.0";
    plugin.category = 7;
    plugin.create = &Velmor::Testing::CTestGainPlugin::Create;
}

} // namespace VelmorExt::VST3Plugin
