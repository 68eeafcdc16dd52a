// The plug-in internals: the cost of one block around a processor that only copies its input,
// the product's whole state as XML text, the preset folder scan and a preset load, and building
// a first and a second instance. Each beside a plain reference in the same run; the ratios are
// printed after the report.
#include "Support/PluginBenchmarkSupport.h"
#include "Support/RatioReporter.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace VelmorBench;
using Velmor::Serialization::CXmlDataObject;
using Clock = std::chrono::steady_clock;

// Runs each benchmark three times and reports only the aggregates, such as mean and median, not
// the single runs.
void Repeated(benchmark::internal::Benchmark* b)
{
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

// ---- one block ----

/** Args: block size, host parameters changed per block (of 93). */
void BM_Internals_Block(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int changed = static_cast<int>(state.range(1));
    // Declared before the rig so that the folder outlives it; the rig is built on this path.
    CTempFolder folder;
    CInternalsRig rig(new CPassThroughProcessor, folder.Path(), block);
    for (int i = 0; i < 4; ++i) // past the first block's full hand-over
        rig.Block(block, changed, nullptr);
    for (auto _ : state)
    {
        // The same call as in the warm-up, with the same number of changed parameters, so the
        // timed blocks continue in a steady state.
        rig.Block(block, changed, nullptr);
        benchmark::DoNotOptimize(rig.blocks->out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
    // Reports the actual number of host parameters, which shows whether the 93 used by the
    // references still fits.
    state.counters["hostParams"] = rig.internals->GetInputParamsInfo().GetCount();
}
// The product of the two lists gives four runs: each block size with no parameters changed and
// with kChangedParams changed.
BENCHMARK(BM_Internals_Block)->ArgsProduct({{64, 256}, {0, kChangedParams}})->Apply(Repeated);

/** The reference: the block copied by a plain loop, the least any processor does. */
void BM_Ref_CopyLoop(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    std::vector<float> in(static_cast<std::size_t>(block), 0.25f), out(static_cast<std::size_t>(block));
    for (auto _ : state)
    {
        const float* source = in.data();
        float* target = out.data();
        // Makes the pointer opaque to the compiler, which otherwise could use its knowledge that
        // every input sample is 0.25 and skip the reads.
        benchmark::DoNotOptimize(source);
        for (int k = 0; k < block; ++k)
            target[k] = source[k];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_Ref_CopyLoop)->Arg(64)->Arg(256)->Apply(Repeated);

// The names ending in /10 depend on kChangedParams being 10 and must follow it if it changes. The
// && chain stops at the first AddRatio that returns false, so the later ones would not be added.
const bool gBlockRatios = AddRatio("block 64, none changed / copy loop", "BM_Internals_Block/64/0", "BM_Ref_CopyLoop/64") &&
                          AddRatio("block 64, 10 changed / copy loop", "BM_Internals_Block/64/10", "BM_Ref_CopyLoop/64") &&
                          AddRatio("block 256, none changed / copy loop", "BM_Internals_Block/256/0",
                                   "BM_Ref_CopyLoop/256") &&
                          AddRatio("block 256, 10 changed / copy loop", "BM_Internals_Block/256/10",
                                   "BM_Ref_CopyLoop/256");

// ---- the product's state as XML text ----

/** The product in the internals with every parameter off its default. */
struct SProductState
{
    // The loop starts at 1, so adapter 0 keeps its value; the others each get the alternate value
    // derived from their own info.
    SProductState() : rig(NewKordrax(), folder.Path(), 256)
    {
        for (int i = 1; i < rig.adapters->GetCount(); ++i)
        {
            auto& adapter = rig.adapters->GetItem(i);
            adapter.SetValue(AlternateValue(adapter.GetInfo(), 1));
        }
    }
    // Print hands back an array that the caller must free with delete[], so the text is copied
    // into the result first. A failure of either step gives an empty string.
    std::string Write() const
    {
        CXmlDataObject document("Preset");
        char* text = nullptr;
        if (!rig.internals->SerializeState(document) || !document.Print(text))
            return {};
        std::string result(text);
        delete[] text;
        return result;
    }

    // Must stay ahead of the rig: members are initialized in declaration order and the rig's
    // constructor needs folder.Path().
    CTempFolder folder;
    CInternalsRig rig;
};

// Repeats the steps of Write instead of calling it, so the extra copy into a std::string is not
// timed and a failure can be reported. Each iteration starts from a new, empty document.
void BM_State_WriteXML(benchmark::State& state)
{
    SProductState product;
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        CXmlDataObject document("Preset");
        char* text = nullptr;
        if (!product.rig.internals->SerializeState(document) || !document.Print(text))
        {
            state.SkipWithError("the state was not written");
            // SkipWithError does not leave a loop that is already running, so the break is needed.
            break;
        }
        bytes = std::strlen(text);
        delete[] text;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["hostParams"] = product.rig.internals->GetInputParamsInfo().GetCount();
}
BENCHMARK(BM_State_WriteXML)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_State_ReadXML(benchmark::State& state)
{
    // The text is made once, before the timing, from the product that later reads it, so each
    // iteration applies a state the product already has.
    SProductState product;
    const std::string text = product.Write();
    for (auto _ : state)
    {
        CXmlDataObject document("Preset");
        if (!document.Parse(text.c_str(), static_cast<std::int64_t>(text.size())) ||
            !product.rig.internals->DeSerializeState(document))
        {
            state.SkipWithError("the state was not read");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_State_ReadXML)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

// References: the 93 values alone as name="value" text, printed and parsed back.
constexpr int kHostParams = 93;

void BM_Ref_Print93Values(benchmark::State& state)
{
    // 64 bytes per value is ample: the longest entry, such as p92 with 17 significant digits,
    // takes 25 characters including its leading space and quotes.
    std::vector<char> buffer(64 * kHostParams);
    double value = 0.123456789;
    for (auto _ : state)
    {
        int at = 0;
        // snprintf returns the length without the terminator, so the next entry starts on top of
        // the previous one's null and the pieces form one string.
        for (int i = 0; i < kHostParams; ++i)
            at += std::snprintf(buffer.data() + at, buffer.size() - static_cast<std::size_t>(at), " p%d=\"%.17g\"", i,
                                value + i);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Ref_Print93Values)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Ref_Parse93Values(benchmark::State& state)
{
    std::string text;
    // std::to_string writes six decimals, so the first entry reads p0="0.123457". The text is
    // built once, outside the timing.
    for (int i = 0; i < kHostParams; ++i)
        text += " p" + std::to_string(i) + "=\"" + std::to_string(0.123456789 + i) + "\"";
    for (auto _ : state)
    {
        double sum = 0.0;
        const char* at = text.c_str();
        // Each pass starts at an opening quote, lets strtod read up to the closing one, then steps
        // past that. After p0="0.123457" the next search therefore finds the opening quote of p1.
        // The loop ends when no quote is left.
        while ((at = std::strchr(at, '"')) != nullptr)
        {
            char* end = nullptr;
            sum += std::strtod(at + 1, &end);
            at = std::strchr(end, '"') + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Ref_Parse93Values)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

// The references handle the bare values only, so these ratios show what the document, its
// structure and the product's own handling add.
const bool gStateRatios =
    AddRatio("product state to XML text / 93 values printed", "BM_State_WriteXML", "BM_Ref_Print93Values") &&
    AddRatio("product state from XML text / 93 values parsed", "BM_State_ReadXML", "BM_Ref_Parse93Values");

// ---- presets ----

constexpr int kPresetFolders = 20;
// 20 folders of 50 make the 1000 in the benchmark names and ratio labels, which have to be changed
// along with these constants.
constexpr int kPresetsPerFolder = 50;

/** The product in the internals over a user preset tree of 20 folders of 50 presets each, all
    copies of one preset the product saved. */
struct SPresetTree
{
    // Any early return leaves ready false, which the preset benchmarks test before timing. Saving
    // happens after the parameters are changed, so the copied preset holds the alternate values.
    SPresetTree() : rig(NewKordrax(), folder.Path(), 256)
    {
        for (int i = 1; i < rig.adapters->GetCount(); ++i)
        {
            auto& adapter = rig.adapters->GetItem(i);
            adapter.SetValue(AlternateValue(adapter.GetInfo(), 1));
        }
        const std::string saved = folder.Path() + "/Saved.preset";
        if (!rig.internals->SavePresetFile(saved.c_str(), nullptr))
            return;
        char name[64];
        for (int f = 0; f < kPresetFolders; ++f)
        {
            std::snprintf(name, sizeof(name), "Bank %02d", f + 1);
            // The path copies the name, so the inner loop may reuse the buffer for the file names.
            const std::filesystem::path bank = std::filesystem::path(rig.config.paths.user) / name;
            std::filesystem::create_directories(bank);
            for (int p = 0; p < kPresetsPerFolder; ++p)
            {
                std::snprintf(name, sizeof(name), "Sound %03d.preset", p + 1);
                // Without options copy_file throws if the target exists, so the tree has to be
                // built in a folder that does not hold these files yet.
                std::filesystem::copy_file(saved, bank / name);
            }
        }
        // The file from f = 10 and p = 24. It exists only while there are at least 11 folders with
        // 25 presets each.
        onePreset = (std::filesystem::path(rig.config.paths.user) / "Bank 11" / "Sound 025.preset").string();
        ready = true;
    }

    CTempFolder folder;
    CInternalsRig rig;
    std::string onePreset;
    bool ready = false;
};

void BM_Presets_Scan1000(benchmark::State& state)
{
    SPresetTree tree;
    if (!tree.ready)
    {
        state.SkipWithError("the preset tree was not made");
        return;
    }
    for (auto _ : state)
        tree.rig.internals->RescanPresets();
    const int found = tree.rig.internals->GetUserPresets().GetCount();
    // Checked after the loop, outside the timing, so a scan that missed files is reported as an
    // error and not as a fast result.
    if (found != kPresetFolders * kPresetsPerFolder)
        state.SkipWithError("the scan found a different number of presets");
    state.counters["presets"] = found;
}
BENCHMARK(BM_Presets_Scan1000)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

/** The reference: the same tree walked and each folder's names sorted, with nothing kept. */
void BM_Ref_WalkAndSort1000(benchmark::State& state)
{
    SPresetTree tree;
    std::size_t found = 0;
    for (auto _ : state)
    {
        std::vector<std::string> folders;
        std::vector<std::string> files;
        // Reset on each walk, so the counter shows the presets of one walk and not a running
        // total.
        found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(tree.rig.config.paths.user))
            if (entry.is_directory())
                folders.push_back(entry.path().string());
        // directory_iterator returns entries in no specified order, so the sort is real work here,
        // as is the one for each folder's files.
        std::sort(folders.begin(), folders.end());
        for (const std::string& bank : folders)
        {
            files.clear();
            for (const auto& entry : std::filesystem::directory_iterator(bank))
                if (entry.path().extension() == ".preset")
                    files.push_back(entry.path().filename().string());
            std::sort(files.begin(), files.end());
            found += files.size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["presets"] = static_cast<double>(found);
}
BENCHMARK(BM_Ref_WalkAndSort1000)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

void BM_Presets_LoadOne(benchmark::State& state)
{
    SPresetTree tree;
    if (!tree.ready)
    {
        state.SkipWithError("the preset tree was not made");
        return;
    }
    // The scan is done before the loop, so the load runs with the preset list filled and its cost
    // is not counted.
    tree.rig.internals->RescanPresets();
    for (auto _ : state)
        if (!tree.rig.internals->LoadPresetFile(tree.onePreset.c_str(), nullptr))
        {
            state.SkipWithError("the preset was not loaded");
            break;
        }
    // The file's size on disk, to relate the load time to the amount of text read.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(tree.onePreset));
}
BENCHMARK(BM_Presets_LoadOne)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

/** The reference: the same file's bytes read into memory. */
void BM_Ref_ReadFile(benchmark::State& state)
{
    SPresetTree tree;
    for (auto _ : state)
    {
        std::ifstream file(tree.onePreset, std::ios::binary);
        // The extra parentheses around the first argument keep the line from being parsed as a
        // function declaration. The stream is opened anew on each iteration, so the open and close
        // count too.
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_Ref_ReadFile)->Unit(benchmark::kMicrosecond)->Apply(Repeated);

const bool gPresetRatios =
    AddRatio("scan 1000 presets in 20 folders / walk and sort", "BM_Presets_Scan1000", "BM_Ref_WalkAndSort1000") &&
    AddRatio("load one preset / read its bytes", "BM_Presets_LoadOne", "BM_Ref_ReadFile");

// ---- building instances ----

/** Arg 0: the pass-through processor, to show the internals' own part; 1: the product. */
DSP::IFilter* NewProcessor(benchmark::State& state)
{
    // The cast gives both branches the common type DSP::IFilter*; two unrelated derived pointers
    // would not compile. The object is newly allocated on each call, and BM_Ref_Processor takes
    // ownership through a unique_ptr.
    return state.range(0) != 0 ? static_cast<DSP::IFilter*>(NewKordrax()) : new CPassThroughProcessor;
}

/** One instance as a format's create function builds it: the processor, the internals and the
    host's adapters. */
struct SInstance final : Velmor::Testing::CPluginInstance
{
    SInstance(DSP::IFilter* processor, Velmor::Audio::Plugin::CAudioPluginInternalsBase::IStaticSettings& config)
        : CPluginInstance(processor, config, "VST3")
    {
    }
};

/** The first instance of a process also builds the shared settings and reads "global.pref"
    (written once beforehand, as on a machine where the plug-in ran before). */
void BM_Instance_First(benchmark::State& state)
{
    CTempFolder folder;
    {
        // The inner scope destroys this instance and its config before the loop, so only the saved
        // file remains and each timed instance is built without a living one beside it.
        CBenchConfig config(folder.Path());
        SInstance instance(NewProcessor(state), config);
        config.settings.Save();
    }
    for (auto _ : state)
    {
        const auto start = Clock::now();
        // The config is built inside the timed part because a first instance pays for the shared
        // settings too.
        auto config = std::make_unique<CBenchConfig>(folder.Path());
        auto instance = std::make_unique<SInstance>(NewProcessor(state), *config);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The time is already recorded, so teardown is not counted. The instance goes before the
        // config it was given by reference.
        instance.reset();
        config.reset();
    }
}
// With UseManualTime the result comes from SetIterationTime, so work outside the two clock
// readings does not enter it.
BENCHMARK(BM_Instance_First)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime()->Apply(Repeated);

/** A second instance beside a living first one, sharing its settings. */
void BM_Instance_Second(benchmark::State& state)
{
    CTempFolder folder;
    CBenchConfig config(folder.Path());
    // Stays alive through the whole loop and is built on the same config as each second instance.
    // Compared with BM_Instance_First, the timed part lacks the building of the config.
    SInstance first(NewProcessor(state), config);
    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto second = std::make_unique<SInstance>(NewProcessor(state), config);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        second.reset();
    }
}
BENCHMARK(BM_Instance_Second)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime()->Apply(Repeated);

/** The reference: the processor alone. */
void BM_Ref_Processor(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Times construction alone, like the instance benchmarks, so deletion stays out of both
        // sides of the ratio.
        const auto start = Clock::now();
        std::unique_ptr<DSP::IFilter> processor(NewProcessor(state));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        processor.reset();
    }
}
BENCHMARK(BM_Ref_Processor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime()->Apply(Repeated);

// The trailing /0 or /1 is the argument NewProcessor reads, so each instance is divided by the
// cost of its own kind of processor.
const bool gInstanceRatios =
    AddRatio("first instance / its processor alone, pass-through", "BM_Instance_First/0", "BM_Ref_Processor/0") &&
    AddRatio("second instance / its processor alone, pass-through", "BM_Instance_Second/0", "BM_Ref_Processor/0") &&
    AddRatio("first instance / its processor alone, product", "BM_Instance_First/1", "BM_Ref_Processor/1") &&
    AddRatio("second instance / its processor alone, product", "BM_Instance_Second/1", "BM_Ref_Processor/1");

} // namespace

// The ratios were added by the initializers of the constants above, which run before main;
// RunWithRatios stands in for the library's usual BENCHMARK_MAIN.
int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios(argc, argv);
}
