/*
 * Tests the convolver module from outside: a response and eleven values go in through
 * SetInputParamsValues, a job prepares a set from them, a later Process call takes the set over,
 * and the audio is compared with a plain time-domain convolution or a hand-worked result. The
 * helpers mirror that path: NewResponse builds the audio data, Give hands it over, TakeNewSet
 * waits and lets an empty block take the set, RunBlocks drives the audio. The order counts,
 * because a set is prepared from whatever was given last, so tests settle the default set first.
 * Other tests move values block by block, run offline, or use a second thread to check fades,
 * locks and allocations.
 */
#include "Velmor/Audio/DSP/Filters/CConvolver.h"

#include "../Filters/ModuleHarness.h"
#include "BackgroundTestSupport.h"
#include "Platform/Convolver/TwoStageFFTConvolver.h"
#include "Support/AllocationCounter.h"
#include "Support/LockCounter.h"
#include "Velmor/Audio/DSP/AudioData/CAudioData.h"
#include "Velmor/Audio/DSP/AudioData/CAudioDataPropertyValue.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace Velmor::Audio::DSP::Filters
{
namespace
{

using Testing::SBlock;

// Indices into the value lists below and into the module's parameters, so the order must stay in
// step with both. Plain() has one entry for each of the eleven names.
enum
{
    Mix,
    Shift,
    Normalize,
    Gain,
    Reverse,
    Start,
    Length,
    FadeIn,
    FadeInRate,
    FadeOut,
    FadeOutRate
};

/** Values with normalisation off, so a response is used as given. */
std::vector<double> Plain()
{
    // Mix and Length stand at 100 and the rest at 0: the output is the response alone, over its
    // full length, with 0 dB gain, no shift and no fades.
    return {100.0, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 0.0, 0.0, 0.0, 0.0};
}

// Builds audio data with one channel per inner vector. The sample count is taken from the first
// channel, so the channels should be equally long. A list holding one empty vector gives a channel
// of zero samples, which several tests use as an empty response.
CAudioData* NewResponse(const std::vector<std::vector<float>>& channels, double sampleRate)
{
    auto* data = new CAudioData();
    data->SetChannelsCount(static_cast<int>(channels.size()));
    data->SetSampleRate(sampleRate);
    data->SetSamplesCount(static_cast<std::int64_t>(channels.empty() ? 0 : channels[0].size()));
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        const int n = static_cast<int>(channels[c].size());
        // Each channel gets its own heap buffer, which is handed to the stream and not freed here.
        // For an empty channel this is a valid zero-length array.
        auto* samples = new float[static_cast<std::size_t>(n)];
        std::copy(channels[c].begin(), channels[c].end(), samples);
        data->GetChannel(static_cast<int>(c)) = CAudioStream(samples, n, 0, 1, true);
    }
    return data;
}

/** Hands a response (taken over, may be null) and values to the module, as the model does. */
void Give(IFilter& convolver, CAudioData* response, const std::vector<double>& values)
{
    CFilterProperties properties;
    // Defaults go in first, so a shorter value list leaves the remaining parameters at their
    // defaults.
    properties.SetDefaults(convolver);
    for (std::size_t i = 0; i < values.size(); ++i)
        properties.GetParams().SetValue(static_cast<int>(i), values[i]);
    properties.SetCustomProperty(0, response != nullptr ? new CAudioDataPropertyValue(response, false) : nullptr);
    // The values are released right after this call, so whatever the module needs later it must
    // have secured by the time the call returns.
    convolver.SetInputParamsValues(properties);
    properties.ReleaseValues();
}

/** Waits for the prepared set and lets the next (empty) block take it. */
bool TakeNewSet(CConvolver& convolver)
{
    // A timeout returns false without processing anything, so the caller's ASSERT_TRUE reports it
    // as a set that never came.
    if (!Testing::WaitUntil([&] { return convolver.IsSetPending(); }))
        return false;
    // With zero samples the block moves no audio, so a set can be taken over before the first
    // audible sample. Tests that do this before running any audio then expect the new response
    // from sample 0, without a fade.
    SBlock block(1, 1, 0);
    block.context.samplesCount = 0;
    convolver.Process(block.context);
    return !convolver.IsSetPending();
}

/** Init, then takes the set prepared from the default values (an empty property: no response),
    so that the next set taken is the one prepared from the values given afterwards. */
bool InitAndSettle(CConvolver& convolver, double sampleRate, int blockSize)
{
    Testing::InitModule(convolver, sampleRate, blockSize);
    return TakeNewSet(convolver);
}

// Reference result, straight from the definition of convolution and cut to the length of the
// input. For x = {1, 2, 3} and h = {0.5, 0.25} it gives 0.5, then 1.0 + 0.25 = 1.25, then 1.5 +
// 0.5 = 2.0.
std::vector<float> Convolve(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<float> y(x.size(), 0.0f);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        // Summing in double keeps the rounding of the reference well below the tolerances the
        // tests allow. The k <= n limit treats the input before its first sample as zero.
        double sum = 0.0;
        for (std::size_t k = 0; k < h.size() && k <= n; ++k)
            sum += static_cast<double>(h[k]) * x[n - k];
        y[n] = static_cast<float>(sum);
    }
    return y;
}

// Noise between -1 and 1 that depends only on the seed and the length, so a failing test can be
// repeated with the same samples.
std::vector<float> Random(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(random);
    return v;
}

/** Runs channels of input through the module in blocks; the outputs per channel. Counts the
    allocations of the Process calls into allocations when given. Offline blocks when asked. */
