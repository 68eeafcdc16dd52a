// .fxp and .fxb files: any bytes are refused or read; what reads writes, and reads back to the
// same programs, chunk and identity. What reads also loads, as a file, into a plug-in of two
// programs and three parameters of the file's identity, which must be asked nothing outside them:
// no other program, no other parameter, no value outside 0...1, no longer program name.
#include "Support/FuzzHarness.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"
#include "Velmor/Audio/PluginHost/VSTHost/FXPresetFormat.h"

#include "Platform/VST2/AEffect.h"
#include "Platform/VST2/Opcodes.h"

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Velmor;
using Audio::VSTHost::SFXPreset;
namespace VST2 = Platform::VST2;

namespace
{

// A plug-in reduced to what the loader calls. The callbacks only note a fault in it, and
// LoadIntoSmallPlugin reports the fault once the load has returned.
struct SSmallPlugin
{
    VST2::AEffect effect{};
    VST2::VstIntPtr program = 0;
    // Null while nothing went wrong. A later fault replaces an earlier one, and the texts are
    // literals, so nothing is freed.
    const char* fault = nullptr;
};

// Gets from the effect, which is all a callback is given, back to its plug-in. The object field
// must be set before the loader can make a call.
SSmallPlugin& Of(VST2::AEffect* effect)
{
    return *static_cast<SSmallPlugin*>(effect->object);
}

// Answers the three program opcodes and returns 0 for the others.
VST2::VstIntPtr SmallDispatcher(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32, VST2::VstIntPtr value,
                                void* ptr, float)
{
    SSmallPlugin& self = Of(effect);
    switch (opcode)
    {
    case VST2::effGetProgram: return self.program;
    case VST2::effSetProgram:
        // With two programs only 0 and 1 are accepted; a refused number leaves the current program
        // as it was.
        if (value < 0 || value >= effect->numPrograms)
            self.fault = "a program past the plug-in's is selected";
        else
            self.program = value;
        return 0;
    case VST2::effSetProgramName:
        // The length is counted over 64 bytes at most, so a name without a terminator is reported
        // instead of being read on and on.
        if (ptr == nullptr || strnlen(static_cast<const char*>(ptr), 64) > VST2::kVstMaxProgNameLen)
            self.fault = "a program name is longer than a plug-in takes";
        return 0;
    default: return 0;
    }
}

// The range test is written as a negation so that NaN, which fails both comparisons, is reported
// as well.
void SmallSetParameter(VST2::AEffect* effect, VST2::VstInt32 index, float value)
{
    if (index < 0 || index >= effect->numParams)
        Of(effect).fault = "a parameter past the plug-in's is set";
    else if (!(value >= 0.0f && value <= 1.0f))
        Of(effect).fault = "a value outside 0...1 is set";
}

float SmallGetParameter(VST2::AEffect*, VST2::VstInt32)
{
    return 0.5f;
}

// A writable array, because mkstemp puts the final name in place of the X characters.
char gScratch[] = "/tmp/velmor-fuzz-fxp-XXXXXX";

/** One file for every input of the process, made once and removed at exit. */
const char* ScratchFile()
{
    // The static's initialiser runs once, so a failure is remembered too and later calls return
    // null without another try.
    static const bool made = [] {
        const int fd = ::mkstemp(gScratch);
        if (fd < 0)
            return false;
        ::close(fd);
        std::atexit([] { std::remove(gScratch); });
        return true;
    }();
    return made ? gScratch : nullptr;
}

// Writes the input's own bytes to the scratch file and loads that. The preset must be the one read
// from the same bytes, as the plug-in takes its identity and chunk flag from it.
void LoadIntoSmallPlugin(const std::uint8_t* data, std::size_t size, const SFXPreset& preset)
{
    const char* path = ScratchFile();
    std::FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr)
        return;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // A short write or a failed close ends the test here, since a truncated file would otherwise
    // be reported as a loader failure.
    if (std::fclose(file) != 0 || !written)
        return;
    SSmallPlugin plugin;
    VST2::AEffect& effect = plugin.effect;
    effect.magic = VST2::kEffectMagic;
    effect.dispatcher = &SmallDispatcher;
    effect.setParameter = &SmallSetParameter;
    effect.getParameter = &SmallGetParameter;
    effect.numPrograms = 2;
    effect.numParams = 3;
    // An opaque preset carries a chunk, so the plug-in declares program chunks just for those.
    effect.flags = VST2::effFlagsCanReplacing | (preset.opaque ? VST2::effFlagsProgramChunks : 0);
    effect.uniqueID = preset.fxID;
    effect.object = &plugin;
    Audio::VSTHost::CVSTPresetFile loader(&effect);
    if (!loader.Load(path))
        Fuzz::Fail("FXPresetFile", "a file that reads does not load into its plug-in");
    if (plugin.fault != nullptr)
        Fuzz::Fail("FXPresetFile", plugin.fault);
}

// Compares bits rather than values, so a NaN equals itself and 0.0 differs from -0.0. The test for
// empty keeps a possibly null data pointer away from memcmp.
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
    // The program counts are compared here because the loop below uses one index for both lists.
    if (readBack.bank != preset.bank || readBack.opaque != preset.opaque || readBack.fxID != preset.fxID ||
        readBack.fxVersion != preset.fxVersion || readBack.chunk != preset.chunk ||
        readBack.programs.size() != preset.programs.size())
        Fuzz::Fail("FXPresetFile", "a written preset reads back different");
    for (size_t i = 0; i < preset.programs.size(); ++i)
    {
        // A written name keeps at most 27 characters: one of 30 is expected back without its last
        // three, a shorter one whole.
        const std::string expected = preset.programs[i].name.substr(0, 27);
        if (readBack.programs[i].name != expected || !SameBits(readBack.programs[i].params, preset.programs[i].params))
            Fuzz::Fail("FXPresetFile", "a program reads back different");
    }
    LoadIntoSmallPlugin(data, size, preset);
    return 0;
}
