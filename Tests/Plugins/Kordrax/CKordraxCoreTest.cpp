#include "Plugins/Kordrax/CKordraxCore.h"
#include "Support/AllocationCounter.h"
#include "Support/AudioBlock.h"
#include "Velmor/Audio/DSP/Streams/CAudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterPropertiesVariations.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProductInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using namespace Velmor::Audio::DSP;
using PluginsFilters::CKordraxCore;
using P = CKordraxCore;

/** One block of main and side-chain input and one output, over vectors. */
struct SBlock final : Velmor::Testing::SAudioBlock
{
    explicit SBlock(int n) : SAudioBlock(2, 1, n) {}
};

std::vector<double> Defaults(const IFilter& filter)
{
    std::vector<double> values;
    for (int i = 0; i < filter.GetInputParamsInfo().GetCount(); ++i)
        values.push_back(filter.GetInputParamsInfo().GetItem(i).GetDefaultValue());
    return values;
}

void Init(IFilter& filter, double rate)
{
    CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.maxBlockSize = 256;
    setup.variationsCount = 1;
    filter.Init(setup, rate);
}

void Apply(IFilter& filter, const std::vector<double>& values)
{
    CFilterProperties properties;
    properties.SetDefaults(filter);
    for (std::size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    filter.SetInputParamsValues(properties);
    properties.ReleaseValues();
}

template <class Changes>
std::vector<double> WithChanges(const IFilter& filter, const Changes& changes)
{
    std::vector<double> values = Defaults(filter);
    for (const auto& [index, value] : changes)
        values[static_cast<std::size_t>(index)] = value;
    return values;
}

std::vector<double> With(const IFilter& filter, std::initializer_list<std::pair<int, double>> changes)
{
    return WithChanges(filter, changes);
}

/** The output for a main input and a side-chain input (0 when empty), in blocks of 256. */
std::vector<float> RunCore(IFilter& filter, const std::vector<float>& main, const std::vector<float>& side = {})
{
    std::vector<float> output;
    SBlock block(256);
    for (std::size_t start = 0; start < main.size(); start += 256)
    {
        const int n = static_cast<int>(std::min<std::size_t>(256, main.size() - start));
        for (int i = 0; i < n; ++i)
        {
            block.in[0][i] = main[start + i];
            block.in[1][i] = side.empty() ? 0.0f : side[start + i];
        }
        block.context.samplesCount = n;
        filter.Process(block.context);
        output.insert(output.end(), block.out[0].begin(), block.out[0].begin() + n);
    }
    return output;
}

/** What an editor's read of a histogram curve does: it copies the published curve. */
void ReadCurve(IFilter& filter, int curve)
{
    std::unique_ptr<Velmor::Math::IFunction>(filter.GetOutputCurvesValues().GetValue(curve).Clone());
}

float SumOfBins(const CKordraxCore::CHistogram& histogram)
{
    const float* bins = histogram.GetBins().GetTable().GetValues();
    float total = 0.0f;
    for (int b = 0; b < CKordraxCore::kHistogramBins; ++b)
        total += bins[b];
    return total;
}

std::vector<float> Sine(double frequency, double rate, int n, double amplitude = 0.5)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return x;
}

std::string Text(const IFilter& filter, int index, double value)
{
    const auto* converter = filter.GetInputParamsInfo().GetItem(index).GetValueToText();
    if (converter == nullptr)
        return "(default)";
    char* out = nullptr;
    converter->ValueToText(out, value);
    std::string text = out != nullptr ? out : "";
    delete[] out;
    return text;
}

