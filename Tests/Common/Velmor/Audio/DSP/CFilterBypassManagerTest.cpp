#include "Velmor/Audio/DSP/CFilterBypassManager.h"

#include "ChainTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Velmor/Audio/MIDI/IMIDITarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Velmor::Audio::DSP;
using namespace Velmor::Audio::DSP::Testing;

namespace
{

float Ramp(int, int k)
{
    return 1.0f + static_cast<float>(k);
}

/** Runs blocks of n samples of a continuous ramp (sample value = 1 + its time) through the
    manager and answers the output of channel 0. */
std::vector<float> RunRamp(CFilterBypassManager& manager, int blocks, int n, int& time)
{
    std::vector<float> result;
    for (int b = 0; b < blocks; ++b)
    {
        SChannels block(1, 1, n);
        for (int k = 0; k < n; ++k)
            block.in[0][k] = 1.0f + static_cast<float>(time + k);
        manager.Process(block.context);
        const std::vector<float> out = block.Output(0);
        result.insert(result.end(), out.begin(), out.end());
        time += n;
    }
    return result;
}

/** A delay that decays over a tail and counts the silent blocks it was handed; it may say
    that repeating them changes nothing (so an idle one can be skipped) or not. */
class CDecayingDelay final : public CDelayFilter
{
public:
    CDecayingDelay(int latency, bool skippable) : CDelayFilter(latency), mSkippable(skippable) { mTailSize = 300; }
    int mSilences = 0;

protected:
    void OnSilence(int) noexcept override { ++mSilences; }
    bool RepeatsSilenceIdly() noexcept override { return mSkippable; }

private:
    bool mSkippable;
};

} // namespace

TEST(CFilterBypassManager, StepFollowsFadeTimeAndIsNeverFasterThanTheLatency)
{
    const struct
    {
        double sampleRate;
        double fadeMs;
        int latency;
        float step;
    } cases[] = {
        {48000.0, 20.0, 0, 1.0f / 960.0f},
        {48000.0, 20.0, 2048, 1.0f / 2048.0f},
        {48000.0, 20.0, 100, 1.0f / 960.0f},
        {44100.0, 10.0, 0, 1.0f / 441.0f},
        {48000.0, 0.0, 0, 0.0f},
        {0.0, 20.0, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.latency);
        CDelayFilter filter(c.latency);
        CFilterBypassManager manager;
        manager.Init(&filter, 256, c.sampleRate);
        manager.SetFadeTime(c.fadeMs);
        EXPECT_FLOAT_EQ(manager.GetStep(), c.step);
        manager.SetBypass(true);
        EXPECT_FLOAT_EQ(manager.GetStep(), -c.step);
    }
}

TEST(CFilterBypassManager, WithoutFadesTheBypassedOutputIsTheInputDelayedByTheLatency)
{
    CDelayFilter filter(3);
    CFilterBypassManager manager;
    manager.Init(&filter, 64, 48000.0);
    int time = 0;
    RunRamp(manager, 1, 5, time);
    manager.SetBypass(true);
    EXPECT_EQ(manager.GetState(), CFilterBypassManager::kSteady);
    // Blocks shorter than the latency and longer ones: the dry signal stays aligned.
    const std::vector<float> out = RunRamp(manager, 3, 2, time);
    const std::vector<float> more = RunRamp(manager, 1, 7, time);
    std::vector<float> all = out;
    all.insert(all.end(), more.begin(), more.end());
    for (std::size_t k = 0; k < all.size(); ++k)
        EXPECT_FLOAT_EQ(all[k], 1.0f + static_cast<float>(5 + k) - 3.0f) << k;
}

namespace
{
/** A delay that reports its latency only once told to. */
class CLateLatencyDelay final : public CDelayFilter
{
public:
    explicit CLateLatencyDelay(int delay) : CDelayFilter(delay), mDelay(delay) { mLatency = 0; }
    void ReportLatency() noexcept { mLatency = mDelay; }

private:
    int mDelay;
};
} // namespace

