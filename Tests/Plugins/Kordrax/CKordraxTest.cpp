/*
 * Drives a complete plug-in filter from outside and checks the parameters, curves and meters it
 * publishes, the audio it renders, and how it resets, clones, allocates and restores old sessions.
 * Settings go in through Apply or Change, audio through RunChain or a bare SBlock, and results
 * come back as samples or, after an explicit output refresh, as published values. Many tests run
 * two instances side by side and compare them, so both must receive the same calls in the same
 * order. The responses and analyzers also work on background jobs, so tests that depend on those
 * wait for them with WaitUntil before judging. Parameter and item numbers are written out as
 * constants here and must move with the filter's own order.
 */
#include "Plugins/Kordrax/CKordrax.h"
#include "Support/AllocationCounter.h"
#include "Support/AudioBlock.h"
#include "Support/CTemporaryFolder.h"
#include "Support/PluginRig.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/DataModel/Objects/ValueText/CParamDataToText.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"
#include "Velmor/DataModel/CaptureTemplates/TICaptureObject.h"
#include "Velmor/Serialization/Documents/CXmlDataObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velmor::Audio::DSP;
using PluginsFilters::CKordrax;
using Velmor::Audio::CAudioData;
using Velmor::Audio::CAudioDataPropertyValue;
using Velmor::DataModel::Objects::EParamType;
using Velmor::DataModel::Objects::IConstParamInfo;

// Parameter indices the tests drive.
enum
{
    // These are zero-based positions in the parameter list, the same positions as the rows of
    // DescribesItsNinetyTwoParametersInOrder: rows[16] is "Pre P1 Frequency", so kPreP1Frequency
    // is 16. A parameter inserted in the middle shifts the constants after it, and the tests would
    // then drive the wrong controls without failing to compile.
    kSideChain = 1,
    kGateRatio = 3,
    kCompRatio = 7,
    kPreEnable = 11,
    kPreLowCutFrequency = 12,
    kPreLowCutSlope = 13,
    kPreP1Frequency = 16,
    kPreP1Gain = 18,
    kPreP2Gain = 21,
    kPreHighCutFrequency = 27,
    kPreHighCutSlope = 28,
    kPreCombMix = 30,
    kPreGain = 31,
    kPreAnalysis = 32,
    kKordraxion = 33,
    kDynRange = 34,
    kOversample = 41,
    kShiftFreq = 42,
    kShiftAmount = 43,
    kDrive = 59,
    kDecimation = 60,
    kAntiAlias = 61,
    kCoreMix = 62,
    kPostP1Gain = 71,
    kPostCombMix = 83,
    kPostAnalysis = 85,
    kLimiter = 87,
    kParamsCount = PluginsFilters::CKordrax::kParamsCount
};
// Top-chain items, in processing order.
enum
{
    // Positions in the product's own chain, which holds 19 filters numbered 0 to 18, so the output
    // meter is the last one. The gaps at 0, 7 and 16 are items that no test here addresses by
    // number.
    kInputMeterItem = 1,
    kSelectorExternalItem = 2,
    kSelectorInputItem = 3,
    kGateItem = 4,
    kSelectorGateItem = 5,
    kCompressorItem = 6,
    kCompressorMeterItem = 8,
    kSelectorCompItem = 9,
    kPreItem = 10,
    kSelectorPreampItem = 11,
    kCoreItem = 12,
    kCoreGainItem = 13,
    kCoreMeterItem = 14,
    kPostItem = 15,
    kLimiterItem = 17,
    kOutputMeterItem = 18
};
// Section items.
enum
{
    // The same numbers serve the pre and the post section, whose chains are both indexed with
    // these constants. The pre chain has 12 filters, so the section meter at 11 closes it.
    kLowCutItem = 0,
    kPeak2Item = 3,
    kCombItem = 7,
    kAnalyzerItem = 10,
    kSectionMeterItem = 11
};
// Index into the private outputs, not into the parameters: it is the tenth name, "Dyn Level", in
// the list of PublishesMetersDynamicsCurvesAndResponsesInOrder. An output added ahead of it moves
// this number.
constexpr int kDynLevelOutput = 9;

/** One block of main and side-chain input and one output, over vectors. */
struct SBlock final : Velmor::Testing::SAudioBlock
{
    // Channel 0 of the input is the main signal and channel 1 the side chain; n is the capacity of
    // the buffers, while context.samplesCount says how much of it a given call processes.
    explicit SBlock(int n) : SAudioBlock(2, 1, n) {}
};

// This is both the largest block announced to the filter in Init and the capacity of the test
// buffers, so a block may be shorter than this but not longer.
constexpr int kBlock = 256;

// Prepares a filter for blocks of up to kBlock samples with its parameters at their defaults. It
// comes before Apply and before any audio, and a clone gets its own call as well.
void Init(IFilter& filter, double rate)
{
    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.maxBlockSize = kBlock;
    setup.variationsCount = 1;
    filter.Init(setup, rate);
}

// Collects one default for each parameter in index order, so the result can be indexed directly
// with the constants above and handed to Apply or Change.
std::vector<double> Defaults(const IFilter& filter)
{
    std::vector<double> values;
    for (int i = 0; i < filter.GetInputParamsInfo().GetCount(); ++i)
        values.push_back(filter.GetInputParamsInfo().GetItem(i).GetDefaultValue());
    return values;
}

// Starts from the defaults, not from what the filter currently holds. Applying the result
// therefore also returns each parameter that is not named to its default: With(product, {{kDrive,
// 0}}) undoes earlier gate or filter settings too.
std::vector<double> With(const IFilter& filter, std::initializer_list<std::pair<int, double>> changes)
{
    std::vector<double> values = Defaults(filter);
    for (const auto& [index, value] : changes)
        values[static_cast<std::size_t>(index)] = value;
    return values;
}

// Hands over a full set of values outside of any block, with no ramp attached. The values vector
// is in index order from parameter 0. The property object gives up its values by an explicit
// ReleaseValues once the filter has taken them in, as in the other helpers here that fill one.
void Apply(IFilter& filter, const std::vector<double>& values)
{
    CFilterProperties properties;
    properties.SetDefaults(filter);
    for (std::size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    filter.SetInputParamsValues(properties);
    properties.ReleaseValues();
}

/** The output for a main input and a side-chain input (silent when empty), in blocks. */
std::vector<float> RunChain(IFilter& filter, const std::vector<float>& main, const std::vector<float>& side = {})
{
    // The filter is not reset here, so a second call continues from the state the first one left;
    // tests that want a fresh start call Reset themselves. The result has exactly as many samples
    // as main.
    std::vector<float> output;
    SBlock block(kBlock);
    for (std::size_t start = 0; start < main.size(); start += kBlock)
    {
        // The last block is cut to what remains: 48000 samples make 187 full blocks and one of
        // 128. The rest of the buffer then still holds older samples, which is why the sample
        // count is set for each block and only n output samples are appended.
        const int n = static_cast<int>(std::min<std::size_t>(kBlock, main.size() - start));
        for (int i = 0; i < n; ++i)
        {
            // A side-chain vector that is not empty must be at least as long as main, since it is
            // read at the same index.
            block.in[0][i] = main[start + i];
            block.in[1][i] = side.empty() ? 0.0f : side[start + i];
        }
        block.context.samplesCount = n;
        filter.Process(block.context);
        output.insert(output.end(), block.out[0].begin(), block.out[0].begin() + n);
    }
    return output;
}

// The phase is computed from the sample index rather than accumulated, so no error builds up over
// long signals. It starts at zero: 1000 Hz at a rate of 48000 reaches its peak at sample 12, a
// quarter of the 48-sample period.
std::vector<float> Sine(double frequency, double rate, int n, double amplitude)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return x;
}

// The seed is fixed by the caller, so repeated runs feed the same samples. Tests that compare two
// instances, and the recorded fingerprints further down, rely on that; different seeds give
// unrelated signals.
std::vector<float> Noise(int n, double amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x)
        v = static_cast<float>(uniform(random));
    return x;
}

// Returns the parameter's own text for a value, without its unit. The converter leaves a new
// character array in out, which is copied into the string and freed here; a parameter without a
// converter gives "(none)", which no row expects.
std::string Text(const IFilter& filter, int index, double value)
{
    const auto* converter = filter.GetInputParamsInfo().GetItem(index).GetValueToText();
    if (converter == nullptr)
        return "(none)";
    char* out = nullptr;
    converter->ValueToText(out, value);
    std::string text = out != nullptr ? out : "";
    delete[] out;
    return text;
}

// An item that has no bypass manager cannot be switched off, so it counts as active.
bool IsActive(const CAggregateFilter& chain, int item)
{
    const CFilterBypassManager* manager = chain.GetFilterItem(item).GetBypassManager();
    return manager == nullptr || manager->IsActive();
}

/** A response of n samples at the given rate, a decaying noise, handed over as the model does. */
CAudioDataPropertyValue* NewResponse(int n, double rate)
{
    // The noise is shaped by exp(-6 i / n): full level at the start, about 0.05 halfway and about
    // 0.0025 at the end, whatever the length. Nothing allocated here is freed here; the caller
    // passes the returned value on with SetCustomProperty.
    auto* data = new CAudioData();
    data->SetChannelsCount(1);
    data->SetSampleRate(rate);
    data->SetSamplesCount(n);
    auto* samples = new float[static_cast<std::size_t>(n)];
    const std::vector<float> noise = Noise(n, 1.0, 7);
    for (int i = 0; i < n; ++i)
        samples[i] = noise[static_cast<std::size_t>(i)] * static_cast<float>(std::exp(-6.0 * i / n));
    data->GetChannel(0) = CAudioStream(samples, n, 0, 1, true);
    return new CAudioDataPropertyValue(data, false);
}

// Polls on the calling thread, so the condition may itself process blocks or refresh the product,
// and some tests do so. The condition is tested before the clock, which means it runs at least
// once and a condition that already holds returns without sleeping.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        // After 20 seconds the wait gives up with false instead of hanging the test run; callers
        // wrap the call in ASSERT_TRUE. The steady clock keeps the limit independent of changes to
        // the system time.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

enum EType
{
    B,
    I,
    R
};
// Says how a parameter's "locked" metadata object may be reached. In the table the input gain, the
// output gain and the limiter are F, and the remaining parameters are W.
enum ELock
{
    F, // read-only, on
    W  // writable
};