TEST(CKordraxCore, DescribesItsParametersInOrder)
{
    CKordraxCore core(1);
    const struct
    {
        const char* name;
        Velmor::DataModel::Objects::EParamType type;
        const char* unit;
        double min, max, defaultValue;
    } rows[] = {
        {"Dyn Range", Velmor::DataModel::Objects::EParamType::Real, "%", 0, 100, 0},
        {"Dyn Attack", Velmor::DataModel::Objects::EParamType::Real, "ms", 0, 500, 5},
        {"Dyn Release", Velmor::DataModel::Objects::EParamType::Real, "ms", 0, 5000, 1000},
        {"Dyn Attack Shape", Velmor::DataModel::Objects::EParamType::Real, "%", -100, 100, 0},
        {"Dyn Release Shape", Velmor::DataModel::Objects::EParamType::Real, "%", -100, 100, 0},
        {"Dyn Threshold", Velmor::DataModel::Objects::EParamType::Real, "%", 0, 100, 0},
        {"Dyn Ceiling", Velmor::DataModel::Objects::EParamType::Real, "%", 0, 100, 100},
        {"Oversample", Velmor::DataModel::Objects::EParamType::Integer, "", 0, 2, 0},
        {"Shift Freq", Velmor::DataModel::Objects::EParamType::Real, "Hz", 20, 22000, 20},
        {"Shift Amount", Velmor::DataModel::Objects::EParamType::Integer, "", 0, 100, 0},
        {"X+ Down", Velmor::DataModel::Objects::EParamType::Real, "", 0, 1, 0},
        {"Y+ Down", Velmor::DataModel::Objects::EParamType::Real, "", 0, 1, 0},
        {"X+ Up", Velmor::DataModel::Objects::EParamType::Real, "", 0, 1, 1},
        {"Y+ Up", Velmor::DataModel::Objects::EParamType::Real, "", 0, 1, 1},
        {"Y+ Max", Velmor::DataModel::Objects::EParamType::Real, "", 0, 1, 1},
        {"X- Down", Velmor::DataModel::Objects::EParamType::Real, "", -1, 0, 0},
        {"Y- Down", Velmor::DataModel::Objects::EParamType::Real, "", -1, 0, 0},
        {"X- Up", Velmor::DataModel::Objects::EParamType::Real, "", -1, 0, -1},
        {"Y- Up", Velmor::DataModel::Objects::EParamType::Real, "", -1, 0, -1},
        {"Y- Max", Velmor::DataModel::Objects::EParamType::Real, "", -1, 0, -1},
        {"Symmetric", Velmor::DataModel::Objects::EParamType::Boolean, "", 0, 1, 1},
        {"Smooth", Velmor::DataModel::Objects::EParamType::Real, "%", 0, 100, 0},
        {"Rectify", Velmor::DataModel::Objects::EParamType::Real, "%", 0, 100, 0},
        {"Bit Depth", Velmor::DataModel::Objects::EParamType::Integer, "", 1, 32, 32},
        {"Shape Mix", Velmor::DataModel::Objects::EParamType::Real, "%", 0, 100, 100},
        {"Drive", Velmor::DataModel::Objects::EParamType::Real, "", 0, 11, 0},
        {"Decimation", Velmor::DataModel::Objects::EParamType::Integer, "", 0, 8, 0},
        {"Anti Alias", Velmor::DataModel::Objects::EParamType::Integer, "", 0, 6, 0},
        {"Mix", Velmor::DataModel::Objects::EParamType::Real, "%", 0, 100, 100},
    };
    const auto& infos = core.GetInputParamsInfo();
    ASSERT_EQ(infos.GetCount(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const auto& info = infos.GetItem(i);
        EXPECT_STREQ(info.GetName(), rows[i].name);
        EXPECT_EQ(info.GetType(), rows[i].type);
        EXPECT_STREQ(info.GetUnit() != nullptr ? info.GetUnit() : "", rows[i].unit);
        EXPECT_EQ(info.GetMinValue(), rows[i].min);
        EXPECT_EQ(info.GetMaxValue(), rows[i].max);
        EXPECT_EQ(info.GetDefaultValue(), rows[i].defaultValue);
    }
    const struct
    {
        int index;
        double value;
        const char* text;
    } texts[] = {{P::DynRange, 42.4, "42"}, {P::DynAttack, 5, "5.0"},     {P::DynAttackShape, 12, "+12"},
                 {P::Oversample, 2, "4x"},  {P::ShiftAmount, 7, "7"},     {P::Symmetric, 0, "No"},
                 {P::BitDepth, 1, "1 bit"}, {P::BitDepth, 16, "16 bits"}, {P::BitDepth, 32, "Off"},
                 {P::Drive, 3.25, "3.2"},   {P::Decimation, 8, "256x"},   {P::AntiAlias, 6, "Full"},
                 {P::Mix, 100, "100"}};
    for (const auto& t : texts)
        EXPECT_EQ(Text(core, t.index, t.value), t.text) << t.index;

    // The knobs of the envelope times follow the library's exponential curve.
    const auto* mapper = infos.GetItem(P::DynRelease).GetPositionMapper();
    ASSERT_NE(mapper, nullptr);
    EXPECT_NEAR(mapper->PositionToValue(1.0), 5000.0, 1e-6);
    EXPECT_NEAR(mapper->ValueToPosition(mapper->PositionToValue(0.3)), 0.3, 1e-9);

    ASSERT_EQ(core.GetPrivateOutputParamsInfo().GetCount(), 2);
    EXPECT_STREQ(core.GetPrivateOutputParamsInfo().GetItem(0).GetName(), "Dyn Level");
    EXPECT_STREQ(core.GetPrivateOutputParamsInfo().GetItem(1).GetName(), "Dist Level");
    const char* curves[] = {"Input Waveform", "Input Values", "Response", "Full Response", "Output Values"};
    ASSERT_EQ(core.GetOutputCurvesInfo().GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(core.GetOutputCurvesInfo().GetItem(i).GetName(), curves[i]);
    // Readers get a copy the refreshes make, never the object the blocks write.
    EXPECT_NE(&core.GetOutputCurvesValues().GetValue(P::FullResponse),
              static_cast<const Velmor::Math::IFunction*>(&core.GetTransferFunction()));
}

TEST(CKordraxCore, DescribesItsBussesProductAndTail)
{
    CKordraxCore mono(1);
    EXPECT_EQ(mono.GetProcessInfo().GetInputs().GetCount(), 2);
    EXPECT_EQ(mono.GetProcessInfo().GetOutputs().GetCount(), 1);
    ASSERT_EQ(mono.GetProcessInfo().GetInputBusses().GetCount(), 2);
    EXPECT_STREQ(mono.GetProcessInfo().GetInputBusses().GetItem(1).GetName(), "Side Chain");
    EXPECT_EQ(mono.GetProcessInfo().GetInputBusses().GetItem(1).GetFirstChannel(), 1);
    EXPECT_EQ(mono.GetProcessInfo().GetIOConfigurations().GetCount(), 0);
    EXPECT_EQ(CKordraxCore(2).GetProcessInfo().GetIOConfigurations().GetCount(), 2);
    EXPECT_STREQ(mono.GetProductInfo().GetName(), "KordraxCore");
    EXPECT_STREQ(mono.GetProductInfo().GetVendor(), "Tarnwick Audio");
    Init(mono, 44100.0);
    EXPECT_EQ(mono.GetTailSize(), 88200);
}

TEST(CKordraxCore, PassesTheSignalAtDefaultsAndDryAtMixZero)
{
    const double rate = 48000.0;
    const std::vector<float> input = Sine(997.0, rate, 2000, 0.8);
    CKordraxCore core(1);
    Init(core, rate);
    EXPECT_EQ(RunCore(core, input), input); // every stage is the identity

    Apply(core, With(core, {{P::Mix, 0.0}, {P::Drive, 11.0}, {P::BitDepth, 2.0}}));
    EXPECT_EQ(RunCore(core, input), input);

    // Oversampled, the dry path goes through the same filters as the wet one: at the defaults the
    // wet result is then the dry one.
    for (double oversample : {1.0, 2.0})
    {
        SCOPED_TRACE(oversample);
        CKordraxCore dry(1), wet(1);
        Init(dry, rate);
        Init(wet, rate);
        Apply(dry, With(dry, {{P::Oversample, oversample}, {P::Mix, 0.0}, {P::Drive, 11.0}}));
        Apply(wet, With(wet, {{P::Oversample, oversample}}));
        const std::vector<float> dryOut = RunCore(dry, input);
        EXPECT_EQ(dryOut, RunCore(wet, input));
        EXPECT_NE(dryOut, input);
    }
}

TEST(CKordraxCore, FollowsTheSideChainWithItsEnvelope)
{
    const double rate = 1000.0;
    const std::vector<float> main(64, 0.5f);
    const struct
    {
        double range, threshold, ceiling, attack, sideLevel, expectedMix;
    } cases[] = {
        {0, 0, 100, 5, 0.9, 1.0},                                 // no range: the shape mix alone
        {100, 0, 100, 0, 0.0, 0.0},                               // silent side chain, full range: no distortion
        {100, 0, 100, 0, 0.25, 0.25}, {100, 0, 100, 0, 2.0, 1.0}, // above the ceiling
        {100, 50, 50, 0, 0.3, 0.0},                               // ceiling at the threshold: a step, below it
        {100, 50, 50, 0, 0.5, 1.0},                               // at it
        {100, 50, 50, 0, 0.7, 1.0},                               // above it
        {50, 20, 60, 0, 0.4, 0.75},                               // half the range, half way up
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.threshold << " " << c.ceiling << " " << c.sideLevel);
        CKordraxCore core(1);
        Init(core, rate);
        Apply(core, With(core, {{P::DynRange, c.range},
                                {P::DynThreshold, c.threshold},
                                {P::DynCeiling, c.ceiling},
                                {P::DynAttack, c.attack}}));
        const std::vector<float> out =
            RunCore(core, main, std::vector<float>(main.size(), static_cast<float>(c.sideLevel)));
        EXPECT_NEAR(core.GetTransferFunction().GetShapeMix(), c.expectedMix, 1e-6);
        for (float x : out)
            ASSERT_TRUE(std::isfinite(x));
        core.UpdateOutputParams();
        EXPECT_NEAR(core.GetPrivateOutputParamsValues().GetValue(1), 100.0 * c.expectedMix, 1e-4);
        EXPECT_NEAR(core.GetPrivateOutputParamsValues().GetValue(0), std::min(100.0 * c.sideLevel, 100.0),
                    1e-3 + 100.0 * (c.attack > 0));
    }

    // Release shape −100 %: a constant fall by the release coefficient, even from a level held.
    CKordraxCore core(1);
    Init(core, rate);
    Apply(core, With(core, {{P::DynAttack, 0.0}, {P::DynRelease, 10.0}, {P::DynReleaseShape, -100.0}}));
    (void)RunCore(core, std::vector<float>{0.0f}, std::vector<float>{0.8f});
    EXPECT_NEAR(core.GetEnvelope(), 0.8, 1e-6);
    (void)RunCore(core, std::vector<float>{0.0f}, std::vector<float>{0.8f}); // equal level: a release step
    const double step = 1.0 - std::exp(-std::log(10.0) / 10.0);
    EXPECT_NEAR(core.GetEnvelope(), 0.8 - step, 1e-6);
    (void)RunCore(core, std::vector<float>(100, 0.0f), std::vector<float>(100, 0.0f));
    EXPECT_EQ(core.GetEnvelope(), 0.0);
}

// The shaped steps take their powers through log2 and exp2, held or moving: sample by sample
// the envelope must follow its formula taken with the library's pow, for shapes on both
// sides of the straight line, a side chain that rises, falls and stops, fast and slow settings.
TEST(CKordraxCore, AShapedEnvelopeFollowsItsFormulaWithPow)
{
    const double rate = 48000.0;
    const struct
    {
        double attack, release, attackShape, releaseShape;
    } cases[] = {{2.0, 20.0, -60.0, 40.0},
                 {0.5, 300.0, 50.0, -80.0},
                 {10.0, 3.0, 100.0, -100.0},
                 {1.0, 1000.0, -100.0, 100.0},
                 {5.0, 50.0, 7.0, -3.0}};
    std::vector<float> side = Sine(150.0, rate, 2400, 0.8);
    const std::vector<float> slow = Sine(3.0, rate, 2400, 0.3);
    side.insert(side.end(), slow.begin(), slow.end());
    side.insert(side.end(), 600, 0.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attack << " ms " << c.attackShape << " %, " << c.release << " ms "
                                        << c.releaseShape << " %");
        CKordraxCore core(1);
        Init(core, rate);
        Apply(core, With(core, {{P::DynAttack, c.attack},
                                {P::DynRelease, c.release},
                                {P::DynAttackShape, c.attackShape},
                                {P::DynReleaseShape, c.releaseShape}}));
        const auto& settings = core.GetEnvelopeSettings();
        ASSERT_DOUBLE_EQ(settings.attackExponent, 1.0 + 0.01 * c.attackShape);
        ASSERT_DOUBLE_EQ(settings.releaseExponent, 1.0 + 0.01 * c.releaseShape);
        double e = 0.0;
        for (std::size_t k = 0; k < side.size(); k += 8)
        {
            const std::vector<float> part(side.begin() + static_cast<std::ptrdiff_t>(k),
                                          side.begin() + static_cast<std::ptrdiff_t>(std::min(k + 8, side.size())));
            (void)RunCore(core, std::vector<float>(part.size(), 0.0f), part);
            for (const float level : part)
            {
                const double x = std::fabs(static_cast<double>(level));
                if (x > e)
                    e = std::min(e + settings.attackCoefficient * std::pow(x - e, settings.attackExponent), x);
                else
                    e = std::max(e - settings.releaseCoefficient * std::pow(e - x, settings.releaseExponent), 0.0);
                if (std::fabs(e) < 0x1p-1021)
                    e = 0.0;
            }
            ASSERT_NEAR(core.GetEnvelope(), e, 1e-9) << "sample " << k;
        }
    }
}

