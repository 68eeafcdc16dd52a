/*
 * Hosts real VST3 bundles through the plug-in adapter and checks what crosses the border in both
 * directions: audio blocks, transport, parameters, MIDI, presets, state and bus layouts. Most
 * tests load a fixture bundle, prepare it, send one impulse and read the answer from the output or
 * from counters that live inside the fixture's library. Those counters are shared by all its
 * instances, so a test resets what it is going to compare, after the bundle is loaded. Further
 * tests cover the preset format and file replacement on their own, and the last ones host the
 * product's bundle and compare it with the render tool.
 */
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Setup/ITransportInfo.h"
#include "Velmor/Audio/MIDI/CBufferMIDITarget.h"
#include "Velmor/Audio/PluginHost/FileBytes.h"
#include "Velmor/Audio/PluginHost/VST3Host/CVST3PluginAdapter.h"
#include "Velmor/Audio/PluginHost/VST3Host/VST3PresetFormat.h"

#include "BlockStreams.h"
#include "Fixtures/FixtureCounters.h"
#include "Support/CMemoryDataStream.h"
#include "Support/CTemporaryFolder.h"
#include "Support/HomeFolder.h"
#include "ParamEvents.h"
#include "Support/SchedulingFakes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <memory>
#include <optional>

namespace Velmor::Audio::VST3Host
{
namespace
{

using Testing::CBlockStreams;
using Testing::MakeContext;

// The path comes from the build as a macro, which also lets it be joined with other literals at
// compile time below.
constexpr const char* kFixture = HOST_FIXTURE_VST3;

// Looks up a class id by display name, so that tests need not repeat ids. An unknown name gives an
// empty string.
std::string ClassOf(const char* name, const char* bundle = kFixture)
{
    for (const auto& [id, pluginName] : CVST3PluginAdapter::ListPlugins(bundle))
        if (pluginName == name)
            return id;
    return {};
}

// Null when the id text does not convert or when Create refuses, so callers assert on the result
// before using it.
std::unique_ptr<CVST3PluginAdapter> Load(const char* name, const char* bundle = kFixture)
{
    char classId[16];
    if (!ClassIdFromString(ClassOf(name, bundle), classId))
        return nullptr;
    return std::unique_ptr<CVST3PluginAdapter>(CVST3PluginAdapter::Create(bundle, classId));
}

SFixtureCounters& Counters()
{
    // RTLD_NOLOAD yields a handle only if the library is in the process already, so a plug-in of
    // the fixture must have been loaded before. This reaches the very copy the adapter uses, with
    // its counters.
    void* handle = dlopen(HOST_FIXTURE_VST3 "/Contents/x86_64-linux/HostFixture.so", RTLD_NOW | RTLD_NOLOAD);
    auto counters = reinterpret_cast<FixtureCountersFunction>(dlsym(handle, "VelmorFixtureCounters"));
    // Gives back only the reference taken here. The returned counters stay valid because the
    // host's own loading keeps the library mapped.
    dlclose(handle);
    return *counters();
}

/** The fixture's controller makes an edit gesture on the handler it was given last. */
void PluginEdits(unsigned id, double normalized)
{
    void* handle = dlopen(HOST_FIXTURE_VST3 "/Contents/x86_64-linux/HostFixture.so", RTLD_NOW | RTLD_NOLOAD);
    auto edit = reinterpret_cast<FixtureEditFunction>(dlsym(handle, "VelmorFixtureEdit"));
    dlclose(handle);
    edit(id, normalized);
}

// Sets the processor up with the default channel counts and configuration. A block size of 0 means
// that no size is promised, and the adapter then picks its own slice length.
void Prepare(CVST3PluginAdapter& adapter, int blockSize, double rate = 48000.0)
{
    DSP::CProcessSetup setup;
    setup.maxBlockSize = blockSize;
    adapter.GetProcessor().Setup(setup, rate);
}

/** An impulse through the plug-in in one block; answers the output. */
std::vector<float> Impulse(CVST3PluginAdapter& adapter, int samples, const DSP::ITransportInfo* transport = nullptr)
{
    CBlockStreams in(1, samples), out(1, samples);
    in[0][0] = 1.0f;
    DSP::CProcessContext context = MakeContext(&in, &out, samples);
    context.transportInfo = transport;
    adapter.GetProcessor().Process(context);
    return out[0];
}

TEST(VST3Host, ListsAndDescribesTheBundle)
{
    const auto plugins = CVST3PluginAdapter::ListPlugins(kFixture);
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0].second, "Fixture Gain");
    EXPECT_EQ(plugins[1].second, "Fixture Single");
    EXPECT_EQ(plugins[0].first, "11A2B3C4D5E6F708192A3B4C5D6E7F80");
    EXPECT_TRUE(CVST3PluginAdapter::ListPlugins("/nonexistent/Missing.vst3").empty());

    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    EXPECT_STREQ(adapter->GetProductInfo().GetName(), "Fixture Gain");
    EXPECT_STREQ(adapter->GetProductInfo().GetVendor(), "Velmor Fixtures");
    EXPECT_STREQ(adapter->GetProductInfo().GetVersion(), "2.1.0");
    EXPECT_EQ(adapter->GetProductInfo().GetCategory(), 8); // "Fx|Delay"
    EXPECT_EQ(adapter->GetEditor(), nullptr);
    EXPECT_EQ(adapter->GetPresetsManager(), nullptr);
    EXPECT_EQ(adapter->GetProcessor().GetLatencySamples(), 7);
    ASSERT_EQ(adapter->GetProcessor().GetParamsCount(), 3); // up to the last automatable one
    EXPECT_STREQ(adapter->GetVST3Processor().GetParamName(0), "Gain");