std::vector<std::vector<float>> RunBlocks(IFilter& module, const std::vector<std::vector<float>>& input, int blockSize,
                                          std::int64_t* allocations = nullptr, bool offline = false)
{
    // The first channel sets the length of the run, so there must be at least one channel and the
    // others must be as long.
    const int channels = static_cast<int>(input.size());
    std::vector<std::vector<float>> output(input.size());
    SBlock block(channels, channels, blockSize);
    block.context.offline = offline;
    for (std::size_t start = 0; start < input[0].size(); start += static_cast<std::size_t>(blockSize))
    {
        // The last block may be short: 4000 samples in blocks of 128 make 31 full blocks and one
        // of 32.
        const int n = static_cast<int>(std::min<std::size_t>(blockSize, input[0].size() - start));
        for (int c = 0; c < channels; ++c)
            std::copy_n(input[c].begin() + static_cast<std::ptrdiff_t>(start), n, block.in[c].begin());
        block.context.samplesCount = n;
        // Counting starts after the input has been copied and is read before the output vectors
        // grow, so only the allocations of Process are added.
        const Velmor::Testing::CAllocationCounter counter;
        module.Process(block.context);
        if (allocations != nullptr)
            *allocations += counter.GetCount();
        for (int c = 0; c < channels; ++c)
            output[c].insert(output[c].end(), block.out[c].begin(), block.out[c].begin() + n);
    }
    return output;
}

// The size depends on both arguments. At a length of 100000, heads of 16, 64 and 512 give 2048,
// 4096 and 16384; at a head of 64, shortening the response from 100000 to 1000 brings the tail
// block down from 4096 to 512.
TEST(CConvolver, TailBlockSizeAndVariantFollowHeadAndLength)
{
    struct SCase
    {
        int head;
        int length;
        int tail;
    } cases[] = {{512, 100000, 16384}, {512, 40000, 16384}, {512, 10000, 4096}, {512, 5000, 4096}, {64, 100000, 4096},
                 {64, 1000, 512},      {16, 100000, 2048},  {16, 1000, 256},    {1, 1000, 32}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "head " << c.head << ", length " << c.length);
        EXPECT_EQ(CConvolver::GetTailBlockSize(c.head, c.length), c.tail);
    }
}

// Compares the module with the reference convolution for short and long responses, one and two
// channels, and a block size of 100 that is not a power of two.
TEST(CConvolver, OutputEqualsDirectConvolution)
{
    struct SCase
    {
        int channels;
        std::vector<int> responseLengths; // one per response channel
        int blockSize;
    } cases[] = {
        {1, {300}, 64},
        {2, {1000, 1000}, 128},
        {2, {500}, 100}, // a mono response serves both channels
        {1, {40000}, 256},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, response " << c.responseLengths[0]);
        CConvolver convolver(c.channels);
        ASSERT_TRUE(InitAndSettle(convolver, 44100.0, c.blockSize));
        std::vector<std::vector<float>> responses;
        for (std::size_t i = 0; i < c.responseLengths.size(); ++i)
        {
            // Each response channel has its own seed, as does each input channel below, so swapped
            // or mixed-up channels would show as a large error.
            auto h = Random(static_cast<std::size_t>(c.responseLengths[i]), 7u + static_cast<unsigned>(i));
            // Scaling the noise down keeps the sums near the size of the input even with thousands
            // of terms, which suits the absolute error limit below.
            for (float& x : h)
                x *= 0.05f;
            responses.push_back(h);
        }
        Give(convolver, NewResponse(responses, 44100.0), Plain());
        ASSERT_TRUE(TakeNewSet(convolver));
        std::vector<std::vector<float>> input;
        // The input is 4000 samples long, so of the 40000-sample response only the first 4000
        // samples can reach the compared output. The case still runs the partitioning chosen for a
        // long response.
        for (int ch = 0; ch < c.channels; ++ch)
            input.push_back(Random(4000, 100u + static_cast<unsigned>(ch)));
        const auto output = RunBlocks(convolver, input, c.blockSize);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            // The index is clamped to the last response: with one response and two channels,
            // channel 1 is compared with response 0 as well.
            const auto& h = responses[std::min<std::size_t>(static_cast<std::size_t>(ch), responses.size() - 1)];
            const auto expected = Convolve(input[static_cast<std::size_t>(ch)], h);
            double error = 0.0;
            for (std::size_t k = 0; k < expected.size(); ++k)
                error = std::max(error, std::fabs(static_cast<double>(output[ch][k] - expected[k])));
            EXPECT_LT(error, 2e-4) << "channel " << ch;
        }
    }
}

// A response of 9000 samples with blocks of 64 is long enough to need the background stage, and
// the result must still match the reference where the output of that stage is joined in.
TEST(CConvolver, LongResponseRunsItsTailInTheBackground)
{
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 64));
    auto h = Random(9000, 3u);
    for (float& x : h)
        x *= 0.01f;
    Give(convolver, NewResponse({h}, 44100.0), Plain());
    ASSERT_TRUE(TakeNewSet(convolver));
    // Checked first, because without a background stage the comparison below would pass without
    // testing what this case is for.
    ASSERT_TRUE(convolver.GetActiveSet()[0]->HasBackgroundStage());
    EXPECT_EQ(convolver.GetTailSize(), 9000);
    // The input is longer than the response, so from sample 8999 on the whole response, its far
    // end included, contributes to the output.
    const auto input = Random(12000, 5u);
    const auto output = RunBlocks(convolver, {input}, 64);
    const auto expected = Convolve(input, h);
    double error = 0.0;
    for (std::size_t k = 0; k < expected.size(); ++k)
        error = std::max(error, std::fabs(static_cast<double>(output[0][k] - expected[k])));
    EXPECT_LT(error, 2e-4);
}

