// The VST3 wrapper: process over the internals it drives, the product through its bundle (loaded
// with dlopen, as a host does) and through the wrapper linked in, beside the product's chain run
// directly, the state saved and restored through the component, and the time from loading the
// module to the first processed block. Ratios are printed after the report.
#include "Ext/VST3Plugin/CVST3Plug.h"
#include "Platform/VST3/Event.h"
#include "Platform/VST3/IAudioProcessor.h"
#include "Platform/VST3/IBStream.h"
#include "Platform/VST3/IComponent.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IEventList.h"
#include "Platform/VST3/IParamValueQueue.h"
#include "Platform/VST3/IParameterChanges.h"
#include "Platform/VST3/IPluginFactory.h"
#include "Platform/VST3/PluginFactoryInfo.h"
#include "Platform/VST3/ProcessTypes.h"
#include "Platform/VST3/SpeakerArrangements.h"
#include "Platform/VST3Hosting/BlockObjects.h"
#include "Platform/VST3Hosting/HostObjects.h"
#include "Support/AudioBlock.h"
#include "Support/BundleHost.h"
#include "Support/PluginBenchmarkSupport.h"
#include "Support/RatioReporter.h"
#include "Velmor/Audio/Plugin/Detail/CPeriodicTasks.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace VelmorBench;
namespace VST3 = Velmor::Platform::VST3;
using VST3::int32;
using VST3::tresult;
using Clock = std::chrono::steady_clock;

// The hosted plug-ins, the chain's Init and the xRealTime counter take the same rate, so their
// figures can be compared; a block of 256 frames stands for 256 / 48000 = 5.33 ms of audio.
constexpr double kRate = 48000.0;
constexpr int kProductBlock = 256;
constexpr int kPointsPerQueue = 10; // ten parameters of ten points: 100 points a block
// An even count, as FillBlockEvents writes the events in pairs: 64 give 32 notes, each with its on
// and its off in the same block.
constexpr int kEventsPerBlock = 64;

