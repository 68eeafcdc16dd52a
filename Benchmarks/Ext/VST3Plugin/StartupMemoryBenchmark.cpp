// Start-up and memory of the product's bundle, each measure in a fresh process of its own
// (vst3-start-probe, Startup/), beside the same measures of the project's tiny gain module as the
// reference: the CPU time from dlopen to the first block and the shared objects loaded on the
// way, and the RSS and heap of one and of 16 instances, of an opened and a closed editor.
#include "Support/OwnDisplay.h"
#include "Support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string kKordraxModule = KORDRAX_BUNDLE "/Contents/x86_64-linux/Kordrax.so";
const std::string kReferenceModule = REFERENCE_BUNDLE "/Contents/x86_64-linux/TestGain.so";

/** The numbers on the line of a program's output that starts with prefix (the first line for
    an empty one), words that are no number skipped; empty when the program failed. */
std::vector<double> Run(const std::string& command, const std::string& prefix = "")
{
    std::vector<double> values;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return values;
    char line[4096] = {};
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), pipe) != nullptr)
        found = std::string(line).rfind(prefix, 0) == 0;
    // The rest is read, so that the program is not stopped by a full pipe.
    for (char rest[4096]; std::fgets(rest, sizeof(rest), pipe) != nullptr;)
    {
    }
    if (pclose(pipe) != 0 || !found)
        return values;
    std::istringstream stream(std::string(line).substr(prefix.size()));
    for (std::string word; stream >> word;)
        if (word.find_first_of("0123456789") == 0)
            values.push_back(std::stod(word));
    return values;
}

std::vector<double> Probe(const std::string& arguments)
{
    return Run("'" VST3_START_PROBE "' " + arguments);
}

/** The CPU time from dlopen to the first block is the iteration's time; wall time and the shared
    objects loaded are counters. */
void StartUp(benchmark::State& state, const std::string& module)
{
    double wall = 0, libraries = 0;
    for (auto _ : state)
    {
        const std::vector<double> run = Probe("start '" + module + "'");
        if (run.size() != 3)
        {
            state.SkipWithError("the probe failed");
            return;
        }
        state.SetIterationTime(run[0] * 1e-6);
        wall += run[1] * 1e-3;
        libraries = run[2];
    }
    state.counters["wall_ms"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
    state.counters["libraries"] = libraries;
}

void BM_StartUp_Kordrax(benchmark::State& state)
{
    StartUp(state, kKordraxModule);
}
void BM_StartUp_Reference(benchmark::State& state)
{
    StartUp(state, kReferenceModule);
}
BENCHMARK(BM_StartUp_Kordrax)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_StartUp_Reference)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(3);

const bool gStartUpRatio =
    VelmorBench::AddRatio("bundle start-up CPU (dlopen to first block) / reference module", "BM_StartUp_Kordrax",
                          "BM_StartUp_Reference");

/** The probe's points: before, one instance, all, all gone (RSS, heap); then the heap and RSS of
    one instance's host objects, which every point after the first includes. */
struct SPoints
{
    explicit SPoints(const std::vector<double>& values) : v(values) {}
    bool Valid() const { return v.size() == 10; }
    double Rss(int point) const { return v[static_cast<std::size_t>(2 * point)]; }
    double Heap(int point) const { return v[static_cast<std::size_t>(2 * point + 1)]; }
    double HostHeap() const { return v[8]; }
    double HostRss() const { return v[9]; }
    std::vector<double> v;
};

/** Arg: instances. RSS and heap of the first instance (the module's load included) and of each
    further one, the product's beside the reference's; the product's editor opened and closed by
    vst3-render as a host does, its heap before, open and after closing. The further figures
    include the benchmark host's own objects of each instance (an output queue for each of the
    product's 2190 parameters, the event lists): the host_ counters give them, and the _product_
    counters the further instance without them. */