// Pins down what hosts, editors and saved sessions see of each parameter. The row number is the
// parameter's index, so inserting or reordering a row changes the meaning of the index constants
// above and of the saved positions at the end.
TEST(CKordrax, DescribesItsNinetyTwoParametersInOrder)
{
    const struct
    {
        const char* name;
        EType type;
        const char* unit;
        double min, max, defaultValue;
        const char* defaultText;
        ELock lock;
    } rows[] = {
        {"In Gain", R, "dB", -40, 40, 0, "+0.0", F},
        {"Side Chain", I, nullptr, 0, 4, 0, "Input", W},
        {"G Threshold", R, "dB", -80, 0, -60, "-60.0", W},
        {"G Ratio", R, nullptr, 1, 30, 1, "1:1", W},
        {"G Attack", R, "ms", 0, 1000, 10, "10.0", W},
        {"G Release", R, "ms", 0, 1000, 400, "400.0", W},
        {"C Threshold", R, "dB", -60, 0, 0, "0.0", W},
        {"C Ratio", R, nullptr, 0, 1, 1, "1:1", W},
        {"C Attack", R, "ms", 0, 1000, 10, "10.0", W},
        {"C Release", R, "ms", 0, 1000, 400, "400.0", W},
        {"Makeup Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Pre Enable", B, nullptr, 0, 1, 1, "On", W},
        {"Pre LC Frequency", R, "Hz", 20, 22000, 20, "20.0 ", W},
        {"Pre LC Slope", I, "dB/oct", 0, 20, 0, "0", W},
        {"Pre LS Frequency", R, "Hz", 20, 22000, 125, "125 ", W},
        {"Pre LS Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Pre P1 Frequency", R, "Hz", 20, 22000, 250, "250 ", W},
        {"Pre P1 Bandwidth", R, "Oct", 0.01, 10, 1, "1.00 ", W},
        {"Pre P1 Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Pre P2 Frequency", R, "Hz", 20, 22000, 500, "500 ", W},
        {"Pre P2 Bandwidth", R, "Oct", 0.01, 10, 1, "1.00 ", W},
        {"Pre P2 Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Pre P3 Frequency", R, "Hz", 20, 22000, 1000, "1.00 k", W},
        {"Pre P3 Bandwidth", R, "Oct", 0.01, 10, 1, "1.00 ", W},
        {"Pre P3 Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Pre HS Frequency", R, "Hz", 20, 22000, 2000, "2.00 k", W},
        {"Pre HS Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Pre HC Frequency", R, "Hz", 20, 22000, 22000, "22.0 k", W},
        {"Pre HC Slope", I, "dB/oct", 0, 20, 0, "0", W},
        {"Pre Comb Frequency", R, "Hz", 20, 22000, 4000, "4.00 k", W},
        {"Pre Comb Mix", R, "%", -100, 100, 0, "+0", W},
        {"Pre Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Pre Analysis", B, nullptr, 0, 1, 0, "Off", W},
        {"Kordraxion", B, nullptr, 0, 1, 1, "On", W},
        {"Dyn Range", R, "%", 0, 100, 0, "0", W},
        {"Dyn Attack", R, "ms", 0, 500, 5, "5.0", W},
        {"Dyn Release", R, "ms", 0, 5000, 1000, "1000.0", W},
        {"Dyn Attack Shape", R, "%", -100, 100, 0, "+0", W},
        {"Dyn Release Shape", R, "%", -100, 100, 0, "+0", W},
        {"Dyn Threshold", R, "%", 0, 100, 0, "0", W},
        {"Dyn Ceiling", R, "%", 0, 100, 100, "100", W},
        {"Oversample", I, nullptr, 0, 2, 0, "None", W},
        {"Shift Freq", R, "Hz", 20, 22000, 20, "20.0 ", W},
        {"Shift Amount", I, nullptr, 0, 100, 0, "0", W},
        {"X+ Down", R, nullptr, 0, 1, 0, "0.00", W},
        {"Y+ Down", R, nullptr, 0, 1, 0, "0.00", W},
        {"X+ Up", R, nullptr, 0, 1, 1, "1.00", W},
        {"Y+ Up", R, nullptr, 0, 1, 1, "1.00", W},
        {"Y+ Max", R, nullptr, 0, 1, 1, "1.00", W},
        {"X- Down", R, nullptr, -1, 0, 0, "0.00", W},
        {"Y- Down", R, nullptr, -1, 0, 0, "0.00", W},
        {"X- Up", R, nullptr, -1, 0, -1, "-1.00", W},
        {"Y- Up", R, nullptr, -1, 0, -1, "-1.00", W},
        {"Y- Max", R, nullptr, -1, 0, -1, "-1.00", W},
        {"Symmetric", B, nullptr, 0, 1, 1, "Yes", W},
        {"Smooth", R, "%", 0, 100, 0, "0", W},
        {"Rectify", R, "%", 0, 100, 0, "0", W},
        {"Bit Depth", I, nullptr, 1, 32, 32, "Off", W},
        {"Shape Mix", R, "%", 0, 100, 100, "100", W},
        {"Drive", R, nullptr, 0, 11, 0, "0.0", W},
        {"Decimation", I, nullptr, 0, 8, 0, "None", W},
        {"Anti Alias", I, nullptr, 0, 6, 0, "None", W},
        {"Mix", R, "%", 0, 100, 100, "100", W},
        {"Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Post Enable", B, nullptr, 0, 1, 1, "On", W},
        {"Post LC Frequency", R, "Hz", 20, 22000, 20, "20.0 ", W},
        {"Post LC Slope", I, "dB/oct", 0, 20, 0, "0", W},
        {"Post LS Frequency", R, "Hz", 20, 22000, 125, "125 ", W},
        {"Post LS Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Post P1 Frequency", R, "Hz", 20, 22000, 250, "250 ", W},
        {"Post P1 Bandwidth", R, "Oct", 0.01, 10, 1, "1.00 ", W},
        {"Post P1 Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Post P2 Frequency", R, "Hz", 20, 22000, 500, "500 ", W},
        {"Post P2 Bandwidth", R, "Oct", 0.01, 10, 1, "1.00 ", W},
        {"Post P2 Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Post P3 Frequency", R, "Hz", 20, 22000, 1000, "1.00 k", W},
        {"Post P3 Bandwidth", R, "Oct", 0.01, 10, 1, "1.00 ", W},
        {"Post P3 Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Post HS Frequency", R, "Hz", 20, 22000, 2000, "2.00 k", W},
        {"Post HS Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Post HC Frequency", R, "Hz", 20, 22000, 22000, "22.0 k", W},
        {"Post HC Slope", I, "dB/oct", 0, 20, 0, "0", W},
        {"Post Comb Frequency", R, "Hz", 20, 22000, 4000, "4.00 k", W},
        {"Post Comb Mix", R, "%", -100, 100, 0, "+0", W},
        {"Post Gain", R, "dB", -40, 40, 0, "+0.0", W},
        {"Post Analysis", B, nullptr, 0, 1, 0, "Off", W},
        {"Out Gain", R, "dB", -40, 40, 0, "+0.0", F},
        {"Limiter", B, nullptr, 0, 1, 1, "On", F},
        {"Pre IR Mix", R, "%", 0, 100, 100, "100", W},
        {"Pre IR Shift", R, "Oct", -2, 2, 0, "+0.00", W},
        {"Post IR Mix", R, "%", 0, 100, 100, "100", W},
        {"Post IR Shift", R, "Oct", -2, 2, 0, "+0.00", W},
    };
    // Indexed by EType, so the three entries stand in the order B, I, R.
    const EParamType types[] = {EParamType::Boolean, EParamType::Integer, EParamType::Real};
    using ParamKind = Velmor::DataModel::TCaptureObjectKind<IConstParamInfo>;

    CKordrax product({1, true});
    const auto& infos = product.GetInputParamsInfo();
    // Asserted, not merely expected: the loop below reads rows[i] for each parameter, so a product
    // with more parameters than rows has to stop here instead of running past the table.
    ASSERT_EQ(infos.GetCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        const auto& row = rows[i];
        const IConstParamInfo& info = infos.GetItem(i);
        SCOPED_TRACE(std::to_string(i) + " " + row.name);
        EXPECT_STREQ(info.GetName(), row.name);
        EXPECT_EQ(info.GetType(), types[row.type]);
        // A missing unit may be a null pointer or an empty string; both are mapped to "" so that
        // they compare equal.
        EXPECT_STREQ(info.GetUnit() != nullptr ? info.GetUnit() : "", row.unit != nullptr ? row.unit : "");
        EXPECT_DOUBLE_EQ(info.GetMinValue(), row.min);
        EXPECT_DOUBLE_EQ(info.GetMaxValue(), row.max);
        EXPECT_DOUBLE_EQ(info.GetDefaultValue(), row.defaultValue);
        // The expected texts keep a trailing space or a prefix where the unit is to be attached:
        // "20.0 " leads to "20.0 Hz" and "1.00 k" to "1.00 kHz". Trimming that space would change
        // what the editor shows.
        EXPECT_EQ(Text(product, i, row.defaultValue), row.defaultText);
        const auto* metadata = info.GetMetadata();
        ASSERT_NE(metadata, nullptr);
        EXPECT_TRUE(metadata->HasObject("locked", ParamKind::ConstObjectId));
        // The object must be found under its const id for all rows, while the writable id must be
        // there for W and absent for F, so the check fails in both directions.
        EXPECT_EQ(metadata->HasObject("locked", ParamKind::ObjectId), row.lock == W);
    }
    // Two texts away from the defaults: the top choice of an integer parameter that shows names,
    // and a frequency above 10 kHz, where one decimal is left. With the default row "1.00 k" this
    // shows that three digits are kept.
    EXPECT_EQ(Text(product, kSideChain, 4.0), "External");
    EXPECT_EQ(Text(product, kPreP1Frequency, 15000.0), "15.0 k");
}