    char unknown[16] = {1, 2, 3};
    // A class the bundle does not contain gives null, not an adapter without a plug-in.
    EXPECT_EQ(CVST3PluginAdapter::Create(kFixture, unknown), nullptr);
}

// Each object is initialized and terminated once, also when the component is its own controller,
// and a separate controller is connected both ways.
TEST(VST3Host, InitializesEachObjectOnce)
{
    // A plug-in with a separate controller has two objects to initialize and one connection in
    // each direction. One that is its own controller must be initialized once, with nothing to
    // connect.
    struct Row
    {
        const char* name;
        int initialized, connections;
    };
    for (const Row& row : {Row{"Fixture Gain", 2, 2}, Row{"Fixture Single", 1, 0}})
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(Load(row.name), nullptr); // the bundle is loaded from here on
        SFixtureCounters& counters = Counters();
        // Cleared between two loads: the first only brings the library in so that its counters can
        // be reached, the second is the one measured.
        counters = SFixtureCounters{};
        auto adapter = Load(row.name);
        EXPECT_EQ(counters.initializeCalls, row.initialized);
        EXPECT_EQ(counters.connections, row.connections);
        adapter.reset();
        EXPECT_EQ(counters.terminateCalls, row.initialized);
    }
}

TEST(VST3Host, SlicesBlocksToTheAnnouncedSize)
{
    // 3000 samples at 512 are five full slices and one of 440, so 6 calls. Without a promised size
    // the slices are 1024, 1024 and 952, so 3 calls, although GetBlockSize still reports 0.
    struct Row
    {
        int blockSize, announced, expectedCalls;
    };
    for (const Row& row : {Row{512, 512, 6}, Row{0, 1024, 3}, Row{3000, 3000, 1}})
    {
        SCOPED_TRACE(row.blockSize);
        auto adapter = Load("Fixture Gain");
        ASSERT_NE(adapter, nullptr);
        Prepare(*adapter, row.blockSize);
        EXPECT_EQ(adapter->GetVST3Processor().GetBlockSize(), row.blockSize);
        SFixtureCounters& counters = Counters();
        counters = SFixtureCounters{};
        // The fixture counts the blocks longer than this, so it is set after the reset and before
        // any audio runs.
        counters.announcedMaxBlock = row.announced;
        const std::vector<float> out = Impulse(*adapter, 3000);
        EXPECT_EQ(counters.blocksBeyondAnnounced, 0);
        EXPECT_EQ(counters.processCalls, row.expectedCalls);
        // Exactly one nonzero sample: slicing must neither repeat the impulse nor lose the delay
        // between calls.
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(out[static_cast<size_t>(i)], i == 7 ? 0.5f : 0.0f) << i;
    }
}


// A 6/8 song at 120 quarter notes a minute: each slice starts where the song is, whatever the
// time signature; bars of 3 quarter notes.
TEST(VST3Host, TransportAdvancesByTempoAcrossSlices)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 512);
    SFixtureCounters& counters = Counters();
    counters = SFixtureCounters{};
    Testing::CTransport song; // 6/8 at 120 quarter notes a minute
    song.tempo = 120.0;
    song.numerator = 6;
    song.denominator = 8;
    // Consistent with the tempo: 240000 samples at 48000 are 5 seconds, which at 120 quarter notes
    // a minute is position 10.
    song.samples = 240000;
    song.quarters = 10.0;
    song.barStart = 9.0;
    Impulse(*adapter, 3000, &song);
    ASSERT_EQ(counters.timesRecorded, 6);
    for (int k = 0; k < 6; ++k)
    {
        const double seconds = 512.0 * k / 48000.0;
        // The slice k = 5 starts 2560 samples later, which is 0.0533 s or 0.1067 quarter notes, so
        // at 10.1067. Scaling by the denominator of 8 would give another value.
        const double quarters = 10.0 + seconds * 120.0 / 60.0;
        EXPECT_NEAR(counters.musicPositions[k], quarters, 1e-9) << k;
        EXPECT_EQ(counters.samplePositions[k], 240000 + 512 * k);
        // A 6/8 bar lasts 6 * 4 / 8 = 3 quarter notes. The bar that began at 9 runs to 12, so the
        // start stays at 9 for all six slices.
        EXPECT_DOUBLE_EQ(counters.barStarts[k], 9.0 + 3.0 * std::floor((quarters - 9.0) / 3.0)) << k;
    }
}

TEST(VST3Host, StartAndStopAreSentOnce)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    SFixtureCounters& counters = Counters();
    counters = SFixtureCounters{};
    Plugin::IAudioProcessor& processor = adapter->GetProcessor();
    processor.Stop(); // never started
    Prepare(*adapter, 64); // ends started
    // Setup has started the plug-in already, so this call must not send a second start; neither
    // must the repeated Stop below send a second stop.
    processor.Start();
    EXPECT_EQ(counters.processingStarts, 1);
    EXPECT_EQ(counters.processingStops, 0);
    processor.Stop();
    processor.Stop();
    EXPECT_EQ(counters.processingStops, 1);
}

