// .fxp and .fxb files: any bytes are refused or read; what reads writes, and reads back to the
// same programs, chunk and identity.
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/PluginHost/VSTHost/FXPresetFormat.h"

#include <cmath>
#include <cstring>

using namespace Velmor;
using Audio::VSTHost::SFXPreset;

namespace
{

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

} // namespace

VELMOR_FUZZ_TARGET(FXPresetFile)
{
    SFXPreset preset;
    if (!Audio::VSTHost::ReadFXPreset(reinterpret_cast<const char*>(data), size, preset))
        return 0;
    const std::vector<char> written = Audio::VSTHost::WriteFXPreset(preset);
    SFXPreset readBack;
    if (!Audio::VSTHost::ReadFXPreset(written.data(), written.size(), readBack))
        Fuzz::Fail("FXPresetFile", "a written preset does not read");
    if (readBack.bank != preset.bank || readBack.opaque != preset.opaque || readBack.fxID != preset.fxID ||
        readBack.fxVersion != preset.fxVersion || readBack.chunk != preset.chunk ||
        readBack.programs.size() != preset.programs.size())
        Fuzz::Fail("FXPresetFile", "a written preset reads back different");
    for (size_t i = 0; i < preset.programs.size(); ++i)
    {
        const std::string expected = preset.programs[i].name.substr(0, 27);
        if (readBack.programs[i].name != expected || !SameBits(readBack.programs[i].params, preset.programs[i].params))
            Fuzz::Fail("FXPresetFile", "a program reads back different");
    }
    return 0;
}
