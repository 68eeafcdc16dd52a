/*
 * Checks a two-stage convolver against a plain sum of products worked out in double precision.
 * Seeded noise serves as signal and response; the signal is pushed through in place in calls of
 * random length, and the largest deviation from the reference decides. The first test runs each
 * case twice, once with the class as it is and once with its tail work moved to a thread through
 * two overridden hooks. The later tests cover refused or empty set-ups, clearing the history, and
 * carrying a half-processed stream over to a copy.
 */
#include "Platform/Convolver/TwoStageFFTConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace Velmor::Platform::Convolver
{
namespace
{
// The same seed gives the same samples in every run, so a failing case can be repeated. Callers
// use different seeds for response and signal to keep the two unrelated.
std::vector<float> Random(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = value(random);
    return x;
}

// The response is read every `stride` samples, as from an interleaved channel.
std::vector<double> DirectConvolution(const std::vector<float>& x, const std::vector<float>& response, int length,
                                      int stride)
{
    // Summing in double keeps the reference's own rounding far below the 2e-4 that ExpectClose
    // allows.
    std::vector<double> y(x.size(), 0.0);
    // Samples before the start count as zero, which is why k stops at i. With length 3 and stride
    // 2, y[1] = x[1] * response[0] + x[0] * response[2]; the k = 2 term would need x[-1].
    for (size_t i = 0; i < x.size(); ++i)
        for (int k = 0; k < length && static_cast<size_t>(k) <= i; ++k)
            y[i] += double(x[i - static_cast<size_t>(k)]) * response[static_cast<size_t>(k * stride)];
    return y;
}

// Runs the input through in calls of varying lengths, in place.
std::vector<float> RunInPlace(TwoStageFFTConvolver& convolver, std::vector<float> signal, unsigned seed, int maxCall)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> callLength(1, maxCall);
    for (size_t done = 0; done < signal.size();)
    {
        // The draw is at least 1, so the loop advances, and it is cut to what is left, so the last
        // call ends exactly at the end of the signal.
        const int n = std::min<int>(callLength(random), static_cast<int>(signal.size() - done));
        convolver.Process(signal.data() + done, signal.data() + done, n);
        done += static_cast<size_t>(n);
    }
    return signal;
}

// Only the largest deviation is reported, giving one message per run instead of one per sample.
// The size check has to come first because the loop indexes both vectors by the length of
// `actual`; when it fails, it leaves this function but not the calling test.
void ExpectClose(const std::vector<float>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    double worst = 0.0;
    size_t at = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > worst)
        {
            worst = std::abs(actual[i] - expected[i]);
            at = i;
        }
    EXPECT_LT(worst, 2e-4) << "at sample " << at;
}

// Tail work on a thread of its own, joined by the wait hook, as a worker pool would run it.
class CThreadedConvolver final : public TwoStageFFTConvolver
{
public:
    // The wait must happen in this destructor: once the base destructor runs, this override and
    // mWorker are gone. Destroying a thread that is still joinable would also end the process.
    ~CThreadedConvolver() override { WaitForBackgroundProcessing(); }
    int started = 0;

protected:
    void StartBackgroundProcessing() noexcept override
    {
        ++started;
        // Assigning to a thread that is still joinable ends the process, so a wait has to come
        // between two starts.
        mWorker = std::thread([this] { DoBackgroundProcessing(); });
    }
    void WaitForBackgroundProcessing() noexcept override
    {
        // False before the first start and after a join, so waiting with nothing running, or twice
        // in a row, does nothing.
        if (mWorker.joinable())
            mWorker.join();
    }

private:
    std::thread mWorker;
};
} // namespace