TEST(VST3Host, ParameterWritesReachTheNextBlock)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 64);
    Plugin::IAudioProcessor& processor = adapter->GetProcessor();
    processor.SetParamValue(0, 1.6); // plain 0 ... 2
    // Indices on both sides of the valid range are ignored; the value read back and the output
    // show that parameter 0 kept its 1.6.
    processor.SetParamValue(-1, 2.0);
    processor.SetParamValue(processor.GetParamsCount(), 2.0);
    EXPECT_DOUBLE_EQ(processor.GetParamValue(0), 1.6);
    // Plain 1.6 in a range of 0 ... 2 is 0.8 normalized, which is the factor the fixture applies.
    EXPECT_FLOAT_EQ(Impulse(*adapter, 64)[7], 0.8f);
    // NaN cannot be clamped into 0 ... 1 by comparisons, so the write is dropped and the former
    // value stays.
    adapter->GetVST3Processor().SetNormalizedParam(0, std::nan(""));
    EXPECT_FLOAT_EQ(Impulse(*adapter, 64)[7], 0.8f);
}

// Parameters up to the last automatable one become model parameters with the controller's
// names, kinds, ranges and texts; the value cells cover every parameter.
TEST(VST3HostParams, DescribeTheControllersParameters)
{
    using DataModel::Objects::EParamType;
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Containers::IVector<ICaptureParam>& params = adapter->GetProcessor().GetParams();
    ASSERT_EQ(params.GetCount(), 3);
    // One more than the model parameters: the parameter after the last automatable one has a value
    // cell but no model parameter.
    EXPECT_EQ(adapter->GetVST3Processor().GetParamsAdapter().GetValueCount(), 4);
    struct Row
    {
        const char* name;
        EParamType type;
        double min, max, defaultValue;
    };
    const Row rows[] = {{"Gain", EParamType::Real, 0.0, 2.0, 1.0},
                        {"Program", EParamType::Integer, 0.0, 2.0, 0.0},
                        {"Mode", EParamType::Boolean, 0.0, 1.0, 0.0}};
    for (int i = 0; i < 3; ++i)
    {
        const DataModel::Objects::IConstParamInfo& info = params.GetItem(i).GetInfo();
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(info.GetName(), rows[i].name);
        EXPECT_STREQ(info.GetComment(), rows[i].name);
        EXPECT_EQ(info.GetType(), rows[i].type);
        EXPECT_DOUBLE_EQ(info.GetMinValue(), rows[i].min);
        EXPECT_DOUBLE_EQ(info.GetMaxValue(), rows[i].max);
        EXPECT_DOUBLE_EQ(info.GetDefaultValue(), rows[i].defaultValue);
        // The middle of the range comes back unrounded even for the Boolean, where it is 0.5. The
        // mapper is linear and does not snap to steps.
        EXPECT_DOUBLE_EQ(info.GetPositionMapper()->PositionToValue(0.5), rows[i].max / 2);
    }
    const DataModel::Objects::IConstParamInfo& gain = params.GetItem(0).GetInfo();
    EXPECT_STREQ(gain.GetUnit(), "x");
    char* text = nullptr;
    gain.GetValueToText()->ValueToText(text, 1.25);
    EXPECT_STREQ(text, "1.25");
    // The text is allocated for the caller, who frees it with delete[].
    delete[] text;
    double value = 0.0;
    ASSERT_TRUE(gain.GetValueToText()->TextToValue("1.5", value));
    EXPECT_DOUBLE_EQ(value, 1.5);
    EXPECT_FALSE(gain.GetValueToText()->TextToValue("loud", value));

    // Once the processor let the plug-in go, values read 0 and writes and texts do nothing.
    adapter->GetVST3Processor().Release();
    EXPECT_EQ(params.GetItem(0).GetValue(), 0.0);
    params.GetItem(0).SetValue(1.0);
    // The pointer still holds the freed address from above, so the call has to overwrite it with
    // null when there is no text.
    gain.GetValueToText()->ValueToText(text, 1.0);
    EXPECT_EQ(text, nullptr);
    EXPECT_FALSE(gain.GetValueToText()->TextToValue("1.5", value));
}

// A model write reaches the controller and the next block, and is told once; the value the
// controller holds already changes nothing, and an echo of the plug-in raises nothing more.
TEST(VST3HostParams, ModelWritesAreToldOnce)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 64);
    ICaptureParam& gain = adapter->GetProcessor().GetParams().GetItem(0);
    ::Velmor::Testing::CParamEvents events(gain);
    gain.SetValue(1.0); // the default: nothing
    EXPECT_EQ(events.changed.runs, 0);
    for (int echo : {0, 1})
    {
        SCOPED_TRACE(echo);
        // With the echo on, the fixture answers a write with an edit of its own. The listener must
        // still hear one change, not one for the write and another for the echo.
        Counters().echoEdits = echo;
        events.changed.runs = 0;
        // The two rounds write different values, because repeating the value already held would
        // raise no event at all.
        gain.SetValue(echo != 0 ? 0.6 : 1.6);
        EXPECT_EQ(events.changed.runs, 1);
    }
    // The switch lives in the library and not in the adapter, so it would otherwise carry over
    // into later tests.
    Counters().echoEdits = 0;
    EXPECT_DOUBLE_EQ(gain.GetValue(), 0.6);
    EXPECT_FLOAT_EQ(Impulse(*adapter, 64)[7], 0.3f);
}

