// The whole product chain, mono, 48 kHz, blocks of 256, as items (samples) per second: divide by
// 48000 for the multiple of real time. Next to it the plain copy of a block, the least any
// processor costs, and (in the core's benchmarks of this program) the core alone. The program
// ends with one summary of the product's figures against their references, from this run.
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/AudioBlock.h"
#include "Support/BundleHost.h"
#include "Support/InTurns.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"

#include "Support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace
{

using namespace Velmor::Audio::DSP;
using PluginsFilters::CKordrax;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Parameter indices of the product.
enum
{
    kGateThreshold = 2,
    kGateRatio = 3,
    kCompThreshold = 6,
    kCompRatio = 7,
    kPreLowCutSlope = 13,
    kPreLowShelfGain = 15,
    kPreP1Gain = 18,
    kPreP2Gain = 21,
    kPreP3Gain = 24,
    kPreHighShelfGain = 26,
    kPreHighCutSlope = 28,
    kPreCombMix = 30,
    kPreAnalysis = 32,
    kDynRange = 34,
    kXPlusUp = 46,
    kOversample = 41,
    kDrive = 59,
    kPostOffset = 53, // Post LC Frequency (65) minus Pre LC Frequency (12)
};

/** A decaying noise of one second as the model hands it over. */
Velmor::Audio::CAudioDataPropertyValue* OneSecondResponse(unsigned seed)
{
    const int n = static_cast<int>(kRate);
    auto* data = new Velmor::Audio::CAudioData();
    data->SetChannelsCount(1);
    data->SetSampleRate(kRate);
    data->SetSamplesCount(n);
    auto* samples = new float[static_cast<std::size_t>(n)];
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        samples[i] = uniform(random) * static_cast<float>(std::exp(-6.0 * i / n));
    data->GetChannel(0) = CAudioStream(samples, n, 0, 1, true);
    return new Velmor::Audio::CAudioDataPropertyValue(data, false);
}

/** Samples of the input signal, a multiple of every block length measured. */
constexpr int kSignalLength = 1 << 16;

struct SChainBench : Velmor::Testing::SAudioBlock
{
    explicit SChainBench(int block = kBlock) : SAudioBlock(2, 1, block), blockLength(block)
    {
        for (int c = 0; c < 2; ++c)
            signal[c].resize(kSignalLength);
        for (int i = 0; i < kSignalLength; ++i)
        {
            signal[0][i] = static_cast<float>(0.5 * std::sin(0.05 * i));
            signal[1][i] = static_cast<float>(0.3 * std::sin(0.003 * i));
        }
        NextBlock();
        CProcessSetup setup;
        setup.resetToDefaults = true;
        setup.maxBlockSize = block;
        setup.variationsCount = 1;
        product.Init(setup, kRate);
    }
    /** Values on top of the defaults, with the two convolvers' responses when asked. */
    void Apply(const std::vector<std::pair<int, double>>& changes, bool responses)
    {
        CFilterProperties properties;
        properties.SetDefaults(product);
        for (const auto& [index, value] : changes)
            properties.GetParams().SetValue(index, value);
        if (responses)
        {
            properties.SetCustomProperty(0, OneSecondResponse(1));
            properties.SetCustomProperty(1, OneSecondResponse(2));
        }
        product.SetInputParamsValues(properties);
        properties.ReleaseValues();
        if (responses)
        {
            auto& pre = product.GetPreSection().convolver;
            auto& post = product.GetPostSection().convolver;
            while (!pre.IsSetPending() || !post.IsSetPending())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Past the bypass fades and into the new responses.
        for (int i = 0; i < 16; ++i)
        {
            NextBlock();
            product.Process(context);
        }
    }
    /** The inputs move on to the signal's next block, as a host hands over the next buffers: every
        block length sees the same continuous signal, not the same first samples again and again. */
    void NextBlock() noexcept
    {
        for (int c = 0; c < 2; ++c)
            inStreams[static_cast<std::size_t>(c)].SetView(signal[c].data() + position, blockLength, 0, 1, false);
        position = (position + blockLength) % kSignalLength;
    }
    CKordrax product{CKordrax::CConfig{1, true}};
    std::vector<float> signal[2];
    int blockLength;
    int position = 0;
};

void RunChain(benchmark::State& state, const std::vector<std::pair<int, double>>& changes, bool responses,
              int block = kBlock)
{
    SChainBench bench(block);
    bench.Apply(changes, responses);
    for (auto _ : state)
    {
        bench.NextBlock();
        bench.product.Process(bench.context);
        benchmark::DoNotOptimize(bench.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * block);
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / kRate, benchmark::Counter::kIsRate);
}

/** Harmonics 2 to 10 over the fundamental of a 997 Hz sine at -6 dBFS through the product. */
double TotalHarmonicDistortion(const std::vector<std::pair<int, double>>& changes)
{
    SChainBench bench;
    bench.Apply(changes, false);
    // The sine is written block by block into the bench's own buffers, not read from its signal.
    for (int c = 0; c < 2; ++c)
        bench.inStreams[static_cast<std::size_t>(c)].SetView(bench.in[static_cast<std::size_t>(c)].data(), kBlock, 0,
                                                              1, false);
    const int blocks = static_cast<int>(kRate) / kBlock; // about one second
    std::vector<double> rendered;
    long n = 0;
    for (int b = 0; b < 2 * blocks; ++b)
    {
        for (int i = 0; i < kBlock; ++i, ++n)
        {
            bench.in[0][static_cast<std::size_t>(i)] =
                static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 997.0 * static_cast<double>(n) / kRate));
            bench.in[1][static_cast<std::size_t>(i)] = bench.in[0][static_cast<std::size_t>(i)];
        }
        bench.product.Process(bench.context);
        if (b >= blocks) // past the settling second
            rendered.insert(rendered.end(), bench.out[0].begin(), bench.out[0].end());
    }
    const auto amplitude = [&](double frequency) {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < rendered.size(); ++i)
        {
            // A Hann window keeps the fundamental's leakage off the harmonics.
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                  static_cast<double>(rendered.size()));
            const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / kRate;
            re += w * rendered[i] * std::cos(phase);
            im += w * rendered[i] * std::sin(phase);
        }
        return std::hypot(re, im);
    };
    double harmonics = 0.0;
    for (int k = 2; k <= 10 && 997.0 * k < kRate / 2; ++k)
        harmonics += std::pow(amplitude(997.0 * k), 2.0);
    return std::sqrt(harmonics) / amplitude(997.0);
}