TEST(TwoStageFFTConvolver, EqualsDirectConvolutionForAnyPartitioningAndCallLength)
{
    const struct
    {
        int head, tail, length, stride, maxCall;
    } cases[] = {
        {64, 512, 100, 1, 64},                                // head only, shorter than one head block
        {64, 512, 1024, 1, 200},                              // exactly two tail blocks: no background stage
        {64, 512, 1025, 2, 37},                               // one sample of background stage, interleaved response
        {16, 256, 3000, 1, 1},                                // sample by sample
        {512, 1024, 5000, 3, 1500}, {64, 128, 4097, 1, 4096}, // calls longer than a tail block
        {100, 300, 2000, 1, 333},                             // sizes that are not powers of two
        {32, 32, 700, 1, 50},                                 // head and tail blocks alike
        {100, 1000, 5000, 1, 777}, // a middle part with a partial last block, calls across all boundaries
        {64, 4096, 9000, 1, 64},   // the convolver module's blocks for a head of 64
    };
    // Raised twice per case, so the first case has its response from seed 2 and its signal from
    // seed 3. The value left then also draws the call lengths, the same for the plain and the
    // threaded run.
    unsigned seed = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "head " << c.head << " tail " << c.tail << " length " << c.length
                                        << " stride " << c.stride << " call " << c.maxCall);
        // The highest index read is (length - 1) * stride, so this size is enough: 1025 samples at
        // stride 2 allocate 2050 and read up to index 2048.
        const auto response = Random(static_cast<size_t>(c.length * c.stride), ++seed);
        // Longer than the response by more than three tail blocks, so the full response is in use
        // and several tail blocks complete. The first case gives 100 + 1536 + 77 = 1713 samples.
        const auto signal = Random(static_cast<size_t>(c.length + 3 * c.tail + 77), ++seed);
        const auto expected = DirectConvolution(signal, response, c.length, c.stride);

        TwoStageFFTConvolver plain;
        ASSERT_TRUE(plain.Init(c.head, c.tail, response.data(), c.length, c.stride));
        EXPECT_EQ(plain.GetResponseLength(), c.length);
        // The limit is strict: with a tail block of 512, a length of 1024 has no background stage
        // and 1025 has one.
        EXPECT_EQ(plain.HasBackgroundStage(), c.length > 2 * c.tail);
        ExpectClose(RunInPlace(plain, signal, seed, c.maxCall), expected);

        CThreadedConvolver threaded;
        ASSERT_TRUE(threaded.Init(c.head, c.tail, response.data(), c.length, c.stride));
        ExpectClose(RunInPlace(threaded, signal, seed, c.maxCall), expected);
        // The signal is longer than three tail blocks in every case, so the second condition holds
        // and the response length alone decides whether the hook must have been called.
        EXPECT_EQ(threaded.started > 0, c.length > 2 * c.tail && signal.size() >= size_t(c.tail));
    }
}

TEST(TwoStageFFTConvolver, EmptyResponseOrBadBlockSizesGiveSilence)
{
    const std::vector<float> response = {1.0f, 0.5f};
    const struct
    {
        int head, tail, length;
        bool accepted;
    } cases[] = {{64, 256, 0, true}, {0, 256, 2, false}, {64, 0, 2, false}, {-1, -1, 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.head << " " << c.tail << " " << c.length);
        TwoStageFFTConvolver convolver;
        EXPECT_EQ(convolver.Init(c.head, c.tail, response.data(), c.length, 1), c.accepted);
        // Filled with ones so that output left unwritten would fail. In the accepted case, 300
        // samples also run past both the head block of 64 and the tail block of 256.
        std::vector<float> block(300, 1.0f);
        convolver.Process(block.data(), block.data(), static_cast<int>(block.size()));
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; }));
    }
}

TEST(TwoStageFFTConvolver, ResetClearsHistoryAndKeepsResponse)
{
    const auto response = Random(2000, 7);
    const auto signal = Random(3000, 8);
    const auto expected = DirectConvolution(signal, response, 2000, 1);
    TwoStageFFTConvolver convolver;
    // 2000 is more than 2 * 256, so the background stage has state to clear as well.
    ASSERT_TRUE(convolver.Init(16, 256, response.data(), 2000, 1));
    (void)RunInPlace(convolver, Random(999, 9), 3, 100); // leaves history and half-filled blocks
    convolver.Reset();
    // The reference assumes silence before the first sample, so anything left of the 999 earlier
    // samples would show up as a deviation.
    ExpectClose(RunInPlace(convolver, signal, 4, 100), expected);
}

TEST(TwoStageFFTConvolver, CopyTakesResponseAndHistory)
{
    const auto response = Random(1500, 11);
    const auto signal = Random(4000, 12);
    const auto expected = DirectConvolution(signal, response, 1500, 1);
    TwoStageFFTConvolver original;
    ASSERT_TRUE(original.Init(32, 512, response.data(), 1500, 1));
    // Sample 1234 falls inside a block of either size: 18 past a multiple of 32 and 210 past a
    // multiple of 512. The copy therefore has to take over partly filled blocks too.
    std::vector<float> first(signal.begin(), signal.begin() + 1234);
    original.Process(first.data(), first.data(), static_cast<int>(first.size()));

    TwoStageFFTConvolver copy;
    copy.CopyFrom(original);
    std::vector<float> rest(signal.begin() + 1234, signal.end());
    copy.Process(rest.data(), rest.data(), static_cast<int>(rest.size()));
    EXPECT_EQ(copy.GetResponseLength(), 1500);
    // The first sample compared still depends on all 1234 samples that only the original was
    // given, so a copy without history would fail at once.
    ExpectClose(rest, std::vector<double>(expected.begin() + 1234, expected.end()));
}
} // namespace Velmor::Platform::Convolver