// The plug-in's own gestures become captures and values of the model parameter, and reach the
// processor; an edit of a parameter that is no model parameter still reaches the processor.
TEST(VST3HostParams, PluginEditsReachModelAndProcessor)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 64);
    ICaptureParam& gain = adapter->GetProcessor().GetParams().GetItem(0);
    ::Velmor::Testing::CParamEvents events(gain);
    PluginEdits(0, 0.25);
    EXPECT_EQ(events.begun.runs, 1);
    EXPECT_EQ(events.changed.runs, 1);
    // One gesture is a begin, a change and an end, and the parameter must not be left capturing
    // afterwards.
    EXPECT_EQ(events.ended.runs, 1);
    EXPECT_FALSE(gain.IsCapturing());
    EXPECT_DOUBLE_EQ(adapter->GetVST3Processor().GetNormalizedParam(0), 0.25);
    EXPECT_FLOAT_EQ(Impulse(*adapter, 64)[7], 0.25f);

    PluginEdits(30, 0.7); // "Meter": not automatable
    // Edited by id 30 but read by index 3. That index lies behind the three model parameters, so
    // the value arrives without a change event.
    EXPECT_DOUBLE_EQ(adapter->GetVST3Processor().GetNormalizedParam(3), 0.7);
    PluginEdits(99, 0.7); // unknown: ignored
    EXPECT_EQ(events.changed.runs, 1);
}

TEST(VST3HostParams, HandlerAnswersItsInterfacesOnly)
{
    // Created with one reference, held by the test, and without parameters to forward edits to.
    auto* handler = new CVST3ComponentHandler(nullptr);
    struct Row
    {
        const VST3::InterfaceId& id;
        bool offered;
    };
    const Row rows[] = {{VST3::FUnknown::iid, true},
                        {VST3::IComponentHandler::iid, true},
                        {VST3::IComponentHandler2::iid, true},
                        {VST3::IUnitHandler::iid, true},
                        {VST3::IEditController::iid, false}};
    for (const Row& row : rows)
    {
        // Not null on purpose: a refused query has to clear the pointer itself. It is never
        // dereferenced, since an accepted query replaces it.
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(handler->queryInterface(row.id.data(), &answer), row.offered ? VST3::kResultOk : VST3::kNoInterface);
        EXPECT_EQ(answer != nullptr, row.offered);
        if (answer != nullptr)
            static_cast<VST3::FUnknown*>(answer)->release();
    }
    // Without parameters every call is accepted and does nothing.
    EXPECT_EQ(handler->beginEdit(0), VST3::kResultOk);
    EXPECT_EQ(handler->performEdit(0, 0.5), VST3::kResultOk);
    EXPECT_EQ(handler->endEdit(0), VST3::kResultOk);
    EXPECT_EQ(handler->requestOpenEditor("editor"), VST3::kNotImplemented);
    // Reaching 0 here shows that each accepted query added exactly the one reference that the loop
    // gave back.
    EXPECT_EQ(handler->release(), 0u);
}

// Builds a message of three bytes whatever its status. Shorter messages, such as a program change,
// pass 0 for the byte they do not use.
MIDI::CMIDIEvent Message(double time, std::uint8_t status, std::uint8_t first, std::uint8_t second)
{
    MIDI::CMIDIEvent event;
    event.SetSize(3);
    event.GetData()[0] = status;
    event.GetData()[1] = first;
    event.GetData()[2] = second;
    event.SetTime(time);
    return event;
}

// Notes go to the plug-in in the slice they fall in, at their offset there; a mapped controller
// and a program change become parameter points; the plug-in's notes come out at block times.
TEST(VST3Host, MIDIGoesInAndComesOut)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 0); // slices of 1024
    SFixtureCounters& counters = Counters();
    counters = SFixtureCounters{};
    // Outside the normalized range 0 ... 1, so a program point that never arrived cannot be
    // mistaken for a real one.
    counters.programPoint = -1.0;
    MIDI::CBufferMIDITarget in(16), out(16);
    // Times are samples within the whole block. 3000 equals the block's length, one past its last
    // sample 2999, and the message 0xF8 is no note, so two of the three notes arrive.
    for (const MIDI::CMIDIEvent& event : {Message(0, 0xB0, 7, 127), Message(0, 0xC3, 2, 0), Message(10, 0x90, 60, 100),
                                          Message(2000, 0x90, 62, 100), Message(3000, 0x90, 64, 100),
                                          Message(2500, 0xF8, 0, 0)})
        ASSERT_TRUE(in.ReceiveEvent(event));
    CBlockStreams inBlock(1, 3000), outBlock(1, 3000);
    inBlock[0][0] = 1.0f;
    DSP::CProcessContext context = MakeContext(&inBlock, &outBlock, 3000);
    context.midiEvents = &in.GetEvents();
    context.midiTarget = &out;
    adapter->GetProcessor().Process(context);

    EXPECT_FLOAT_EQ(outBlock[0][7], 1.0f);       // controller 7 at 127: gain 1
    // Program 2 of a list of three is the last step: 2 / 2 = 1.0 normalized.
    EXPECT_DOUBLE_EQ(counters.programPoint, 1.0); // program 2 of 3 steps
    ASSERT_EQ(counters.notesReceived, 2);         // the one at the block's end is dropped
    EXPECT_EQ(counters.noteOffsets[0], 10);
    // The second slice covers 1024 ... 2047, so time 2000 becomes offset 2000 - 1024 = 976 in it.
    EXPECT_EQ(counters.noteOffsets[1], 976);
    EXPECT_EQ(counters.noteBlockSizes[1], 1024);
    ASSERT_EQ(out.GetCount(), 2);
    const Containers::IConstVector<MIDI::IConstMIDIEvent>& echoed = out.GetEvents();
    // The fixture answers each note 12 keys higher, 60 as 72 and 62 as 74, which tells its output
    // from a copy of the input.
    EXPECT_EQ(echoed.GetItem(0).GetData()[1], 72);
    EXPECT_EQ(echoed.GetItem(0).GetTime(), 10.0);
    EXPECT_EQ(echoed.GetItem(1).GetData()[1], 74);
    // The way back adds the start of the slice again: 976 + 1024 = 2000.
    EXPECT_EQ(echoed.GetItem(1).GetTime(), 2000.0);
}

