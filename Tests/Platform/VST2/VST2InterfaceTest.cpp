// The declarations against the numbers of the published interface, and against real plug-ins:
// Debian's dpf-plugins-vst and dragonfly-reverb-vst (test dependencies). Expected numbers are the
// packages' own, typed here, never copied from a run of this code.
#include "Platform/VST2/AEffect.h"
#include "Platform/VST2/Opcodes.h"
#include "Platform/VST2/PresetFileFormat.h"
#include "Platform/VST2/Structs.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace VST2 = Velmor::Platform::VST2;

namespace
{

// Host and plug-in exchange these as bare integers, so a wrong number would still compile and
// simply ask for something else.
TEST(VST2Interface, ConstantsHaveThePublishedNumbers)
{
    struct Row
    {
        const char* name;
        // long long holds values of the different enums and constants, so one table and one
        // comparison serve them all.
        long long value;
        long long expected;
    };
    // The four-letter magics have their first letter in the highest byte: C, c, n and K are 0x43,
    // 0x63, 0x6E and 0x4B, which gives 0x43636E4B.
    const Row rows[] = {
        {"kEffectMagic", VST2::kEffectMagic, 0x56737450},
        {"CcnK", VST2::PresetFile::kChunkMagic, 0x43636E4B},
        {"FxCk", VST2::PresetFile::kFxProgramMagic, 0x4678436B},
        {"FPCh", VST2::PresetFile::kFxChunkProgramMagic, 0x46504368},
        {"FxBk", VST2::PresetFile::kFxBankMagic, 0x4678426B},
        {"FBCh", VST2::PresetFile::kFxChunkBankMagic, 0x46424368},
        {"effSetSampleRate", VST2::effSetSampleRate, 10},
        {"effMainsChanged", VST2::effMainsChanged, 12},
        {"effIdentify", VST2::effIdentify, 22},
        {"effGetChunk", VST2::effGetChunk, 23},
        {"effProcessEvents", VST2::effProcessEvents, 25},
        {"effGetProgramNameIndexed", VST2::effGetProgramNameIndexed, 29},
        {"effGetInputProperties", VST2::effGetInputProperties, 33},
        {"effSetSpeakerArrangement", VST2::effSetSpeakerArrangement, 42},
        {"effSetBypass", VST2::effSetBypass, 44},
        {"effGetEffectName", VST2::effGetEffectName, 45},
        {"effCanDo", VST2::effCanDo, 51},
        {"effIdle", VST2::effIdle, 53},
        {"effGetParameterProperties", VST2::effGetParameterProperties, 56},
        {"effGetVstVersion", VST2::effGetVstVersion, 58},
        {"effBeginSetProgram", VST2::effBeginSetProgram, 67},
        {"effShellGetNextPlugin", VST2::effShellGetNextPlugin, 70},
        {"effStopProcess", VST2::effStopProcess, 72},
        {"effSetProcessPrecision", VST2::effSetProcessPrecision, 77},
        {"effGetNumMidiOutputChannels", VST2::effGetNumMidiOutputChannels, 79},
        {"audioMasterWantMidi", VST2::audioMasterWantMidi, 6},
        {"audioMasterGetTime", VST2::audioMasterGetTime, 7},
        {"audioMasterIOChanged", VST2::audioMasterIOChanged, 13},
        {"audioMasterGetSampleRate", VST2::audioMasterGetSampleRate, 16},
        {"audioMasterGetBlockSize", VST2::audioMasterGetBlockSize, 17},
        {"audioMasterGetVendorString", VST2::audioMasterGetVendorString, 32},
        {"audioMasterCanDo", VST2::audioMasterCanDo, 37},
        {"audioMasterGetLanguage", VST2::audioMasterGetLanguage, 38},
        {"audioMasterBeginEdit", VST2::audioMasterBeginEdit, 43},
        {"audioMasterGetInputSpeakerArrangement", VST2::audioMasterGetInputSpeakerArrangement, 49},
        {"effFlagsProgramChunks", VST2::effFlagsProgramChunks, 32},
        {"effFlagsIsSynth", VST2::effFlagsIsSynth, 256},
        {"effFlagsCanDoubleReplacing", VST2::effFlagsCanDoubleReplacing, 4096},
        {"kPlugCategShell", VST2::kPlugCategShell, 10},
        {"kVstTempoValid", VST2::kVstTempoValid, 1024},
        {"kVstTimeSigValid", VST2::kVstTimeSigValid, 8192},
        {"kVstClockValid", VST2::kVstClockValid, 32768},
        {"kSpeakerArr102", VST2::kSpeakerArr102, 28},
        {"kSpeakerLfe2", VST2::kSpeakerLfe2, 19},
        {"kSpeakerSr", VST2::kSpeakerSr, 11},
        {"kVstSmpte60fps", VST2::kVstSmpte60fps, 13},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.name;
}

// A minimal host over the declarations: what a plug-in asks during its entry call and effOpen.
struct ProbeHost
{
    static inline std::vector<int> sOpcodes;
    // Static because the callback is a plain function without a pointer to any host object. The
    // value outlives each plug-in, so a test that reads it must reset it before loading one.
    static inline bool sSawNullEffect = false;

    static VST2::VstIntPtr Callback(VST2::AEffect* effect, VST2::VstInt32 opcode, VST2::VstInt32, VST2::VstIntPtr,
                                    void*, float)
    {
        sOpcodes.push_back(opcode);
        if (effect == nullptr)
            sSawNullEffect = true;
        switch (opcode)
        {
        // A plug-in may ask for the version first and give up its entry call when the answer is 0.
        case VST2::audioMasterVersion:
            return VST2::kVstVersion;
        case VST2::audioMasterGetSampleRate:
            return 48000;
        // This answer holds only until Resume sends a block size; the processing test then uses
        // 512.
        case VST2::audioMasterGetBlockSize:
            return 256;
        // Zero tells the plug-in that the host does not handle the request.
        default:
            return 0;
        }
    }
};

// Loads one plug-in and owns both the library and the effect made from it. The effect's code lives
// in the library, so the library must stay loaded until the effect is closed. Two objects with the
// same path share one loaded library, but each makes its own entry call.
class CLoadedPlugin
{
public:
    // A failed load is not reported here but leaves mEffect null. Callers must check Get() before
    // they use Dispatch, Text or Resume, which dereference it.
    explicit CLoadedPlugin(const char* path)
    {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the symbols of one plug-in from being bound by the next.
        mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            return;
        auto entry = reinterpret_cast<VST2::PluginEntryProc>(dlsym(mHandle, "VSTPluginMain"));
        // Older plug-ins export their entry point under the name main.
        if (entry == nullptr)
            entry = reinterpret_cast<VST2::PluginEntryProc>(dlsym(mHandle, "main"));
        // The plug-in calls ProbeHost::Callback from inside this call, before there is an effect
        // to return.
        if (entry != nullptr)
            mEffect = entry(&ProbeHost::Callback);
    }
    ~CLoadedPlugin()
    {
        // Only an effect that was sent effOpen is sent effClose. This has to come before dlclose,
        // which may unmap the dispatcher's code.
        if (mEffect != nullptr && mOpen)
            Dispatch(VST2::effClose);
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    // A copy would close the same effect and release the same library a second time.
    CLoadedPlugin(const CLoadedPlugin&) = delete;
    CLoadedPlugin& operator=(const CLoadedPlugin&) = delete;

    VST2::AEffect* Get() const { return mEffect; }
    VST2::VstIntPtr Dispatch(VST2::VstInt32 opcode, VST2::VstInt32 index = 0, VST2::VstIntPtr value = 0,
                             void* ptr = nullptr, float opt = 0.f)
    {
        // Noted here so that the destructor knows to close. An effOpen sent straight to the
        // dispatcher would bypass this and leave the effect unclosed.
        if (opcode == VST2::effOpen)
            mOpen = true;
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }
    std::string Text(VST2::VstInt32 opcode, VST2::VstInt32 index = 0)
    {
        // Zeroed first, so a plug-in that writes nothing yields an empty string.
        char buffer[VST2::kVstStringBufferSize] = {};
        Dispatch(opcode, index, 0, buffer);
        // Ends the string inside the buffer even if the plug-in filled it to the last byte.
        buffer[sizeof(buffer) - 1] = 0;
        return buffer;
    }
    // Sends rate and block size while the effect is still off, because a plug-in may size its
    // buffers when effMainsChanged turns it on. The rate travels in the float argument, the block
    // size in the integer one.
    void Resume(float rate, int block)
    {
        Dispatch(VST2::effSetSampleRate, 0, 0, nullptr, rate);
        Dispatch(VST2::effSetBlockSize, 0, block);
        Dispatch(VST2::effMainsChanged, 0, 1);
    }

private:
    void* mHandle = nullptr;
    VST2::AEffect* mEffect = nullptr;
    bool mOpen = false;
};

constexpr const char* kFreeverb = "/usr/lib/vst/MaFreeverb-vst.so";
constexpr const char* kDragonfly = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

bool Installed(const char* path)
{
    return std::filesystem::exists(path);
}

// The effect is filled in by code compiled against other headers. A field declared with the wrong
// size or in the wrong place would shift those after it, so known values read through our struct
// show that the layouts agree.
TEST(VST2Interface, RealPluginsMatchTheDeclaredLayout)
{
    struct Row
    {
        const char* path;
        // 0x31 contains effFlagsProgramChunks (0x20) and 0x10 does not, which is why the chunk
        // test uses the plug-in of the second row.
        int inputs, outputs, params, flags;
        int uniqueID;
        int version; // -1: not checked
        const char* name;
        const char* vendor;
    };
    const Row rows[] = {
        {kFreeverb, 1, 1, 4, 0x10, 1145923190, -1, "MaFreeverb", "DISTRHO"},
        {kDragonfly, 2, 2, 17, 0x31, 1684435506, 0x030208, "Dragonfly Room Reverb", "Michael Willis"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        ASSERT_TRUE(Installed(row.path)) << "install dpf-plugins-vst and dragonfly-reverb-vst";
        ProbeHost::sOpcodes.clear();
        // Without the reset, the second plug-in could pass on what the first one did.
        ProbeHost::sSawNullEffect = false;
        CLoadedPlugin plugin(row.path);
        VST2::AEffect* effect = plugin.Get();
        ASSERT_NE(effect, nullptr);
        // Asked during the entry call, before the AEffect exists.
        EXPECT_TRUE(ProbeHost::sSawNullEffect);
        EXPECT_EQ(effect->magic, VST2::kEffectMagic);
        // Reads the magic as raw bytes at offset 0. On a little-endian machine the lowest byte of
        // 0x56737450 comes first: 0x50, 0x74, 0x73, 0x56, or "PtsV".
        unsigned char bytes[4];
        std::memcpy(bytes, effect, 4);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "PtsV");
        EXPECT_EQ(effect->numInputs, row.inputs);
        EXPECT_EQ(effect->numOutputs, row.outputs);
        EXPECT_EQ(effect->numParams, row.params);
        EXPECT_EQ(effect->flags, row.flags);
        EXPECT_EQ(effect->uniqueID, row.uniqueID);
        if (row.version >= 0)
        {
            EXPECT_EQ(effect->version, row.version);
        }
        EXPECT_EQ(effect->resvd1, 0);
        EXPECT_EQ(effect->resvd2, 0);
        EXPECT_NE(effect->processReplacing, nullptr);

        plugin.Dispatch(VST2::effOpen);
        EXPECT_EQ(plugin.Dispatch(VST2::effGetVstVersion), VST2::kVstVersion);
        EXPECT_EQ(plugin.Text(VST2::effGetEffectName), row.name);
        EXPECT_EQ(plugin.Text(VST2::effGetVendorString), row.vendor);
        // The non-standard time-info string is answered 0; results compare as signed pointers.
        EXPECT_EQ(plugin.Dispatch(VST2::effCanDo, 0, 0, const_cast<char*>("receiveTimeInfo")), 0);
        EXPECT_EQ(plugin.Dispatch(VST2::effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), -1);

        VST2::VstParameterProperties properties;
        // The filler is not zero, so text the plug-in failed to write cannot pass for an empty
        // string.
        std::memset(&properties, 0x5A, sizeof(properties));
        EXPECT_EQ(plugin.Dispatch(VST2::effGetParameterProperties, 0, 0, &properties), 1);
        // strnlen keeps the read inside the array if no zero ends the label. The same name must
        // also come back through effGetParamName, which does not use this struct, so a misplaced
        // label field would show up as a difference.
        EXPECT_EQ(std::string(properties.label, strnlen(properties.label, sizeof(properties.label))),
                  plugin.Text(VST2::effGetParamName, 0));
    }
}

// An impulse through both reverbs, with NaN sentinels past the block: exactly n samples are written,
// and processing in place (input and output sharing memory) gives the samples of separate buffers.
TEST(VST2Interface, ProcessReplacingWritesTheBlockAndToleratesInPlaceBuffers)
{
    for (const char* path : {kFreeverb, kDragonfly})
    {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Installed(path));
        constexpr int kBlock = 512;
        constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
        // Index 0 holds the run with separate buffers, index 1 the run in place.
        std::vector<std::vector<float>> outputs[2];
        for (int inPlace = 0; inPlace < 2; ++inPlace)
        {
            // Each run gets a fresh instance, so no reverb tail from the first run reaches the
            // second.
            CLoadedPlugin plugin(path);
            VST2::AEffect* effect = plugin.Get();
            ASSERT_NE(effect, nullptr);
            plugin.Dispatch(VST2::effOpen);
            plugin.Resume(48000.f, kBlock);
            const int channels = effect->numOutputs;
            // The eight samples beyond the block are room for the sentinels.
            std::vector<std::vector<float>> in(effect->numInputs, std::vector<float>(kBlock + 8, 0.f));
            std::vector<std::vector<float>> out(channels, std::vector<float>(kBlock + 8, kNaN));
            std::vector<float*> inPtrs, outPtrs;
            for (auto& channel : in)
                inPtrs.push_back(channel.data());
            // In place, output c writes over input c, so the plug-in needs at least as many inputs
            // as outputs. Both have equal numbers, 1 and 1 or 2 and 2.
            for (int c = 0; c < channels; ++c)
                outPtrs.push_back(inPlace != 0 ? in[c].data() : out[c].data());
            std::vector<std::vector<float>> rendered(channels);
            // Four blocks make 2048 samples, about 43 ms at 48 kHz, in which the reverb can answer
            // the single impulse of the first block.
            for (int block = 0; block < 4; ++block)
            {
                // The input is rebuilt for each block because an in-place run has overwritten it
                // with output. That also renews the sentinels, which in that run lie in these same
                // buffers.
                for (auto& channel : in)
                {
                    std::fill(channel.begin(), channel.begin() + kBlock, 0.f);
                    std::fill(channel.begin() + kBlock, channel.end(), kNaN);
                    channel[0] = block == 0 ? 1.f : 0.f;
                }
                effect->processReplacing(effect, inPtrs.data(), outPtrs.data(), kBlock);
                for (int c = 0; c < channels; ++c)
                {
                    for (int i = kBlock; i < kBlock + 8; ++i)
                        EXPECT_TRUE(std::isnan(outPtrs[c][i])) << "wrote past the block";
                    // The samples are copied out now, since the next block reuses the buffers.
                    rendered[c].insert(rendered[c].end(), outPtrs[c], outPtrs[c] + kBlock);
                }
            }
            outputs[inPlace] = rendered;
            double energy = 0.;
            for (const auto& channel : rendered)
                for (float sample : channel)
                {
                    // A NaN must be caught here: it is unequal even to itself and would make the
                    // comparison of the two runs fail without a clear cause.
                    ASSERT_TRUE(std::isfinite(sample));
                    energy += double(sample) * sample;
                }
            // Two silent runs would compare equal, so the output must contain some signal.
            EXPECT_GT(energy, 0.);
            // Switches the effect off before the destructor sends effClose.
            plugin.Dispatch(VST2::effMainsChanged, 0, 0);
        }
        // Dragonfly's modulation differs between two instances even with separate buffers, so only
        // MaFreeverb can show that in-place buffers change nothing.
        if (path == kFreeverb)
        {
            EXPECT_EQ(outputs[0], outputs[1]);
        }
    }
}

TEST(VST2Interface, ChunksRoundTripThroughTheDispatcher)
{
    ASSERT_TRUE(Installed(kDragonfly));
    CLoadedPlugin source(kDragonfly);
    ASSERT_NE(source.Get(), nullptr);
    source.Dispatch(VST2::effOpen);
    // Moves the parameter off its initial value, so the chunk holds something a new instance does
    // not have.
    source.Get()->setParameter(source.Get(), 1, 0.25f);
    void* data = nullptr;
    // The plug-in stores the address of its own data in the pointer and returns the size in bytes.
    const VST2::VstIntPtr size = source.Dispatch(VST2::effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    // Copied because the memory belongs to the source plug-in, which decides how long it stays
    // valid.
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);

    CLoadedPlugin target(kDragonfly);
    ASSERT_NE(target.Get(), nullptr);
    target.Dispatch(VST2::effOpen);
    const float before = target.Get()->getParameter(target.Get(), 1);
    // If both instances already agreed here, the last comparison would pass even if effSetChunk
    // did nothing.
    EXPECT_NE(before, source.Get()->getParameter(source.Get(), 1));
    // The index is 0 as in effGetChunk, since it selects what kind of chunk is meant and both
    // calls must agree. The size goes in the value argument.
    target.Dispatch(VST2::effSetChunk, 0, size, const_cast<char*>(chunk.data()));
    EXPECT_EQ(target.Get()->getParameter(target.Get(), 1), source.Get()->getParameter(source.Get(), 1));
}

} // namespace