// Sends an impulse through the module, so the output is the shaped response itself, and compares
// it with a shape computed by hand for each case.
TEST(CConvolver, ShapingReachesTheResponse)
{
    // A ramp response 1 … 100 (× 0.01), shaped, measured with an impulse.
    std::vector<float> ramp(100);
    for (int k = 0; k < 100; ++k)
        ramp[static_cast<std::size_t>(k)] = 0.01f * static_cast<float>(k + 1);
    // Starts from Plain() and overrides only the listed parameters, so each case shows the effect
    // of its own settings.
    auto values = [](std::initializer_list<std::pair<int, double>> changes) {
        std::vector<double> v = Plain();
        for (const auto& [index, value] : changes)
            v[static_cast<std::size_t>(index)] = value;
        return v;
    };
    // Lets a case build its expected response inside the table: the given function fills an empty
    // vector, which is then returned.
    auto expect = [&](auto shape) {
        std::vector<float> h;
        shape(h);
        return h;
    };
    // The first two cases fix the order of the steps. Start 50 % drops 50 of the 100 samples, and
    // length 50 % then keeps half of what is left, samples 50 to 74. Reversing comes before the
    // start cut: 10 % skips the last ten samples of the original, so the response begins with 0.90
    // and runs down to 0.01.
    struct SCase
    {
        const char* name;
        std::vector<double> values;
        std::vector<float> response;
    } cases[] = {
        {"start 50 %, length 50 %", values({{Start, 50.0}, {Length, 50.0}}),
         expect([&](auto& h) { h.assign(ramp.begin() + 50, ramp.begin() + 75); })},
        {"reverse, start 10 %", values({{Reverse, 1.0}, {Start, 10.0}}),
         expect([&](auto& h) { h.assign(ramp.rbegin() + 10, ramp.rend()); })},
        {"mix 0 %", values({{Mix, 0.0}}), {1.0f}},
        {"mix 50 %", values({{Mix, 50.0}}), expect([&](auto& h) {
             // At half mix the response is halved and the dry signal adds an impulse of 0.5 at
             // sample 0, so the first value is 0.005 + 0.5 = 0.505.
             h = ramp;
             for (float& x : h)
                 x *= 0.5f;
             h[0] += 0.5f;
         })},
        {"amplitude", values({{Normalize, 2.0}}), expect([&](auto& h) {
             // The ramp peaks at 1.0, so dividing by the peak leaves it unchanged.
             h = ramp;
             for (float& x : h)
                 x /= 1.0f;
         })},
        {"fade in 100 %", values({{FadeIn, 100.0}}), expect([&](auto& h) {
             // At rate 0 the fade is a fourth power of the position. Sample 0 becomes 0, and
             // sample 50 becomes 0.51 × 0.5^4, about 0.032.
             h = ramp;
             for (int k = 0; k < 100; ++k)
                 h[static_cast<std::size_t>(k)] *= static_cast<float>(std::pow(k / 100.0, 4.0));
         })},
        {"fade out 100 %, rate +100 %", values({{FadeOut, 100.0}, {FadeOutRate, 100.0}}), expect([&](auto& h) {
             // The same curve mirrored, with the exponent raised from 4 to 40 by the rate of +100
             // %. The last sample becomes 0, and sample 0 keeps a factor of 0.99^40, about 0.67.
             h = ramp;
             for (int k = 0; k < 100; ++k)
                 h[static_cast<std::size_t>(99 - k)] *= static_cast<float>(std::pow(k / 100.0, 40.0));
         })},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new module for each case, so no earlier response can fade into the measured one.
        CConvolver convolver(1);
        ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 128));
        Give(convolver, NewResponse({ramp}, 44100.0), c.values);
        ASSERT_TRUE(TakeNewSet(convolver));
        std::vector<float> impulse(128, 0.0f);
        impulse[0] = 1.0f;
        const auto output = RunBlocks(convolver, {impulse}, 128)[0];
        // The impulse block is 28 samples longer than the ramp, so this also checks that the
        // output is zero once the response has ended.
        for (std::size_t k = 0; k < output.size(); ++k)
            EXPECT_NEAR(output[k], k < c.response.size() ? c.response[k] : 0.0f, 2e-5) << "sample " << k;
    }
}

// Energy is the sum of squares, here 2² = 4, and the response is divided by that sum and not by
// its root: 2 / 4 = 0.5, where the root would give 1.0.
TEST(CConvolver, EnergyNormalisationAndLengthOutput)
{
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 128));
    std::vector<double> values = Plain();
    values[Normalize] = 1.0;
    Give(convolver, NewResponse({{2.0f, 0.0f, 0.0f, 0.0f}}, 44100.0), values);
    ASSERT_TRUE(TakeNewSet(convolver));
    std::vector<float> impulse(8, 0.0f);
    impulse[0] = 1.0f;
    EXPECT_NEAR(RunBlocks(convolver, {impulse}, 8)[0][0], 0.5f, 1e-6) << "energy 4 divides by 4";
    // The length output is polled because it reaches the output parameters only through
    // UpdateOutputParams, and it need not be there as soon as the set is taken.
    ASSERT_TRUE(Testing::WaitUntil([&] {
        convolver.UpdateOutputParams();
        return convolver.GetPrivateOutputParamsValues().GetValue(0) > 0.0;
    }));
    // The length is given in seconds: four samples at 44100 Hz.
    EXPECT_NEAR(convolver.GetPrivateOutputParamsValues().GetValue(0), 4.0 / 44100.0, 1e-9);
}