// The root unit's program list becomes presets; loading one moves the program-change parameter
// for the model and for the next block.
TEST(VST3Host, ProgramsArePresets)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 64);
    Containers::IVector<Plugin::IPreset>& presets = adapter->GetPresets();
    ASSERT_EQ(presets.GetCount(), 3);
    const char* names[] = {"Clean", "Warm", "Hot"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(presets.GetItem(i).GetName(), names[i]);
    ::Velmor::Testing::CParamEvents events(adapter->GetProcessor().GetParams().GetItem(1));
    SFixtureCounters& counters = Counters();
    counters.programPoint = -1.0;
    ASSERT_TRUE(presets.GetItem(1).Load());
    EXPECT_EQ(events.changed.runs, 1);
    EXPECT_DOUBLE_EQ(adapter->GetProcessor().GetParams().GetItem(1).GetValue(), 1.0); // plain 0 ... 2
    Impulse(*adapter, 64);
    // The same program in the two scales: step 1 of 0 ... 2 is plain 1.0 for the model and 0.5
    // normalized for the plug-in.
    EXPECT_DOUBLE_EQ(counters.programPoint, 0.5);
}

// While the host processes, changes go with its blocks; ten ticks without a block (1.5 s) and the
// next change reaches the plug-in in a call without samples.
TEST(VST3Host, IdleTicksFlushChangesOnceProcessingStopped)
{
    ::Velmor::Testing::CManualTimerProvider timer;
    char classId[16];
    ASSERT_TRUE(ClassIdFromString(ClassOf("Fixture Gain"), classId));
    std::unique_ptr<CVST3PluginAdapter> adapter(CVST3PluginAdapter::Create(kFixture, classId, &timer));
    ASSERT_NE(adapter, nullptr);
    Core::ICommand* tick = timer.Only();
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(timer.PeriodOf(tick), 150);
    SFixtureCounters& counters = Counters();
    counters = SFixtureCounters{};
    Plugin::IAudioProcessor& processor = adapter->GetProcessor();
    processor.SetParamValue(0, 1.0);
    // A change is already waiting, but the plug-in has not been set up, so it must not be called
    // yet.
    timer.Tick(tick); // before Setup: nothing
    EXPECT_EQ(counters.emptyCallsWithChanges, 0);
    Prepare(*adapter, 64);
    Impulse(*adapter, 64);
    processor.SetParamValue(0, 0.4);
    // The first of these ticks sees that a block has run since the last one and starts the count;
    // the other nine are idle. The tick after the loop is the tenth idle one and flushes.
    for (int i = 0; i < 10; ++i)
        timer.Tick(tick);
    EXPECT_EQ(counters.emptyCallsWithChanges, 0); // the first tick saw the block
    timer.Tick(tick);
    EXPECT_EQ(counters.emptyCallsWithChanges, 1);
    timer.Tick(tick); // nothing more to send
    EXPECT_EQ(counters.emptyCallsWithChanges, 1);
    // 0.4 in a range of 0 ... 2 is 0.2 normalized. The flush already delivered it, and the next
    // block keeps using it.
    EXPECT_FLOAT_EQ(Impulse(*adapter, 64)[7], 0.2f);
    adapter.reset();
    // The pointer is only compared here, as the command itself went away with the adapter.
    EXPECT_FALSE(timer.Has(tick));
}