TEST(CKordraxCore, ShiftsThePhaseWithoutChangingTheLevel)
{
    const double rate = 48000.0;
    const double f = 1000.0;
    // One first-order section delays a sine at its frequency by a quarter period.
    {
        CKordraxCore core(1);
        Init(core, rate);
        Apply(core, With(core, {{P::ShiftAmount, 1.0}, {P::ShiftFreq, f}}));
        const std::vector<float> out = RunCore(core, Sine(f, rate, 4800, 1.0));
        for (int n = 4000; n < 4800; n += 37)
            EXPECT_NEAR(out[n], -std::cos(2.0 * std::numbers::pi * f * n / rate), 1e-3) << n;
    }
    for (double amount : {2.0, 3.0, 17.0, 100.0})
    {
        SCOPED_TRACE(amount);
        CKordraxCore core(1);
        Init(core, rate);
        Apply(core, With(core, {{P::ShiftAmount, amount}, {P::ShiftFreq, 3000.0}}));
        EXPECT_EQ(core.GetPhaseShift().GetSections().GetCount(), static_cast<int>(amount) / 2);
        const std::vector<float> out = RunCore(core, Sine(f, rate, 24000, 1.0));
        float peak = 0.0f;
        for (std::size_t n = 20000; n < out.size(); ++n)
            peak = std::max(peak, std::fabs(out[n]));
        EXPECT_NEAR(peak, 1.0f, 2e-3);
    }
}

TEST(CKordraxCore, FadesTheFirstOrderSectionOfTheCurrentFrequencyDuringARamp)
{
    // From order 2 down to 1 the first-order section fades in before any odd order designed it;
    // far below "Shift Freq" every section passes a sine unchanged, so the level must hold.
    const double rate = 48000.0;
    CKordraxCore core(1);
    Init(core, rate);
    const std::vector<double> start = With(core, {{P::ShiftAmount, 2.0}, {P::ShiftFreq, 15000.0}});
    Apply(core, start);
    const std::vector<float> input = Sine(50.0, rate, 4096, 1.0);
    (void)RunCore(core, std::vector<float>(input.begin(), input.begin() + 2048));

    CFilterPropertiesVariations variations;
    variations.SetDefaults(core, 1);
    for (std::size_t i = 0; i < start.size(); ++i)
    {
        variations.GetCurrentSet().GetParams().SetValue(static_cast<int>(i), start[i]);
        variations.GetNextSet().GetParams().SetValue(static_cast<int>(i), start[i]);
    }
    variations.GetNextSet().GetParams().SetValue(P::ShiftAmount, 1.0);
    variations.GetNextSet().GetDirtyFlags(0).GetItem(P::ShiftAmount).SetDirty();
    variations.ComputeIncrements(2048, nullptr);
    SBlock block(2048);
    std::copy(input.begin() + 2048, input.end(), block.in[0].begin());
    block.context.variations = &variations;
    core.Process(block.context);
    variations.ReleaseValues();
    for (int n = 0; n < 2048; ++n)
        ASSERT_NEAR(block.out[0][n], input[2048 + n], 0.02) << n;
}

TEST(CKordraxCore, OutputStaysFiniteAndNormalWhateverTheSettings)
{
    CKordraxCore probe(1);
    const std::vector<double> defaults = Defaults(probe);
    std::vector<double> lowest, highest;
    for (int i = 0; i < P::ParamsCount; ++i)
    {
        lowest.push_back(probe.GetInputParamsInfo().GetItem(i).GetMinValue());
        highest.push_back(probe.GetInputParamsInfo().GetItem(i).GetMaxValue());
    }
    const std::vector<std::vector<double>> settings = {
        lowest,
        highest,
        With(probe, {{P::Drive, 11},
                     {P::BitDepth, 1},
                     {P::Rectify, 100},
                     {P::Oversample, 2},
                     {P::Decimation, 8},
                     {P::AntiAlias, 6},
                     {P::Mix, 37}}),
        With(probe, {{P::ShiftFreq, 22000}, {P::ShiftAmount, 100}, {P::Oversample, 2}}),
        With(probe, {{P::ShiftFreq, 20}, {P::ShiftAmount, 99}}),
        With(probe, {{P::DynRange, 100},
                     {P::DynThreshold, 40},
                     {P::DynCeiling, 40},
                     {P::DynAttack, 0},
                     {P::DynRelease, 0},
                     {P::DynAttackShape, -100},
                     {P::DynReleaseShape, 100}}),
        With(probe, {{P::XPlusDown, 1},
                     {P::YPlusDown, 0},
                     {P::XPlusUp, 1},
                     {P::YPlusUp, 1},
                     {P::Symmetric, 0},
                     {P::XMinusDown, -1},
                     {P::YMinusDown, -1},
                     {P::XMinusUp, 0},
                     {P::YMinusUp, 0},
                     {P::Smooth, 100},
                     {P::BitDepth, 31},
                     {P::Drive, 11}}),
        With(probe, {{P::XPlusDown, 0.5},
                     {P::YPlusDown, 1},
                     {P::XPlusUp, 0.5},
                     {P::YPlusUp, 0},
                     {P::YPlusMax, 0},
                     {P::Smooth, 100},
                     {P::BitDepth, 30},
                     {P::ShapeMix, 50}}),
    };
    for (double rate : {22050.0, 44100.0, 48000.0, 192000.0})
        for (std::size_t s = 0; s < settings.size(); ++s)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, settings " << s);
            CKordraxCore core(1);
            Init(core, rate);
            Apply(core, settings[s]);
            std::vector<float> main = Sine(1234.5, rate, 4096, 8.0);
            for (std::size_t i = 0; i < main.size(); i += 97)
                main[i] = 0.0f; // steps, and a decay into silence at the end
            main.insert(main.end(), 8192, 0.0f);
            const std::vector<float> out = RunCore(core, main, Sine(3.0, rate, static_cast<int>(main.size()), 3.0));
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_TRUE(std::isfinite(out[i]) && (out[i] == 0.0f || std::fabs(out[i]) >= FLT_MIN))
                    << i << ": " << out[i];
        }
}

/** A host's points, one at the end of each block of n (points[b] the setting block b ends on),
    from the setting from: the core's output. With interleaved, the side chain and the output
    share one buffer, sample by sample: its frames cannot read the side chain ahead. */