/** The value with its unit, as the editor's value texts and tooltips show it. */
std::string Shown(const IFilter& filter, const char* name, double value)
{
    // Looks the parameter up by its whole name, so "Gain" does not match "Pre Gain", and formats
    // the value through a converter of its own with value and unit in one template.
    const auto& infos = filter.GetInputParamsInfo();
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        if (std::strcmp(infos.GetItem(i).GetName(), name) != 0)
            continue;
        // The template itself puts a space between text and unit, while some value texts already
        // end in a space or a prefix. The combined result must still hold a single space, as in
        // "125 Hz", and join the prefix, as in "2.00 kHz".
        Velmor::DataModel::Objects::CParamDataToText converter("%.1f", false, "{text_value} {unit}");
        converter.SetParamInfo(infos.GetItem(i));
        char* out = nullptr;
        converter.ValueToText(out, value);
        std::string text = out != nullptr ? out : "";
        delete[] out;
        return text;
    }
    // A misspelt name in a table comes back as this text, so the comparison fails and shows the
    // reason.
    return "(no such parameter)";
}

TEST(CKordrax, ShowsEveryUnitAfterItsValueWithOneSpaceAndThePrefixJoinedToIt)
{
    // The slope row shows that the text need not be the raw number: the stored value 2 is a step
    // and reads "12 dB/oct", six for each step. The bandwidth and shift rows have the same unit
    // but differ in whether a plus sign is shown.
    const struct
    {
        const char* name;
        double value;
        const char* shown;
    } rows[] = {
        {"In Gain", -12, "-12.0 dB"},
        {"In Gain", 0, "+0.0 dB"},
        {"G Attack", 10, "10.0 ms"},
        {"Dyn Release", 5000, "5000.0 ms"},
        {"Pre LC Frequency", 20, "20.0 Hz"},
        {"Pre LS Frequency", 125, "125 Hz"},
        {"Pre HS Frequency", 2000, "2.00 kHz"},
        {"Post HC Frequency", 22000, "22.0 kHz"},
        {"Shift Freq", 1500, "1.50 kHz"},
        {"Pre P1 Bandwidth", 1, "1.00 Oct"},
        {"Pre P1 Bandwidth", 0.5, "0.50 Oct"},
        {"Pre IR Shift", 0.5, "+0.50 Oct"},
        {"Pre LC Slope", 2, "12 dB/oct"},
        {"Pre Comb Mix", 50, "+50 %"},
        {"Mix", 100, "100 %"},
    };
    CKordrax product({1, true});
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Shown(product, row.name, row.value), row.shown);
    }
    // Whatever the parameter and value: never two spaces, nor a prefix apart from its unit.
    const auto& infos = product.GetInputParamsInfo();
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        const IConstParamInfo& info = infos.GetItem(i);
        const char* unit = info.GetUnit() != nullptr ? info.GetUnit() : "";
        // The two ends and the default are tried because the number of digits, the sign and the
        // prefix change along the range; a frequency runs from "20.0 Hz" to "22.0 kHz".
        for (const double value : {info.GetMinValue(), info.GetDefaultValue(), info.GetMaxValue()})
        {
            const std::string shown = Shown(product, info.GetName(), value);
            SCOPED_TRACE(std::string(info.GetName()) + ": '" + shown + "'");
            EXPECT_EQ(shown.find("  "), std::string::npos);
            // A prefix with a space on both sides would stand apart from its unit, as in "2.00 k
            // Hz".
            for (const char* prefix : {" k ", " m ", " M "})
                EXPECT_EQ(shown.find(prefix), std::string::npos);
            // Compares the end of the text with the unit: "20.0 Hz" has 7 characters and "Hz" 2,
            // so the part from position 5 is taken. The min keeps the start from going below zero
            // when the text is shorter than the unit, which then fails the comparison instead of
            // throwing.
            if (*unit != '\0')
                EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), std::strlen(unit))), unit);
        }
    }
}