// Handed to Apply() at registration: three runs, of which just the aggregates (mean, median and
// the like) are reported, not the single runs.
void Repeated(benchmark::internal::Benchmark* b)
{
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

// Clock is a steady clock, so a change of the system time during a measure cannot distort the
// difference.
double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Host objects from the VST3 host side; the input lists have queues for the parameters moved.
using Velmor::Platform::VST3Hosting::CEventList;
using Velmor::Platform::VST3Hosting::CMemoryStream;
using Velmor::Platform::VST3Hosting::CParameterChanges;
// Room for more than a block needs: 16 points against the 10 written to a queue, and below 2048
// events against 64.
constexpr int32 kQueueRoom = 16;
constexpr std::size_t kEventRoom = 2048;

/** Queues for host parameters 1 ... 10. */
void PrepareInputChanges(CParameterChanges& changes)
{
    // These ids must cover those FillBlockEvents asks for; both loops run from 1 to kChangedParams
    // for that reason.
    std::vector<VST3::ParamID> ids;
    for (int p = 1; p <= kChangedParams; ++p)
        ids.push_back(static_cast<VST3::ParamID>(p));
    changes.Prepare(ids, kQueueRoom);
}

/** 100 points over the block for host parameters 1 ... 10, and 64 note ons and offs. */
void FillBlockEvents(CParameterChanges& changes, CEventList& events, int block, int round)
{
    // Emptied first, so that a list filled again holds one block's points and not those of an
    // earlier call as well.
    changes.Clear();
    for (int p = 1; p <= kChangedParams; ++p)
    {
        int32 index = 0;
        // The queue is used without a further check, so the changes must have gone through
        // PrepareInputChanges before.
        VST3::IParamValueQueue* queue = changes.addParameterData(static_cast<VST3::ParamID>(p), index);
        // Multiplying before dividing spreads the offsets evenly and keeps the last inside the
        // block: for 64 frames they are 0, 6, 12, 19, 25, 32, 38, 44, 51 and 57. The values
        // alternate, and round picks the first: round 0 goes from 0.25 to 0.75 at its last point,
        // round 1 from 0.75 back to 0.25, so two blocks in turn join without a jump.
        for (int k = 0; k < kPointsPerQueue; ++k)
            (void)queue->addPoint(block * k / kPointsPerQueue, ((round + k) & 1) != 0 ? 0.75 : 0.25, index);
    }
    events.Clear();
    // Offsets rise with i, which keeps the list in time order. In a block of 64 frames event i
    // falls on frame i, in one of 256 on frame 4 * i.
    for (int i = 0; i < kEventsPerBlock; ++i)
    {
        // Braces initialise the whole event, so the fields not set below hold defined values.
        VST3::Event e{};
        e.sampleOffset = block * i / kEventsPerBlock;
        if ((i & 1) == 0)
        {
            e.type = VST3::Event::kNoteOnEvent;
            // i / 2 gives an on and the off after it the same pitch: events 0 and 1 use 36, events
            // 62 and 63 use 67. Each note thus ends before the next begins, and none is left
            // sounding for the following block.
            e.noteOn.pitch = static_cast<VST3::int16>(36 + i / 2);
            e.noteOn.velocity = 0.8f;
            // In VST3 a note id of -1 means that none is given, so an off finds its note by pitch
            // and channel; the offs below carry -1 too.
            e.noteOn.noteId = -1;
        }
        else
        {
            e.type = VST3::Event::kNoteOffEvent;
            e.noteOff.pitch = static_cast<VST3::int16>(36 + i / 2);
            e.noteOff.noteId = -1;
        }
        (void)events.addEvent(e);
    }
}

/** The wrapper linked in, around the given processor, over settings in a temporary folder. */
struct SLinkedPlug
{
    SLinkedPlug(DSP::IFilter* processor, int block) : config(folder.Path())
    {
        Velmor::Audio::Plugin::CAudioPluginCreationInfo info;
        info.filter = processor;
        // The plug is built over config and initialised with no host context before CHostedPlug
        // gets it, since that one sets up and activates a component that is already initialised.
        plug = new VelmorExt::VST3Plugin::CVST3Plug(info, config);
        plug->initialize(nullptr);
        host = std::make_unique<CHostedPlug>(static_cast<VST3::IComponent*>(plug), block, kRate);
    }
    ~SLinkedPlug()
    {
        // The host works on the plug, so it must go first. Left to the member's own destructor it
        // would go after this body, when the plug has already been terminated and released.
        host.reset();
        plug->terminate();
        plug->release();
    }

    // The order of these members matters: config is built from the folder's path, so the folder
    // comes first, and being destroyed last it outlives both config and the plug.
    CTempFolder folder;
    CBenchConfig config;
    // A counted reference, given up by release() in the destructor and never deleted directly.
    VelmorExt::VST3Plugin::CVST3Plug* plug = nullptr;
    std::unique_ptr<CHostedPlug> host;
};

// ---- process over the internals ----

/** Args: block size, 1 for 100 parameter points and 64 MIDI events a block. */
void BM_VST3_Process(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const bool busy = state.range(1) != 0;
    SLinkedPlug linked(new CPassThroughProcessor, block);
    if (!linked.host->IsReady())
    {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    CHostedPlug& host = *linked.host;
    // Two prepared blocks taken in turn, so every block moves the ten parameters.
    CParameterChanges changes[2];
    CEventList events[2] = {CEventList(kEventRoom), CEventList(kEventRoom)};
    for (int i = 0; i < 2; ++i)
    {
        // Filled once, before the timing, so that building the points and events is not part of
        // the measured block.
        PrepareInputChanges(changes[i]);
        FillBlockEvents(changes[i], events[i], block, i);
    }
    int round = 0;
    // Four blocks are run untimed, so that the work of the first ones does not count.
    for (int i = 0; i < 4; ++i)
        (void)host.Process();
    for (auto _ : state)
    {
        if (busy)
        {
            // Flips between 0 and 1; the first timed block takes set 1. Handing over the two
            // pointers is inside the timed loop, but costs little beside a block.
            round ^= 1;
            host.UseInputs(&changes[round], &events[round]);
        }
        // Both calls keep the optimiser from dropping work whose result is not otherwise used.
        benchmark::DoNotOptimize(host.Process());
        benchmark::ClobberMemory();
    }
    // An item is one frame, so items per second can be compared between block sizes.
    state.SetItemsProcessed(state.iterations() * block);
}
// The arguments become part of the names, as in BM_VST3_Process/64/1; the ratios below look the
// runs up by exactly these strings.
BENCHMARK(BM_VST3_Process)->ArgsProduct({{64, 256}, {0, 1}})->Apply(Repeated);

/** The internals as the wrapper drives them, with the same processor; with events, ten host
    parameters changed and 64 MIDI events a block. */
void BM_Internals_Block(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const bool busy = state.range(1) != 0;
    CTempFolder folder;
    CInternalsRig rig(new CPassThroughProcessor, folder.Path(), block);
    const CMIDIEvents events(kEventsPerBlock, block);
    // For the bare case no parameter changes and the event pointer is null, though the events are
    // built in both cases, outside the timing.
    const int changed = busy ? kChangedParams : 0;
    const CMIDIEvents* midi = busy ? &events : nullptr;
    for (int i = 0; i < 4; ++i)
        rig.Block(block, changed, midi);
    for (auto _ : state)
    {
        rig.Block(block, changed, midi);
        benchmark::DoNotOptimize(rig.blocks->out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Internals_Block)->ArgsProduct({{64, 256}, {0, 1}})->Apply(Repeated);

// The variable exists so that the calls run during initialisation, before main. They are joined by
// &&, so a call that returned false would keep the later ones from being made.
const bool gProcessRatios =
    AddRatio("VST3 process / internals, block 64, bare", "BM_VST3_Process/64/0", "BM_Internals_Block/64/0") &&
    AddRatio("VST3 process / internals, block 64, 100 points + 64 events", "BM_VST3_Process/64/1",
             "BM_Internals_Block/64/1") &&
    AddRatio("VST3 process / internals, block 256, bare", "BM_VST3_Process/256/0", "BM_Internals_Block/256/0") &&
    AddRatio("VST3 process / internals, block 256, 100 points + 64 events", "BM_VST3_Process/256/1",
             "BM_Internals_Block/256/1");

// ---- the product through its bundle ----

/** The product's chain run directly as the bundle runs it: mono with its side-chain input silent. */
struct SChainRig : Velmor::Testing::SAudioBlock
{
    explicit SChainRig(int block) : SAudioBlock(2, 1, block), product(NewKordrax())
    {
        // Only the first input is filled: a sine of amplitude 0.5 at 0.05 radians a frame, about
        // 382 Hz at 48 kHz. The same samples are used again for each block.
        for (int k = 0; k < block; ++k)
            in[0][k] = static_cast<float>(0.5 * std::sin(0.05 * k));
        // Init has to come before the first Process, and maxBlockSize is the block the rig then
        // processes.
        DSP::CProcessSetup setup;
        setup.resetToDefaults = true;
        setup.maxBlockSize = block;
        setup.variationsCount = 1;
        product->Init(setup, kRate);
    }

    // Owned here, while the linked wrapper's processor is handed to the plug.
    std::unique_ptr<PluginsFilters::CKordrax> product;
};

void SetRealTimeCounter(benchmark::State& state, int block)
{
    state.SetItemsProcessed(state.iterations() * block);
    // Seconds of audio made per second of measured time: 1000 blocks of 256 frames are 5.33 s of
    // audio, so 0.1 s spent on them gives about 53. Above 1 is faster than real time.
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / kRate, benchmark::Counter::kIsRate);
}

void BM_Kordrax_Bundle(benchmark::State& state)
{
    SModule* module = SharedModule();
    if (module == nullptr)
    {
        state.SkipWithError("the bundle did not load");
        return;
    }
    VST3::IComponent* component = module->Create();
    if (component == nullptr)
    {
        state.SkipWithError("no instance");
        return;
    }
    {
        // The inner scope ends the host's life before Destroy is called on the component it uses.
        CHostedPlug host(component, kProductBlock, kRate);
        // No return here, since the component must still be destroyed: after SkipWithError the
        // timed loop makes no pass, and the warm-up tests IsReady itself.
        if (!host.IsReady())
            state.SkipWithError("the plug-in did not start");
        // 16 blocks are 4096 frames, about 85 ms of audio; the linked wrapper and the chain warm
        // up by the same amount, so all three are timed from a like point.
        for (int i = 0; host.IsReady() && i < 16; ++i)
            (void)host.Process();
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(host.Process());
            benchmark::ClobberMemory();
        }
    }
    SModule::Destroy(component);
    SetRealTimeCounter(state, kProductBlock);
}
BENCHMARK(BM_Kordrax_Bundle)->Apply(Repeated);

void BM_Kordrax_LinkedWrapper(benchmark::State& state)
{
    // An early return needs no clean-up here, unlike in the bundle's benchmark, because the
    // destructor of SLinkedPlug shuts the plug down.
    SLinkedPlug linked(NewKordrax(), kProductBlock);
    if (!linked.host->IsReady())
    {
        state.SkipWithError("the plug-in did not start");
        return;
    }
    for (int i = 0; i < 16; ++i)
        (void)linked.host->Process();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(linked.host->Process());
        benchmark::ClobberMemory();
    }
    SetRealTimeCounter(state, kProductBlock);
}
BENCHMARK(BM_Kordrax_LinkedWrapper)->Apply(Repeated);

/** The reference: the product's chain alone. */
void BM_Kordrax_Chain(benchmark::State& state)
{
    SChainRig chain(kProductBlock);
    // The chain is called with the rig's own context, so no host, parameter list or event list
    // stands between the loop and the product.
    for (int i = 0; i < 16; ++i)
        chain.product->Process(chain.context);
    for (auto _ : state)
    {
        chain.product->Process(chain.context);
        benchmark::DoNotOptimize(chain.out[0].data());
        benchmark::ClobberMemory();
    }
    SetRealTimeCounter(state, kProductBlock);
}
BENCHMARK(BM_Kordrax_Chain)->Apply(Repeated);

// A ratio of 1.05 would mean that the way through the wrapper costs 5 % more than the chain alone;
// the two lines tell the bundle's share from the linked wrapper's.
const bool gProductRatios =
    AddRatio("product via bundle / chain directly (block 256)", "BM_Kordrax_Bundle", "BM_Kordrax_Chain") &&
    AddRatio("product via linked wrapper / chain directly", "BM_Kordrax_LinkedWrapper", "BM_Kordrax_Chain");

// ---- state through the component ----

void BM_Kordrax_Bundle_StateSaveRestore(benchmark::State& state)
{
    SModule* module = SharedModule();
    // A module that did not load and an instance that was not made both end as a null component,
    // so one test covers them.
    VST3::IComponent* component = module != nullptr ? module->Create() : nullptr;
    if (component == nullptr)
    {
        state.SkipWithError("no instance");
        return;
    }
    CMemoryStream stream;
    // 1 MiB is reserved ahead, so that growing the buffer does not enter the timing for a state
    // that fits.
    stream.Reserve(1 << 20);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        // Without this each state would be added to the last one, and bytes would no longer be the
        // size of a single state.
        stream.Clear();
        if (component->getState(&stream) != VST3::kResultOk)
        {
            // Leaves the loop rather than the function, so that the component is still destroyed
            // below.
            state.SkipWithError("getState failed");
            break;
        }
        bytes = stream.GetBytes().size();
        // Writing leaves the position at the end of the state; setState reads from the current
        // position, so the stream is wound back first.
        stream.seek(0, VST3::IBStream::kIBSeekSet, nullptr);
        if (component->setState(&stream) != VST3::kResultOk)
        {
            state.SkipWithError("setState failed");
            break;
        }
    }
    SModule::Destroy(component);
    state.counters["stateBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Kordrax_Bundle_StateSaveRestore)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

/** The reference: the product's state written to XML text and read back by the internals alone. */
void BM_Internals_StateXMLRoundTrip(benchmark::State& state)
{
    CTempFolder folder;
    CInternalsRig rig(NewKordrax(), folder.Path(), kProductBlock);
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        Velmor::Serialization::CXmlDataObject written("Preset");
        // Print allocates the text and the caller frees it with delete[]; it is null until then.
        char* text = nullptr;
        if (!rig.internals->SerializeState(written) || !written.Print(text))
        {
            state.SkipWithError("the state was not written");
            break;
        }
        // The length without the closing zero, which is also what Parse is given.
        bytes = std::strlen(text);
        Velmor::Serialization::CXmlDataObject read("Preset");
        // The outcome is kept in a variable so that the text is freed on success and failure
        // alike, before the test. The state is read only if the text parsed.
        const bool ok = read.Parse(text, static_cast<std::int64_t>(bytes)) && rig.internals->DeSerializeState(read);
        delete[] text;
        if (!ok)
        {
            state.SkipWithError("the state was not read");
            break;
        }
    }
    state.counters["stateBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Internals_StateXMLRoundTrip)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

const bool gStateRatios = AddRatio("state save + restore via bundle / internals XML round trip",
                                   "BM_Kordrax_Bundle_StateSaveRestore", "BM_Internals_StateXMLRoundTrip");

// ---- from loading the module to the first block ----

/** The phases of one start, summed over the iterations as counters in microseconds. */
struct SPhases
{
    // Sums in seconds; load stays 0 where the module was loaded beforehand, and Report then leaves
    // its counter out.
    double load = 0.0, create = 0.0, setup = 0.0, first = 0.0;
    void Report(benchmark::State& state) const
    {
        // The counter divides the sum by the iterations: 0.08 s over 8 iterations is 80000 / 8 =
        // 10000 us.
        const auto average = [](double seconds) {
            return benchmark::Counter(seconds * 1e6, benchmark::Counter::kAvgIterations);
        };
        if (load > 0.0)
            state.counters["load_us"] = average(load);
        state.counters["create_us"] = average(create);
        state.counters["setup_us"] = average(setup);
        state.counters["firstBlock_us"] = average(first);
    }
};

/** Create instance and initialize, then the setup and activation, then one block; false on failure. */
bool StartAndProcess(SModule& module, SPhases& phases, Clock::time_point& end)
{
    // On a null component neither the phases nor end are touched, so a caller may use end only
    // after true.
    const auto start = Clock::now();
    VST3::IComponent* component = module.Create();
    if (component == nullptr)
        return false;
    const auto created = Clock::now();
    bool ok = false;
    {
        CHostedPlug host(component, kProductBlock, kRate);
        // The constructor of CHostedPlug does the setup and activation, so the time it takes is
        // the setup phase.
        const auto setUp = Clock::now();
        // A plug-in that is not ready is not asked to process; its phases are still added, but the
        // result is false.
        ok = host.IsReady() && host.Process();
        // Taken while the host is still alive, so that shutting down and destroying the instance
        // are left out of the time.
        end = Clock::now();
        phases.create += Seconds(start, created);
        phases.setup += Seconds(created, setUp);
        phases.first += Seconds(setUp, end);
    }
    SModule::Destroy(component);
    return ok;
}

/** A fresh copy of the bundle each time, so that every load maps, relocates and initialises the
    module anew, as a host's first load does. */
void BM_Kordrax_Bundle_LoadToFirstBlock(benchmark::State& state)
{
    CTempFolder copies;
    SPhases phases;
    int n = 0;
    for (auto _ : state)
    {
        // The counter gives each copy a path of its own: .../1/Kordrax.vst3, .../2/Kordrax.vst3
        // and so on.
        const std::string bundle = copies.Path() + "/" + std::to_string(++n) + "/Kordrax.vst3";
        std::filesystem::create_directories(bundle);
        std::filesystem::copy(KORDRAX_BUNDLE, bundle, std::filesystem::copy_options::recursive);
        SModule module;
        // Started after the copy is complete, so that copying does not count as loading.
        const auto start = Clock::now();
        if (!module.Load(bundle))
        {
            state.SkipWithError(module.error.c_str());
            break;
        }
        phases.load += Seconds(start, Clock::now());
        Clock::time_point end;
        if (!StartAndProcess(module, phases, end))
        {
            state.SkipWithError("the plug-in did not start");
            break;
        }
        // From before the load to the end of the first block, so it is nearly the sum of the four
        // phases.
        state.SetIterationTime(Seconds(start, end));
        // The module is left before the files it was loaded from are removed.
        module.Leave();
        std::filesystem::remove_all(copies.Path() + "/" + std::to_string(n));
    }
    phases.Report(state);
}
// Manual time keeps the copying and removal out of the result. The count is fixed because these
// untimed steps are repeated for each iteration: 8 iterations in 3 repetitions make 24 copies.
BENCHMARK(BM_Kordrax_Bundle_LoadToFirstBlock)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8)
    ->Apply(Repeated);

/** With the module already loaded, as for a second instance. */
void BM_Kordrax_Bundle_CreateToFirstBlock(benchmark::State& state)
{
    SModule* module = SharedModule();
    if (module == nullptr)
    {
        state.SkipWithError("the bundle did not load");
        return;
    }
    SPhases phases;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        Clock::time_point end;
        if (!StartAndProcess(*module, phases, end))
        {
            state.SkipWithError("the plug-in did not start");
            break;
        }
        // Ends with the block, so destroying the instance, which StartAndProcess does before it
        // returns, is not counted.
        state.SetIterationTime(Seconds(start, end));
    }
    phases.Report(state);
}
BENCHMARK(BM_Kordrax_Bundle_CreateToFirstBlock)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(Repeated);

/** The reference: the product's chain built, set up and run for one block. */
void BM_Kordrax_Chain_CreateToFirstBlock(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = Clock::now();
        // Built inside the timing, which includes allocating the buffers, filling the sine and
        // Init. The rig is destroyed at the end of the pass, after the time was taken.
        auto chain = std::make_unique<SChainRig>(kProductBlock);
        chain->product->Process(chain->context);
        benchmark::DoNotOptimize(chain->out[0].data());
        state.SetIterationTime(Seconds(start, Clock::now()));
    }
}
BENCHMARK(BM_Kordrax_Chain_CreateToFirstBlock)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(Repeated);