std::vector<float> RunPoints(CKordraxCore& core, const std::vector<double>& from,
                             const std::vector<std::vector<double>>& points, const std::vector<float>& main,
                             const std::vector<float>& side, int n, bool interleaved = false)
{
    Init(core, 48000.0);
    Apply(core, from);
    CFilterPropertiesVariations variations;
    variations.SetDefaults(core, 1);
    for (std::size_t i = 0; i < from.size(); ++i)
        variations.GetCurrentSet().GetParams().SetValue(static_cast<int>(i), from[i]);
    std::vector<float> out;
    SBlock block(n);
    std::vector<float> shared(2 * static_cast<std::size_t>(n));
    if (interleaved)
    {
        block.inStreams[1] = CAudioStream(shared.data(), n, 0, 2);
        block.outStreams[0] = CAudioStream(shared.data(), n, 1, 2);
    }
    block.context.variations = &variations;
    for (std::size_t b = 0; b < points.size(); ++b)
    {
        for (int i = 0; i < n; ++i)
        {
            block.in[0][i] = main[b * n + i];
            (interleaved ? shared[2 * static_cast<std::size_t>(i)] : block.in[1][i]) = side[b * n + i];
        }
        for (std::size_t i = 0; i < points[b].size(); ++i)
        {
            variations.GetNextSet().GetParams().SetValue(static_cast<int>(i), points[b][i]);
            variations.GetNextSet().GetDirtyFlags(0).GetItem(static_cast<int>(i)).SetDirty();
        }
        variations.ComputeIncrements(n, nullptr);
        core.Process(block.context);
        variations.ApplyChanges(true);
        for (int i = 0; i < n; ++i)
            out.push_back(interleaved ? shared[2 * static_cast<std::size_t>(i) + 1] : block.out[0][i]);
    }
    variations.ReleaseValues();
    return out;
}

/** A host's ramp from one setting to another over main.size() samples, one point at the end of
    each block of n: the core's output. */
std::vector<float> RunRamp(CKordraxCore& core, const std::vector<double>& from, const std::vector<double>& to,
                           const std::vector<float>& main, const std::vector<float>& side, int n,
                           bool interleaved = false)
{
    const std::size_t blocks = main.size() / static_cast<std::size_t>(n);
    std::vector<std::vector<double>> points(blocks, from);
    for (std::size_t b = 0; b < blocks; ++b)
    {
        const double t = static_cast<double>(b + 1) / static_cast<double>(blocks);
        for (std::size_t i = 0; i < from.size(); ++i)
            points[b][i] = from[i] + (to[i] - from[i]) * t;
    }
    return RunPoints(core, from, points, main, side, n, interleaved);
}

// A ramp moves only some of the values, each on its own law (the drive's gain by factors, the
// others by sums): one block over the whole ramp must sound like two blocks over its halves,
// but for the lag of a design within the control grid.
TEST(CKordraxCore, ARampInOneBlockSoundsLikeItsHalves)
{
    const double rate = 48000.0;
    CKordraxCore whole(1), halves(1);
    const std::vector<double> from = With(whole, {{P::DynRange, 40.0}, {P::DynReleaseShape, -30.0}});
    const std::vector<double> to = With(whole, {{P::Drive, 6.0},
                                                {P::ShapeMix, 40.0},
                                                {P::DynRange, 80.0},
                                                {P::DynAttackShape, 40.0},
                                                {P::DynReleaseShape, 20.0},
                                                {P::XPlusDown, 0.2}});
    std::vector<double> middle(from.size());
    for (std::size_t i = 0; i < from.size(); ++i)
        middle[i] = 0.5 * (from[i] + to[i]);
    const std::vector<float> main = Sine(300.0, rate, 512);
    const std::vector<float> side = Sine(7.0, rate, 512, 0.9);

    const std::vector<float> one = RunPoints(whole, from, {to}, main, side, 512);
    const std::vector<float> two = RunPoints(halves, from, {middle, to}, main, side, 256);
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i)
        ASSERT_NEAR(one[i], two[i], 1e-3) << i;
    for (int i = 0; i < P::ParamsCount; ++i)
        EXPECT_EQ(whole.GetInternalValues()[i], halves.GetInternalValues()[i]) << i;
}

// Between the designs of a ramp in one block only the moving values are brought up to date:
// each value read on every sample, moving alone, must sound as it does when every sample is a
// block of its own (where each sample starts from fresh values).
TEST(CKordraxCore, AValueReadEverySampleFollowsItsRampBetweenDesigns)
{
    const struct
    {
        int index;
        double from, to;
    } cases[] = {{P::ShapeMix, 100.0, 10.0},    {P::BitDepth, 32.0, 4.3},      {P::Rectify, 0.0, 90.0},
                 {P::DynRange, 10.0, 100.0},    {P::DynThreshold, 0.0, 60.0},  {P::DynCeiling, 100.0, 50.0},
                 {P::Mix, 100.0, 20.0}};
    const std::vector<float> main = Sine(300.0, 48000.0, 256);
    const std::vector<float> side = Sine(90.0, 48000.0, 256, 0.3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        CKordraxCore whole(1), samples(1);
        const std::initializer_list<std::pair<int, double>> setting = {
            {P::Drive, 6.0}, {P::DynRange, 50.0}, {P::DynAttack, 1.0}, {P::DynRelease, 3.0}, {P::XPlusDown, 0.2}};
        std::vector<double> from = With(whole, setting), to = from;
        from[static_cast<std::size_t>(c.index)] = c.from;
        to[static_cast<std::size_t>(c.index)] = c.to;
        const std::vector<float> one = RunRamp(whole, from, to, main, side, 256);
        const std::vector<float> each = RunRamp(samples, from, to, main, side, 1);
        ASSERT_EQ(one.size(), each.size());
        for (std::size_t i = 0; i < one.size(); ++i)
            ASSERT_NEAR(one[i], each[i], 1e-5) << i;
    }
}

// While only values the designs read move (the envelope's shapes among them: their exponents
// hold from one design to the next), the frames run apart from the steps between two designs. A bit depth moving within one step of its rounding keeps the quantizer as it was but
// makes the core take every sample's steps and updates in turn: each ramp of design values, with
// blocks on and off the design grid, must sound the same to the bit either way.
TEST(CKordraxCore, DesignValuesMovingAloneSoundAsWhenEverySampleSteps)
{
    using Setting = std::vector<std::pair<int, double>>;
    const struct
    {
        const char* name;
        Setting from, to;
    } cases[] = {
        {"drive", {{P::Drive, 2.0}}, {{P::Drive, 9.0}}},
        {"release", {{P::DynRange, 60.0}, {P::DynRelease, 3.0}}, {{P::DynRange, 60.0}, {P::DynRelease, 40.0}}},
        {"attack", {{P::DynRange, 60.0}, {P::DynAttack, 0.5}}, {{P::DynRange, 60.0}, {P::DynAttack, 8.0}}},
        {"attack shape",
         {{P::DynRange, 60.0}, {P::DynAttack, 1.0}, {P::DynAttackShape, -60.0}},
         {{P::DynRange, 60.0}, {P::DynAttack, 1.0}, {P::DynAttackShape, 70.0}}},
        {"release shape",
         {{P::DynRange, 60.0}, {P::DynRelease, 3.0}, {P::DynReleaseShape, 80.0}},
         {{P::DynRange, 60.0}, {P::DynRelease, 3.0}, {P::DynReleaseShape, -50.0}}},
        {"curve point", {{P::Drive, 4.0}, {P::YPlusUp, 0.3}}, {{P::Drive, 4.0}, {P::YPlusUp, 0.7}}},
        {"phase shift", {{P::ShiftAmount, 20.0}, {P::ShiftFreq, 400.0}}, {{P::ShiftAmount, 30.0}, {P::ShiftFreq, 900.0}}},
        {"several", {{P::Drive, 1.0}, {P::DynRange, 50.0}, {P::DynRelease, 10.0}, {P::XPlusDown, 0.1}},
         {{P::Drive, 6.0}, {P::DynRange, 50.0}, {P::DynRelease, 2.0}, {P::XPlusDown, 0.3}}},
    };
    for (const auto& c : cases)
        for (const int n : {256, 37, 100})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << n);
            const std::vector<float> main = Sine(300.0, 48000.0, 3 * n);
            const std::vector<float> side = Sine(90.0, 48000.0, 3 * n, 0.6);
            CKordraxCore designs(1), samples(1);
            std::vector<double> from = WithChanges(designs, c.from), to = WithChanges(designs, c.to);
            from[P::BitDepth] = to[P::BitDepth] = 12.0;
            std::vector<double> stepped = to;
            stepped[P::BitDepth] = 12.3;
            const std::vector<float> one = RunRamp(designs, from, to, main, side, n);
            const std::vector<float> each = RunRamp(samples, from, stepped, main, side, n);
            ASSERT_EQ(one.size(), each.size());
            for (std::size_t i = 0; i < one.size(); ++i)
                ASSERT_EQ(one[i], each[i]) << i;
        }
}