// Fixes the order of all that the product exports, since outputs and curves are addressed by index
// elsewhere, for example kDynLevelOutput and the curve numbers 13 and 16 in the next test.
TEST(CKordrax, PublishesMetersDynamicsCurvesAndResponsesInOrder)
{
    CKordrax product({1, true});
    // Each section's response length leads its meter, for the editor's picture of the cabinet.
    const char* outputs[] = {"Peak",           "Peak Hold",      "G GR",          "GR",         "Peak",
                             "Peak Hold",      "Pre IR Length",  "Pre Peak",      "Pre Peak Hold",
                             "Dyn Level",      "Dist Level",     "Peak",          "Peak Hold",  "Post IR Length",
                             "Post Peak",      "Post Peak Hold", "Attenuation",   "Peak",       "Peak Hold"};
    ASSERT_EQ(product.GetPrivateOutputParamsInfo().GetCount(), static_cast<int>(std::size(outputs)));
    for (int i = 0; i < product.GetPrivateOutputParamsInfo().GetCount(); ++i)
        EXPECT_STREQ(product.GetPrivateOutputParamsInfo().GetItem(i).GetName(), outputs[i]) << i;
    // The meters are all private outputs; the public list stays empty.
    EXPECT_EQ(product.GetOutputParamsInfo().GetCount(), 0);

    // Builds the expected list in order: one combined curve, eight band responses and three
    // analyzer curves for the pre section take 0 to 11, the core takes 12 to 16, and the post
    // section repeats the pattern from 17 to 28. That is where the 17 for the post equalizer comes
    // from.
    std::vector<std::string> curves = {"Input EQ"};
    for (int i = 0; i < 8; ++i)
        curves.push_back("Pre Frequency Response (Gain dB)");
    curves.push_back("Pre Waveform");
    curves.push_back("Pre Instant Spectrum");
    curves.push_back("Pre Max Spectrum");
    for (const char* name : {"Input Waveform", "Input Values", "Response", "Full Response", "Output Values"})
        curves.push_back(name);
    curves.push_back("Input EQ");
    for (int i = 0; i < 8; ++i)
        curves.push_back("Post Frequency Response (Gain dB)");
    curves.push_back("Post Waveform");
    curves.push_back("Post Instant Spectrum");
    curves.push_back("Post Max Spectrum");
    ASSERT_EQ(product.GetOutputCurvesInfo().GetCount(), static_cast<int>(curves.size()));
    for (int i = 0; i < product.GetOutputCurvesInfo().GetCount(); ++i)
        EXPECT_EQ(product.GetOutputCurvesInfo().GetItem(i).GetName(), curves[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(product.GetPreEQCurveIndex(), 0);
    EXPECT_EQ(product.GetPostEQCurveIndex(), 17);

    ASSERT_EQ(product.GetInputPropertiesInfo().GetCount(), 2);
    // The trailing space belongs to the name. The index is the one SetCustomProperty takes, so 0
    // addresses the pre section's response and 1 the post section's.
    EXPECT_STREQ(product.GetInputPropertiesInfo().GetItem(0).GetName(), "Pre ");
    EXPECT_STREQ(product.GetInputPropertiesInfo().GetItem(1).GetName(), "Post ");

    // Main and side-chain inputs, one output; everything runs on one set of channels.
    const auto& layout = product.GetProcessInfo();
    EXPECT_EQ(layout.GetInputs().GetCount(), 2);
    EXPECT_EQ(layout.GetOutputs().GetCount(), 1);
    ASSERT_EQ(layout.GetInputBusses().GetCount(), 2);
    EXPECT_STREQ(layout.GetInputBusses().GetItem(1).GetName(), "Side Chain");
    EXPECT_EQ(layout.GetIOConfigurations().GetCount(), 0);
    EXPECT_EQ(product.GetFiltersCount(), 19);
    EXPECT_EQ(product.GetPreSection().chain.GetFiltersCount(), 12);
}

// The core's value histograms count only while read: an editor reads them through the
// product's exported curves, which must be the core's own objects for the read to reach it.
TEST(CKordrax, AReadOfAnExportedHistogramCurveStartsTheCoresCount)
{
    // Two instances get the same signal, and only one has a curve copied first. That separates the
    // effect of the read from the effect of merely processing audio.
    const std::vector<float> input = Sine(1000.0, 48000.0, 4 * kBlock, 0.5);
    for (const int curve : {13, 16})
    {
        SCOPED_TRACE(curve);
        CKordrax reading({1, true}), unread({1, true});
        Init(reading, 48000.0);
        Init(unread, 48000.0);
        ASSERT_STREQ(reading.GetOutputCurvesInfo().GetItem(curve).GetName(),
                     curve == 13 ? "Input Values" : "Output Values");
        // The Clone call is the read that counts. The copy is owned by a temporary and is
        // destroyed at the end of the statement, so a single short read before the audio is enough
        // to start the counting.
        std::unique_ptr<Velmor::Math::IFunction>(reading.GetOutputCurvesValues().GetValue(curve).Clone());
        // Counting must not touch the sound: both instances have to give the very same samples,
        // and this call also runs the blocks after which the counting state is checked.
        EXPECT_EQ(RunChain(reading, input), RunChain(unread, input));
        EXPECT_TRUE(reading.GetCore().IsCountingHistograms());
        EXPECT_FALSE(unread.GetCore().IsCountingHistograms());
    }
}

TEST(CKordrax, PassesASineUnchangedAtDefaultSettings)
{
    // Every equalizer band, the dynamics and the analyzers are off and the core's curve is the
    // identity; the convolvers hold no response. What is left are float rounding and the
    // core's double-precision path, so a tight tolerance holds once the first block has passed.
    for (const double rate : {44100.0, 48000.0})
    {
        SCOPED_TRACE(rate);
        CKordrax product({1, true});
        Init(product, rate);
        // Output and input are compared at the same index, so the test also demands that the
        // defaults add no delay. Eight blocks are played and the last seven are compared.
        const std::vector<float> input = Sine(1000.0, rate, 8 * kBlock, 0.5);
        const std::vector<float> output = RunChain(product, input);
        for (std::size_t n = kBlock; n < input.size(); ++n)
            ASSERT_NEAR(output[n], input[n], 1e-4) << n;
    }
}

TEST(CKordrax, SideChainSourceReachesTheCore)
{
    // The core's envelope follows whatever arrives on the side-chain channel.
    const struct
    {
        double source;
        bool loudMain;
        bool loudSide;
        bool expectLevel;
    } cases[] = {
        {4, false, true, true}, {4, true, false, false}, {0, false, true, false}, {0, true, false, true},
        {1, true, false, true}, {2, true, false, true},  {3, true, false, true},  {3, false, true, false},
    };
    // One instance serves all cases, so a switch of the source on a running product is covered
    // too.
    const double rate = 48000.0;
    CKordrax product({1, true});
    Init(product, rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.loudMain << " " << c.loudSide);
        Apply(product, With(product, {{kSideChain, c.source}}));
        // Loud and silent cases alternate on the same instance. The envelope's default release is
        // 1000 ms and a case lasts only 4096 samples, about 85 ms, so without the reset the level
        // of a loud case would still be showing in the silent one after it.
        product.Reset();
        const std::vector<float> loud = Sine(300.0, rate, 16 * kBlock, 0.8);
        const std::vector<float> silent(loud.size(), 0.0f);
        (void)RunChain(product, c.loudMain ? loud : silent, c.loudSide ? loud : silent);
        // The published values are refreshed on request, not by Process, so this must come between
        // the audio and the read.
        product.UpdateOutputParams();
        const double level = product.GetPrivateOutputParamsValues().GetValue(kDynLevelOutput);
        if (c.expectLevel)
            EXPECT_GT(level, 40.0);
        else
            EXPECT_LT(level, 1e-3);
    }
}

// A module set to do nothing must be bypassed, and one moved off that setting must come back.
// Neutral is 1 for both ratios, 0 for slopes, gains and comb mix; the side-chain source decides
// which one of the selectors is active.
TEST(CKordrax, NeutralSettingsBypassTheirModules)
{
    struct SCheck
    {
        bool section; // inside the pre section, else the top chain
        int item;
        bool active;
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<int, double>> values;
        std::vector<SCheck> checks;
    } cases[] = {
        {"defaults",
         {},
         {{false, kGateItem, false},
          {false, kCompressorItem, false},
          {true, kLowCutItem, false},
          {true, kPeak2Item, false},
          {true, kCombItem, false},
          {true, kAnalyzerItem, false},
          {false, kCoreItem, true},
          {false, kLimiterItem, true},
          {false, kSelectorInputItem, true},
          {false, kSelectorExternalItem, false},
          {false, kSelectorGateItem, false},
          {false, kSelectorCompItem, false},
          {false, kSelectorPreampItem, false},
          {true, kSectionMeterItem, true},
          {false, kInputMeterItem, true}}},
        {"moved off neutral",
         {{kGateRatio, 2},
          {kCompRatio, 0.5},
          {kPreLowCutSlope, 2},
          {kPreP2Gain, 3},
          {kPreCombMix, -50},
          {kPreAnalysis, 1}},
         {{false, kGateItem, true},
          {false, kCompressorItem, true},
          {true, kLowCutItem, true},
          {true, kPeak2Item, true},
          {true, kCombItem, true},
          {true, kAnalyzerItem, true}}},
        {"undefined values count as neutral",
         {{kGateRatio, NAN}, {kPreP2Gain, NAN}},
         {{false, kGateItem, false}, {true, kPeak2Item, false}}},
        {"switched off",
         {{kKordraxion, 0}, {kLimiter, 0}, {kPreEnable, 0}},
         {{false, kCoreItem, false},
          {false, kCoreGainItem, false},
          {false, kCoreMeterItem, false},
          {false, kLimiterItem, false},
          {false, kPreItem, false},
          {false, kPostItem, true}}},
        {"external side chain",
         {{kSideChain, 4}},
         {{false, kSelectorExternalItem, true}, {false, kSelectorInputItem, false}}},
        {"side chain after the compressor",
         {{kSideChain, 2}},
         {{false, kSelectorCompItem, true}, {false, kSelectorInputItem, false}}},
    };
    CKordrax product({1, true});
    Init(product, 48000.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts again from the defaults, so nothing is carried over from the case
        // before although the product is the same.
        std::vector<double> values = Defaults(product);
        for (const auto& [index, value] : c.values)
            values[static_cast<std::size_t>(index)] = value;
        Apply(product, values);
        for (const SCheck& check : c.checks)
        {
            SCOPED_TRACE(testing::Message() << (check.section ? "section item " : "item ") << check.item);
            // The product is itself an aggregate chain, so the same check serves the top level and
            // the pre section; the item number is meaningful only together with the chain chosen
            // here.
            const CAggregateFilter& chain =
                check.section ? static_cast<const CAggregateFilter&>(product.GetPreSection().chain) : product;
            EXPECT_EQ(IsActive(chain, check.item), check.active);
        }
    }
}

TEST(CKordrax, DisabledMetersStayBypassedButTheCoreMeterFollowsKordraxion)
{
    // The false in the constructor argument switches the meters off; the other tests pass true
    // unless they want the chain without them.
    CKordrax product({1, false});
    Init(product, 48000.0);
    // On, off and on again, so that both directions of the switch are seen on one instance, not
    // just the first setting after Init.
    for (const double on : {1.0, 0.0, 1.0})
    {
        SCOPED_TRACE(on);
        Apply(product, With(product, {{kKordraxion, on}}));
        for (const int item : {kInputMeterItem, kCompressorMeterItem, kOutputMeterItem})
            EXPECT_FALSE(IsActive(product, item)) << item;
        EXPECT_FALSE(IsActive(product.GetPreSection().chain, kSectionMeterItem));
        EXPECT_FALSE(IsActive(product.GetPostSection().chain, kSectionMeterItem));
        EXPECT_EQ(IsActive(product, kCoreMeterItem), on == 1.0);
    }
}

/** Hands over values with only the given parameters flagged as changed, as a host's edit does. */
void Change(IFilter& filter, std::vector<double>& values, std::initializer_list<std::pair<int, double>> changes)
{
    // Unlike With, this keeps a running set: the changes are written into the caller's values and
    // stay there for the next call. The full set is handed over, but only the named parameters are
    // marked, so a module that goes by the flags sees an edit of just those.
    CFilterProperties properties;
    properties.SetDefaults(filter);
    for (const auto& [index, value] : changes)
        values[static_cast<std::size_t>(index)] = value;
    for (std::size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    // The flags of all property kinds are cleared after the values have been written and before
    // the named ones are set. In another order, marks left by filling the object could make
    // untouched parameters look edited.
    for (int kind = 0; kind < kFilterPropertyKindsCount; ++kind)
        for (int i = 0; i < properties.GetDirtyFlags(kind).GetCount(); ++i)
            properties.GetDirtyFlags(kind).GetItem(i).ClearDirty();
    // Kind 0 holds the flags of the parameters, indexed like the parameters themselves.
    for (const auto& change : changes)
        properties.GetDirtyFlags(0).GetItem(change.first).SetDirty();
    filter.SetInputParamsValues(properties);
    properties.ReleaseValues();
}

// Each section publishes one curve that sums up its equalizer and gain. The test checks the sums
// and that an edit raises the flag of the section it belongs to.
TEST(CKordrax, InputEQCurveComposesTheSectionResponsesAndFlagsTheChangedSection)
{
    CKordrax product({1, true});
    Init(product, 48000.0);
    // The convolvers publish their first (empty) spectrum from a background job.
    ASSERT_TRUE(WaitUntil([&] {
        // Both convolvers must have a first result ready before the silent block below runs, so
        // that this block can take it over and the flags start from a known state.
        return product.GetPreSection().convolver.IsSetPending() && product.GetPostSection().convolver.IsSetPending();
    }));
    (void)RunChain(product, std::vector<float>(kBlock, 0.0f));
    product.UpdateOutputObjects();
    auto& flags = product.GetOutputCurvesDirtyFlags();
    const int pre = product.GetPreEQCurveIndex();
    const int post = product.GetPostEQCurveIndex();
    // One round of block, clear, refresh. Clearing before the refresh means that a flag seen
    // afterwards was raised by this refresh and not left from an earlier one.
    const auto settle = [&] {
        (void)RunChain(product, std::vector<float>(kBlock, 0.0f));
        flags.GetItem(pre).ClearDirty();
        flags.GetItem(post).ClearDirty();
        product.UpdateOutputObjects();
    };
    const auto& curves = product.GetOutputCurvesValues();
    std::vector<double> values = Defaults(product);
    // The convolvers' background jobs republish their curves after value changes, which flags a
    // section's curve again some time later: settle until both stay clean, noting what was flagged.
    bool preFlagged = false;
    bool postFlagged = false;
    // Repeats until a whole round leaves both flags clean. Each pass settles twice: the first
    // round's flags are noted, and the second must find nothing more to show. The notes are reset
    // at the start, so they speak of one drain only.
    const auto drain = [&] {
        preFlagged = postFlagged = false;
        return WaitUntil([&] {
            settle();
            preFlagged = preFlagged || flags.GetItem(pre).IsDirty();
            postFlagged = postFlagged || flags.GetItem(post).IsDirty();
            settle();
            return !flags.GetItem(pre).IsDirty() && !flags.GetItem(post).IsDirty();
        });
    };
    ASSERT_TRUE(drain());

    Change(product, values, {{kPreP1Frequency, 250.0}, {kPreP1Gain, 6.0}, {kPreGain, 3.0}, {kPostP1Gain, -12.0}});
    ASSERT_TRUE(drain()) << "the flags clear once the change is shown";
    EXPECT_TRUE(preFlagged);
    EXPECT_TRUE(postFlagged);
    // At 250 Hz the peak's 6 dB and the section gain's 3 dB add up to 9; at 20 kHz the one-octave
    // peak has died away and the 3 dB gain remains. The post section has no gain set, so it goes
    // from -12 at its peak to 0.
    EXPECT_NEAR(curves.GetValue(pre).Evaluate(250.0), 9.0, 0.05);
    EXPECT_NEAR(curves.GetValue(pre).Evaluate(20000.0), 3.0, 0.05);
    EXPECT_NEAR(curves.GetValue(post).Evaluate(250.0), -12.0, 0.05);
    EXPECT_NEAR(curves.GetValue(post).Evaluate(20000.0), 0.0, 0.05);

    // A change in one section changes only that section's curve.
    Change(product, values, {{kPostP1Gain, -6.0}});
    // For the pre section only the values are checked, not its flag, because a background job may
    // republish that curve at any time without changing it.
    ASSERT_TRUE(drain());
    EXPECT_TRUE(postFlagged);
    EXPECT_NEAR(curves.GetValue(pre).Evaluate(250.0), 9.0, 0.05);
    EXPECT_NEAR(curves.GetValue(post).Evaluate(250.0), -6.0, 0.05);
}

/** What a model or an editor reads after one refresh: every output value, and every object's
    change flag, each curve also as its values across its range. The flags are then cleared, as
    publishing clears them. */
struct SPublished
{
    // Everything is flattened into vectors so that two refreshes can be compared whole. The flags
    // come in the order strings, curves, surfaces, properties; the curve points are nine for each
    // curve, 261 for the 29 curves.
    std::vector<double> outputs;
    std::vector<double> privateOutputs;
    std::vector<int> flags;
    std::vector<double> curvePoints;
};

/** A value that compares equal to itself, NaN included. */
double Comparable(double value)
{
    // NaN differs from itself, so two identical refreshes containing one would compare unequal. It
    // is mapped to infinity, which means that NaN and positive infinity are treated as the same
    // value here.
    return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
}

// Reading changes the product: the flags are cleared while they are collected. Two instances can
// therefore be compared only if they have been refreshed equally often and at the same points.
SPublished Refresh(CKordrax& product)
{
    product.UpdateOutputParams();
    product.UpdateOutputObjects();
    SPublished published;
    for (int i = 0; i < product.GetOutputParamsValues().GetCount(); ++i)
        published.outputs.push_back(Comparable(product.GetOutputParamsValues().GetValue(i)));
    for (int i = 0; i < product.GetPrivateOutputParamsValues().GetCount(); ++i)
        published.privateOutputs.push_back(Comparable(product.GetPrivateOutputParamsValues().GetValue(i)));
    for (IFilter::IDirtyFlags* flags :
         {&product.GetOutputStringsDirtyFlags(), &product.GetOutputCurvesDirtyFlags(),
          &product.GetOutputSurfacesDirtyFlags(), &product.GetOutputPropertiesDirtyFlags()})
        for (int i = 0; i < flags->GetCount(); ++i)
        {
            published.flags.push_back(flags->GetItem(i).IsDirty() ? 1 : 0);
            flags->GetItem(i).ClearDirty();
        }
    const auto& curves = product.GetOutputCurvesValues();
    for (int i = 0; i < curves.GetCount(); ++i)
    {
        const IConstParamInfo& x = product.GetOutputCurvesInfo().GetItem(i).GetXInfo();
        // Nine evenly spaced points from the lowest to the highest x of the curve, both ends
        // included.
        for (int k = 0; k <= 8; ++k)
            published.curvePoints.push_back(Comparable(
                curves.GetValue(i).Evaluate(x.GetMinValue() + (x.GetMaxValue() - x.GetMinValue()) * k / 8.0)));
    }
    return published;
}

/** Refreshes both and compares what each publishes. */
void ExpectSameRefresh(CKordrax& table, CKordrax& full)
{
    // The assertions stop only this helper, not the test that called it, so callers look at
    // HasFatalFailure and return themselves. Both refreshes are taken before the first comparison,
    // which keeps the instances in step.
    const SPublished a = Refresh(table);
    const SPublished b = Refresh(full);
    ASSERT_EQ(a.outputs, b.outputs);
    ASSERT_EQ(a.privateOutputs, b.privateOutputs);
    ASSERT_EQ(a.flags, b.flags);
    ASSERT_EQ(a.curvePoints, b.curvePoints);
}

// A refresh walks a table of what it reads, built at Init; it must publish what walking every
// item and export publishes. Offline blocks wait for the convolvers' jobs, so that both instances
// publish the same responses at the same refreshes.
TEST(CKordrax, RefreshesPublishWhatAWalkOfEveryItemPublishes)
{
    CKordrax table({1, true}), full({1, true});
    // One instance is told to visit every item and serves as the reference for the one that uses
    // the table.
    full.SetFullRefreshWalk(true);
    for (CKordrax* product : {&table, &full})
        Init(*product, 48000.0);
    // The convolvers publish their first (empty) responses from a background job.
    ASSERT_TRUE(WaitUntil([&] {
        for (CKordrax* product : {&table, &full})
            for (CKordrax::CSection* section : {&product->GetPreSection(), &product->GetPostSection()})
                if (!section->convolver.IsSetPending())
                    return false;
        return true;
    }));
    ExpectSameRefresh(table, full);
    if (HasFatalFailure())
        return;

    // Change accumulates into the vector it is given, so each instance needs one of its own.
    std::vector<double> tableValues = Defaults(table);
    std::vector<double> fullValues = Defaults(full);
    const std::initializer_list<std::pair<int, double>> changes[] = {
        {{kDrive, 12.0}, {kPreP1Gain, 6.0}},
        {{kGateRatio, 4.0}, {kCompRatio, 6.0}, {kPostP1Gain, -9.0}},
        {{kPreLowCutSlope, 2.0}, {kPreLowCutFrequency, 300.0}, {kPreCombMix, 50.0}},
        {{kPreGain, -6.0}, {kCoreMix, 50.0}, {kPostCombMix, 30.0}},
        {{kDrive, 3.0}, {kPreP2Gain, -4.0}, {kPreHighCutSlope, 1.0}, {kPreHighCutFrequency, 5000.0}},
        {{kKordraxion, 0.0}, {kLimiter, 0.0}},
        {{kKordraxion, 1.0}, {kPreEnable, 0.0}, {kPostP1Gain, 3.0}}};
    const std::vector<float> noise = Noise(kBlock, 1.0, 11);
    SBlock tableBlock(kBlock), fullBlock(kBlock);
    int refreshes = 0;
    // A new set of changes comes every 12 blocks, eight times in all, so the first of the seven
    // sets returns at block 84. The level falls by a factor of 0.8 per block, and the last 8 of
    // every 24 blocks are silent.
    for (int b = 0; b < 96; ++b)
    {
        SCOPED_TRACE(b);
        if (b % 12 == 0)
        {
            const auto& change = changes[static_cast<std::size_t>(b / 12) % std::size(changes)];
            Change(table, tableValues, change);
            Change(full, fullValues, change);
        }
        // Loud, fading, then silent stretches move the meters, the dynamics and the histograms.
        const double level = (b % 24) < 16 ? std::pow(0.8, b % 16) : 0.0;
        for (SBlock* block : {&tableBlock, &fullBlock})
        {
            for (int i = 0; i < kBlock; ++i)
            {
                block->in[0][i] = static_cast<float>(level * noise[static_cast<std::size_t>(i)]);
                block->in[1][i] = 0.0f;
            }
            block->context.samplesCount = kBlock;
            block->context.offline = true;
        }
        // Both instances get the same input in blocks of their own, and the audio is compared
        // before the refresh, so a difference in sound is not mistaken for one in publishing.
        table.Process(tableBlock.context);
        full.Process(fullBlock.context);
        ASSERT_EQ(tableBlock.out[0], fullBlock.out[0]);
        // Every block at first, then every third, as the plug-in refreshes.
        if (b < 8 || b % 3 == 0)
        {
            ExpectSameRefresh(table, full);
            if (HasFatalFailure())
                return;
            ++refreshes;
        }
    }
    // Guards the test itself: 8 refreshes in the first blocks and 29 at the multiples of three
    // from 9 to 93 make 37. A changed condition that hardly refreshed would otherwise pass
    // unnoticed.
    EXPECT_GT(refreshes, 30);
}

TEST(CKordrax, CloneRunsOnItsOwnModules)
{
    const double rate = 48000.0;
    CKordrax source({1, true});
    Init(source, rate);
    const std::vector<double> values = With(source, {{kDrive, 6.0},
                                                     {kPreLowCutSlope, 2.0},
                                                     {kPreLowCutFrequency, 200.0},
                                                     {kPreCombMix, 40.0},
                                                     {kGateRatio, 3.0},
                                                     {kOversample, 1.0}});
    Apply(source, values);
    // The clone belongs to the caller. It is initialised and given the values like a new instance,
    // since the test is about equal behaviour under equal setup, not about settings carried over
    // by cloning.
    std::unique_ptr<IFilter> copy(source.Clone());
    ASSERT_EQ(copy->GetInputParamsInfo().GetCount(), kParamsCount);
    Init(*copy, rate);
    Apply(*copy, values);
    // Reset jumps glides (the comb's delay) to their targets in every instance alike.
    source.Reset();
    copy->Reset();
    const std::vector<float> input = Noise(4 * kBlock, 0.5, 3);
    EXPECT_EQ(RunChain(source, input), RunChain(*copy, input));

    // Changing the copy leaves the source as it was.
    Apply(*copy, With(source, {{kDrive, 0.0}}));
    // The audio after this reset must differ between the two, as the copy now stands at plain
    // defaults. It shows that the following comparison can tell the settings apart at all.
    source.Reset();
    copy->Reset();
    EXPECT_NE(RunChain(source, input), RunChain(*copy, input));
    source.Reset();
    // A third instance that never had a clone is the witness: if the source still matches it
    // exactly, neither the copy's settings nor its audio reached the source.
    CKordrax fresh({1, true});
    Init(fresh, rate);
    Apply(fresh, values);
    fresh.Reset();
    EXPECT_EQ(RunChain(source, input), RunChain(fresh, input));
}

// Accepts zero and normal numbers, and so rejects NaN, infinity and subnormals. Subnormals are
// included because arithmetic on them is very slow on many processors, and decaying filters tend
// to end in them.
bool IsFiniteNormal(float x)
{
    const int kind = std::fpclassify(x);
    return kind == FP_ZERO || kind == FP_NORMAL;
}

TEST(CKordrax, OutputStaysFiniteAndNormalWhateverTheSettings)
{
    // Asked only for ranges and defaults; it is never initialised and plays no audio.
    CKordrax probe({1, true});
    std::vector<double> lowest, highest;
    for (int i = 0; i < kParamsCount; ++i)
    {
        lowest.push_back(probe.GetInputParamsInfo().GetItem(i).GetMinValue());
        highest.push_back(probe.GetInputParamsInfo().GetItem(i).GetMaxValue());
    }
    // Every section on at once, with its filters at their sharpest.
    std::vector<double> steep = highest;
    // With the slopes at their maximum, the low cut is put at the top of its range and the high
    // cut at the bottom, so the two filters leave hardly any band between them.
    steep[kPreLowCutFrequency] = 22000.0;
    steep[kPreHighCutFrequency] = 20.0;
    std::vector<double> everything = With(probe, {{kGateRatio, 30},
                                                  {kCompRatio, 0},
                                                  {kPreLowCutSlope, 20},
                                                  {kPreHighCutSlope, 20},
                                                  {kPreP1Gain, 40},
                                                  {kPreCombMix, -100},
                                                  {kPostCombMix, 100},
                                                  {kPreAnalysis, 1},
                                                  {kPostAnalysis, 1},
                                                  {kOversample, 2},
                                                  {kDrive, 11},
                                                  {kDynRange, 100}});
    const struct
    {
        const char* what;
        std::vector<double> values;
    } settings[] = {
        {"defaults", Defaults(probe)}, {"minima", lowest}, {"maxima", highest}, {"steep filters", steep},
        {"everything on", everything},
    };
    // Four loud blocks excite the filters, two at about 1e-30 follow, and two of pure zeros end
    // the input. The tiny values are still normal floats, but products and decays made from them
    // fall below that range.
    const std::vector<float> loud = Noise(4 * kBlock, 1.0, 11);
    std::vector<float> quiet = Noise(2 * kBlock, 1e-30, 12);
    std::vector<float> input = loud;
    input.insert(input.end(), quiet.begin(), quiet.end());
    input.resize(input.size() + 2 * kBlock, 0.0f);

    // At 22050 the highest usable frequency is 11025, so the parameters' maxima of 22000 lie above
    // it; at 192000 they lie well below.
    for (const double rate : {22050.0, 44100.0, 48000.0, 192000.0})
    {
        // One instance goes through all settings at a rate without a reset, so each setting also
        // has to cope with the states the previous one left.
        CKordrax product({1, true});
        Init(product, rate);
        std::vector<double> previous = Defaults(product);
        for (const auto& setting : settings)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << setting.what);
            // A block ramping from the previous setting, then blocks standing on this one.
            CFilterPropertiesVariations variations;
            // A ramp is described by two full sets: the current one holds the start and the next
            // one the target. A parameter takes part when its flag in the next set is marked,
            // which is done for all of them here.
            variations.SetDefaults(product, 1);
            for (int i = 0; i < kParamsCount; ++i)
            {
                variations.GetCurrentSet().GetParams().SetValue(i, previous[static_cast<std::size_t>(i)]);
                variations.GetNextSet().GetParams().SetValue(i, setting.values[static_cast<std::size_t>(i)]);
                variations.GetNextSet().GetDirtyFlags(0).GetItem(i).SetDirty();
            }
            // Comes after both sets are filled and takes the length of the block that will use the
            // ramp. The object has to stay filled until Process has returned; it is released only
            // then.
            variations.ComputeIncrements(kBlock, nullptr);
            SBlock ramp(kBlock);
            std::copy(loud.begin(), loud.begin() + kBlock, ramp.in[0].begin());
            std::copy(loud.begin(), loud.begin() + kBlock, ramp.in[1].begin());
            ramp.context.variations = &variations;
            product.Process(ramp.context);
            variations.ReleaseValues();
            for (int n = 0; n < kBlock; ++n)
                ASSERT_TRUE(IsFiniteNormal(ramp.out[0][n])) << "ramp " << n << ": " << ramp.out[0][n];

            Apply(product, setting.values);
            const std::vector<float> output = RunChain(product, input, input);
            for (std::size_t n = 0; n < output.size(); ++n)
                ASSERT_TRUE(IsFiniteNormal(output[n])) << n << ": " << output[n];
            // The next ramp starts where this setting stood, so the sequence of settings is one
            // continuous path.
            previous = setting.values;
        }
    }
}