/** A knee in the curve and some drive: about 14 % THD, a heavy sound (the benchmark reports it). */
const std::vector<std::pair<int, double>> kHeavyDrive = {{kXPlusUp, 0.7}, {kDrive, 1.0}};

void BM_Kordrax_Defaults(benchmark::State& state)
{
    RunChain(state, {}, false);
}

/** Defaults at the block length given: the fixed cost of one call shows at short blocks. */
void BM_Kordrax_DefaultsBlock(benchmark::State& state)
{
    RunChain(state, {}, false, static_cast<int>(state.range(0)));
}

/** Blocks of 32 against blocks of 1024, in the same time windows: every iteration runs the same
    samples' worth through two instances, one in blocks of 32 and one in blocks of 1024, and times
    the two parts apart. A change of the machine's speed during the run (a shared host's caches)
    reaches both alike, where two benchmarks run one after the other can pair a slow figure with a
    fast one. Each part is long (hundreds of microseconds) against the clock's own cost. */
constexpr int kShort = 32, kLong = 1024, kLongCalls = 8;

template <class TShort, class TLong>
void RunShortAgainstLong(benchmark::State& state, TShort&& shortBlock, TLong&& longBlock)
{
    const auto [shortSeconds, longSeconds] = VelmorBench::TimeInTurns(
        state, [] { return VelmorBench::CPUSeconds(); },
        [&] {
            for (int i = 0; i < kLongCalls * (kLong / kShort); ++i)
                shortBlock();
        },
        [&] {
            for (int i = 0; i < kLongCalls; ++i)
                longBlock();
        });
    const double calls = static_cast<double>(state.iterations()) * kLongCalls;
    state.SetItemsProcessed(state.iterations() * 2 * kLongCalls * kLong);
    // Both parts ran the same number of samples: their times' ratio is the ratio of costs per sample.
    state.counters["ratio"] = longSeconds > 0.0 ? shortSeconds / longSeconds : 0.0;
    state.counters["us32"] = 1e6 * shortSeconds / (calls * (kLong / kShort));
    state.counters["us1024"] = 1e6 * longSeconds / calls;
}

/** The product's chain at the defaults, blocks of 32 against blocks of 1024. */
void BM_Kordrax_DefaultsShortAgainstLong(benchmark::State& state)
{
    SChainBench shortBlocks(kShort), longBlocks(kLong);
    shortBlocks.Apply({}, false);
    longBlocks.Apply({}, false);
    const auto run = [](SChainBench& bench) {
        bench.NextBlock();
        bench.product.Process(bench.context);
        benchmark::DoNotOptimize(bench.out[0].data());
    };
    RunShortAgainstLong(state, [&] { run(shortBlocks); }, [&] { run(longBlocks); });
}

/** One instance of the product made by its loaded bundle, started for blocks of the given length
    and run past its first blocks, as a host drives it. */
class CBundleInstance : public VelmorBench::CStartedPlug
{
public:
    explicit CBundleInstance(int block) : CStartedPlug(block, kRate) {}
    void Process() noexcept
    {
        benchmark::DoNotOptimize(mHost->Process());
        benchmark::ClobberMemory();
    }