// A response stored at 48000 Hz must keep its duration at 44100 Hz: 4800 samples become 4410. With
// a shift of 1 it is resampled to 22050 Hz but still played at 44100 Hz, which leaves 2205
// samples, half the duration.
TEST(CConvolver, ResponseIsResampledToTheProcessingRateAndShift)
{
    struct SCase
    {
        double shift;
        double expectedRate;
    } cases[] = {{0.0, 44100.0}, {1.0, 22050.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.shift);
        CConvolver convolver(1);
        ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 128));
        std::vector<double> values = Plain();
        values[Shift] = c.shift;
        Give(convolver, NewResponse({std::vector<float>(4800, 0.01f)}, 48000.0), values);
        ASSERT_TRUE(TakeNewSet(convolver));
        ASSERT_TRUE(Testing::WaitUntil([&] {
            convolver.UpdateOutputParams();
            return convolver.GetPrivateOutputParamsValues().GetValue(0) > 0.0;
        }));
        // Turns the reported seconds back into samples at the processing rate. The margin of two
        // samples leaves room for rounding at the ends of the resampled response.
        const double samples = convolver.GetPrivateOutputParamsValues().GetValue(0) * 44100.0;
        EXPECT_NEAR(samples, 4800.0 * c.expectedRate / 48000.0, 2.0);
    }
}

TEST(CConvolver, NewResponseCrossFadesOver40Milliseconds)
{
    constexpr double fs = 44100.0;
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, fs, 256));
    Give(convolver, NewResponse({{1.0f}}, fs), Plain());
    ASSERT_TRUE(TakeNewSet(convolver));
    // Halve the response while a sine runs: the output must glide, not step.
    std::vector<double> values = Plain();
    // The decibel value of a factor of 0.5, about -6.02 dB.
    values[Gain] = 20.0 * std::log10(0.5);
    std::vector<float> sine(256 * 12);
    for (std::size_t k = 0; k < sine.size(); ++k)
        sine[k] = static_cast<float>(std::sin(0.01 * static_cast<double>(k)));
    // One block of audio runs through the first response, so the change that follows meets a
    // module already in use.
    RunBlocks(convolver, {std::vector<float>(sine.begin(), sine.begin() + 256)}, 256);
    Give(convolver, NewResponse({{1.0f}}, fs), values);
    // Only waits and does not take the set. The first block of the counted run does that, so the
    // take-over falls under the allocation count and sample 0 is the first sample of the fade.
    ASSERT_TRUE(Testing::WaitUntil([&] { return convolver.IsSetPending(); }));
    std::int64_t allocations = 0;
    const auto output = RunBlocks(convolver, {sine}, 256, &allocations)[0];
    EXPECT_EQ(allocations, 0) << "the audio thread allocates nothing while it fades";
    // The fade gains 25 / 44100 per sample and so takes 1764 samples, which is 40 ms. The sine has
    // 3072 samples, enough to see the end of the fade and the steady level after it.
    const float step = static_cast<float>(25.0 / fs);
    float g = 0.0f;
    for (std::size_t k = 0; k < output.size(); ++k)
    {
        // Both responses are a single sample, so the output is the input times a gain that falls
        // from 1 to 0.5. The gain is checked before g moves on: sample 0 is still entirely the old
        // response.
        ASSERT_NEAR(output[k], sine[k] * (1.0f - 0.5f * g), 1e-5) << "sample " << k;
        g = std::min(g + step, 1.0f);
    }
    EXPECT_FALSE(convolver.IsCrossFading());
}

// Values that move block after block wake the job only now and then; the values of the last
// moving block must still reach a response once they stop, with no further change to bring them.
TEST(CConvolver, TheLastOfValuesMovingEveryBlockReachesTheResponse)
{
    constexpr double fs = 44100.0;
    constexpr int kBlock = 32;
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, fs, kBlock));
    Give(convolver, NewResponse({{1.0f}}, fs), Plain());
    ASSERT_TRUE(TakeNewSet(convolver));
    // The gain that halves the signal. The moving blocks climb to it in equal steps, so any
    // earlier block's value would give a level above 0.5.
    const double target = 20.0 * std::log10(0.5);
    std::vector<double> values = Plain();
    Testing::CRamp ramp(convolver);
    // Standing on the values given, with nothing flagged: the response stays the one given.
    (void)ramp.To(values, kBlock);
    ramp.Commit();
    SBlock block(1, 1, kBlock);
    constexpr int kMoving = 61; // not a whole number of wake intervals
    // Each round asks for the block's ramp, processes it and then commits it, so the next ramp
    // starts where this one ended. At b = 61 the gain reaches the target exactly.
    for (int b = 1; b <= kMoving; ++b)
    {
        values[Gain] = target * b / kMoving;
        block.context.variations = &ramp.To(values, kBlock);
        convolver.Process(block.context);
        ramp.Commit();
        // At the pace of a host: a job woken by an earlier block is over before the last one.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // From here on the blocks bring no change, so the last values can reach a response only if the
    // module still remembers that they are waiting.
    block.context.variations = nullptr;
    std::vector<float> impulse(kBlock, 0.0f);
    impulse[0] = 1.0f;
    float heard = 0.0f;
    // Each try runs 4096 silent samples, more than the 1764 of a fade, and then an impulse. The
    // response is one sample long, so the first output sample is the gain now in force.
    EXPECT_TRUE(Testing::WaitUntil([&] {
        (void)RunBlocks(convolver, {std::vector<float>(4096, 0.0f)}, kBlock); // takes sets, ends fades
        heard = RunBlocks(convolver, {impulse}, kBlock)[0][0];
        return std::fabs(heard - 0.5f) < 1e-4f;
    })) << "heard " << heard;
}