// A bent envelope's frames read the side chain one sample ahead and begin each step within the
// frame before it; where they cannot read ahead, each frame takes its step whole. The two must
// sound the same to the bit and leave the same envelope: shapes held with and without a range,
// shapes and times moving (a design between a step's two halves), a shape bending mid-ramp, a
// side chain that rises, falls, holds and stops.
TEST(CKordraxCore, ABentEnvelopeSoundsTheSameWhetherItsFramesReadAheadOrNot)
{
    using Setting = std::vector<std::pair<int, double>>;
    const Setting held = {{P::DynReleaseShape, 40.0}, {P::DynAttackShape, -30.0}, {P::DynAttack, 1.0}};
    const Setting ranged = {{P::DynRange, 60.0}, {P::DynReleaseShape, -70.0}, {P::DynAttackShape, 50.0}};
    const struct
    {
        const char* name;
        Setting from, to;
    } cases[] = {
        {"held, no range", held, held},
        {"held, with a range", ranged, ranged},
        {"shapes moving",
         {{P::DynRange, 60.0}, {P::DynReleaseShape, 80.0}, {P::DynAttackShape, -60.0}, {P::DynAttack, 1.0}},
         {{P::DynRange, 60.0}, {P::DynReleaseShape, -50.0}, {P::DynAttackShape, 70.0}, {P::DynAttack, 1.0}}},
        {"times moving",
         {{P::DynRange, 60.0}, {P::DynAttack, 0.5}, {P::DynRelease, 3.0}, {P::DynReleaseShape, 30.0}},
         {{P::DynRange, 60.0}, {P::DynAttack, 8.0}, {P::DynRelease, 40.0}, {P::DynReleaseShape, 30.0}}},
        {"bending from straight", {{P::DynRange, 40.0}}, {{P::DynRange, 40.0}, {P::DynReleaseShape, -90.0}}},
    };
    constexpr int kLength = 1110;
    std::vector<float> side = Sine(150.0, 48000.0, 600, 0.8);
    side.insert(side.end(), 200, 0.5f);
    side.resize(kLength, 0.0f);
    const std::vector<float> main = Sine(300.0, 48000.0, kLength);
    for (const auto& c : cases)
        for (const int n : {222, 37})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << n);
            CKordraxCore ahead(1), whole(1);
            const std::vector<double> from = WithChanges(ahead, c.from), to = WithChanges(ahead, c.to);
            const std::vector<float> one = RunRamp(ahead, from, to, main, side, n);
            const std::vector<float> other = RunRamp(whole, from, to, main, side, n, true);
            ASSERT_EQ(one.size(), other.size());
            for (std::size_t i = 0; i < one.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(one[i]), std::bit_cast<std::uint32_t>(other[i])) << i;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(ahead.GetEnvelope()), std::bit_cast<std::uint64_t>(whole.GetEnvelope()));
        }
}

// A new setting redesigns only what its changed values feed, and the oversampling stages only
// when their counts change: after a reset (which clears every signal state but keeps the
// designs) a core taken through a run of settings, with audio between them, sounds bit for bit
// like a fresh one given only the last.
TEST(CKordraxCore, KeepsOnlyTheDesignsOfValuesThatStayed)
{
    using Setting = std::vector<std::pair<int, double>>;
    const auto values = [](const IFilter& filter, const Setting& setting) {
        std::vector<double> v = Defaults(filter);
        for (const auto& [index, value] : setting)
            v[static_cast<std::size_t>(index)] = value;
        return v;
    };
    const std::vector<std::vector<Setting>> runs = {
        {{{P::Drive, 3.0}, {P::XPlusDown, 0.2}}, {{P::Drive, 6.0}, {P::XPlusDown, 0.2}}},
        {{{P::ShiftAmount, 40.0}, {P::ShiftFreq, 500.0}},
         {{P::ShiftAmount, 40.0}, {P::ShiftFreq, 2000.0}},
         {{P::ShiftAmount, 7.0}, {P::ShiftFreq, 2000.0}, {P::Drive, 2.0}}},
        {{{P::DynRange, 60.0}, {P::DynAttack, 2.0}, {P::DynRelease, 30.0}},
         {{P::DynRange, 60.0}, {P::DynAttack, 9.0}, {P::DynRelease, 30.0}},
         {{P::DynRange, 60.0}, {P::DynAttack, 9.0}, {P::DynRelease, 300.0}, {P::Symmetric, 0.0}}},
        {{{P::Oversample, 2.0}, {P::Drive, 5.0}},
         {{P::Oversample, 0.0}, {P::Drive, 5.0}},
         {{P::Oversample, 1.0}, {P::Drive, 5.0}},
         {{P::Oversample, 2.0}, {P::Drive, 5.0}}},
        {{{P::Oversample, 0.0}, {P::Drive, 5.0}},
         {{P::Oversample, 2.0}, {P::Drive, 5.0}},
         {{P::Oversample, 1.0}, {P::Drive, 5.0}}},
    };
    const std::vector<float> main = Sine(300.0, 48000.0, 2048);
    const std::vector<float> side = Sine(90.0, 48000.0, 2048, 0.6);
    for (std::size_t r = 0; r < runs.size(); ++r)
    {
        SCOPED_TRACE(r);
        CKordraxCore taken(1), fresh(1);
        Init(taken, 48000.0);
        Init(fresh, 48000.0);
        for (const Setting& setting : runs[r])
        {
            Apply(taken, values(taken, setting));
            (void)RunCore(taken, main, side); // long enough for a new stage count to fade in
        }
        Apply(fresh, values(fresh, runs[r].back()));
        taken.Reset();
        fresh.Reset();
        EXPECT_EQ(RunCore(taken, main, side), RunCore(fresh, main, side));
    }
}

TEST(CKordraxCore, ProcessesRampsAndSettingChangesWithoutAllocating)
{
    CKordraxCore core(1);
    Init(core, 48000.0);
    std::vector<double> from = Defaults(core);
    std::vector<double> to = With(core, {{P::ShiftAmount, 100},
                                         {P::Drive, 6},
                                         {P::Oversample, 2},
                                         {P::Decimation, 5},
                                         {P::AntiAlias, 4},
                                         {P::Mix, 50},
                                         {P::DynRange, 80},
                                         {P::DynAttackShape, 40},
                                         {P::DynReleaseShape, -60},
                                         {P::Symmetric, 0}});
    CFilterPropertiesVariations variations;
    variations.SetDefaults(core, 1);
    SBlock block(256);
    const std::vector<float> sine = Sine(440.0, 48000.0, 256);
    std::copy(sine.begin(), sine.end(), block.in[0].begin());
    block.context.variations = &variations;
    Velmor::Testing::CAllocationCounter counter;
    // The last ramp ends on the settings, then held still with the range on and the shapes bent:
    // the blend and the envelope's read-ahead.
    for (int round = 0; round < 7; ++round)
    {
        const std::vector<double>& target = round % 2 == 0 ? to : from;
        for (std::size_t i = 0; i < target.size(); ++i)
        {
            variations.GetNextSet().GetParams().SetValue(static_cast<int>(i), target[i]);
            variations.GetNextSet().GetDirtyFlags(0).GetItem(static_cast<int>(i)).SetDirty();
        }
        variations.ComputeIncrements(256, nullptr);
        core.Process(block.context);
        variations.ApplyChanges(true);
    }
    block.context.variations = nullptr;
    for (int i = 0; i < 2; ++i)
        core.Process(block.context);
    EXPECT_EQ(counter.GetCount(), 0);
    variations.ReleaseValues();
    for (float x : block.out[0])
        EXPECT_TRUE(std::isfinite(x));
}

