#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/MIDI/CBufferMIDITarget.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"
#include "Velmor/Audio/PluginHost/VSTHost/CVSTPluginAdapter.h"

#include "BlockStreams.h"
#include "Support/SchedulingFakes.h"

#include "Platform/VST2/Structs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

// The processing lock and the MIDI-output lock of the hosted processors, with the host's threads
// really running at once: an audio thread processing blocks beside a setup, a plug-in sending MIDI
// from its own thread, and the idle tick.
namespace Velmor::Audio::PluginHost
{
namespace
{

using Testing::CBlockStreams;
using Testing::MakeContext;

constexpr int kRounds = 200;
constexpr int kBlock = 256;
const std::string kVST2Params = std::string(HOST_FIXTURE_VST2_FOLDER) + "/FixtureParams.so";

std::unique_ptr<VSTHost::CVSTPluginAdapter> LoadVST2Params()
{
    return std::unique_ptr<VSTHost::CVSTPluginAdapter>(VSTHost::CVSTPluginAdapter::Create(kVST2Params.c_str(), 0));
}

void SetUpFor(Plugin::IAudioProcessor& processor, int blockSize)
{
    DSP::CProcessSetup setup;
    setup.maxBlockSize = blockSize;
    setup.inputChannelsCount = 1;
    setup.outputChannelsCount = 1;
    processor.Setup(setup, 48000.0);
}

/** One block with an impulse at its start, into the target given; answers the output. */
std::vector<float> ImpulseBlock(Plugin::IAudioProcessor& processor, MIDI::IMIDITarget* target = nullptr)
{
    CBlockStreams in(1, kBlock), out(1, kBlock);
    in[0][0] = 1.0f;
    DSP::CProcessContext context = MakeContext(&in, &out, kBlock);
    context.midiTarget = target;
    processor.Process(context);
    return out[0];
}

// A setup from another thread waits for the block in progress: every block is processed whole at
// one size and rate, its impulse at the fixture's latency and gain, whatever the setups between.
TEST(HostedProcessorThreads, SetupWaitsForTheBlockInProgress)
{
    auto adapter = LoadVST2Params();
    ASSERT_NE(adapter, nullptr);
    Plugin::IAudioProcessor& processor = adapter->GetProcessor();
    SetUpFor(processor, 64);
    std::thread setups([&processor] {
        for (int i = 0; i < kRounds; ++i)
            SetUpFor(processor, i % 2 == 0 ? 2048 : 64); // the slices' buffers grow and shrink
    });
    int wrong = 0;
    for (int i = 0; i < kRounds; ++i)
    {
        const std::vector<float> out = ImpulseBlock(processor);
        for (int k = 0; k < kBlock; ++k)
            wrong += out[static_cast<size_t>(k)] != (k == 7 ? 0.5f : 0.0f) ? 1 : 0;
    }
    setups.join();
    EXPECT_EQ(wrong, 0);
}

// MIDI the plug-in sends from a thread of its own goes to the block running then, or is kept for
// the next one: none is lost, none arrives twice.
TEST(HostedProcessorThreads, PluginMIDIFromItsOwnThreadIsKeptForABlock)
{
    namespace VST2 = Platform::VST2;
    auto adapter = LoadVST2Params();
    ASSERT_NE(adapter, nullptr);
    VSTHost::CVSTAudioProcessor& processor = adapter->GetVSTProcessor();
    SetUpFor(processor, kBlock);
    std::thread plugin([&processor] {
        VST2::VstMidiEvent note{};
        note.type = VST2::kVstMidiType;
        note.byteSize = sizeof(VST2::VstMidiEvent);
        note.midiData[0] = static_cast<char>(0x90);
        note.midiData[1] = 60;
        note.midiData[2] = 100;
        VST2::VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VST2::VstEvent*>(&note);
        for (int i = 0; i < kRounds; ++i)
            processor.ReceivePluginEvents(&events);
    });
    int received = 0;
    MIDI::CBufferMIDITarget target(kRounds);
    for (int i = 0; i < kRounds; ++i)
    {
        ImpulseBlock(processor, &target);
        received += target.GetCount();
        target.Clear();
    }
    plugin.join();
    ImpulseBlock(processor, &target); // what came after the last block
    received += target.GetCount();
    EXPECT_EQ(received, kRounds);
}

// The idle tick only tries the processing lock: ticks and the model's parameter writes beside a
// running audio thread neither block it nor lose the last value written.
TEST(HostedProcessorThreads, IdleTicksBesideProcessing)
{
    Testing::CManualTimerProvider timer;
    const auto plugins = VST3Host::CVST3PluginAdapter::ListPlugins(HOST_FIXTURE_VST3);
    ASSERT_FALSE(plugins.empty());
    char classId[16];
    ASSERT_TRUE(VST3Host::ClassIdFromString(plugins[0].first, classId)); // "Fixture Gain"
    std::unique_ptr<VST3Host::CVST3PluginAdapter> adapter(
        VST3Host::CVST3PluginAdapter::Create(HOST_FIXTURE_VST3, classId, &timer));
    ASSERT_NE(adapter, nullptr);
    VST3Host::CVST3AudioProcessor& processor = adapter->GetVST3Processor();
    SetUpFor(processor, 64);
    std::thread model([&processor] {
        for (int i = 0; i < kRounds; ++i)
        {
            processor.SetParamValue(0, i % 2 == 0 ? 1.0 : 0.6);
            processor.Tick();
        }
        processor.SetParamValue(0, 0.4);
        processor.Tick();
    });
    for (int i = 0; i < kRounds; ++i)
        ImpulseBlock(processor);
    model.join();
    processor.FlushParameters();
    EXPECT_FLOAT_EQ(ImpulseBlock(processor)[7], 0.2f);
}

} // namespace
} // namespace Velmor::Audio::PluginHost