    /** The host's automatable parameters but the bypass, with their defaults, as a host reads
        them from the controller; the input changes prepared for them. */
    struct SParam
    {
        Velmor::Platform::VST3::ParamID id;
        double defaultValue;
        bool continuous;
    };
    std::vector<SParam> AutomatableParams()
    {
        namespace VST3 = Velmor::Platform::VST3;
        std::vector<SParam> params;
        void* obj = nullptr;
        if (mComponent->queryInterface(VST3::IEditController::iid.data(), &obj) != VST3::kResultOk || obj == nullptr)
            return params;
        auto* controller = static_cast<VST3::IEditController*>(obj);
        for (VST3::int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            VST3::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) != VST3::kResultOk ||
                (info.flags & VST3::ParameterInfo::kCanAutomate) == 0 ||
                (info.flags & VST3::ParameterInfo::kIsBypass) != 0)
                continue;
            params.push_back({info.id, info.defaultNormalizedValue, info.stepCount == 0});
        }
        mIds = Velmor::Platform::VST3Hosting::GetParameterIds(*controller);
        mHost->inputChanges.Prepare(mIds, 4);
        controller->release();
        return params;
    }
    /** The next block gets one point at its end for each parameter. */
    void Change(const std::vector<std::pair<Velmor::Platform::VST3::ParamID, double>>& points) noexcept
    {
        mHost->inputChanges.Clear();
        for (const auto& [id, value] : points)
        {
            Velmor::Platform::VST3::int32 index = 0;
            if (auto* queue = mHost->inputChanges.addParameterData(id, index))
                (void)queue->addPoint(mHost->Block() - 1, value, index);
        }
    }

    /** The points of a repeating automation, one list for each block of its cycle, written
        before anything is timed: a host writing its queues is the host's cost, not the plug-in's.
        Needs AutomatableParams first. */
    template <typename FValue>
    void PrepareCycle(const std::vector<SParam>& params, int blocks, FValue value)
    {
        mCycle.clear();
        for (int b = 0; b < blocks; ++b)
        {
            auto& changes = *mCycle.emplace_back(std::make_unique<Velmor::Platform::VST3Hosting::CParameterChanges>());
            changes.Prepare(mIds, 4);
            for (const SParam& param : params)
            {
                Velmor::Platform::VST3::int32 index = 0;
                if (auto* queue = changes.addParameterData(param.id, index))
                    (void)queue->addPoint(mHost->Block() - 1, value(param.defaultValue, b), index);
            }
        }
    }
    /** One block with the cycle's points for the block at position. */
    void ProcessCycle(long position) noexcept
    {
        mHost->UseInputs(mCycle[static_cast<std::size_t>(position) % mCycle.size()].get(), &mHost->inputEvents);
        Process();
    }

private:
    std::vector<Velmor::Platform::VST3::ParamID> mIds;
    std::vector<std::unique_ptr<Velmor::Platform::VST3Hosting::CParameterChanges>> mCycle;
};

/** Both instances started, or the benchmark skipped with the reason. */
bool BothReady(benchmark::State& state, const CBundleInstance& a, const CBundleInstance& b)
{
    if (a.IsReady() && b.IsReady())
        return true;
    state.SkipWithError("the bundle did not load or start");
    return false;
}

/** The continuous automatable parameters of an instance. */
std::vector<CBundleInstance::SParam> ContinuousParams(CBundleInstance& instance)
{
    auto params = instance.AutomatableParams();
    std::erase_if(params, [](const auto& param) { return !param.continuous; });
    return params;
}