TEST(CKordraxCore, CountsValuesInSlidingHistograms)
{
    CKordraxCore core(1);
    Init(core, 1000.0); // a window of 200 values
    ReadCurve(core, P::InputValues);
    ReadCurve(core, P::InputWaveform);
    std::vector<float> input(300, 1.0f);
    input.insert(input.end(), {-1.0f, 0.0f});
    (void)RunCore(core, input);
    const float* bins = core.GetInputHistogram().GetBins().GetTable().GetValues();
    EXPECT_EQ(bins[150], 198.0f);
    EXPECT_EQ(bins[0], 1.0f);
    EXPECT_EQ(bins[75], 1.0f);
    float total = 0.0f;
    for (int b = 0; b < CKordraxCore::kHistogramBins; ++b)
        total += core.GetOutputHistogram().GetBins().GetTable().GetValues()[b];
    EXPECT_EQ(total, 200.0f);

    core.UpdateOutputParams();
    core.UpdateOutputObjects();
    EXPECT_NEAR(core.GetOutputCurvesValues().GetValue(P::InputValues).Evaluate(1.0), 1.0, 1e-6);
    EXPECT_NEAR(core.GetOutputCurvesValues().GetValue(P::InputValues).Evaluate(0.0), 1.0 / 198.0, 1e-6);
    EXPECT_EQ(core.GetOutputCurvesValues().GetValue(P::InputWaveform).Evaluate(-0.1), 1.0); // the last 0.2 s

    core.Reset();
    for (int b = 0; b < CKordraxCore::kHistogramBins; ++b)
        ASSERT_EQ(core.GetInputHistogram().GetBins().GetTable().GetValues()[b], 0.0f);
    EXPECT_EQ(core.GetEnvelope(), 0.0);
}

/** A reader's copy of the published waveform, of count values, equal to the core's ring. */
void ExpectPublishedWaveform(const CKordraxCore& core, int count = 200)
{
    const std::unique_ptr<Velmor::Math::IFunction> read(core.GetOutputCurvesValues().GetValue(P::InputWaveform).Clone());
    const auto& published = dynamic_cast<const Velmor::Math::CFloatNearestCircularLUTFunction&>(*read);
    const auto& source = core.GetWaveform().GetFunction().GetTable();
    const auto& copy = published.GetFunction().GetTable();
    ASSERT_EQ(copy.GetCount(), count);
    EXPECT_EQ(std::vector<float>(copy.GetValues(), copy.GetValues() + count),
              std::vector<float>(source.GetValues(), source.GetValues() + count));
    EXPECT_EQ(published.GetCurrentIndex(), core.GetWaveform().GetCurrentIndex());
    EXPECT_EQ(published.GetLimit(), core.GetWaveform().GetLimit());
    EXPECT_EQ(published.GetOffset(), core.GetWaveform().GetOffset());
    EXPECT_EQ(copy.GetMin(), source.GetMin());
    EXPECT_EQ(copy.GetMax(), source.GetMax());
}

// A refresh copies only the values written since the last one into the published waveform; the
// copy must still equal the whole ring, whether few values were written, the ring wrapped, or
// more than its length passed between two refreshes.
TEST(CKordraxCore, PublishesTheWholeWaveformAfterAnyRunOfBlocks)
{
    CKordraxCore core(1);
    Init(core, 1000.0); // a ring of 200 values
    ReadCurve(core, P::InputWaveform);
    const std::vector<float> input = Sine(7.0, 1000.0, 2000, 0.9);
    std::size_t at = 0;
    for (const int length : {37, 150, 13, 199, 0, 200, 201, 450, 1, 256, 199, 2, 400})
    {
        SCOPED_TRACE(length);
        const std::vector<float> part(input.begin() + static_cast<std::ptrdiff_t>(at),
                                      input.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(length)));
        at = (at + static_cast<std::size_t>(length)) % 1000;
        (void)RunCore(core, part);
        core.UpdateOutputParams();
        core.UpdateOutputObjects();
        ExpectPublishedWaveform(core);
    }
}

// The published copy of the waveform exists only once a reader copied the curve, and the reader
// makes it: a refresh, on the audio thread, never allocates one. A reader that comes late gets
// the whole ring, written before it came, from the next refresh on; a ring made for a former
// sample rate is given back and replaced by one of the new count.
TEST(CKordraxCore, PublishesTheWaveformOnlyOnceAReaderMadeItsCopy)
{
    CKordraxCore core(1);
    Init(core, 1000.0); // a ring of 200 values
    const std::vector<float> input = Sine(9.0, 1000.0, 700, 0.7);
    const auto refresh = [&] {
        const Velmor::Testing::CAllocationCounter counter;
        core.UpdateOutputParams();
        core.UpdateOutputObjects();
        EXPECT_EQ(counter.GetCount(), 0);
    };
    const auto readCount = [&] {
        const std::unique_ptr<Velmor::Math::IFunction> read(
            core.GetOutputCurvesValues().GetValue(P::InputWaveform).Clone());
        return dynamic_cast<const Velmor::Math::CFloatNearestCircularLUTFunction&>(*read).GetCount();
    };
    for (int round = 0; round < 3; ++round)
    {
        (void)RunCore(core, input);
        refresh();
    }
    EXPECT_EQ(core.GetOutputCurvesValues().GetValue(P::InputWaveform).Evaluate(-0.1), 0.0);
    EXPECT_EQ(readCount(), 0); // the first read only offers the ring
    refresh();
    {
        SCOPED_TRACE("late reader");
        ExpectPublishedWaveform(core);
    }
    EXPECT_EQ(core.GetOutputCurvesValues().GetValue(P::InputWaveform).Evaluate(-0.1),
              core.GetWaveform().Evaluate(-0.1));
    (void)RunCore(core, std::vector<float>(input.begin(), input.begin() + 77));
    refresh();
    {
        SCOPED_TRACE("after more blocks");
        ExpectPublishedWaveform(core);
    }

    Init(core, 2000.0); // a ring of 400 values
    (void)RunCore(core, input);
    refresh(); // gives the ring of 200 back
    EXPECT_EQ(readCount(), 0);
    refresh();
    SCOPED_TRACE("new sample rate");
    ExpectPublishedWaveform(core, 400);
}