const bool gStartRatios = AddRatio("bundle load to first block / chain create to first block",
                                   "BM_Kordrax_Bundle_LoadToFirstBlock", "BM_Kordrax_Chain_CreateToFirstBlock") &&
                          AddRatio("bundle create to first block (loaded) / chain", "BM_Kordrax_Bundle_CreateToFirstBlock",
                                   "BM_Kordrax_Chain_CreateToFirstBlock");

} // namespace

// ---- idle instances: the loop's wake-ups ----

/** Args: instances, 1 when each has an editor's reader attached. Counters: the wake-ups of all
    loops per second, and per instance; the readers' run is the reference for the sleeping one. */
void BM_Kordrax_LinkedWrapper_IdleWakeUps(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool reader = state.range(1) != 0;
    std::vector<std::unique_ptr<SLinkedPlug>> plugs;
    for (int i = 0; i < count; ++i)
    {
        // Each instance has its own temporary folder and settings.
        plugs.push_back(std::make_unique<SLinkedPlug>(NewKordrax(), kProductBlock));
        if (reader)
            plugs.back()->plug->GetInternals().AddOutputReader();
    }
    // No audio from here: the quiet time passes before counting.
    const auto settle = Clock::now() + std::chrono::milliseconds(
                                           Velmor::Audio::Plugin::Detail::CPeriodicTasks::kIdleTimeBeforeSleepMs + 500);
    // The deadline is set after the last instance was made, so that one too has been quiet for the
    // full idle time and 500 ms more.
    while (Clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    long long wakeUps = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        // The counts are running totals, so each pass adds the total after the second and takes
        // off the one before: 100 then 130 gives 30, and 130 then 165 brings the sum to 65.
        long long before = 0;
        for (const auto& linked : plugs)
            before += linked->plug->GetInternals().GetLoopWakeUpCount();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto end = Clock::now();
        for (const auto& linked : plugs)
            wakeUps += linked->plug->GetInternals().GetLoopWakeUpCount();
        wakeUps -= before;
        // The measured span is summed, not the second asked for, since a sleep may last longer.
        seconds += Seconds(start, end);
        state.SetIterationTime(Seconds(start, end));
    }
    // Balances the AddOutputReader calls above while the plugs still exist.
    for (const auto& linked : plugs)
        if (reader)
            linked->plug->GetInternals().RemoveOutputReader();
    // 65 wake-ups in 2 s give 32.5 per second, and with 16 instances about 2 for each.
    state.counters["wakeups_per_s"] = static_cast<double>(wakeUps) / seconds;
    state.counters["per_instance_per_s"] = static_cast<double>(wakeUps) / seconds / count;
}
// Two iterations are enough for a count over about two seconds; each run also has to wait for the
// instances to settle first.
BENCHMARK(BM_Kordrax_LinkedWrapper_IdleWakeUps)
    ->ArgsProduct({{1, 16}, {0, 1}})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The benchmarks and ratios have registered themselves during initialisation, so just the
    // arguments are passed on, and the result is the exit status.
    return VelmorBench::RunWithRatios(argc, argv);
}