/** The product as a host runs it: its bundle's process at the defaults, block 256. */
void BM_Kordrax_BundleDefaults(benchmark::State& state)
{
    CBundleInstance instance(kBlock);
    if (!instance.IsReady())
    {
        state.SkipWithError("the bundle did not load or start");
        return;
    }
    for (auto _ : state)
        instance.Process();
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["xRealTime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

/** Through the bundle, blocks of 32 against blocks of 1024: the fixed cost of a host's call. */
void BM_Kordrax_BundleShortAgainstLong(benchmark::State& state)
{
    CBundleInstance shortBlocks(kShort), longBlocks(kLong);
    if (!shortBlocks.IsReady() || !longBlocks.IsReady())
    {
        state.SkipWithError("the bundle did not load or start");
        return;
    }
    RunShortAgainstLong(state, [&] { shortBlocks.Process(); }, [&] { longBlocks.Process(); });
}

// ---- automation ----

/** A host's automation of a parameter: a slow triangle of +-0.05 around its default, normalized,
    one point per block. Discrete parameters get their points too; most stay on their step. */
constexpr int kMovedCycle = 64;
double Moved(double defaultValue, long block) noexcept
{
    const double phase = static_cast<double>(block % kMovedCycle) / kMovedCycle;
    const double triangle = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    return std::clamp(defaultValue + 0.05 * triangle, 0.0, 1.0);
}

using CPoints = std::vector<std::pair<Velmor::Platform::VST3::ParamID, double>>;

/** A value held still off its default, for a moving value's reference: half the moving range off
    the default, on the side the range allows. A module a moved value switches on (a band's gain off
    0 dB, a comb's mix off 0 %) is then on in the reference too. */
double HeldOffDefault(double defaultValue) noexcept
{
    return defaultValue + 0.025 <= 1.0 ? defaultValue + 0.025 : defaultValue - 0.025;
}

/** Every automatable parameter moving every block against the same product left alone, through
    the bundle, at the block length given, in the same time windows. Beside them a third instance
    with every parameter held still off its default: moving values switch modules on that the
    defaults leave off, and the moving instance's cost over the held one is what the moving itself
    costs. The moving blocks' points are written before the timing, as the host's work. */
void BM_Kordrax_AutomationAgainstStatic(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    CBundleInstance moving(block), still(block), held(block);
    if (!BothReady(state, moving, still) || !BothReady(state, held, still))
        return;
    const auto params = moving.AutomatableParams();
    moving.PrepareCycle(params, kMovedCycle, Moved);
    const int calls = std::max(4096 / block, 8);
    CPoints points;
    points.reserve(params.size());
    for (const auto& param : params)
        points.emplace_back(param.id, HeldOffDefault(param.defaultValue));
    (void)held.AutomatableParams();
    held.Change(points);
    held.Process();
    held.Change({});
    // Past the smoothing of the step, untimed.
    for (int i = 0; i < 400; ++i)
        held.Process();
    long position = 0;
    double movingSeconds = 0.0, stillSeconds = 0.0, heldSeconds = 0.0;
    for (auto _ : state)
    {
        const double start = VelmorBench::CPUSeconds();
        for (int i = 0; i < calls; ++i, ++position)
            moving.ProcessCycle(position);
        const double afterMoving = VelmorBench::CPUSeconds();
        for (int i = 0; i < calls; ++i)
            still.Process();
        const double afterStill = VelmorBench::CPUSeconds();
        for (int i = 0; i < calls; ++i)
            held.Process();
        heldSeconds += VelmorBench::CPUSeconds() - afterStill;
        stillSeconds += afterStill - afterMoving;
        movingSeconds += afterMoving - start;
    }
    const double blocks = static_cast<double>(state.iterations()) * calls;
    state.counters["params"] = static_cast<double>(params.size());
    state.counters["ratio"] = stillSeconds > 0.0 ? movingSeconds / stillSeconds : 0.0;
    state.counters["ratioOverHeld"] = heldSeconds > 0.0 ? movingSeconds / heldSeconds : 0.0;
    state.counters["usMoving"] = 1e6 * movingSeconds / blocks;
    state.counters["usStatic"] = 1e6 * stillSeconds / blocks;
    state.counters["usHeld"] = 1e6 * heldSeconds / blocks;
}

/** Each continuous parameter alone moving every block, against the product left alone, block 256:
    the largest and the median extra cost per block over all of them. The process's CPU time holds
    the work a moving value hands to other threads (a convolver preparing its response); the audio
    thread's own extra is beside it, and the label names every parameter over 3 us on either.
    A value moved off its default can switch a module on (a band's gain off 0 dB, a comb's mix off
    0 %): the extra over the same parameter held still at a moved value, beside them, is what the
    moving itself costs. Each parameter's figure is the median of its rounds (one an iteration):
    a round a timer interrupt or the VM's neighbours land in would otherwise make the largest of
    75 whichever parameter they hit; the mean's largest is beside it. */
void BM_Kordrax_OneParameterMoving(benchmark::State& state)
{
    CBundleInstance moving(kBlock), still(kBlock), held(kBlock);
    if (!BothReady(state, moving, still) || !BothReady(state, held, still))
        return;
    const auto params = ContinuousParams(moving);
    // The held instance's changes need queues of their own, or it stays at its defaults.
    (void)held.AutomatableParams();
    constexpr int kCalls = 32;
    // Past the longest release a moved value can leave running at the defaults.
    constexpr int kSettleCalls = static_cast<int>(2.5 * kRate) / kBlock;
    // Seconds per round, each parameter's rounds in a row.
    const std::size_t rounds = static_cast<std::size_t>(std::max<benchmark::IterationCount>(state.max_iterations, 1));
    std::vector<double> extra(params.size() * rounds, 0.0);
    std::vector<double> extraThread(params.size() * rounds, 0.0);
    std::vector<double> extraOverHeld(params.size() * rounds, 0.0);
    std::size_t round = 0;
    long position = 0;
    CPoints points(1);
    const auto thread = [] { return VelmorBench::CPUSeconds(CLOCK_THREAD_CPUTIME_ID); };
    for (auto _ : state)
    {
        for (std::size_t p = 0; p < params.size(); ++p)
        {
            // Held still off its default, untimed until it has settled.
            points[0] = {params[p].id, HeldOffDefault(params[p].defaultValue)};
            held.Change(points);
            held.Process();
            held.Change({});
            for (int i = 0; i < kCalls; ++i)
                held.Process();

            const double start = VelmorBench::CPUSeconds();
            const double startThread = thread();
            for (int i = 0; i < kCalls; ++i, ++position)
            {
                points[0] = {params[p].id, Moved(params[p].defaultValue, position)};
                moving.Change(points);
                moving.Process();
            }
            const double middleThread = thread();
            const double middle = VelmorBench::CPUSeconds();
            for (int i = 0; i < kCalls; ++i)
                still.Process();
            const double endThread = thread();
            const double end = VelmorBench::CPUSeconds();
            for (int i = 0; i < kCalls; ++i)
                held.Process();
            const std::size_t at = p * rounds + std::min(round, rounds - 1);
            extra[at] = (middle - start) - (end - middle);
            extraThread[at] = (middleThread - startThread) - (endThread - middleThread);
            extraOverHeld[at] = (middle - start) - (VelmorBench::CPUSeconds() - end);
            // Back to its default, untimed: the next parameter's figure must not carry this one's
            // setting (a comb or a convolver left on), nor a module it switched on that runs until
            // its release is over (the compressor's ratio leaves it running for 4 x 400 ms).
            points[0] = {params[p].id, params[p].defaultValue};
            for (CBundleInstance* instance : {&moving, &held})
            {
                instance->Change(points);
                instance->Process();
                instance->Change({});
                for (int i = 0; i < kSettleCalls; ++i)
                    instance->Process();
            }
        }
        ++round;
    }
    const std::size_t taken = std::clamp<std::size_t>(round, 1, rounds);
    // Microseconds per block of one parameter's rounds: their median, or their mean.
    const auto perBlock = [&](const std::vector<double>& seconds, std::size_t p, bool mean) {
        std::vector<double> of(seconds.begin() + static_cast<std::ptrdiff_t>(p * rounds),
                               seconds.begin() + static_cast<std::ptrdiff_t>(p * rounds + taken));
        std::sort(of.begin(), of.end());
        double value = 0.0;
        if (mean)
        {
            for (const double e : of)
                value += e;
            value /= static_cast<double>(of.size());
        }
        else
            value = of.size() % 2 == 1 ? of[of.size() / 2] : 0.5 * (of[of.size() / 2 - 1] + of[of.size() / 2]);
        return 1e6 * value / kCalls;
    };
    // Over the parameters: the largest, the median and the id of the largest.
    const auto figures = [&](const std::vector<double>& seconds, bool mean, const char* max, const char* median,
                             const char* worstId) {
        std::vector<double> us;
        for (std::size_t p = 0; p < params.size(); ++p)
            us.push_back(perBlock(seconds, p, mean));
        std::vector<double> sorted = us;
        std::sort(sorted.begin(), sorted.end());
        state.counters[max] = sorted.empty() ? 0.0 : sorted.back();
        if (median != nullptr)
            state.counters[median] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
        const auto worst = std::max_element(us.begin(), us.end()) - us.begin();
        if (worstId != nullptr)
            state.counters[worstId] =
                params.empty() ? -1.0 : static_cast<double>(params[static_cast<std::size_t>(worst)].id);
    };
    state.counters["params"] = static_cast<double>(params.size());
    figures(extra, false, "usExtraMax", "usExtraMedian", "worstId");
    figures(extraThread, false, "usExtraAudioThreadMax", "usExtraAudioThreadMedian", "worstIdAudioThread");
    figures(extraOverHeld, false, "usExtraOverHeldMax", "usExtraOverHeldMedian", "worstIdOverHeld");
    figures(extra, true, "usExtraMeanMax", nullptr, "worstIdMean");
    std::string label;
    for (std::size_t p = 0; p < params.size(); ++p)
    {
        const double us = perBlock(extra, p, false);
        const double usThread = perBlock(extraThread, p, false);
        if (us <= 3.0 && usThread <= 3.0)
            continue;
        char text[80];
        std::snprintf(text, sizeof(text), "%sid %u %.1f/%.1f/%.1f us",
                      label.empty() ? "over 3 us (all/audio/over held): " : ", ", static_cast<unsigned>(params[p].id),
                      us, usThread, perBlock(extraOverHeld, p, false));
        label += text;
    }
    state.SetLabel(label);
}

/** A single change of one parameter, the block it lands in, against a quiet block of the product
    left alone, block 256: each continuous parameter in turn steps by 0.1 after a quiet second, and
    goes back to its default, untimed, before the next. */
void BM_Kordrax_SingleChange(benchmark::State& state)
{
    CBundleInstance changed(kBlock), still(kBlock);
    if (!BothReady(state, changed, still))
        return;
    const auto params = ContinuousParams(changed);
    constexpr int kQuiet = 200; // past every smoothing of the last change
    const auto settle = [&] {
        changed.Change({});
        for (int i = 0; i < kQuiet; ++i)
            changed.Process();
    };
    std::size_t next = 0;
    CPoints points(1);
    double changedSeconds = 0.0, stillSeconds = 0.0;
    for (auto _ : state)
    {
        const auto& param = params[next];
        settle();
        points[0] = {param.id, param.defaultValue <= 0.9 ? param.defaultValue + 0.1 : param.defaultValue - 0.1};
        changed.Change(points);
        const double start = VelmorBench::CPUSeconds();
        changed.Process();
        const double middle = VelmorBench::CPUSeconds();
        still.Process();
        stillSeconds += VelmorBench::CPUSeconds() - middle;
        changedSeconds += middle - start;
        settle();
        points[0] = {param.id, param.defaultValue};
        changed.Change(points);
        changed.Process();
        next = (next + 1) % params.size();
    }
    state.counters["ratio"] = stillSeconds > 0.0 ? changedSeconds / stillSeconds : 0.0;
    state.counters["usChanged"] = 1e6 * changedSeconds / static_cast<double>(state.iterations());
    state.counters["usQuiet"] = 1e6 * stillSeconds / static_cast<double>(state.iterations());
}

void BM_Kordrax_Oversample4x(benchmark::State& state)
{
    std::vector<std::pair<int, double>> changes = kHeavyDrive;
    changes.push_back({kOversample, 2});
    RunChain(state, changes, false);
    state.counters["THD%"] = 100.0 * TotalHarmonicDistortion(changes);
}

void BM_Kordrax_EverythingOn(benchmark::State& state)
{
    std::vector<std::pair<int, double>> changes = {
        {kGateThreshold, -50}, {kGateRatio, 4}, {kCompThreshold, -20}, {kCompRatio, 0.25}, {kDynRange, 60},
        {kOversample, 2},      {kDrive, 5}};
    for (const int offset : {0, static_cast<int>(kPostOffset)})
    {
        changes.push_back({kPreLowCutSlope + offset, 4});
        changes.push_back({kPreLowShelfGain + offset, 3});
        changes.push_back({kPreP1Gain + offset, -4});
        changes.push_back({kPreP2Gain + offset, 5});
        changes.push_back({kPreP3Gain + offset, -2});
        changes.push_back({kPreHighShelfGain + offset, 2});
        changes.push_back({kPreHighCutSlope + offset, 4});
        changes.push_back({kPreCombMix + offset, 30});
        changes.push_back({kPreAnalysis + offset, 1});
    }
    RunChain(state, changes, true);
}

/** The reference: one block copied from input to output. */
void BM_Ref_CopyBlock(benchmark::State& state)
{
    std::vector<float> in(kBlock, 0.25f), out(kBlock);
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), sizeof(float) * kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

// CPU time of the whole process: the convolvers' tails run on the processing pool's threads.
BENCHMARK(BM_Kordrax_Defaults)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_DefaultsBlock)->ArgName("block")->Arg(32)->Arg(1024)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_DefaultsShortAgainstLong)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_BundleDefaults)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_BundleShortAgainstLong)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_AutomationAgainstStatic)->ArgName("block")->Arg(32)->Arg(256)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_OneParameterMoving)->Iterations(8)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_SingleChange)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_Oversample4x)->MeasureProcessCPUTime();
BENCHMARK(BM_Kordrax_EverythingOn)->MeasureProcessCPUTime();
BENCHMARK(BM_Ref_CopyBlock);