// A refresh brings the published histograms level with the counted ones only when those
// changed: the counts after a read, their emptying after the hold and a reset must each reach
// the display, and a refresh with nothing new leaves it as it was.
TEST(CKordraxCore, PublishesTheHistogramsAfterEveryChangeOfTheirBins)
{
    CKordraxCore core(1);
    Init(core, 1000.0); // a window of 200 values, counting for 2000 samples after a read
    const std::vector<float> input = Sine(50.0, 1000.0, 300, 0.8);
    const auto refreshAndCompare = [&](const char* moment, bool empty) {
        SCOPED_TRACE(moment);
        core.UpdateOutputParams();
        core.UpdateOutputObjects();
        for (const int curve : {P::InputValues, P::OutputValues})
        {
            const CKordraxCore::CHistogram& source =
                curve == P::InputValues ? core.GetInputHistogram() : core.GetOutputHistogram();
            EXPECT_EQ(SumOfBins(source) == 0.0f, empty);
            const float largest = source.GetLargestBin();
            const double scale = largest != 0.0f ? 1.0 / largest : 0.0;
            const float* bins = source.GetBins().GetTable().GetValues();
            const Velmor::Math::IFunction& shown = core.GetOutputCurvesValues().GetValue(curve);
            for (int b = 0; b < CKordraxCore::kHistogramBins; ++b)
                ASSERT_DOUBLE_EQ(shown.Evaluate(-1.0 + 2.0 * b / (CKordraxCore::kHistogramBins - 1)),
                                 static_cast<double>(bins[b]) * scale)
                    << "curve " << curve << ", bin " << b;
        }
    };
    refreshAndCompare("at the start", true);
    ReadCurve(core, P::InputValues);
    (void)RunCore(core, input);
    refreshAndCompare("counted after a read", false);
    refreshAndCompare("again, nothing new", false);
    // Refreshed before every block, so that only the block that empties them changes them.
    for (int i = 0; i < 100 && core.IsCountingHistograms(); ++i)
    {
        core.UpdateOutputParams();
        core.UpdateOutputObjects();
        (void)RunCore(core, std::vector<float>(50, 0.3f));
    }
    refreshAndCompare("emptied after the hold", true);
    ReadCurve(core, P::OutputValues);
    (void)RunCore(core, input);
    refreshAndCompare("counted after another read", false);
    core.Reset();
    refreshAndCompare("after a reset", true);
}

// The histograms are only for a display: they count from the block after a reader's copy until
// some time after the last one, then they are emptied; the sound is the same either way.
TEST(CKordraxCore, CountsHistogramsOnlyWhileTheyAreRead)
{
    CKordraxCore read(1), unread(1);
    Init(read, 1000.0); // a window of 200 values, counting for 2000 samples after a read
    Init(unread, 1000.0);
    const std::vector<float> input = Sine(50.0, 1000.0, 512);
    EXPECT_EQ(RunCore(read, input), RunCore(unread, input));
    EXPECT_EQ(SumOfBins(read.GetInputHistogram()), 0.0f);
    EXPECT_FALSE(read.IsCountingHistograms());

    for (const int curve : {P::InputValues, P::OutputValues})
    {
        SCOPED_TRACE(curve);
        ReadCurve(read, curve);
        EXPECT_EQ(RunCore(read, input), RunCore(unread, input));
        EXPECT_TRUE(read.IsCountingHistograms());
        EXPECT_EQ(SumOfBins(read.GetInputHistogram()), 200.0f);
        EXPECT_EQ(SumOfBins(read.GetOutputHistogram()), 200.0f);
        EXPECT_EQ(SumOfBins(unread.GetInputHistogram()), 0.0f);

        // 2048 more samples without a read: past the hold, emptied, without allocating.
        SBlock block(256);
        std::fill(block.in[0].begin(), block.in[0].end(), 0.5f);
        Velmor::Testing::CAllocationCounter counter;
        for (int b = 0; b < 8; ++b)
            read.Process(block.context);
        EXPECT_EQ(counter.GetCount(), 0);
        EXPECT_FALSE(read.IsCountingHistograms());
        EXPECT_EQ(SumOfBins(read.GetInputHistogram()), 0.0f);
        EXPECT_EQ(SumOfBins(read.GetOutputHistogram()), 0.0f);
    }

    // Reads that keep coming keep the count going, over a full window of the newest values.
    for (int round = 0; round < 4; ++round)
    {
        ReadCurve(read, P::InputValues);
        (void)RunCore(read, std::vector<float>(1024, 1.0f));
    }
    EXPECT_TRUE(read.IsCountingHistograms());
    EXPECT_EQ(read.GetInputHistogram().GetBins().GetTable().GetValues()[150], 200.0f);

    // A copy of the core goes on counting where its source stands.
    std::unique_ptr<IFilter> copy(read.Clone());
    EXPECT_TRUE(dynamic_cast<CKordraxCore&>(*copy).IsCountingHistograms());
}

TEST(CKordraxCore, MakesTheHistogramWindowsOnlyOnceARead)
{
    CKordraxCore read(1), unread(1);
    Init(read, 1000.0); // windows of 200 values
    Init(unread, 1000.0);
    const std::vector<float> input = Sine(50.0, 1000.0, 512);
    (void)RunCore(unread, input);
    ReadCurve(unread, P::Response);
    ReadCurve(unread, P::InputWaveform);
    (void)RunCore(unread, input);
    EXPECT_EQ(unread.GetInputHistogram().GetWindow(), 0);
    EXPECT_EQ(unread.GetOutputHistogram().GetWindow(), 0);

    // The block after the first read takes the reader's rings, allocating nothing.
    ReadCurve(read, P::OutputValues);
    SBlock block(256);
    std::fill(block.in[0].begin(), block.in[0].end(), 1.0f);
    {
        Velmor::Testing::CAllocationCounter counter;
        read.Process(block.context);
        EXPECT_EQ(counter.GetCount(), 0);
    }
    EXPECT_EQ(read.GetInputHistogram().GetWindow(), 200);
    EXPECT_EQ(read.GetOutputHistogram().GetWindow(), 200);
    EXPECT_EQ(SumOfBins(read.GetInputHistogram()), 200.0f);

    // Another rate: rings held are made anew by Init; a ring offered for the former rate is
    // left unused, and a copy of a core that counts has its rings from its own Init.
    Init(read, 2000.0);
    EXPECT_EQ(read.GetInputHistogram().GetWindow(), 400);
    ReadCurve(unread, P::InputValues);
    Init(unread, 2000.0);
    (void)RunCore(unread, input);
    EXPECT_EQ(unread.GetInputHistogram().GetWindow(), 400);
    EXPECT_EQ(SumOfBins(unread.GetInputHistogram()), 400.0f);
    std::unique_ptr<IFilter> copy(unread.Clone());
    Init(*copy, 1000.0);
    EXPECT_EQ(dynamic_cast<CKordraxCore&>(*copy).GetOutputHistogram().GetWindow(), 200);
}

// An editor redraws a curve when it is flagged: the transfer curves are flagged when they moved,
// the input's waveform and histograms at every refresh.
TEST(CKordraxCore, FlagsTheTransferCurvesOnlyWhenTheyMoved)
{
    CKordraxCore core(1);
    Init(core, 48000.0);
    auto& flags = core.GetOutputCurvesDirtyFlags();
    auto refresh = [&] {
        for (int i = 0; i < CKordraxCore::CurvesCount; ++i)
            flags.GetItem(i).ClearDirty();
        core.UpdateOutputParams();
        core.UpdateOutputObjects();
        return std::pair{flags.GetItem(CKordraxCore::Response).IsDirty(),
                         flags.GetItem(CKordraxCore::FullResponse).IsDirty()};
    };
    EXPECT_EQ(refresh(), std::pair(true, true)) << "the first refresh";
    (void)refresh(); // the shape mix reaches the published curve at the second refresh
    EXPECT_EQ(refresh(), std::pair(false, false)) << "nothing changed";
    EXPECT_TRUE(flags.GetItem(CKordraxCore::InputWaveform).IsDirty());

    Apply(core, With(core, {{P::XPlusDown, 0.3}, {P::YPlusDown, 0.6}}));
    (void)RunCore(core, std::vector<float>(256, 0.0f));
    EXPECT_EQ(refresh(), std::pair(true, true)) << "a knee moved";
    Apply(core, With(core, {{P::XPlusDown, 0.3}, {P::YPlusDown, 0.6}, {P::Drive, 4.0}}));
    (void)RunCore(core, std::vector<float>(256, 0.0f));
    EXPECT_EQ(refresh(), std::pair(false, true)) << "the drive scales the full curve only";
}