// Every layout the plug-in accepts becomes a configuration after its default; the setup's index
// picks one, and an index past the list falls back to the closest fit of the plug-in's counts.
TEST(VST3Host, ProbesAndSelectsIOConfigurations)
{
    auto mono = Load("Fixture Gain");
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->GetProcessor().GetProcessInfo().GetIOConfigurations().GetCount(), 1);

    auto adapter = Load("Fixture Single");
    ASSERT_NE(adapter, nullptr);
    Plugin::IAudioProcessor& processor = adapter->GetProcessor();
    const DSP::IProcessInfo& info = processor.GetProcessInfo();
    const Containers::IVector<DSP::IIOConfiguration>& configurations = info.GetIOConfigurations();
    // Pairs of input and output counts. The inputs vary fastest, so index 1 is two in and one out,
    // and index 2 the reverse.
    const std::pair<int, int> expected[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    ASSERT_EQ(configurations.GetCount(), 4);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(configurations.GetItem(c).GetInputs().GetCount(), expected[c].first) << c;
        EXPECT_EQ(configurations.GetItem(c).GetOutputs().GetCount(), expected[c].second) << c;
        EXPECT_EQ(configurations.GetItem(c).GetInputBusses().GetCount(), 1) << c;
    }
    EXPECT_EQ(info.GetInputs().GetCount(), 2); // the default takes the largest
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);
    // The process info is itself a configuration, the default one. Comparing addresses shows that
    // this very object answers, not an equal copy.
    EXPECT_EQ(&processor.GetCurrentIOConfiguration(), static_cast<const DSP::IIOConfiguration*>(&info));

    struct Row
    {
        int index;
        std::uint64_t inputArrangement, outputArrangement;
        int currentInputs;
    };
    SFixtureCounters& counters = Counters();
    // 0x3 has two bits for two channels and 0x80000 one bit for one. Index 4 is the first past the
    // list of four, and there both sides get two channels.
    for (const Row& row : {Row{1, 0x3, 0x80000, 2}, Row{2, 0x80000, 0x3, 1}, Row{4, 0x3, 0x3, 2}})
    {
        SCOPED_TRACE(row.index);
        DSP::CProcessSetup setup;
        setup.maxBlockSize = 64;
        setup.ioConfigurationIndex = row.index;
        processor.Setup(setup, 48000.0);
        EXPECT_EQ(counters.lastArrangements[0], row.inputArrangement);
        EXPECT_EQ(counters.lastArrangements[1], row.outputArrangement);
        EXPECT_EQ(processor.GetCurrentIOConfiguration().GetInputs().GetCount(), row.currentInputs);
    }
    // Past the list there is no current configuration: the default answers.
    EXPECT_EQ(&processor.GetCurrentIOConfiguration(), static_cast<const DSP::IIOConfiguration*>(&info));
}

TEST(VST3Host, BypassWithoutABypassParameterDelaysTheDryInput)
{
    auto adapter = Load("Fixture Gain");
    ASSERT_NE(adapter, nullptr);
    Prepare(*adapter, 64);
    adapter->GetProcessor().SetBypass(true);
    EXPECT_TRUE(adapter->GetProcessor().IsBypassed());
    SFixtureCounters& counters = Counters();
    // Cleared after the bypass is set, so that the count covers only the block below.
    counters = SFixtureCounters{};
    const std::vector<float> out = Impulse(*adapter, 64);
    EXPECT_EQ(counters.processCalls, 0);
    // The plug-in is not called, yet the input arrives 7 samples late at full level. Keeping its
    // latency means that switching the bypass does not shift the signal in time.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], i == 7 ? 1.0f : 0.0f) << i;
}

TEST(VST3Host, StateRoundTripsAndIsBounded)
{
    auto source = Load("Fixture Gain");
    ASSERT_NE(source, nullptr);
    Prepare(*source, 64);
    source->GetProcessor().SetParamValue(0, 1.6);
    Impulse(*source, 64); // the component takes the value in a block
    source->GetProcessor().SetBypass(true);
    ::Velmor::Testing::CMemoryDataStream stream;
    ASSERT_TRUE(source->SerializeTo(stream));
    // The controller's state is stored apart from the component's, as the two are separate objects
    // in this plug-in.
    EXPECT_TRUE(stream.Has("controllerChunk"));

    auto target = Load("Fixture Gain");
    ASSERT_NE(target, nullptr);
    Prepare(*target, 64);
    ASSERT_TRUE(target->DeSerializeFrom(stream));
    EXPECT_TRUE(target->GetProcessor().IsBypassed());
    // The restored bypass has to go off first, or the output would be the dry input and say
    // nothing about the restored gain.
    target->GetProcessor().SetBypass(false);
    EXPECT_DOUBLE_EQ(target->GetProcessor().GetParamValue(0), 1.6);
    EXPECT_FLOAT_EQ(Impulse(*target, 64)[7], 0.8f);

    // A chunk beyond the bound is not handed to the plug-in.
    ::Velmor::Testing::CMemoryDataStream huge;
    huge.WriteInt("version", 1);
    huge.WriteBool("bypassed", false);
    // One byte more than the bound. It begins with a valid gain of 0.25, so if the chunk did reach
    // the plug-in, the output would drop from 0.8 to 0.25.
    std::vector<char> big(PluginHost::kMaxHostedStateBytes + 1, 0);
    const double half = 0.25;
    std::memcpy(big.data(), &half, sizeof(half));
    huge.WriteBinary("chunk", big.data(), big.size());
    // An oversized chunk is skipped without failing the whole load.
    EXPECT_TRUE(target->DeSerializeFrom(huge));
    EXPECT_FLOAT_EQ(Impulse(*target, 64)[7], 0.8f);
}

TEST(VST3Host, SpeakerArrangementsForChannelCounts)
{
    // Up to 64 channels the mask has one bit per channel: 0x107 has four, 0x7FFF fifteen. 70
    // channels do not fit in 64 bits, so all of them are set.
    const std::pair<int, std::uint64_t> rows[] = {{0, 0},        {1, 0x80000}, {2, 0x3},         {4, 0x107},
                                                  {6, 0x3F},     {8, 0xFF},    {24, 0x7307FFFF}, {15, 0x7FFF},
                                                  {70, ~0ull}};
    for (auto [channels, expected] : rows)
        EXPECT_EQ(GetDefaultSpeakerArrangement(channels), expected) << channels;
}

TEST(VST3Host, SubCategoriesGiveCategories)
{
    // The leading "Fx" does not decide: the parts after it give 7, 0 or 9, and a further part such
    // as "Room" does not disturb the result.
    const std::pair<const char*, int> rows[] = {{"Fx|Distortion", 7}, {"Fx|EQ", 0}, {"Instrument|Synth", 1},
                                                {"Fx|Reverb|Room", 9}, {"Spatial", 14}, {"", 14}};
    for (auto [text, expected] : rows)
        EXPECT_EQ(GetCategoryFromSubCategories(text), expected) << text;
}