void BM_Memory_KordraxAgainstReference(benchmark::State& state)
{
    const int instances = static_cast<int>(state.range(0));
    const VelmorBench::COwnDisplay display;
    const std::string count = std::to_string(instances);
    SPoints product({}), reference({});
    std::vector<double> editor;
    for (auto _ : state)
    {
        product = SPoints(Probe("memory '" + kKordraxModule + "' " + count));
        reference = SPoints(Probe("memory '" + kReferenceModule + "' " + count));
        if (!display.Failed())
            editor = Run("'" VST3_RENDER "' --plugin '" KORDRAX_BUNDLE "' --editor-png /dev/null", "editor heap:");
    }
    if (!product.Valid() || !reference.Valid())
    {
        state.SkipWithError("the probe failed");
        return;
    }
    constexpr double kMB = 1e-6;
    const auto further = [&](const SPoints& p, bool heap) {
        const double all = heap ? p.Heap(2) : p.Rss(2), one = heap ? p.Heap(1) : p.Rss(1);
        return instances > 1 ? (all - one) / (instances - 1) : 0.0;
    };
    state.counters["first_RSS_MB"] = (product.Rss(1) - product.Rss(0)) * kMB;
    state.counters["first_RSS_ratio"] = (product.Rss(1) - product.Rss(0)) / (reference.Rss(1) - reference.Rss(0));
    state.counters["first_heap_MB"] = (product.Heap(1) - product.Heap(0)) * kMB;
    state.counters["ref_first_RSS_MB"] = (reference.Rss(1) - reference.Rss(0)) * kMB;
    if (instances > 1)
    {
        state.counters["further_RSS_MB"] = further(product, false) * kMB;
        state.counters["further_heap_MB"] = further(product, true) * kMB;
        state.counters["host_RSS_MB"] = product.HostRss() * kMB;
        state.counters["host_heap_MB"] = product.HostHeap() * kMB;
        state.counters["further_product_RSS_MB"] = (further(product, false) - product.HostRss()) * kMB;
        state.counters["further_product_heap_MB"] = (further(product, true) - product.HostHeap()) * kMB;
        state.counters["ref_further_RSS_MB"] = further(reference, false) * kMB;
        state.counters["ref_further_product_heap_MB"] = (further(reference, true) - reference.HostHeap()) * kMB;
        state.counters["all_RSS_MB"] = (product.Rss(2) - product.Rss(0)) * kMB;
    }
    if (editor.size() == 3)
    {
        const double opened = editor[1] - editor[0];
        state.counters["editor_open_heap_MB"] = opened * kMB;
        state.counters["editor_close_freed_pct"] = opened > 0 ? 100.0 * (editor[1] - editor[2]) / opened : 0;
    }
    state.counters["gone_heap_kept_MB"] = (product.Heap(3) - product.Heap(0)) * kMB;
}
BENCHMARK(BM_Memory_KordraxAgainstReference)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

/** Arg: instances. Each further instance as a host opens a session: every instance is given a
    saved state before its first block (a fresh instance's, which names every parameter's lock),
    the product's beside the reference's; the host's objects given apart as above. */
void BM_Memory_KordraxRestoredAgainstReference(benchmark::State& state)
{
    const int instances = static_cast<int>(state.range(0));
    const std::string arguments = " " + std::to_string(instances) + " restored";
    SPoints product({}), reference({});
    for (auto _ : state)
    {
        product = SPoints(Probe("memory '" + kKordraxModule + "'" + arguments));
        reference = SPoints(Probe("memory '" + kReferenceModule + "'" + arguments));
    }
    if (!product.Valid() || !reference.Valid())
    {
        state.SkipWithError("the probe failed");
        return;
    }
    constexpr double kMB = 1e-6;
    const auto further = [&](const SPoints& p, bool heap) {
        return ((heap ? p.Heap(2) : p.Rss(2)) - (heap ? p.Heap(1) : p.Rss(1))) / (instances - 1);
    };
    state.counters["further_RSS_MB"] = further(product, false) * kMB;
    state.counters["further_heap_MB"] = further(product, true) * kMB;
    state.counters["further_product_RSS_MB"] = (further(product, false) - product.HostRss()) * kMB;
    state.counters["further_product_heap_MB"] = (further(product, true) - product.HostHeap()) * kMB;
    state.counters["ref_further_product_heap_MB"] = (further(reference, true) - reference.HostHeap()) * kMB;
}
BENCHMARK(BM_Memory_KordraxRestoredAgainstReference)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