// Live blocks whose values move block after block, the take-over of the set the last of them
// brought, its fade and the publication of its curves take no lock and allocate nothing: the
// job's locks are only tried, and what finds one held waits for a later block.
TEST(CConvolver, LiveBlocksOfMovingValuesUpToTheirResponseTakeNoLockAndAllocateNothing)
{
    constexpr double fs = 48000.0;
    constexpr int kBlock = 64;
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, fs, kBlock));
    Give(convolver, NewResponse({{1.0f}}, fs), Plain());
    ASSERT_TRUE(TakeNewSet(convolver));
    const double target = 20.0 * std::log10(0.5);
    std::vector<double> values = Plain();
    Testing::CRamp ramp(convolver);
    (void)ramp.To(values, kBlock);
    ramp.Commit();
    SBlock block(1, 1, kBlock);
    std::int64_t locks = 0;
    std::int64_t allocations = 0;
    // A block as the plug-in runs it, its outputs published from the same thread.
    const auto process = [&] {
        // The counters live only inside this function, so the ramp's own work and the sleeps
        // between blocks are not counted.
        const Velmor::Testing::CLockCounter lockCounter;
        const Velmor::Testing::CAllocationCounter allocationCounter;
        convolver.Process(block.context);
        // Publishing the curves is counted together with the audio, since it too meets data the
        // job writes.
        convolver.UpdateOutputObjects();
        locks += lockCounter.GetCount();
        allocations += allocationCounter.GetCount();
    };
    constexpr int kMoving = 40;
    for (int b = 1; b <= kMoving; ++b)
    {
        values[Gain] = target * b / kMoving;
        block.context.variations = &ramp.To(values, kBlock);
        process();
        ramp.Commit();
        // The pause gives the job time to run between blocks, so the blocks meet it at work as
        // well as idle.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    block.context.variations = nullptr;
    float heard = 0.0f;
    // Each round is 64 silent blocks, 4096 samples against the 1920 of a 40 ms fade at 48000 Hz,
    // followed by an impulse block that reads the gain. The limit of 2000 rounds ends the test if
    // the last values never arrive.
    for (int round = 0; round < 2000 && std::fabs(heard - 0.5f) >= 1e-4f; ++round)
    {
        // Clears the impulse left by the round before, which would otherwise sound again in every
        // block.
        std::fill(block.in[0].begin(), block.in[0].end(), 0.0f);
        for (int b = 0; b < 64; ++b) // takes sets, ends fades
            process();
        block.in[0][0] = 1.0f;
        process();
        heard = block.out[0][0];
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The two counts mean something only if the new response was really taken, so the level is
    // checked along with them.
    EXPECT_NEAR(heard, 0.5f, 1e-4f);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(allocations, 0);
}

// Without a response, values that move make no new set: no fade, no curves to pick up, the audio
// passing as it is; a response given afterwards is still prepared, with the values then in force.
TEST(CConvolver, ValuesMovingWithoutAResponseHandNothingOverAndAResponseStillComes)
{
    constexpr double fs = 48000.0;
    constexpr int kBlock = 64;
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, fs, kBlock));
    // One channel with no samples: the property is set, but there is nothing to convolve with.
    Give(convolver, NewResponse({{}}, fs), Plain());
    ASSERT_TRUE(TakeNewSet(convolver));
    std::vector<double> values = Plain();
    Testing::CRamp ramp(convolver);
    (void)ramp.To(values, kBlock);
    ramp.Commit();
    SBlock block(1, 1, kBlock);
    std::int64_t allocations = 0;
    constexpr int kMoving = 60;
    // Sixty blocks with moving values, then eight without changes, so a late hand-over after the
    // movement would be noticed too.
    for (int b = 0; b < kMoving + 8; ++b)
    {
        const bool moving = b < kMoving;
        if (moving)
        {
            // The last moving block ends at a gain of -6 dB and a mix of 41 %. These are the
            // values the response at the end must pick up.
            values[Gain] = -6.0 * (b + 1) / kMoving;
            values[Mix] = 100.0 - b;
        }
        block.context.variations = moving ? &ramp.To(values, kBlock) : nullptr;
        // Fresh noise in each block, so output left over from an earlier block could not pass for
        // this one.
        const auto input = Random(kBlock, 20u + static_cast<unsigned>(b));
        std::copy(input.begin(), input.end(), block.in[0].begin());
        const Velmor::Testing::CAllocationCounter counter;
        convolver.Process(block.context);
        allocations += counter.GetCount();
        if (moving)
            ramp.Commit();
        // Exact equality: without a response neither the mix nor the gain may touch a sample.
        ASSERT_EQ(block.out[0], input) << "block " << b;
        ASSERT_FALSE(convolver.IsCrossFading()) << "block " << b;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(allocations, 0);
    // Time for a job that is still running to finish, so that finding no pending set afterwards is
    // not just a matter of asking too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(convolver.IsSetPending());

    // The response alone, no value flagged: it takes the values the blocks left.
    CFilterProperties properties;
    properties.SetDefaults(convolver);
    properties.SetCustomProperty(0, new CAudioDataPropertyValue(NewResponse({{1.0f}}, fs), false));
    // The properties hold default values here. Clearing their flags marks them as unchanged, so
    // the module must keep the gain and mix the moving blocks ended with.
    for (int i = 0; i < properties.GetDirtyFlags(0).GetCount(); ++i)
        properties.GetDirtyFlags(0).GetItem(i).ClearDirty();
    convolver.SetInputParamsValues(properties);
    properties.ReleaseValues();
    ASSERT_TRUE(TakeNewSet(convolver));
    (void)RunBlocks(convolver, {std::vector<float>(4096, 0.0f)}, kBlock); // past the fade
    std::vector<float> impulse(kBlock, 0.0f);
    impulse[0] = 1.0f;
    // The gain applies to the response only and not to the dry part: 0.501 × 0.41 + 0.59, about
    // 0.795.
    const double mix = values[Mix] / 100.0;
    EXPECT_NEAR(RunBlocks(convolver, {impulse}, kBlock)[0][0], std::pow(10.0, values[Gain] / 20.0) * mix + (1.0 - mix),
                1e-4);
}

