/*
 * Checks a peak meter's readings, held values, clip memory, output names and tail length by
 * pushing known samples through it. The first two tests go through a small mono wrapper that
 * initialises the meter, splits samples into blocks and publishes the outputs before reading one.
 * Levels are in dB, and state carries over from one feed to the next, so the order of feeds,
 * parameter changes and reads within a test matters.
 */
#include "Velmor/Audio/DSP/Filters/CPeakMeter.h"

#include "ModuleHarness.h"
#include "Velmor/DataModel/Objects/Params/IConstParamInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Filters;
using namespace Velmor::Audio::DSP::Testing;

namespace
{

// Order must match the meter's outputs, four per channel: channel 2's Peak Max is 4 + 2 = index 6.
enum
{
    Peak,
    PeakHold,
    PeakMax,
    Clipped
};

/** Feeds samples to a one-channel meter in blocks and reads its outputs. */
struct SMeter
{
    explicit SMeter(double rate = 48000.0) : meter(CPeakMeter::CConfig{}) { InitModule(meter, rate); }
    void Feed(const std::vector<float>& samples, int blockSize = 480)
    {
        for (std::size_t start = 0; start < samples.size(); start += static_cast<std::size_t>(blockSize))
        {
            // The last block may be shorter: 720 samples go in as 480 and then 240.
            const int n = static_cast<int>(std::min<std::size_t>(blockSize, samples.size() - start));
            SBlock block(1, 0, n);
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), n, block.in[0].begin());
            meter.Process(block.context);
        }
    }
    double Read(int index)
    {
        // Without this update the values read below could predate the last feed.
        meter.UpdateOutputParams();
        return meter.GetPrivateOutputParamsValues().GetValue(index);
    }
    CPeakMeter meter;
};

} // namespace

TEST(CPeakMeter, PeakMaxAndClipMemory)
{
    SMeter m;
    EXPECT_EQ(m.Read(Peak), -60.0); // silence reads the bottom
    std::vector<float> samples(480, 0.0f);
    samples[0] = 1.0f;
    m.Feed(samples);
    EXPECT_EQ(m.Read(Clipped), 0.0); // exactly full scale is no clip
    samples[0] = 1.5f;
    m.Feed(samples);
    // 20 * log10(1.5) = 3.52 dB, so this maximum may exceed full scale.
    EXPECT_NEAR(m.Read(PeakMax), 3.52, 0.01);
    EXPECT_EQ(m.Read(Clipped), 1.0);
    m.Feed(std::vector<float>(480, 0.0f));
    EXPECT_EQ(m.Read(Clipped), 1.0);
    // After about 960 samples at 20 dB per 400 ms, 3.52 dB would have fallen only to about 2.5, so
    // this needs the reading capped at 0.
    EXPECT_LE(m.Read(Peak), 0.0);

    // Each trigger clears when it crosses 0.5, in either direction, and not while it stays.
    const std::vector<double> defaults = {0.0, 0.0, 400.0, 1500.0, 15.0};
    auto params = [&](double clip, double max) {
        std::vector<double> values = defaults;
        values.push_back(clip);
        values.push_back(max);
        return values;
    };
    ApplyParams(m.meter, params(1.0, 0.0));
    EXPECT_EQ(m.Read(Clipped), 0.0);
    EXPECT_NEAR(m.Read(PeakMax), 3.52, 0.01);
    ApplyParams(m.meter, params(1.0, 1.0));
    EXPECT_EQ(m.Read(PeakMax), -60.0);
    m.Feed(samples);
    // Same values as before, so no crossing: the clip and maximum just fed must survive.
    ApplyParams(m.meter, params(1.0, 1.0));
    EXPECT_EQ(m.Read(Clipped), 1.0);
    EXPECT_NEAR(m.Read(PeakMax), 3.52, 0.01);
    // Both triggers now cross 0.5 downwards, which clears both memories.
    ApplyParams(m.meter, params(0.0, 0.0));
    EXPECT_EQ(m.Read(Clipped), 0.0);
    EXPECT_EQ(m.Read(PeakMax), -60.0);
}

TEST(CPeakMeter, PeakHoldHoldsThenFallsAtTheResetSpeed)
{
    SMeter m; // 48 kHz, meter hold 1500 ms, 15 dB/s, release 400 ms
    std::vector<float> samples(480, 0.0f);
    samples[0] = 0.5f; // -6.02 dB
    m.Feed(samples);
    const double start = m.Read(PeakHold);
    EXPECT_NEAR(start, -6.02, 0.01);
    // Peak falls 20 dB in 400 ms (from the sample on).
    m.Feed(std::vector<float>(19200 - 480, 0.0f));
    // 400 ms at 48 kHz is 19200 samples, 480 of which went in with the peak.
    EXPECT_NEAR(m.Read(Peak), start - 20.0, 0.05);
    // Held until 1500 ms...
    m.Feed(std::vector<float>(72000 - 19200, 0.0f));
    EXPECT_NEAR(m.Read(PeakHold), start, 0.01);
    // ... then 15 dB per second.
    m.Feed(std::vector<float>(48000, 0.0f));
    EXPECT_NEAR(m.Read(PeakHold), start - 15.0, 0.05);

    // A reset speed of 0 never lets go.
    SMeter still;
    // The hold is cut to 10 ms, so the two seconds of silence below run far past it and only the
    // zero speed keeps the value.
    ApplyParams(still.meter, {0.0, 0.0, 400.0, 10.0, 0.0, 0.0, 0.0});
    still.Feed(samples);
    still.Feed(std::vector<float>(96000, 0.0f));
    EXPECT_NEAR(still.Read(PeakHold), start, 0.01);
}

TEST(CPeakMeter, TailNamesAndSkippedChannels)
{
    SMeter m(44100.0);
    // 1.5 s of hold plus 60 dB at 15 dB/s is 5.5 s, times 44100.
    EXPECT_EQ(m.meter.GetTailSize(), 242550);

    CPeakMeter stereo({2, -60.0, 0.0, 10.0, false});
    const auto& outputs = stereo.GetOutputParamsInfo();
    ASSERT_EQ(outputs.GetCount(), 8);
    EXPECT_STREQ(outputs.GetItem(0).GetName(), "Peak(1)");
    EXPECT_STREQ(outputs.GetItem(6).GetName(), "Peak Max(2)");
    EXPECT_STREQ(outputs.GetItem(7).GetName(), "Clipped(2)");
    EXPECT_EQ(outputs.GetItem(2).GetMaxValue(), 10.0);
    EXPECT_EQ(stereo.GetPrivateOutputParamsValues().GetCount(), 0);

    // Too few input streams leave the meter untouched.
    InitModule(stereo, 48000.0);
    // One input stream for a two-channel meter; its samples of 2.0 would set Clipped if they were
    // processed.
    SBlock block(1, 0, 16);
    block.in[0].assign(16, 2.0f);
    stereo.Process(block.context);
    stereo.UpdateOutputParams();
    EXPECT_EQ(stereo.GetOutputParamsValues().GetValue(3), 0.0);
}