TEST(VST3PresetFile, SavesLoadsAndRefusesOtherClasses)
{
    ::Velmor::Testing::CTemporaryFolder folder;
    const std::string path = folder.Path() + "/gain.vstpreset";
    auto source = Load("Fixture Gain");
    ASSERT_NE(source, nullptr);
    Prepare(*source, 64);
    source->GetProcessor().SetParamValue(0, 0.5);
    // The component learns of the new gain only with a block, and the file is written from its
    // state.
    Impulse(*source, 64);
    EXPECT_STREQ(source->GetPresetFileSaver().GetFileTypes(), "*.vstpreset");
    ASSERT_TRUE(source->GetPresetFileSaver().Save(path.c_str()));

    std::vector<char> bytes;
    ASSERT_TRUE(PluginHost::ReadFileBytes(path.c_str(), 1 << 20, bytes));
    // 48 bytes of header, 8 of component state, 4 of controller state, then the list: 8 for its id
    // and count and 20 for each of two entries, 108 in all.
    ASSERT_EQ(bytes.size(), 48u + 8 + 4 + 8 + 20 * 2);
    EXPECT_EQ(std::string(bytes.data(), 4), "VST3");
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(std::string(bytes.data() + 8, 32), "11A2B3C4D5E6F708192A3B4C5D6E7F80");
    EXPECT_EQ(std::string(bytes.data() + 48 + 8 + 4, 4), "List"); // after the two states

    auto target = Load("Fixture Gain");
    ASSERT_NE(target, nullptr);
    Prepare(*target, 64);
    ASSERT_TRUE(target->GetPresetFileLoader().Load(path.c_str()));
    // Saved as 0.5 in a range of 0 ... 2, so the impulse comes out at 0.25.
    EXPECT_FLOAT_EQ(Impulse(*target, 64)[7], 0.25f);

    auto other = Load("Fixture Single");
    ASSERT_NE(other, nullptr);
    // The file carries the class id of the other plug-in, so it is refused although it is intact.
    EXPECT_FALSE(other->GetPresetFileLoader().Load(path.c_str()));
    EXPECT_FALSE(other->GetPresetFileLoader().Load((folder.Path() + "/missing.vstpreset").c_str()));
}

TEST(VST3PresetFormat, RefusesDamagedFiles)
{
    SVST3Preset preset;
    preset.classId = "11A2B3C4D5E6F708192A3B4C5D6E7F80";
    preset.componentState = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<char> good = WriteVST3Preset(preset);
    ASSERT_EQ(good.size(), 86u); // the worked example's layout
    // The list starts right after the header and the ten bytes of state: 48 + 10 = 58 = 0x3A. Its
    // count is at 62, its only entry at 66, with the offset at 70 and the size at 78, ending at
    // 86.
    EXPECT_EQ(good[40], 0x3A);
    SVST3Preset read;
    ASSERT_TRUE(ReadVST3Preset(good.data(), good.size(), read));
    EXPECT_EQ(read.componentState, preset.componentState);
    EXPECT_FALSE(read.hasControllerState);

    // Each row cuts the good file to size or replaces one byte in it. Offsets are little-endian:
    // 0x10 at byte 41 makes the list offset 0x103A, and 0x20 at byte 78 makes the chunk end at 48
    // + 32 = 80, past the list at 58.
    struct Row
    {
        const char* what;
        std::size_t at;
        char value;
        std::size_t size;
    };
    const Row rows[] = {
        {"cut before the list", 0, 0, 60},
        {"cut inside the entries", 0, 0, 80},
        {"header id", 0, 'X', 86},
        {"class digits", 8, 'G', 86},
        {"list offset beyond the file", 41, 0x10, 86},
        {"list offset into the header", 40, 0x08, 86},
        {"no entries", 62, 0, 86},
        {"129 entries", 62, static_cast<char>(129), 86},
        {"chunk running into the list", 78, 0x20, 86},
        {"chunk before the data area", 70, 0x04, 86},
        {"no component chunk", 66, 'X', 86},
    };
    for (const Row& row : rows)
    {
        std::vector<char> bytes(good.begin(), good.begin() + static_cast<long>(row.size));
        // The two cutting rows have both fields 0 and change no byte. The row "no entries" also
        // writes 0, but at 62, so it still takes effect.
        if (row.value != 0 || row.at != 0)
            bytes[row.at] = row.value;
        EXPECT_FALSE(ReadVST3Preset(bytes.data(), bytes.size(), read)) << row.what;
    }
}

TEST(FileBytes, ReplacesATargetWholeOrNotAtAll)
{
    ::Velmor::Testing::CTemporaryFolder folder;
    const std::string path = folder.Path() + "/target";
    ASSERT_TRUE(PluginHost::WriteFileReplacing(path.c_str(), "old contents", 12));
    ASSERT_TRUE(PluginHost::WriteFileReplacing(path.c_str(), "new", 3));
    std::vector<char> bytes;
    ASSERT_TRUE(PluginHost::ReadFileBytes(path.c_str(), 100, bytes));
    // The shorter text replaces all twelve old bytes; nothing of them remains behind the three new
    // ones.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_FALSE(PluginHost::ReadFileBytes(path.c_str(), 2, bytes)); // above the bound

    // A folder cannot be replaced by a file: the save fails and leaves nothing behind.
    const std::string sub = folder.Path() + "/sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    EXPECT_FALSE(PluginHost::WriteFileReplacing(sub.c_str(), "x", 1));
    int entries = 0;
    // Counts names that begin with "sub.", as a temporary file beside the target would. The folder
    // "sub" has no dot and does not count.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        entries += entry.path().filename().string().rfind("sub.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(entries, 0);
}