// An export renders a response from the block that brought it, and the same on every run: an
// offline block waits for the preparation its values asked for.
TEST(CConvolver, OfflineBlocksWaitForTheResponseTheirValuesBrought)
{
    constexpr int kBlock = 256;
    auto first = Random(3000, 11u);
    auto second = Random(2000, 12u);
    for (float& x : first)
        x *= 0.02f;
    for (float& x : second)
        x *= 0.03f;
    // Twelve blocks of input: four run with the first response and eight after the second has been
    // given.
    const auto input = Random(12 * kBlock, 13u);
    const std::vector<float> opening(input.begin(), input.begin() + 4 * kBlock);
    const std::vector<float> rest(input.begin() + 4 * kBlock, input.end());

    const auto render = [&] {
        CConvolver convolver(1);
        // Unlike the live tests, this one neither settles the default set nor waits for the
        // response. The first offline block has to wait for it by itself.
        Testing::InitModule(convolver, 48000.0, kBlock);
        Give(convolver, NewResponse({first}, 48000.0), Plain());
        std::vector<float> output = RunBlocks(convolver, {opening}, kBlock, nullptr, true)[0];
        // A new response between blocks, as a host's state brings it: taken by the next block.
        Give(convolver, NewResponse({second}, 48000.0), Plain());
        const std::vector<float> more = RunBlocks(convolver, {rest}, kBlock, nullptr, true)[0];
        output.insert(output.end(), more.begin(), more.end());
        return output;
    };
    const std::vector<float> once = render();
    // Only the opening has a simple reference, since after it the second response comes in. The
    // loop therefore stops at the 1024 samples of the opening.
    const std::vector<float> expected = Convolve(opening, first);
    double error = 0.0;
    for (std::size_t k = 0; k < expected.size(); ++k)
        error = std::max(error, std::fabs(static_cast<double>(once[k] - expected[k])));
    EXPECT_LT(error, 2e-4) << "the response from the first sample on";
    // The comparison is exact and covers the part with the second response too. If the block that
    // takes the response depended on thread timing, the two renders would differ.
    EXPECT_EQ(render(), once) << "a second render is the same";
}

// Without a response the samples pass unchanged, the waveform curve is 0, the spectrum curve is 1
// and there is no tail.
TEST(CConvolver, WithoutResponseAudioPassesAndCurvesAreConstant)
{
    CConvolver convolver(2);
    ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 64));
    const auto input = Random(64, 1u);
    const auto output = RunBlocks(convolver, {input, input}, 64);
    EXPECT_EQ(output[0], input);
    EXPECT_EQ(output[1], input);
    EXPECT_EQ(convolver.GetOutputCurvesValues().GetValue(0).Evaluate(0.3), 0.0);
    EXPECT_EQ(convolver.GetOutputCurvesValues().GetValue(1).Evaluate(1000.0), 1.0);
    EXPECT_EQ(convolver.GetTailSize(), 0);
}