/** Settings whose recursive states a bad sample could reach: the phase shift alone, the whole
    core, and every section module besides. */
std::vector<std::pair<const char*, std::vector<double>>> StatefulSettings(const IFilter& probe)
{
    // The order is part of the contract: ReportsAsTailWhatCanStillSound takes the third entry by
    // its index 2. Parameters not named stay at the probe's defaults.
    return {
        {"phase shift", With(probe, {{kShiftAmount, 1}})},
        {"whole core", With(probe, {{kShiftAmount, 100},
                                    {kShiftFreq, 300},
                                    {kOversample, 2},
                                    {kDrive, 4},
                                    {kDecimation, 2},
                                    {kAntiAlias, 6},
                                    {kCoreMix, 50},
                                    {kDynRange, 100}})},
        {"every module", With(probe, {{kShiftAmount, 7},
                                      {kOversample, 1},
                                      {kGateRatio, 4},
                                      {kCompRatio, 0.3},
                                      {kPreLowCutSlope, 4},
                                      {kPreHighCutSlope, 4},
                                      {kPreP1Gain, 6},
                                      {kPreCombMix, 30},
                                      {kPostP1Gain, -6},
                                      {kPostCombMix, -30},
                                      {kPreAnalysis, 1},
                                      {kPostAnalysis, 1}})},
    };
}