// The product's own bundle hosted like any other.
TEST(VST3Host, HostsTheProductsBundle)
{
    const auto plugins = CVST3PluginAdapter::ListPlugins(KORDRAX_BUNDLE);
    ASSERT_EQ(plugins.size(), 1u);
    auto adapter = Load(plugins[0].second.c_str(), KORDRAX_BUNDLE);
    ASSERT_NE(adapter, nullptr);
    Plugin::IAudioProcessor& processor = adapter->GetProcessor();
    EXPECT_GT(processor.GetParamsCount(), 50);
    for (int i = 0; i < processor.GetParamsCount(); ++i)
        EXPECT_STRNE(adapter->GetVST3Processor().GetParamName(i), "") << i;
    Prepare(*adapter, 256, 44100.0);
    // Writes back the value it already has, so the state saved next should describe the same
    // settings.
    processor.SetParamValue(0, processor.GetParamValue(0));
    ::Velmor::Testing::CMemoryDataStream stream;
    ASSERT_TRUE(adapter->SerializeTo(stream));
    auto copy = Load(plugins[0].second.c_str(), KORDRAX_BUNDLE);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->DeSerializeFrom(stream));
    // Compared normalized and parameter by parameter, so a value that the state loses shows up
    // with its index.
    for (int i = 0; i < processor.GetParamsCount(); ++i)
        EXPECT_DOUBLE_EQ(copy->GetVST3Processor().GetNormalizedParam(i), adapter->GetVST3Processor().GetNormalizedParam(i))
            << i;
    // Four calls' worth of audio at blocks of 256, checked only for being finite, since the
    // product's sound is not fixed here.
    const std::vector<float> out = Impulse(*adapter, 1000);
    for (float sample : out)
        ASSERT_TRUE(std::isfinite(sample));
}

} // namespace
} // namespace Velmor::Audio::VST3Host

#include "Tools/VST3Render/RenderRuns.h"

namespace Velmor::Audio::VST3Host
{
namespace
{

// The product hosted in our engine sounds as it does in the render tool at the same settings.
TEST(VST3Host, TheProductsBundleSoundsAsInTheRenderTool)
{
    ::Velmor::Testing::CTemporaryFolder folder;
    // Both the tool and the adapter run with the temporary folder as home, so neither picks up the
    // user's settings. The optional lets the scope end before the test does.
    std::optional<::Velmor::Testing::CHomeFolderScope> home(std::in_place, folder.Path());
    const std::vector<float> input = ::Velmor::Testing::Sine(48000, 0.5f);
    const std::string in = ::Velmor::Testing::WriteWav(folder, "in.wav", input);
    const std::string out = folder / "out.wav";
    const auto run = ::Velmor::Testing::RunRenderHost(KORDRAX_BUNDLE, "--block 256 " + in + " " + out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<float> rendered = ::Velmor::Testing::ReadMono(out);

    const auto plugins = CVST3PluginAdapter::ListPlugins(KORDRAX_BUNDLE);
    ASSERT_EQ(plugins.size(), 1u);
    auto adapter = Load(plugins[0].second.c_str(), KORDRAX_BUNDLE);
    ASSERT_NE(adapter, nullptr);
    DSP::CProcessSetup setup;
    // Block size, rate and channel count match the run of the tool, because a different slicing
    // could change the result.
    setup.maxBlockSize = 256;
    setup.inputChannelsCount = 1;
    setup.outputChannelsCount = 1;
    adapter->GetProcessor().Setup(setup, 48000.0);
    const int latency = adapter->GetProcessor().GetLatencySamples();
    std::vector<float> hosted;
    // Runs on past the input until the delayed end has come out. The length is rounded up to whole
    // blocks, so hosted[i + latency] exists for every input sample.
    for (std::size_t start = 0; start < input.size() + static_cast<std::size_t>(latency); start += 256)
    {
        CBlockStreams inBlock(1, 256), outBlock(1, 256);
        // Stops at the end of the input, so the last blocks carry silence where there is nothing
        // left to copy.
        for (std::size_t i = 0; i < 256 && start + i < input.size(); ++i)
            inBlock[0][i] = input[start + i];
        adapter->GetProcessor().Process(MakeContext(&inBlock, &outBlock, 256));
        hosted.insert(hosted.end(), outBlock[0].begin(), outBlock[0].end());
    }
    home.reset();
    ASSERT_GE(rendered.size(), input.size());
    float worst = 0.0f;
    // The tool's output is already aligned with its input, while the hosted one still has the
    // plug-in's latency in front, hence the shifted index.
    for (std::size_t i = 0; i < input.size(); ++i)
        worst = std::max(worst, std::fabs(rendered[i] - hosted[i + static_cast<std::size_t>(latency)]));
    EXPECT_LE(worst, 1e-6f);
    // Two silent outputs would agree as well, so the signal has to be there.
    EXPECT_GT(::Velmor::Testing::Peak(rendered), 0.01f);
}

} // namespace
} // namespace Velmor::Audio::VST3Host