namespace
{

std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

const std::string kLoadAtStart = LoadAverage();

/** The ratio table, then the product's figures against their goals. */
class CSummaryReporter final : public VelmorBench::CRatioReporter
{
public:
    using CRatioReporter::CRatioReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        CRatioReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            // The median of the repetitions, or the one run when there are none.
            const std::string& function = run.run_name.function_name;
            const bool bank = function == "BM_OversamplingBank_AgainstPlainHalfband";
            const bool convolver = function == "BM_Convolver_AgainstZita";
            const bool sameWindows = function.find("ShortAgainstLong") != std::string::npos || bank || convolver;
            const bool automation = function.find("BM_Kordrax_Automation") == 0 ||
                                    function == "BM_Kordrax_OneParameterMoving" || function == "BM_Kordrax_SingleChange" ||
                                    function == "BM_Kordrax_ThirtyTwoInstancesAgainstOne";
            if (automation && !run.error_occurred)
                if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
                {
                    const std::string name = run.run_name.args.empty() ? function : function + "/" + run.run_name.args;
                    for (const auto& [counterName, counter] : run.counters)
                        mAutomation[name][counterName] = static_cast<double>(counter);
                }
            if (run.error_occurred || !sameWindows ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            const auto counter = [&](const char* counterName) {
                const auto found = run.counters.find(counterName);
                return found == run.counters.end() ? 0.0 : static_cast<double>(found->second);
            };
            const std::string name = run.run_name.args.empty() ? function : function + "/" + run.run_name.args;
            SSameWindows& kept = mSameWindows[name];
            // Each part's time per block, the ratio's numerator first.
            const char* first = "us32";
            const char* second = "us1024";
            if (bank)
                first = "usBank", second = "usPlain";
            else if (convolver)
                first = "usZita", second = "usOurs";
            if (run.run_type == Run::RT_Aggregate || kept.ratio <= 0.0)
                kept = {counter("ratio"), counter(first), counter(second)};
        }
    }