TEST(CConvolver, WithoutResponseInPlaceBlocksKeepTheirSamplesAndAResponseStillFadesIn)
{
    constexpr double fs = 44100.0;
    constexpr int n = 64;
    CConvolver convolver(2);
    ASSERT_TRUE(InitAndSettle(convolver, fs, n));
    const auto input = Random(n, 2u);
    std::vector<float> left = input;
    std::vector<float> right = input;
    // The streams point straight at left and right, so using them for input and output makes the
    // module work in place. The two stream vectors are separate objects over the same streams,
    // which means that comparing the vectors alone would not reveal that the samples are shared.
    CAudioStream streams[2] = {CAudioStream(left.data(), n), CAudioStream(right.data(), n)};
    CAudioStreams shared(2, streams);
    CAudioStreams sameStreams(2, streams);
    CProcessContext context;
    context.samplesCount = n;
    // One vector both ways, then two vectors over the same streams.
    for (CAudioStreams* outputs : {&shared, &sameStreams})
    {
        context.inputs = &shared;
        context.outputs = outputs;
        convolver.Process(context);
        EXPECT_EQ(left, input);
        EXPECT_EQ(right, input);
        EXPECT_FALSE(streams[0].IsSilent());
    }

    // Separate streams: a silent input makes a silent output.
    SBlock block(2, 2, n);
    // The output starts at 1.0, so the zeros expected below must have been written by the module.
    for (auto& channel : block.out)
        std::fill(channel.begin(), channel.end(), 1.0f);
    block.inStreams[0].SetSilent(true);
    convolver.Process(block.context);
    EXPECT_TRUE(block.outStreams[0].IsSilent());
    EXPECT_EQ(block.out[0], std::vector<float>(n, 0.0f));
    // Silence is handled per channel: the second input is not marked, and it is still copied.
    EXPECT_EQ(block.out[1], block.in[1]);

    // A response taken in place fades in from the plain signal over 40 ms.
    std::vector<double> values = Plain();
    values[Gain] = 20.0 * std::log10(0.5);
    Give(convolver, NewResponse({{1.0f}, {1.0f}}, fs), values);
    // Leaves the set pending, so the first in-place block below takes it and the fade starts at
    // its first sample.
    ASSERT_TRUE(Testing::WaitUntil([&] { return convolver.IsSetPending(); }));
    const float step = static_cast<float>(25.0 / fs);
    float g = 0.0f;
    context.inputs = &shared;
    context.outputs = &shared;
    // Forty blocks of 64 are 2560 samples, more than the 1764 of the fade.
    for (int b = 0; b < 40; ++b)
    {
        // Processing in place overwrites the input, so each block is filled again and x keeps the
        // plain signal for the comparison.
        std::vector<float> x = Random(n, 10u + static_cast<unsigned>(b));
        left = x;
        right = x;
        convolver.Process(context);
        for (int k = 0; k < n; ++k)
        {
            const float expected = x[static_cast<std::size_t>(k)] * (1.0f - 0.5f * g);
            ASSERT_NEAR(left[static_cast<std::size_t>(k)], expected, 1e-5) << "block " << b << " sample " << k;
            ASSERT_NEAR(right[static_cast<std::size_t>(k)], expected, 1e-5) << "block " << b << " sample " << k;
            g = std::min(g + step, 1.0f);
        }
    }
    EXPECT_FALSE(convolver.IsCrossFading());
    // The response is one sample long, and so is the tail.
    EXPECT_EQ(convolver.GetTailSize(), 1);
}

TEST(CConvolver, AnEmptyResponseMeansNoConvolutionAtEveryRate)
{
    // The rates lie below, at and above the 48000 Hz of the stored data, so resampling an empty
    // response is tried in both directions and must still give an empty one.
    for (const double rate : {8000.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (const bool autoResample : {true, false})
        {
            SCOPED_TRACE(testing::Message() << rate << (autoResample ? " resampled" : " as stored"));
            CConvolver convolver(1);
            ASSERT_TRUE(InitAndSettle(convolver, rate, 64));
            // As a state brings it: the property follows the host rate when it resamples.
            auto* property = new CAudioDataPropertyValue(NewResponse({{}}, 48000.0), autoResample);
            if (autoResample)
                property->SetSampleRate(rate);
            // Does the steps of Give by hand, because Give creates its property without
            // resampling.
            CFilterProperties properties;
            properties.SetDefaults(convolver);
            properties.SetCustomProperty(0, property);
            convolver.SetInputParamsValues(properties);
            properties.ReleaseValues();
            ASSERT_TRUE(TakeNewSet(convolver));
            const auto input = Random(640, 3u);
            EXPECT_EQ(RunBlocks(convolver, {input}, 64)[0], input);
            EXPECT_EQ(convolver.GetTailSize(), 0);
        }
}

TEST(CConvolver, AResponseWithASampleThatIsNotFiniteIsRefusedAndTheOneInUseStays)
{
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, 48000.0, 64));
    // The response that must stay in use. It has two samples, so the check below sees more than a
    // change of gain.
    Give(convolver, NewResponse({{0.5f, 0.25f}}, 48000.0), Plain());
    ASSERT_TRUE(TakeNewSet(convolver));
    Give(convolver, NewResponse({{0.5f, std::numeric_limits<float>::quiet_NaN(), 1.0f}}, 48000.0), Plain());
    // Nothing is handed over: a later response still is, so the refused one must be done by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(convolver.IsSetPending());
    const auto input = Random(640, 4u);
    const auto output = RunBlocks(convolver, {input}, 64)[0];
    // The output must still be 0.5 times the current sample plus 0.25 times the one before,
    // continuing through all ten blocks.
    const auto expected = Convolve(input, {0.5f, 0.25f});
    for (std::size_t n = 0; n < output.size(); ++n)
        ASSERT_NEAR(output[n], expected[n], 1e-5) << n;
    // A refusal must not block the way: the next valid response is prepared and taken as usual.
    Give(convolver, NewResponse({{1.0f}}, 48000.0), Plain());
    EXPECT_TRUE(TakeNewSet(convolver));
}

TEST(CConvolver, CurvesShowWaveformAndSpectrum)
{
    CConvolver convolver(1);
    ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 64));
    std::vector<double> values = Plain();
    // With the mix at 0 the 1000 samples of the response drop out and only the dry impulse
    // remains, which makes both curves known exactly.
    values[Mix] = 0.0;
    Give(convolver, NewResponse({std::vector<float>(1000, 0.01f)}, 44100.0), values);
    ASSERT_TRUE(TakeNewSet(convolver));
    // The set and its curves are handed over by separate steps of the background run: wait for the
    // waveform of this response, not just for any published curve.
    ASSERT_TRUE(Testing::WaitUntil([&] {
        convolver.UpdateOutputObjects();
        return convolver.GetOutputCurvesDirtyFlags().GetItem(1).IsDirty() &&
               std::abs(convolver.GetOutputCurvesValues().GetValue(0).Evaluate(0.0) - 1.0) <= 1e-6;
    }));
    // Only the dry impulse is left: a flat spectrum of 1 and a waveform starting at 1.
    for (double f : {0.0, 1000.0, 10000.0, 21000.0})
        EXPECT_NEAR(convolver.GetOutputCurvesValues().GetValue(1).Evaluate(f), 1.0, 1e-6) << f;
    EXPECT_NEAR(convolver.GetOutputCurvesValues().GetValue(0).Evaluate(0.0), 1.0, 1e-6);
}

