// .vstpreset files: any bytes are refused or read; what reads writes, and reads back to the same
// class and states.
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"

using namespace Velmor;
using Audio::VST3Host::SVST3Preset;

VELMOR_FUZZ_TARGET(VST3PresetFile)
{
    SVST3Preset preset;
    if (!Audio::VST3Host::ReadVST3Preset(reinterpret_cast<const char*>(data), size, preset))
        return 0;
    const std::vector<char> written = Audio::VST3Host::WriteVST3Preset(preset);
    SVST3Preset readBack;
    if (!Audio::VST3Host::ReadVST3Preset(written.data(), written.size(), readBack))
        Fuzz::Fail("VST3PresetFile", "a written preset does not read");
    if (readBack.classId != preset.classId || readBack.componentState != preset.componentState ||
        readBack.hasControllerState != preset.hasControllerState ||
        readBack.controllerState != preset.controllerState)
        Fuzz::Fail("VST3PresetFile", "a written preset reads back different");
    return 0;
}