TEST(CKordrax, ANonFiniteInputSampleLeavesNoTraceOnceFiniteInputReturns)
{
    constexpr double rate = 48000.0;
    // One second of noise, which leaves a long stretch after the bad sample in which a trace in a
    // recursive state would show.
    const std::vector<float> noise = Noise(static_cast<int>(rate), 0.5, 21);
    CKordrax probe({1, true});
    for (const auto& [what, values] : StatefulSettings(probe))
        for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()})
        {
            SCOPED_TRACE(testing::Message() << what << ", " << bad);
            CKordrax product({1, true});
            CKordrax reference({1, true});
            // Both instances go through the same setup, so the one bad sample is the only
            // difference between them.
            for (CKordrax* filter : {&product, &reference})
            {
                Init(*filter, rate);
                Apply(*filter, values);
            }
            std::vector<float> poisoned = noise;
            poisoned[1000] = bad;
            std::vector<float> zeroed = noise;
            // The reference hears a zero in place of the bad sample: that is the behaviour the
            // product is held to, not a repeat of the neighbouring sample or a muted block.
            zeroed[1000] = 0.0f;
            // The bad sample arrives on the main input and on the side chain at once, so the
            // detectors are hit as well as the audio path.
            const std::vector<float> output = RunChain(product, poisoned, poisoned);
            const std::vector<float> expected = RunChain(reference, zeroed, zeroed);
            // From the first sample to the last, including the one where the bad value came in,
            // the output must be finite; this does not yet say that it is right.
            for (std::size_t n = 0; n < output.size(); ++n)
                ASSERT_TRUE(std::isfinite(output[n])) << n;
            // Within the tail the output is the one of the same input without the bad sample.
            for (std::size_t n = output.size() / 2; n < output.size(); ++n)
                ASSERT_NEAR(output[n], expected[n], 1e-6) << n;
        }
}

TEST(CKordrax, ResetClearsEveryState)
{
    constexpr double rate = 44100.0;
    // Two unrelated signals, so that anything left of the first one shows up as a difference while
    // the second is playing.
    const std::vector<float> first = Noise(8 * kBlock, 0.8, 31);
    const std::vector<float> second = Noise(8 * kBlock, 0.8, 32);
    CKordrax probe({1, true});
    for (const auto& [what, values] : StatefulSettings(probe))
    {
        SCOPED_TRACE(what);
        CKordrax used({1, true});
        CKordrax fresh({1, true});
        for (CKordrax* filter : {&used, &fresh})
        {
            Init(*filter, rate);
            Apply(*filter, values);
        }
        (void)RunChain(used, first, first);
        // After a reset nothing of what came before may be heard.
        used.Reset();
        // The fresh instance is reset as well, because a reset also jumps gliding values to their
        // targets; without it the two could differ for a reason other than leftover state. The
        // comparison is exact.
        fresh.Reset();
        EXPECT_EQ(RunChain(used, second, second), RunChain(fresh, second, second));
    }
}