    void Finalize() override
    {
        CRatioReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nSummary (load average " << kLoadAtStart << " at start, " << LoadAverage()
            << " at end; every figure from this run)\n";
        Row(out, "figure", "measured", "reference", "goal");
        const double blockSeconds = kBlock / kRate;
        RealTime(out, "CKordrax at defaults, block 256", "BM_Kordrax_Defaults", blockSeconds, 250.0);
        // The two lengths measured in the same time windows; apart (one after the other) when that
        // benchmark was filtered out.
        SSameWindows chain = mSameWindows["BM_Kordrax_DefaultsShortAgainstLong"];
        if (chain.ratio <= 0.0)
        {
            chain.usMeasured = 1e6 * Seconds("BM_Kordrax_DefaultsBlock/block:32", true);
            chain.usReference = 1e6 * Seconds("BM_Kordrax_DefaultsBlock/block:1024", true);
            chain.ratio = chain.usMeasured > 0.0 && chain.usReference > 0.0 ? (chain.usMeasured / 32.0) / (chain.usReference / 1024.0) : 0.0;
        }
        ShortAgainstLongRows(out, "defaults", chain);
        RealTime(out, "the product through its bundle, defaults, block 256", "BM_Kordrax_BundleDefaults", blockSeconds,
                 250.0);
        ShortAgainstLongRows(out, "through its bundle", mSameWindows["BM_Kordrax_BundleShortAgainstLong"]);
        AutomationRows(out);
        RealTime(out, "4x oversampling, heavy drive", "BM_Kordrax_Oversample4x", blockSeconds, 80.0);
        RealTime(out, "everything on", "BM_Kordrax_EverythingOn", blockSeconds, 25.0);
        // In the same time windows; apart when that benchmark was filtered out.
        const SSameWindows& bank = mSameWindows["BM_OversamplingBank_AgainstPlainHalfband"];
        if (bank.ratio > 0.0)
            Row(out, "oversampling bank / plain polyphase halfband", Format(bank.ratio, " x"),
                Text("%.2f us / %.2f us", bank.usMeasured, bank.usReference), Verdict(bank.ratio <= 1.1, "<= 1.10 x"));
        else
            Ratio(out, "oversampling bank / plain polyphase halfband", "BM_OversamplingBank_4x",
                  "BM_Ref_PlainHalfband_4x", false, 1.1);
        for (const char* setting : {"1/64", "1/512", "5/64", "5/512"})
        {
            const std::string args = std::string("/seconds:") + setting[0] + "/block:" + (setting + 2);
            const std::string figure = std::string("convolver ") + setting[0] + " s, block " + (setting + 2) +
                                       ": zita-convolver / ours, CPU of all threads";
            // In turns in the same time windows; apart when that benchmark was filtered out.
            const SSameWindows& turns = mSameWindows["BM_Convolver_AgainstZita" + args];
            if (turns.ratio > 0.0)
                Row(out, figure, Format(turns.ratio, " x"),
                    Text("%.2f us / %.2f us", turns.usMeasured, turns.usReference),
                    Verdict(turns.ratio >= 1.5, ">= 1.50 x"));
            else
                Ratio(out, figure, "BM_Ref_ZitaConvolver" + args, "BM_TwoStageFFTConvolver" + args, true, 1.5);
        }
    }

private:
    /** A benchmark that times two parts in the same time windows: their ratio and each part's
        microseconds per block, the ratio's numerator first (a block of 32 and one of 1024, the
        bank's and the plain halfband's, zita-convolver's and ours). */
    struct SSameWindows
    {
        double ratio = 0.0;
        double usMeasured = 0.0;
        double usReference = 0.0;
    };
    std::map<std::string, SSameWindows> mSameWindows;
    // The automation benchmarks' counters by run name.
    std::map<std::string, std::map<std::string, double>> mAutomation;

    /** Automation against the product left alone: every parameter, one at a time, one change. */
    void AutomationRows(std::ostream& out)
    {
        // The goal is over the same settings held still: the defaults leave modules off that moving
        // values switch on, so the ratio over the product left alone is a figure, not a goal.
        constexpr double goal = 2.0;
        for (const int block : {32, 256})
        {
            auto& c = mAutomation["BM_Kordrax_AutomationAgainstStatic/block:" + std::to_string(block)];
            if (c["ratio"] > 0.0)
                Row(out, Text("every parameter moving / static, block %.0f", block), Format(c["ratio"], " x"),
                    Text("%.1f us / %.2f us per block", c["usMoving"], c["usStatic"]), "");
            if (c["ratioOverHeld"] > 0.0)
                Row(out, Text("  over every parameter held still off its default, block %.0f", block),
                    Format(c["ratioOverHeld"], " x"), Text("%.1f us / %.2f us per block", c["usMoving"], c["usHeld"]),
                    Verdict(c["ratioOverHeld"] <= goal, Text("<= %.0f x", goal)));
        }
        auto& one = mAutomation["BM_Kordrax_OneParameterMoving"];
        if (one["params"] > 0.0)
            Row(out, "one parameter moving, extra per block of 256, median / largest",
                Text("%.1f / %.1f us", one["usExtraMedian"], one["usExtraMax"]),
                Text("largest: id %.0f; of means %.1f us, id %.0f", one["worstId"], one["usExtraMeanMax"],
                     one["worstIdMean"]),
                Verdict(one["usExtraMax"] <= 3.0, "<= 3 us"));
        if (one["params"] > 0.0)
            Row(out, "  the audio thread's own part of it, median / largest",
                Text("%.1f / %.1f us", one["usExtraAudioThreadMedian"], one["usExtraAudioThreadMax"]),
                Text("largest: id %.0f", one["worstIdAudioThread"]), "");
        if (one["params"] > 0.0)
            Row(out, "  over the same parameter held still off its default",
                Text("%.1f / %.1f us", one["usExtraOverHeldMedian"], one["usExtraOverHeldMax"]),
                Text("largest: id %.0f", one["worstIdOverHeld"]), "");
        auto& single = mAutomation["BM_Kordrax_SingleChange"];
        if (single["ratio"] > 0.0)
            Row(out, "the block a single change lands in / a quiet block", Format(single["ratio"], " x"),
                Text("%.1f us / %.1f us", single["usChanged"], single["usQuiet"]),
                Verdict(single["ratio"] <= 2.0, "<= 2 x"));
        auto& scaling = mAutomation["BM_Kordrax_ThirtyTwoInstancesAgainstOne"];
        if (scaling["ratio"] > 0.0)
            Row(out, "32 instances / one, cost per instance's block (audio thread alone)",
                Text("%.2f x (%.2f x)", scaling["ratio"], scaling["ratioAudioThread"]),
                Text("%.1f us / %.1f us", scaling["usMany"], scaling["usAlone"]),
                Verdict(scaling["ratio"] <= 1.15, "<= 1.15 x"));
    }

    /** The block-length ratio and the fixed cost of one call it gives. */
    static void ShortAgainstLongRows(std::ostream& out, const std::string& setting, const SSameWindows& figures)
    {
        const double t32 = figures.usMeasured * 1e-6;
        const double t1024 = figures.usReference * 1e-6;
        if (figures.ratio <= 0.0 || t32 <= 0.0 || t1024 <= 0.0)
            return;
        // t(n) = fixed + n * per sample, from the two lengths.
        const double perSample = (t1024 - t32) / (1024.0 - 32.0);
        const double fixed = t32 - 32.0 * perSample;
        // Three decimals: a ratio just over the goal must not print as the goal itself.
        Row(out, setting + ", cost per sample of block 32 / of block 1024", Text("%.3f", figures.ratio) + " x",
            Text("%.2f us / %.2f us per block", t32 * 1e6, t1024 * 1e6), Verdict(figures.ratio <= 1.3, "<= 1.3 x"));
        Row(out, setting + ", fixed cost of one call", Format(fixed * 1e6, " us"),
            Text("%.1f ns per sample", perSample * 1e9), Verdict(fixed <= 3e-6, "<= 3 us"));
    }

    static std::string Text(const char* format, double a, double b = 0.0, double c = 0.0)
    {
        char text[128];
        std::snprintf(text, sizeof(text), format, a, b, c);
        return text;
    }
    static std::string Format(double value, const char* unit) { return Text("%.2f", value) + unit; }
    static std::string Verdict(bool met, const std::string& goal) { return goal + (met ? "  met" : "  NOT met"); }

    static void Row(std::ostream& out, const std::string& figure, const std::string& measured,
                    const std::string& reference, const std::string& goal)
    {
        char line[512];
        std::snprintf(line, sizeof(line), "  %-62s %14s   %-34s %s\n", figure.c_str(), measured.c_str(),
                      reference.c_str(), goal.c_str());
        out << line;
    }

    /** CPU time of one block against the audio it holds. */
    void RealTime(std::ostream& out, const std::string& figure, const std::string& name, double audio,
                  double goal) const
    {
        const double seconds = Seconds(name, true);
        if (seconds <= 0.0)
            return;
        const double times = audio / seconds;
        Row(out, figure, Format(times, " x real time"),
            Text("%.2f us per block of %.0f us", seconds * 1e6, audio * 1e6),
            Verdict(times >= goal, Text(">= %.0f x", goal)));
    }

    /** measured over reference (CPU time), a goal at most when atMost, else at least. */
    void Ratio(std::ostream& out, const std::string& figure, const std::string& measured, const std::string& reference,
               bool atLeast, double goal) const
    {
        const double m = Seconds(measured, true);
        const double r = Seconds(reference, true);
        if (m <= 0.0 || r <= 0.0)
            return;
        const double ratio = m / r;
        Row(out, figure, Format(ratio, " x"), Text("%.2f us / %.2f us", m * 1e6, r * 1e6),
            Verdict(atLeast ? ratio >= goal : ratio <= goal, Text(atLeast ? ">= %.2f x" : "<= %.2f x", goal)));
    }
};

} // namespace

int main(int argc, char** argv)
{
    return VelmorBench::RunWithRatios<CSummaryReporter>(argc, argv);
}