// The job keeps its spectrum transform from run to run: a spectrum made after others, shorter or
// longer, is the one a fresh module makes of the same response.
TEST(CConvolver, ASpectrumAfterOtherResponsesIsTheOneAFreshModuleMakes)
{
    constexpr double fs = 44100.0;
    // Gives a response, waits until its curves are published and returns its spectrum, read every
    // 37 Hz up to just below half the sampling rate.
    const auto spectrum = [&](CConvolver& convolver, const std::vector<float>& response) {
        Give(convolver, NewResponse({response}, fs), Plain());
        EXPECT_TRUE(TakeNewSet(convolver));
        // The curves follow the set: wait for this response's waveform, then read its spectrum.
        EXPECT_TRUE(Testing::WaitUntil([&] {
            convolver.UpdateOutputObjects();
            // A response is recognised by its first sample alone, so two responses given to the
            // same module must begin with different values.
            return convolver.GetOutputCurvesValues().GetValue(0).Evaluate(0.0) == response[0];
        }));
        std::vector<double> values;
        for (double f = 0.0; f <= 22000.0; f += 37.0)
            values.push_back(convolver.GetOutputCurvesValues().GetValue(1).Evaluate(f));
        return values;
    };
    // The second response is shorter in the first two cases and longer in the third, so anything
    // left from the first run would show in either direction.
    struct SCase
    {
        int before;
        int length;
    } cases[] = {{1000, 900}, {3000, 900}, {900, 5000}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.length);
        auto first = Random(static_cast<std::size_t>(c.before), 31u);
        auto second = Random(static_cast<std::size_t>(c.length), 32u);
        // Fixed first samples that differ, as the wait in the function above requires. With plain
        // noise the waveform check would have no value chosen to be distinct.
        first[0] = 0.5f;
        second[0] = 0.25f;
        CConvolver used(1);
        ASSERT_TRUE(InitAndSettle(used, fs, 64));
        (void)spectrum(used, first);
        CConvolver fresh(1);
        ASSERT_TRUE(InitAndSettle(fresh, fs, 64));
        // The values are compared exactly: a transform used before must give the same numbers as a
        // new one, not just close ones.
        EXPECT_EQ(spectrum(used, second), spectrum(fresh, second));
    }
}

TEST(CConvolver, SteadyProcessingAllocatesNothing)
{
    CConvolver convolver(2);
    ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 256));
    Give(convolver, NewResponse({Random(50000, 2u)}, 44100.0), Plain());
    ASSERT_TRUE(TakeNewSet(convolver));
    SBlock block(2, 2, 256);
    // Created after the module and the block are set up, so it counts only the 300 calls. They
    // cover 76800 samples, more than the 50000 of the response, which brings every part of it into
    // play.
    Velmor::Testing::CAllocationCounter counter;
    for (int i = 0; i < 300; ++i)
        convolver.Process(block.context);
    EXPECT_EQ(counter.GetCount(), 0);
}

TEST(CConvolver, ValuesAndResponsesCrossThreadsWhileAudioRuns)
{
    // The audio side keeps its own set of values holding the response while the preparation
    // shares it and the model side shows curves over it.
    CConvolver convolver(2);
    ASSERT_TRUE(InitAndSettle(convolver, 44100.0, 64));
    // Atomic, because the audio thread sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread audio([&] {
        CFilterProperties properties;
        properties.SetDefaults(convolver);
        SBlock block(2, 2, 64);
        for (int i = 0; i < 300; ++i)
        {
            // Every 20th block brings a new gain and a new response, 15 times in all. The gain
            // alternates between 0 and -5 dB, since i % 40 is either 0 or 20 here.
            if (i % 20 == 0)
            {
                properties.GetParams().SetValue(Gain, -(i % 40) * 0.25);
                // The flag marks the gain as changed for the call below. It is cleared again
                // afterwards, so each hand-over reports only its own changes.
                properties.GetDirtyFlags(0).GetItem(Gain).SetDirty();
                properties.SetCustomProperty(
                    0,
                    new CAudioDataPropertyValue(NewResponse({Random(3000, static_cast<unsigned>(i))}, 44100.0), false));
                convolver.SetInputParamsValues(properties);
                properties.ClearDirtyFlags();
            }
            convolver.Process(block.context);
        }
        // The audio side lets go of its values before it reports that it is done, while the module
        // may still hold the last response.
        properties.ReleaseValues();
        done = true;
    });
    double sum = 0.0;
    while (!done)
    {
        // Runs alongside the audio thread: curves and output values are fetched and read while the
        // responses behind them are being replaced.
        convolver.UpdateOutputObjects();
        convolver.UpdateOutputParams();
        sum += convolver.GetOutputCurvesValues().GetValue(0).Evaluate(0.5);
    }
    // The thread uses the module by reference, so it must have ended before the module is
    // destroyed.
    audio.join();
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
} // namespace Velmor::Audio::DSP::Filters