TEST(CKordraxCore, ShowsANewShapeMixAtTheSecondRefreshWhileSilent)
{
    CKordraxCore core(1);
    Init(core, 48000.0);
    core.UpdateOutputParams();
    Apply(core, With(core, {{P::ShapeMix, 40.0}}));
    core.UpdateOutputParams();
    EXPECT_NEAR(core.GetPrivateOutputParamsValues().GetValue(1), 100.0, 1e-9);
    core.UpdateOutputParams();
    EXPECT_NEAR(core.GetPrivateOutputParamsValues().GetValue(1), 40.0, 1e-9);
    EXPECT_NEAR(core.GetTransferFunction().GetShapeMix(), 0.4, 1e-12);
}

TEST(CKordraxCore, ACloneSoundsLikeItsSource)
{
    CKordraxCore core(1);
    Init(core, 48000.0);
    Apply(core, With(core, {{P::Drive, 4},
                            {P::ShiftAmount, 5},
                            {P::Oversample, 1},
                            {P::Decimation, 2},
                            {P::DynRange, 50},
                            {P::XPlusDown, 0.3},
                            {P::YPlusDown, 0.6}}));
    (void)RunCore(core, Sine(300.0, 48000.0, 1000));
    std::unique_ptr<IFilter> clone(core.Clone());
    const std::vector<float> next = Sine(700.0, 48000.0, 1000);
    EXPECT_EQ(RunCore(*clone, next), RunCore(core, next));
}

} // namespace

namespace
{

/** The largest distance of y from the span between a and b, sample by sample. */
double LargestDeviation(const std::vector<float>& y, const std::vector<float>& a, const std::vector<float>& b,
                        std::size_t from)
{
    double largest = 0.0;
    for (std::size_t n = from; n < y.size(); ++n)
    {
        const double low = std::min(a[n], b[n]);
        const double high = std::max(a[n], b[n]);
        largest = std::max({largest, low - y[n], y[n] - high});
    }
    return largest;
}

/** How much farther y moves in one sample than a and b do at the same place: a jump from one
    to the other shows here even when every sample is one of theirs. */
double LargestExtraStep(const std::vector<float>& y, const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (std::size_t n = 1; n < y.size(); ++n)
    {
        const double steady = std::max(std::fabs(a[n] - a[n - 1]), std::fabs(b[n] - b[n - 1]));
        largest = std::max(largest, std::fabs(y[n] - y[n - 1]) - steady);
    }
    return largest;
}

} // namespace

TEST(CKordraxCore, SwitchingOversamplingWhileAudioPlaysStaysBetweenBothSteadyStates)
{
    const struct
    {
        int from, to;
    } switches[] = {{0, 1}, {0, 2}, {1, 2}, {2, 1}, {2, 0}, {1, 0}};
    for (const double rate : {44100.0, 96000.0})
        for (const auto& s : switches)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << s.from << " -> " << s.to);
            CKordraxCore switched(1);
            CKordraxCore before(1);
            CKordraxCore after(1);
            const auto values = [&](int stages) {
                return With(switched, {{P::Oversample, stages}, {P::Drive, 4}, {P::Mix, 70}});
            };
            for (auto [core, stages] : {std::pair{&switched, s.from}, {&before, s.from}, {&after, s.to}})
            {
                Init(*core, rate);
                Apply(*core, values(stages));
            }
            // Two tones (997 and 3100 Hz at 44.1 kHz), the higher one where the paths' different
            // delays show most; the filters scale with the rate, so do the tones.
            std::vector<float> input = Sine(0.0226 * rate, rate, static_cast<int>(0.1 * rate), 0.4);
            const std::vector<float> high = Sine(0.0703 * rate, rate, static_cast<int>(0.1 * rate), 0.4);
            for (std::size_t n = 0; n < input.size(); ++n)
                input[n] += high[n];
            const std::size_t at = input.size() / 2 / 256 * 256;
            const std::vector<float> head(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(at));
            const std::vector<float> rest(input.begin() + static_cast<std::ptrdiff_t>(at), input.end());
            std::vector<float> output = RunCore(switched, head);
            Apply(switched, values(s.to));
            EXPECT_TRUE(switched.IsSwitchingOversampling());
            const std::vector<float> tail = RunCore(switched, rest);
            output.insert(output.end(), tail.begin(), tail.end());
            const std::vector<float> a = RunCore(before, input);
            const std::vector<float> b = RunCore(after, input);
            EXPECT_LT(LargestDeviation(output, a, b, 0), 1e-3) << "never outside both";
            EXPECT_LT(LargestExtraStep(output, a, b), 1e-2) << "no jump from one to the other";
            EXPECT_FALSE(switched.IsSwitchingOversampling());
            EXPECT_EQ(switched.GetOversamplingStages(), s.to);
            // Once the fade is over the new stage count sounds as if it had always been on.
            for (std::size_t n = output.size() - output.size() / 8; n < output.size(); ++n)
                ASSERT_NEAR(output[n], b[n], 1e-4) << n;
        }
}

// Every value and every per-sample increment reaches the core in its internal unit by its own
// law: percentages, milliseconds in samples, the envelope's shapes (a value from 1, an
// increment from 0), the shift in radians, the negative side's points negated, the rectifier,
// the drive's gain (a factor per sample for an increment). A value on another index's law, or a
// law left out, shows here, whatever the renders happen to move.
TEST(CKordraxCore, ConvertsEachValueAndIncrementByItsOwnLaw)
{
    const double rate = 48000.0;
    const auto expected = [&](int i, double v, bool increment) {
        switch (i)
        {
        case P::DynRange:
        case P::DynThreshold:
        case P::DynCeiling:
        case P::Smooth:
        case P::ShapeMix:
        case P::Mix: return v * 0.01;
        case P::DynAttack:
        case P::DynRelease: return v * (0.001 * rate);
        case P::DynAttackShape:
        case P::DynReleaseShape: return v * 0.01 + (increment ? 0.0 : 1.0);
        case P::ShiftFreq: return v * (2.0 * std::numbers::pi / rate);
        case P::XMinusDown:
        case P::YMinusDown:
        case P::XMinusUp:
        case P::YMinusUp:
        case P::YMinusMax: return -v;
        case P::Rectify: return v * -0.02;
        case P::Drive: return std::pow(10.0, (-6.0 * v) * 0.05);
        default: return v;
        }
    };
    CKordraxCore core(1);
    Init(core, rate);
    const auto& infos = core.GetInputParamsInfo();
    ASSERT_EQ(infos.GetCount(), P::ParamsCount);
    std::vector<double> from(P::ParamsCount), to(P::ParamsCount);
    for (int i = 0; i < P::ParamsCount; ++i)
    {
        const double low = infos.GetItem(i).GetMinValue(), high = infos.GetItem(i).GetMaxValue();
        from[static_cast<std::size_t>(i)] = low + 0.62 * (high - low);
        to[static_cast<std::size_t>(i)] = low + 0.27 * (high - low);
    }
    Apply(core, from);
    for (int i = 0; i < P::ParamsCount; ++i)
        EXPECT_EQ(core.GetInternalValues()[i], expected(i, from[static_cast<std::size_t>(i)], false)) << i;

    CFilterPropertiesVariations variations;
    variations.SetDefaults(core, 1);
    for (int i = 0; i < P::ParamsCount; ++i)
    {
        variations.GetCurrentSet().GetParams().SetValue(i, from[static_cast<std::size_t>(i)]);
        variations.GetNextSet().GetParams().SetValue(i, to[static_cast<std::size_t>(i)]);
        variations.GetNextSet().GetDirtyFlags(0).GetItem(i).SetDirty();
    }
    const int n = 64;
    variations.ComputeIncrements(n, nullptr);
    const auto& increments = variations.GetIncrements(0).GetItem(0);
    SBlock block(n);
    block.context.variations = &variations;
    core.Process(block.context);
    for (int i = 0; i < P::ParamsCount; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(increments.GetValue(i), 0.0);
        EXPECT_EQ(core.GetInternalSteps()[i], expected(i, increments.GetValue(i), true));
        // The block ends on the end values' own conversion.
        EXPECT_EQ(core.GetInternalValues()[i], expected(i, to[static_cast<std::size_t>(i)], false));
    }
    variations.ReleaseValues();
}