TEST(CFilterBypassManager, ALatencyReportedAfterInitDelaysTheDrySignalFromSilenceWithoutAllocating)
{
    // Init saw no latency, so the dry signal had no history to keep: the delayed one starts
    // with silence, then follows the input by the latency. A latency within a block's size
    // fits the lines Init sized, so the audio thread allocates nothing for it.
    CLateLatencyDelay filter(3);
    CFilterBypassManager manager;
    manager.Init(&filter, 64, 48000.0);
    manager.SetBypass(true);
    int time = 0;
    const std::vector<float> before = RunRamp(manager, 1, 8, time);
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(before[static_cast<std::size_t>(k)], 1.0f + static_cast<float>(k)) << k;
    filter.ReportLatency();
    SChannels blocks[2] = {SChannels(1, 1, 8), SChannels(1, 1, 8)};
    for (SChannels& block : blocks)
        for (int k = 0; k < 8; ++k, ++time)
            block.in[0][k] = 1.0f + static_cast<float>(time);
    {
        const Velmor::Testing::CAllocationCounter allocations;
        for (SChannels& block : blocks)
            manager.Process(block.context);
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    std::vector<float> after = blocks[0].Output(0);
    const std::vector<float> second = blocks[1].Output(0);
    after.insert(after.end(), second.begin(), second.end());
    EXPECT_EQ(manager.GetLatency(), 3);
    for (std::size_t k = 0; k < after.size(); ++k)
        EXPECT_FLOAT_EQ(after[k], k < 3 ? 0.0f : 1.0f + static_cast<float>(8 + k) - 3.0f) << k;
}

TEST(CFilterBypassManager, SwitchesBeforeTheFirstBlockOrToTheSameStateDoNotFade)
{
    CDelayFilter filter(0);
    CFilterBypassManager manager;
    manager.Init(&filter, 64, 48000.0);
    manager.SetFadeTime(20.0);
    const int callsAfterInit = filter.mBypassCalls;

    manager.SetBypass(true);
    EXPECT_EQ(manager.GetState(), CFilterBypassManager::kSteady);
    EXPECT_FALSE(manager.IsActive());
    EXPECT_TRUE(filter.IsBypassed());

    manager.SetBypass(true);
    EXPECT_EQ(filter.mBypassCalls, callsAfterInit + 2);
    EXPECT_EQ(manager.GetState(), CFilterBypassManager::kSteady);
    EXPECT_LT(manager.GetStep(), 0.0f);
}

TEST(CFilterBypassManager, ReversingInTheMiddleOfAFadeContinuesFromTheCurrentMix)
{
    CTestFilter filter(1);
    CFilterBypassManager manager;
    manager.Init(&filter, 480, 48000.0);
    manager.SetFadeTime(20.0);
    int time = 0;
    RunRamp(manager, 1, 16, time);

    manager.SetBypass(true);
    EXPECT_EQ(manager.GetState(), CFilterBypassManager::kOutputFade);
    RunRamp(manager, 1, 480, time);
    EXPECT_NEAR(manager.GetMix(), 0.5f, 1e-3f);

    manager.SetBypass(false);
    EXPECT_EQ(manager.GetState(), CFilterBypassManager::kOutputFade);
    EXPECT_NEAR(manager.GetMix(), 0.5f, 1e-3f);
    RunRamp(manager, 1, 479, time);
    EXPECT_EQ(manager.GetState(), CFilterBypassManager::kOutputFade);
    RunRamp(manager, 1, 2, time);
    EXPECT_EQ(manager.GetState(), CFilterBypassManager::kSteady);
    EXPECT_TRUE(manager.IsActive());
}

TEST(CFilterBypassManager, FullSwitchOffAndOnIsSmoothAllocatesNothingAndLeavesNoDenormals)
{
    // The processed signal is the input times 3; the dry signal is the input.
    CGainFilter filter(1, 0, 3.0);
    CFilterBypassManager manager;
    manager.Init(&filter, 64, 48000.0);
    manager.SetFadeTime(20.0);
    const int n = 64;
    SChannels block(1, 1, n, [](int, int) { return 0.25f; });
    manager.Process(block.context);

    std::vector<float> out;
    std::vector<int> states;
    out.reserve(80 * n);
    states.reserve(80);
    Velmor::Testing::CAllocationCounter allocations;
    manager.SetBypass(true);
    for (int b = 0; b < 40; ++b)
    {
        manager.Process(block.context);
        out.insert(out.end(), block.out[0].begin(), block.out[0].end());
        states.push_back(manager.GetState());
    }
    manager.SetBypass(false);
    for (int b = 0; b < 40; ++b)
    {
        manager.Process(block.context);
        out.insert(out.end(), block.out[0].begin(), block.out[0].end());
        states.push_back(manager.GetState());
    }
    EXPECT_EQ(allocations.GetCount(), 0);

    // Each half: 960 samples of output fade, 960 of input fade (dry either way), then steady.
    EXPECT_NEAR(out.front(), 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ(out[959 + 10], 0.25f);
    EXPECT_FLOAT_EQ(out[40 * n - 1], 0.25f);
    EXPECT_FLOAT_EQ(out[40 * n + 959], 0.25f); // the processor's input is still fading in
    EXPECT_FLOAT_EQ(out[80 * n - 1], 0.75f);
    EXPECT_EQ(states[39], CFilterBypassManager::kSteady);
    EXPECT_EQ(states[79], CFilterBypassManager::kSteady);
    float largestStep = 0.0f;
    for (std::size_t k = 1; k < out.size(); ++k)
        largestStep = std::max(largestStep, std::fabs(out[k] - out[k - 1]));
    EXPECT_LE(largestStep, 0.5f / 960.0f + 1e-6f);

    // A fade towards a silent processor over a tiny signal flushes what would be subnormal.
    filter.mGain = 0.0;
    SChannels tiny(1, 1, n, [](int, int) { return 2e-38f; });
    manager.SetBypass(true);
    for (int b = 0; b < 20; ++b)
    {
        manager.Process(tiny.context);
        for (float sample : tiny.out[0])
            EXPECT_NE(std::fpclassify(sample), FP_SUBNORMAL);
    }
}

// Siblings share the fades' scratch and leave their samples in it. Switching on fades the
// processor's input in on that scratch: whatever a sibling left there, the processor hears
// only the faded input, and the output, through the input fade into the output fade, is the
// one of a manager with a scratch of its own. Blocks of several sizes, with and without latency.
TEST(CFilterBypassManager, AnInputFadeHearsOnlyItsInputWhateverTheSharedScratchHeld)
{
    for (const int latency : {0, 3})
        for (const int n : {16, 37})
        {
            SCOPED_TRACE(testing::Message() << "latency " << latency << ", blocks of " << n);
            CDelayFilter shared(latency), own(latency);
            CFilterBypassManager::CStreams scratch;
            CFilterBypassManager managers[2];
            managers[0].SetSharedScratch(&scratch);
            std::vector<float> outputs[2];
            CDelayFilter* filters[2] = {&shared, &own};
            for (int m = 0; m < 2; ++m)
            {
                CFilterBypassManager& manager = managers[m];
                manager.Init(filters[m], 64, 48000.0);
                manager.SetFadeTime(1.0);
                int time = 0;
                const auto run = [&](int blocks) {
                    for (int b = 0; b < blocks; ++b)
                    {
                        // What a sibling's fade would have left: two streams of a full block.
                        scratch.SetSize(2, false);
                        for (int i = 0; i < scratch.GetCount(); ++i)
                        {
                            scratch[i].SetSize(64, false);
                            std::fill_n(scratch[i].GetDataForWriting(), 64, 5.0f);
                        }
                        const std::vector<float> out = RunRamp(manager, 1, n, time);
                        outputs[m].insert(outputs[m].end(), out.begin(), out.end());
                    }
                };
                run(2);
                manager.SetBypass(true);
                run(8);
                manager.SetBypass(false);
                EXPECT_EQ(manager.GetState(), CFilterBypassManager::kInputFade);
                run(8);
                EXPECT_EQ(manager.GetState(), CFilterBypassManager::kSteady);
            }
            ASSERT_EQ(outputs[0].size(), outputs[1].size());
            for (std::size_t k = 0; k < outputs[0].size(); ++k)
                ASSERT_EQ(outputs[0][k], outputs[1][k]) << k;
        }
}

// A one-channel output fade takes a short way (the dry signal is the input as it stands); a
// processor of two channels takes the general one. Fed the same signal on both channels, each
// of its channels must come out as the one channel does, to the bit, through switches that
// finish, reverse in the middle of a fade and meet the input fade, in place and on two vectors.
TEST(CFilterBypassManager, AOneChannelOutputFadeSoundsAsEachChannelOfAWiderOne)
{
    for (const bool inPlace : {false, true})
        for (const int n : {16, 37, 64})
        {
            SCOPED_TRACE(testing::Message() << (inPlace ? "in place" : "two vectors") << ", blocks of " << n);
            CGainFilter narrow(1, 0, 3.0), wide(2, 0, 3.0);
            CFilterBypassManager managers[2];
            std::vector<float> outputs[3];
            std::vector<int> states[2];
            for (int m = 0; m < 2; ++m)
            {
                CFilterBypassManager& manager = managers[m];
                manager.Init(m == 0 ? static_cast<IFilter*>(&narrow) : &wide, 64, 48000.0);
                manager.SetFadeTime(2.0);
                const int channels = m + 1;
                int time = 0;
                const auto run = [&](int blocks) {
                    for (int b = 0; b < blocks; ++b, time += n)
                    {
                        SChannels block(channels, channels, n);
                        for (int c = 0; c < channels; ++c)
                            for (int k = 0; k < n; ++k)
                                block.in[c][k] = 0.25f + 0.5f * std::sin(0.01f * static_cast<float>(time + k));
                        if (inPlace)
                            block.context.outputs = block.context.inputs;
                        manager.Process(block.context, inPlace);
                        for (int c = 0; c < channels; ++c)
                        {
                            std::vector<float> out = block.Output(c);
                            if (inPlace)
                                out = block.inStreams[c].IsSilent() ? std::vector<float>(n, 0.0f) : block.in[c];
                            outputs[m + c].insert(outputs[m + c].end(), out.begin(), out.end());
                        }
                        states[m].push_back(manager.GetState());
                    }
                };
                run(2);
                manager.SetBypass(true);
                run(2); // into the output fade
                manager.SetBypass(false);
                run(4); // back up to the end
                manager.SetBypass(true);
                run(6); // through the output fade into the input fade
                manager.SetBypass(false);
                run(8);
            }
            EXPECT_EQ(states[0], states[1]);
            EXPECT_NE(std::find(states[0].begin(), states[0].end(), CFilterBypassManager::kOutputFade),
                      states[0].end());
            ASSERT_EQ(outputs[0].size(), outputs[1].size());
            for (std::size_t k = 0; k < outputs[0].size(); ++k)
            {
                ASSERT_EQ(outputs[0][k], outputs[1][k]) << k;
                ASSERT_EQ(outputs[0][k], outputs[2][k]) << k;
            }
        }
}

TEST(CFilterBypassManager, AnIdleBypassedProcessorIsSkippedWithTheSameOutputAndFades)
{
    // Off, decayed and idle, on again, off again: through Process and silent blocks, with and
    // without latency, the output is the one of a processor that runs every silent block.
    for (const int latency : {0, 5})
    {
        SCOPED_TRACE(latency);
        CDecayingDelay skipped(latency, true);
        CDecayingDelay running(latency, false);
        CFilterBypassManager managers[2];
        std::vector<float> outputs[2];
        CDecayingDelay* filters[2] = {&skipped, &running};
        for (int m = 0; m < 2; ++m)
        {
            CFilterBypassManager& manager = managers[m];
            manager.Init(filters[m], 64, 48000.0);
            manager.SetFadeTime(2.0);
            int time = 0;
            const auto run = [&](int blocks) {
                const std::vector<float> out = RunRamp(manager, blocks, 64, time);
                outputs[m].insert(outputs[m].end(), out.begin(), out.end());
            };
            const auto silence = [&](int blocks) {
                for (int b = 0; b < blocks; ++b)
                {
                    SChannels block(1, 1, 64);
                    manager.ProcessIfActive(block.context);
                    const std::vector<float> out = block.Output(0);
                    outputs[m].insert(outputs[m].end(), out.begin(), out.end());
                }
            };
            run(3);
            manager.SetBypass(true);
            run(20);
            silence(4);
            run(2);
            manager.SetBypass(false);
            run(10);
            manager.SetBypass(true);
            silence(20);
            manager.SetBypass(false);
            run(6);
        }
        ASSERT_EQ(outputs[0].size(), outputs[1].size());
        for (std::size_t k = 0; k < outputs[0].size(); ++k)
            ASSERT_EQ(outputs[0][k], outputs[1][k]) << k;
        EXPECT_GT(running.mSilences, skipped.mSilences + 20);
        EXPECT_GT(skipped.mSilences, 0);
    }
}

TEST(CFilterBypassManager, MonoInputWithTwoOutputsBypassedCarriesChannelZeroOnBoth)
{
    CTestFilter filter(2);
    filter.GetWritableProcessInfo() = CProcessInfo(1, 2);
    CFilterBypassManager manager;
    manager.Init(&filter, 16, 48000.0);
    manager.SetBypass(true);
    SChannels block(1, 2, 16, Ramp);
    manager.Process(block.context);
    EXPECT_EQ(block.Output(0), block.in[0]);
    EXPECT_EQ(block.Output(1), block.in[0]);
}

TEST(CFilterBypassManager, AProcessorThatHandlesBypassIsNeverCrossFaded)
{
    CDelayFilter filter(2, true);
    CFilterBypassManager manager;
    {
        // Its blocks pass through: no scratch or dry line of a block's samples.
        const Velmor::Testing::CAllocationCounter allocations;
        manager.Init(&filter, 256, 48000.0);
        EXPECT_LT(allocations.GetBytes(), 256 * static_cast<std::int64_t>(sizeof(float)));
    }
    manager.SetFadeTime(20.0);
    int time = 0;
    RunRamp(manager, 1, 16, time);
    manager.SetBypass(true);
    const std::vector<float> out = RunRamp(manager, 1, 16, time);
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(out[k], 17.0f + static_cast<float>(k)); // its own undelayed bypass

    SChannels block(1, 1, 256, Ramp);
    for (const bool bypass : {false, true})
    {
        manager.SetBypass(bypass);
        const Velmor::Testing::CAllocationCounter allocations;
        manager.Process(block.context);
        EXPECT_EQ(allocations.GetCount(), 0) << "a switch of a full block needs no room: bypass " << bypass;
    }
    EXPECT_EQ(block.Output(0), block.in[0]);
}

namespace
{

/** Two events that are never read: only the list's identity matters. */
class CUnreadEvents : public Velmor::Containers::IConstVector<Velmor::Audio::MIDI::IConstMIDIEvent>
{
public:
    int GetCount() const override { return 2; }
    const Velmor::Audio::MIDI::IConstMIDIEvent& GetItem(int) const override { std::abort(); }
};

class CRecordingTarget : public Velmor::Audio::MIDI::IMIDITarget
{
public:
    bool ReceiveEvent(const Velmor::Audio::MIDI::IConstMIDIEvent&) override { return ++mSingles > 0; }
    bool ReceiveEvents(const Velmor::Containers::IConstVector<Velmor::Audio::MIDI::IConstMIDIEvent>& events) override
    {
        mReceived = &events;
        return true;
    }
    int mSingles = 0;
    const void* mReceived = nullptr;
};

/** Remembers the MIDI the processor was given. */
class CMidiWatcher : public CTestFilter
{
public:
    CMidiWatcher() : CTestFilter(1) {}
    const void* mEvents = nullptr;
    Velmor::Audio::MIDI::IMIDITarget* mTarget = nullptr;

protected:
    void OnProcess(const CProcessContext& context) noexcept override
    {
        mEvents = context.midiEvents;
        mTarget = context.midiTarget;
    }
};

} // namespace

TEST(CFilterBypassManager, WhileBypassedIncomingMidiGoesStraightToTheTargetAndTheProcessorSendsNowhere)
{
    CMidiWatcher filter;
    CFilterBypassManager manager;
    manager.Init(&filter, 16, 48000.0);
    CUnreadEvents events;
    CRecordingTarget target;
    SChannels block(1, 1, 16, Ramp);
    block.context.midiEvents = &events;
    block.context.midiTarget = &target;

    manager.Process(block.context);
    EXPECT_EQ(filter.mEvents, &events);
    EXPECT_EQ(filter.mTarget, &target);
    EXPECT_EQ(target.mReceived, nullptr);

    manager.SetBypass(true);
    filter.SetAlwaysProcess(true);
    manager.Process(block.context);
    EXPECT_EQ(target.mReceived, &events);
    EXPECT_EQ(filter.mEvents, nullptr);
    EXPECT_NE(filter.mTarget, &target);
    EXPECT_NE(filter.mTarget, nullptr);
}

TEST(CFilterBypassManager, WithoutAProcessorNothingIsWrittenAndSilenceAnswersFalse)
{
    CFilterBypassManager manager;
    manager.Init(nullptr, 16, 48000.0);
    SChannels block(1, 1, 16, Ramp);
    manager.Process(block.context);
    EXPECT_EQ(block.out[0], std::vector<float>(16, 9.0f));
    EXPECT_FALSE(manager.ProcessIfActive(block.context));
}