TEST(CKordrax, ReportsAsTailWhatCanStillSound)
{
    constexpr double rate = 48000.0;
    CKordrax probe({1, true});
    const struct
    {
        const char* what;
        std::vector<double> values;
        // A value of zero or more must be met exactly. For the others the reported tail may be
        // longer than what is heard but not shorter.
        int exactTail; // -1: only bounded by what is heard
    } rows[] = {
        {"defaults", Defaults(probe), 0},
        {"meters, analyzers, limiter and dynamics",
         With(probe, {{kGateRatio, 4}, {kCompRatio, 0.3}, {kPreAnalysis, 1}, {kPostAnalysis, 1}}), 0},
        {"oversampling", With(probe, {{kOversample, 2}, {kDrive, 3}}), -1},
        {"first-order phase shift", With(probe, {{kShiftAmount, 1}}), -1},
        {"steep phase shift", With(probe, {{kShiftAmount, 40}, {kShiftFreq, 200}}), -1},
        {"filtered decimation", With(probe, {{kDecimation, 4}, {kAntiAlias, 6}}), -1},
        {"comb and every module", StatefulSettings(probe)[2].second, -1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        CKordrax product({1, true});
        Init(product, rate);
        Apply(product, row.values);
        (void)RunChain(product, std::vector<float>(kBlock, 0.0f)); // fades of switched modules end
        // Read after one silent block: a module that is still fading after a switch could
        // otherwise add to the reported tail.
        const int tail = product.GetTailSize();
        if (row.exactTail >= 0)
        {
            EXPECT_EQ(tail, row.exactTail);
        }
        ASSERT_GE(tail, 0);
        ASSERT_LT(tail, static_cast<int>(2.0 * rate)) << "nothing here rings for seconds";
        // What sounds after the input ends, played with ordinary blocks: nothing beyond the tail.
        std::vector<float> input = Noise(static_cast<int>(0.1 * rate), 0.5, 41);
        const std::size_t end = input.size();
        // The input is 4800 samples of noise, then silence for the reported tail and a further 0.2
        // seconds. That margin is where sound beyond the report would be found.
        input.resize(end + static_cast<std::size_t>(tail) + static_cast<std::size_t>(0.2 * rate), 0.0f);
        const std::vector<float> output = RunChain(product, input, input);
        std::size_t last = 0;
        // Leaves in last the number of samples from the end of the input through the last one
        // above 1e-5, about -100 dB. If just the first sample after the input is above it, last is
        // 1; if none is, it stays 0 and fits a tail of 0.
        for (std::size_t n = end; n < output.size(); ++n)
            if (std::fabs(output[n]) > 1e-5f)
                last = n - end + 1;
        EXPECT_LE(static_cast<int>(last), tail);
    }
}

TEST(CKordrax, SilentBlocksPlayTheTailOut)
{
    // Without meters nothing but the sounding modules keeps the chain busy on silent blocks.
    constexpr double rate = 48000.0;
    CKordrax probe({1, false});
    const std::vector<float> input = Noise(4 * kBlock, 0.5, 51);
    for (const auto& [what, values] :
         {std::pair{"phase shift", With(probe, {{kShiftAmount, 1}})},
          std::pair{"oversampling and decimation", With(probe, {{kOversample, 2}, {kDecimation, 3}, {kAntiAlias, 3}})}})
    {
        SCOPED_TRACE(what);
        // One instance is made to process each silent block, the other goes through
        // ProcessIfActive, which may skip work. Both have first played the same noise, so their
        // states are equal when the silence begins.
        CKordrax played({1, false});
        CKordrax flagged({1, false});
        for (CKordrax* filter : {&played, &flagged})
        {
            Init(*filter, rate);
            Apply(*filter, values);
            (void)RunChain(*filter, input, input);
        }
        ASSERT_GT(played.GetTailSize(), 0);
        // The division rounds down, so two more blocks cover the started block and at least one
        // beyond the tail: a tail of 300 samples gives 3 blocks, or 768 samples.
        const int blocks = played.GetTailSize() / kBlock + 2;
        SBlock silent(kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            played.Process(silent.context);
            // Copied because the second filter renders into the same block next and would
            // overwrite it.
            const std::vector<float> expected = silent.out[0];
            (void)flagged.ProcessIfActive(silent.context);
            // Past the tail only what is below hearing may be left out.
            for (int n = 0; n < kBlock; ++n)
                ASSERT_NEAR(silent.out[0][n], expected[n], 1e-5) << "block " << b << ", sample " << n;
        }
    }
}

/** FNV-1a over the bits of every output sample and every published meter value. */
struct SFingerprint
{
    // Calls continue one running hash, so the order of samples and meter values counts, but how
    // they are split over calls does not. A zero byte still multiplies the hash, so silence is
    // counted too, and 0.0f and -0.0f give different results because the bits are hashed, not the
    // values.
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    std::uint64_t hash = 0xCBF29CE484222325ull;
};

TEST(CKordrax, RendersTheSameSamplesAndMetersAsItAlwaysHas)
{
    // Fingerprints recorded from the per-sample gain and meter loops: whatever makes the chain
    // faster must leave every output bit and every published meter value as they were. The input
    // mixes a sine, a clipping burst, silence long enough for the meters to fall, denormals and
    // non-finite samples; blocks vary in size and some carry gain ramps that end at 0 dB.
    enum
    {
        // Further positions in the parameter list, needed here alone; together with kPreGain they
        // name the gains that are ramped.
        kInGain = 0,
        kMakeupGain = 10,
        kCoreGain = 63,
        kPostGain = 84,
        kOutGain = 86
    };
    const int gains[] = {kInGain, kMakeupGain, kPreGain, kCoreGain, kPostGain, kOutGain};
    const struct
    {
        const char* what;
        bool meters;
        std::vector<std::pair<int, double>> values;
        double rampFrom; // the gains' start in dB for the ramped blocks; 0 for none
        // The value depends on the input, the block sizes, the ramp schedule and the order of
        // hashing below. Changing any of these changes it even when the filter is the same.
        std::uint64_t expected;
    } cases[] = {
        {"defaults", true, {}, 0.0, 0xf934024a5e33c391ull},
        {"defaults, meters off", false, {}, 0.0, 0x5ec4383fca3b2cafull},
        {"gains ramp back to 0 dB", true, {}, 6.0, 0x761a3bb7114cb77dull},
        {"gains ramp down to 0 dB from below", true, {}, -9.0, 0x807279f7759d41a4ull},
        {"drive at 4x", true, {{kOversample, 2}, {kDrive, 5}}, 0.0, 0xb79e96623fe3acd5ull},
        {"dynamics and gains off unity", true, {{kGateRatio, 4}, {kCompRatio, 0.3}, {kPreGain, 3}, {kPostP1Gain, 4}},
         0.0, 0x82da57e1f22dc3afull},
    };
    const double rate = 48000.0;
    const int total = 125000;
    std::vector<float> input = Sine(220.0, rate, total, 0.5);
    const std::vector<float> noise = Noise(total, 0.2, 11);
    for (int i = 0; i < total; ++i)
        input[i] += noise[i];
    for (int i = 12000; i < 14000; ++i)
        input[i] *= 3.0f; // clips
    std::fill(input.begin() + 30000, input.begin() + 110000, 0.0f); // longer than the meters' hold
    // Multiples of the smallest positive float from -50 to +49, so both signs and an exact zero in
    // the middle are covered.
    for (int i = 110000; i < 110100; ++i)
        input[i] = std::numeric_limits<float>::denorm_min() * static_cast<float>(i - 110050);
    input[115000] = std::numeric_limits<float>::quiet_NaN();
    input[115300] = std::numeric_limits<float>::infinity();
    input[115600] = -0.0f;
    // One round is 906 samples. The single-sample block and the odd lengths reach the ends of
    // loops that work on several samples at a time.
    const int sizes[] = {256, 100, 1, 256, 37, 256};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CKordrax product({1, c.meters});
        Init(product, rate);
        std::vector<double> values = Defaults(product);
        for (const auto& [index, value] : c.values)
            values[static_cast<std::size_t>(index)] = value;
        Apply(product, values);
        CFilterPropertiesVariations variations;
        variations.SetDefaults(product, 1);
        SBlock block(kBlock);
        SFingerprint fingerprint;
        int start = 0;
        for (int b = 0; start < total; ++b)
        {
            // The last block is cut to the remaining samples: 137 rounds use 124122 of the 125000,
            // and after five more blocks 228 samples are left for the sixth.
            const int n = std::min(sizes[b % std::size(sizes)], total - start);
            std::copy(input.begin() + start, input.begin() + start + n, block.in[0].begin());
            std::copy(input.begin() + start, input.begin() + start + n, block.in[1].begin());
            block.context.samplesCount = n;
            // Every 40th block ramps the gains from rampFrom to 0 dB; the next one holds 0 dB
            // through a ramp of no slope.
            block.context.variations = nullptr;
            if (c.rampFrom != 0.0 && b % 40 < 2)
            {
                // Both sets are written again for each ramped block, so that nothing from an
                // earlier ramp remains. The parameters outside the gains have equal start and
                // target and stay still.
                for (int i = 0; i < kParamsCount; ++i)
                {
                    variations.GetCurrentSet().GetParams().SetValue(i, values[static_cast<std::size_t>(i)]);
                    variations.GetNextSet().GetParams().SetValue(i, values[static_cast<std::size_t>(i)]);
                }
                for (const int gain : gains)
                {
                    // Only the start is moved; the target stays at the case's own value, which is
                    // the default 0 dB in the two cases that ramp.
                    variations.GetCurrentSet().GetParams().SetValue(gain, b % 40 == 0 ? c.rampFrom : 0.0);
                    variations.GetNextSet().GetDirtyFlags(0).GetItem(gain).SetDirty();
                }
                // Uses this block's length, which changes from ramp to ramp: block 0 has 256
                // samples, block 40 has 37 and block 80 has 1.
                variations.ComputeIncrements(n, nullptr);
                block.context.variations = &variations;
            }
            product.Process(block.context);
            product.UpdateOutputParams();
            // Hashes just the n samples rendered; the rest of the buffer belongs to earlier,
            // longer blocks.
            fingerprint.Add(block.out[0].data(), sizeof(float) * static_cast<std::size_t>(n));
            const auto& meters = product.GetPrivateOutputParamsValues();
            for (int i = 0; i < meters.GetCount(); ++i)
            {
                // The responses' lengths (none loaded here) came later: the meters keep their prints.
                if (std::string(product.GetPrivateOutputParamsInfo().GetItem(i).GetName()).find("IR Length") !=
                    std::string::npos)
                    continue;
                const double value = meters.GetValue(i);
                fingerprint.Add(&value, sizeof value);
            }
            start += n;
        }
        block.context.variations = nullptr;
        variations.ReleaseValues();
        // On a mismatch the message shows the new hash in the form used in the table. A new value
        // belongs there only when a change of the output is intended.
        EXPECT_EQ(fingerprint.hash, c.expected) << std::hex << "0x" << fingerprint.hash;
    }
}

TEST(CKordrax, BlocksAllocateNothingWithEverySectionOn)
{
    const double rate = 48000.0;
    CKordrax product({1, true});
    Init(product, rate);
    const std::vector<double> values = With(product, {{kGateRatio, 4},
                                                      {kCompRatio, 0.3},
                                                      {kPreLowCutSlope, 4},
                                                      {kPreHighCutSlope, 4},
                                                      {kPreP1Gain, 6},
                                                      {kPreCombMix, 30},
                                                      {kPostCombMix, -30},
                                                      {kPreAnalysis, 1},
                                                      {kPostAnalysis, 1},
                                                      {kOversample, 2},
                                                      {kDrive, 5},
                                                      {kDynRange, 50}});
    {
        // The responses are handed over together with the values in one call. The two are separate
        // objects because each section's convolver receives its own.
        CFilterProperties properties;
        properties.SetDefaults(product);
        for (int i = 0; i < kParamsCount; ++i)
            properties.GetParams().SetValue(i, values[static_cast<std::size_t>(i)]);
        properties.SetCustomProperty(0, NewResponse(4800, rate));
        properties.SetCustomProperty(1, NewResponse(4800, rate));
        product.SetInputParamsValues(properties);
        properties.ReleaseValues();
    }
    auto& pre = product.GetPreSection().convolver;
    auto& post = product.GetPostSection().convolver;
    // Loading runs in the background, so the test waits until both responses are ready; the
    // counted blocks then include the ones that take them into use.
    ASSERT_TRUE(WaitUntil([&] { return pre.IsSetPending() && post.IsSetPending(); }));

    SBlock block(kBlock);
    const std::vector<float> noise = Noise(kBlock, 0.5, 5);
    std::copy(noise.begin(), noise.end(), block.in[0].begin());
    std::copy(noise.begin(), noise.end(), block.in[1].begin());
    CFilterPropertiesVariations variations;
    variations.SetDefaults(product, 1);
    for (int i = 0; i < kParamsCount; ++i)
    {
        variations.GetCurrentSet().GetParams().SetValue(i, values[static_cast<std::size_t>(i)]);
        variations.GetNextSet().GetParams().SetValue(i, values[static_cast<std::size_t>(i)]);
    }
    // A ramp of Drive from 5 to 8, prepared before counting begins because setting it up is not
    // part of what a block may cost.
    variations.GetNextSet().GetParams().SetValue(kDrive, 8.0);
    variations.GetNextSet().GetDirtyFlags(0).GetItem(kDrive).SetDirty();
    variations.ComputeIncrements(kBlock, nullptr);

    // Created after all preparation, since from here on allocations count. Nothing but processing
    // and filling existing buffers may stand between this line and the check.
    Velmor::Testing::CAllocationCounter counter;
    // Eight steady blocks, then one with a ramp, then four silent ones through ProcessIfActive:
    // the three ways a block can run here.
    for (int i = 0; i < 8; ++i)
        product.Process(block.context);
    block.context.variations = &variations;
    product.Process(block.context);
    block.context.variations = nullptr;
    for (auto& channel : block.in)
        std::fill(channel.begin(), channel.end(), 0.0f);
    for (int i = 0; i < 4; ++i)
        (void)product.ProcessIfActive(block.context);
    EXPECT_EQ(counter.GetCount(), 0);
    variations.ReleaseValues();
}

TEST(CKordrax, BlocksAllocateNothingAtTheDefaults)
{
    // At the defaults the short cuts run: switched-off modules park, the chains keep their routing
    // between blocks and the gains at 0 dB only clean them. Long enough for every decay to end.
    CKordrax product({1, true});
    Init(product, 48000.0);
    SBlock block(kBlock);
    const std::vector<float> noise = Noise(kBlock, 0.5, 7);
    std::copy(noise.begin(), noise.end(), block.in[0].begin());
    // The switched-off analyzers park once their background job has run: the counted blocks
    // pass them, and every other parked module, on the chains' shared count.
    const auto analyzersParked = [&product] {
        // Looks at both sections and is true only if neither analyzer still has work left over.
        for (const CAggregateFilter* chain : {&product.GetPreSection().chain, &product.GetPostSection().chain})
            if (!chain->GetFilterItem(kAnalyzerItem).GetBypassManager()->IsParked())
                return false;
        return true;
    };
    // The condition processes a block on each poll, because the modules need blocks to run in
    // order to come to rest; waiting alone would not get them there.
    ASSERT_TRUE(WaitUntil([&] {
        product.Process(block.context);
        return analyzersParked();
    }));
    Velmor::Testing::CAllocationCounter counter;
    // 400 blocks of each size, 218000 samples or about 4.5 seconds in all. Returning to the full
    // size after single-sample blocks also covers growing again.
    for (const int n : {kBlock, 32, 1, kBlock})
    {
        block.context.samplesCount = n;
        for (int i = 0; i < 400; ++i)
            product.Process(block.context);
    }
    EXPECT_EQ(counter.GetCount(), 0);
    // Confirms that the analyzers were still parked at the end, so the count was taken on the
    // short cuts and not on analyzers that had woken up.
    EXPECT_TRUE(analyzersParked());
}

/** A parameter of a session saved by the previous release: its position among the host's
    parameters (0 is the plug-in's "Bypass", the chain's follow), its title and its value. */
struct SSavedParam
{
    // Because the bypass takes position 0, a position is one more than the parameter's index:
    // Drive is saved at 60 while kDrive is 59.
    int position;
    const char* title;
    double value;
};

// Every position of the previous release, each with a value off its default.
constexpr SSavedParam kPreviousRelease[] = {
    {0, "Bypass", 1.0}, {1, "In Gain", -6.6}, {2, "Side Chain", 3.0}, {3, "G Threshold", -59.9},
    {4, "G Ratio", 16.02}, {5, "G Attack", 785.1}, {6, "G Release", 352.1}, {7, "C Threshold", -22.9},
    {8, "C Ratio", 0.19}, {9, "C Attack", 453.1}, {10, "C Release", 720.1}, {11, "Makeup Gain", -17.0},
    {12, "Pre Enable", 0.0}, {13, "Pre LC Frequency", 18069.0}, {14, "Pre LC Slope", 15.0},
    {15, "Pre LS Frequency", 14420.0}, {16, "Pre LS Gain", -22.2}, {17, "Pre P1 Frequency", 10772.0},
    {18, "Pre P1 Bandwidth", 7.56}, {19, "Pre P1 Gain", -14.1}, {20, "Pre P2 Frequency", 12993.0},
    {21, "Pre P2 Bandwidth", 1.58}, {22, "Pre P2 Gain", -6.1}, {23, "Pre P3 Frequency", 15213.0},
    {24, "Pre P3 Bandwidth", 2.59}, {25, "Pre P3 Gain", 2.0}, {26, "Pre HS Frequency", 17434.0},
    {27, "Pre HS Gain", -11.3}, {28, "Pre HC Frequency", 13786.0}, {29, "Pre HC Slope", 10.0},
    {30, "Pre Comb Frequency", 10138.0}, {31, "Pre Comb Mix", 45.5}, {32, "Pre Gain", -16.5},
    {33, "Pre Analysis", 1.0}, {34, "Kordraxion", 0.0}, {35, "Dyn Range", 39.5}, {36, "Dyn Attack", 331.2},
    {37, "Dyn Release", 1147.0}, {38, "Dyn Attack Shape", -0.7}, {39, "Dyn Release Shape", 52.7},
    {40, "Dyn Threshold", 33.0}, {41, "Dyn Ceiling", 59.7}, {42, "Oversample", 1.0}, {43, "Shift Freq", 9503.0},
    {44, "Shift Amount", 45.0}, {45, "X+ Down", 0.27}, {46, "Y+ Down", 0.53}, {47, "X+ Up", 0.8},
    {48, "Y+ Up", 0.37}, {49, "Y+ Max", 0.63}, {50, "X- Down", -0.8}, {51, "Y- Down", -0.53}, {52, "X- Up", -0.27},
    {53, "Y- Up", -0.7}, {54, "Y- Max", -0.43}, {55, "Symmetric", 0.0}, {56, "Smooth", 40.3}, {57, "Rectify", 67.0},
    {58, "Bit Depth", 29.0}, {59, "Shape Mix", 50.4}, {60, "Drive", 8.48}, {61, "Decimation", 6.0},
    {62, "Anti Alias", 3.0}, {63, "Mix", 17.2}, {64, "Gain", -4.9}, {65, "Post Enable", 0.0},
    {66, "Post LC Frequency", 6014.0}, {67, "Post LC Slope", 8.0}, {68, "Post LS Frequency", 17751.0},
    {69, "Post LS Gain", -10.1}, {70, "Post P1 Frequency", 14103.0}, {71, "Post P1 Bandwidth", 2.09},
    {72, "Post P1 Gain", -2.0}, {73, "Post P2 Frequency", 16324.0}, {74, "Post P2 Bandwidth", 3.09},
    {75, "Post P2 Gain", 6.1}, {76, "Post P3 Frequency", 18544.0}, {77, "Post P3 Bandwidth", 4.1},
    {78, "Post P3 Gain", 14.1}, {79, "Post HS Frequency", 5379.0}, {80, "Post HS Gain", 0.9},
    {81, "Post HC Frequency", 17117.0}, {82, "Post HC Slope", 3.0}, {83, "Post Comb Frequency", 13469.0},
    {84, "Post Comb Mix", -64.2}, {85, "Post Gain", -4.3}, {86, "Post Analysis", 1.0}, {87, "Out Gain", -17.6},
    {88, "Limiter", 0.0}, {89, "Pre IR Mix", 81.4}, {90, "Pre IR Shift", -0.48}, {91, "Post IR Mix", 64.8},
    {92, "Post IR Shift", -1.14}
};

/** The state text the previous release wrote for those values ("p<position>" keys). */
std::string PreviousReleaseState()
{
    // Writes one attribute for each saved value, such as p14="15" for the low cut's slope. The
    // titles are not written, so a restore has to go by position alone.
    std::string params;
    for (const SSavedParam& saved : kPreviousRelease)
    {
        char value[32];
        // Seventeen significant digits are enough for a double to come back exactly, and the
        // longest such text fits the buffer with room to spare.
        std::snprintf(value, sizeof value, "%.17g", saved.value);
        params += " p" + std::to_string(saved.position) + "=\"" + value + "\"";
    }
    return "<Preset version=\"4\" MIDIInputDefault=\"1\" MIDIOutputDefault=\"1\"><inputParams count=\"" +
           std::to_string(std::size(kPreviousRelease)) + "\"" + params + "/><model/></Preset>";
}

TEST(KordraxParamPositionsTest, AStateOfThePreviousReleaseRestoresTheSameTitledValues)
{
    // The instance is declared last and so destroyed first, while its settings and their folder
    // still exist.
    Velmor::Testing::CTemporaryFolder folder;
    Velmor::Testing::CStaticSettings settings(folder.Path());
    Velmor::Testing::CPluginInstance instance(new CKordrax({1, true}), settings);
    Velmor::Serialization::CXmlDataObject state("Preset");
    const std::string text = PreviousReleaseState();
    ASSERT_TRUE(state.Parse(text.c_str()));
    // The text goes through the plug-in's normal restore path, not through the filter, so the
    // mapping from host positions to parameters is what is tested.
    ASSERT_TRUE(instance.internals->DeSerializeState(state));

    // Positions are append-only: a parameter added since comes after these, and each of them
    // gets back the value saved at its position.
    std::map<std::string, double> restored;
    // Collected by title, not by position, so a value that landed on a neighbouring parameter
    // appears under the wrong name and fails the comparison below.
    for (int i = 0; i < instance.adapters->GetCount(); ++i)
        restored[instance.adapters->GetItem(i).GetInfo().GetName()] = instance.adapters->GetItem(i).GetValue();
    for (const SSavedParam& saved : kPreviousRelease)
    {
        // Must come before the map is read with square brackets, which would add a missing title
        // with the value 0 and hide that the parameter is gone.
        ASSERT_EQ(restored.count(saved.title), 1u) << saved.title;
        EXPECT_NEAR(restored[saved.title], saved.value, 1e-9) << saved.title << " saved at " << saved.position;
    }
}

} // namespace
