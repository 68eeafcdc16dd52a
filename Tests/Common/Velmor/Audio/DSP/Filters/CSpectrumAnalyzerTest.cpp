#include "Velmor/Audio/DSP/Filters/CSpectrumAnalyzer.h"

#include "../Filters/ModuleHarness.h"
#include "BackgroundTestSupport.h"
#include "Support/AllocationCounter.h"
#include "Support/LockCounter.h"
#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/ProcessResources.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Core/Commands/ICommand.h"
#include "Velmor/System/Threads/CWorkerThreadsPool.h"
#include "Velmor/System/Threads/IPoolWorkerTask.h"
#include "Velmor/Math/CConstantFunction.h"
#include "Velmor/Math/IFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace Velmor::Audio::DSP::Filters
{
namespace
{

using Testing::SBlock;

enum
{
    Precision,
    Speed,
    Attack,
    Release,
    PeakReset,
    AbsThreshold,
    RelThreshold
};

std::vector<double> Defaults()
{
    return {7.0, 100.0, 0.0, 300.0, 0.0, -120.0, 0.0};
}

bool IsEmpty(const Math::IFunction& curve)
{
    const auto* constant = dynamic_cast<const Math::CConstantFunction*>(&curve);
    return constant != nullptr && constant->GetValue() == -200.0;
}

/** Feeds a sine to every channel block by block, at about the pace of a host, until the
    instant curve of entry shows a level at frequency (the first spectra may show the floor). */
bool FeedSineUntilShown(IFilter& analyzer, double frequency, double sampleRate, int channels = 1, int entry = 0)
{
    SBlock block(channels, 0, 256);
    int start = 0;
    return Testing::WaitUntil([&] {
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < 256; ++k)
                block.in[c][k] =
                    static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * (start + k) / sampleRate));
        start += 256;
        analyzer.Process(block.context);
        analyzer.UpdateOutputObjects();
        return analyzer.GetOutputCurvesValues().GetValue(entry).Evaluate(frequency) > -100.0;
    });
}

TEST(CSpectrumAnalyzer, SettingsFollowSampleRatePrecisionAndSpeed)
{
    struct SCase
    {
        double sampleRate;
        double precision;
        double speed;
        int fftSize;
        int overlaps;
    } cases[] = {
        {44100.0, 7.0, 100.0, 2048, 1},   {44100.0, 1.0, 100.0, 32, 1},     {44100.0, 10.0, 0.0, 16384, 1},
        {44100.0, 10.0, 100.0, 16384, 4}, {44100.0, 10.0, 200.0, 16384, 7}, {48000.0, 7.0, 100.0, 2048, 1},
        {96000.0, 7.0, 100.0, 4096, 1},   {88200.0, 10.0, 0.0, 32768, 1},   {22050.0, 7.0, 100.0, 1024, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, precision " << c.precision << ", speed " << c.speed);
        CSpectrumAnalyzer analyzer({});
        Testing::InitModule(analyzer, c.sampleRate);
        CFilterProperties values;
        values.SetDefaults(analyzer);
        values.GetParams().SetValue(Precision, c.precision);
        values.GetParams().SetValue(Speed, c.speed);
        CSpectrumAnalyzer::CAnalysisSettings settings;
        ASSERT_TRUE(analyzer.ReadParams(values, settings));
        EXPECT_EQ(settings.fftSize, c.fftSize);
        EXPECT_EQ(settings.overlapCount, c.overlaps);
        values.ClearDirtyFlags();
        EXPECT_FALSE(analyzer.ReadParams(values, settings)) << "nothing changed";
        values.ReleaseValues();
    }
}

TEST(CSpectrumAnalyzer, AnalyzerSetupGivesPointsCoefficientsAndAxis)
{
    CSpectrumAnalyzer::CAnalyzer analyzer;
    analyzer.Setup(2048, 1, 44100.0, 0, 13230, 22000.0);
    EXPECT_EQ(analyzer.GetInstantTable().GetCount(), 1023);
    EXPECT_NEAR(analyzer.GetReleaseCoefficient(), 0.4902, 1e-4);
    EXPECT_EQ(analyzer.GetAttackCoefficient(), 0.0f);
    // Point k lies at bin k's frequency.
    EXPECT_DOUBLE_EQ(analyzer.GetInstantTable().GetMax(), 1022 * 44100.0 / 2048);

    CSpectrumAnalyzer::CAnalyzer high;
    high.Setup(4096, 1, 96000.0, 0, 0, 22000.0);
    EXPECT_EQ(high.GetInstantTable().GetCount(), 940);
    // Frames are staggered evenly over the FFT size.
    CSpectrumAnalyzer::CAnalyzer overlapped;
    overlapped.Setup(16384, 4, 44100.0, 0, 0, 22000.0);
    ASSERT_EQ(overlapped.GetFramesCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(overlapped.GetFrames()[static_cast<std::size_t>(i)].position, -i * 4096);
}

TEST(CSpectrumAnalyzer, NothingIsNewUntilTheSamplesTheNextFrameNeedsAreIn)
{
    for (const int frames : {1, 3, 4})
    {
        SCOPED_TRACE(frames);
        CSpectrumAnalyzer::CAnalyzer analyzer;
        analyzer.Setup(256, frames, 44100.0, 0, 0, 22000.0);
        (void)analyzer.UpdateSpectrum();
        int time = 0;
        for (int round = 0; round < 8; ++round)
        {
            const int due = analyzer.GetSamplesToNextFrame();
            ASSERT_GE(due, 1);
            ASSERT_LE(due, 256 * 2);
            for (int k = 0; k < due - 1; ++k, ++time)
                analyzer.AddSample(static_cast<float>(std::sin(0.1 * time)));
            EXPECT_FALSE(analyzer.UpdateSpectrum());
            analyzer.AddSample(static_cast<float>(std::sin(0.1 * time++)));
            EXPECT_TRUE(analyzer.UpdateSpectrum());
        }
    }
}

TEST(CSpectrumAnalyzer, SineShowsItsPeakAtItsBin)
{
    constexpr double fs = 44100.0;
    constexpr int bin = 100;
    const double frequency = bin * fs / 2048.0;
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, fs);
    ASSERT_TRUE(FeedSineUntilShown(analyzer, frequency, fs));
    const Math::IFunction& instant = analyzer.GetOutputCurvesValues().GetValue(0);
    int strongest = bin - 10;
    for (int k = bin - 10; k <= bin + 10; ++k)
        if (instant.Evaluate(k * fs / 2048.0) > instant.Evaluate(strongest * fs / 2048.0))
            strongest = k;
    EXPECT_EQ(strongest, bin);
    // A full-scale sine at a bin centre: power 1/4 after the window's gain, so -6 dB.
    EXPECT_NEAR(instant.Evaluate(frequency), -6.02, 0.1);
    EXPECT_GE(analyzer.GetOutputCurvesValues().GetValue(1).Evaluate(frequency), instant.Evaluate(frequency) - 1e-9);
    EXPECT_TRUE(analyzer.GetOutputCurvesDirtyFlags().GetItem(0).IsDirty());
    EXPECT_EQ(analyzer.GetTailSize(), 136396);
}

TEST(CSpectrumAnalyzer, TailCountsPeakDecay)
{
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, 44100.0);
    std::vector<double> values = Defaults();
    values[PeakReset] = 60.0;
    Testing::ApplyParams(analyzer, values);
    EXPECT_TRUE(Testing::WaitUntil([&] { return analyzer.GetTailSize() == 151096; }));
}

// A host asks for the tail right after its setup; the job the setup starts must keep it. Values
// set before the setup stay (a plug-in's setup keeps them), unless the setup resets to the defaults.
TEST(CSpectrumAnalyzer, TailIsKnownRightAfterInitAndTheJobKeepsIt)
{
    struct SCase
    {
        double sampleRate;
        double peakReset;
        bool reset;
        int tail;
    } cases[] = {
        {44100.0, 0.0, false, 136396}, // 200 dB over the release's 5 %, plus two frames
        {44100.0, 60.0, false, 151096}, // the peak decay is longer
        {96000.0, 0.0, false, 296192},
        {44100.0, 60.0, true, 136396}, // the defaults' tail, not the values the reset replaces
    };
    for (const SCase& c : cases)
    {
        const std::string name = std::to_string(c.sampleRate) + " Hz, " + std::to_string(c.peakReset) + " dB/s" +
                                 (c.reset ? ", reset" : "");
        CSpectrumAnalyzer analyzer({});
        std::vector<double> values = Defaults();
        values[PeakReset] = c.peakReset;
        Testing::ApplyParams(analyzer, values);
        CProcessSetup setup;
        setup.resetToDefaults = c.reset;
        setup.maxBlockSize = 256;
        setup.variationsCount = 1;
        analyzer.Init(setup, c.sampleRate);
        EXPECT_EQ(analyzer.GetTailSize(), c.tail) << name;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(analyzer.GetTailSize(), c.tail) << name << ", after the job";
    }
}

TEST(CSpectrumAnalyzer, CurveNamesFollowChannelsAndSumming)
{
    struct SCase
    {
        int channels;
        bool sum;
        std::vector<const char*> names;
    } cases[] = {
        {1, false, {"Instant Spectrum", "Max Spectrum"}},
        {3, true, {"Instant Spectrum", "Max Spectrum"}},
        {2, false, {"Instant Spectrum(1)", "Max Spectrum(1)", "Instant Spectrum(2)", "Max Spectrum(2)"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, summing " << c.sum);
        CSpectrumAnalyzer::CConfig config;
        config.channelsCount = c.channels;
        config.sumChannels = c.sum;
        CSpectrumAnalyzer analyzer(config);
        const auto& infos = analyzer.GetOutputCurvesInfo();
        ASSERT_EQ(infos.GetCount(), static_cast<int>(c.names.size()));
        for (int i = 0; i < infos.GetCount(); ++i)
            EXPECT_STREQ(infos.GetItem(i).GetName(), c.names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(analyzer.GetOutputCurvesValues().GetCount(), 2 * c.channels);
        EXPECT_EQ(analyzer.GetCurrentIOConfiguration().GetOutputs().GetCount(), 0);
    }
}

TEST(CSpectrumAnalyzer, SummedChannelsFeedOneAnalyzer)
{
    CSpectrumAnalyzer::CConfig config;
    config.channelsCount = 3;
    config.sumChannels = true;
    CSpectrumAnalyzer analyzer(config);
    Testing::InitModule(analyzer, 44100.0);
    ASSERT_TRUE(FeedSineUntilShown(analyzer, 100 * 44100.0 / 2048.0, 44100.0, 3));
    // The mean of three equal sines is the sine itself.
    EXPECT_NEAR(analyzer.GetOutputCurvesValues().GetValue(0).Evaluate(100 * 44100.0 / 2048.0), -6.02, 0.1);
    EXPECT_TRUE(IsEmpty(analyzer.GetOutputCurvesValues().GetValue(2)));
}

TEST(CSpectrumAnalyzer, CloneAnalysesOnItsOwn)
{
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, 44100.0);
    std::unique_ptr<IFilter> clone(analyzer.Clone());
    Testing::InitModule(*clone, 44100.0);
    ASSERT_TRUE(FeedSineUntilShown(*clone, 1000.0, 44100.0));
    analyzer.UpdateOutputObjects();
    EXPECT_EQ(analyzer.GetOutputCurvesValues().GetValue(0).Evaluate(1000.0), -200.0);
}

// An editor repaints for every new curve: a steady signal's spectrum goes out once, and a step
// of a decibel goes out.
TEST(CSpectrumAnalyzer, ASteadySpectrumGoesOutOnceAndAStepAgain)
{
    constexpr double fs = 48000.0;
    constexpr double frequency = 375.0; // bin 16 of 2048, a period of 128 samples: equal frames
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, fs);
    SBlock block(1, 0, 256);
    int time = 0;
    double amplitude = 0.5;
    int handedOver = 0;
    auto take = [&] {
        analyzer.UpdateOutputObjects();
        Core::IDirty& flag = analyzer.GetOutputCurvesDirtyFlags().GetItem(0);
        if (flag.IsDirty())
            ++handedOver;
        flag.ClearDirty();
    };
    auto feed = [&](int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int k = 0; k < 256; ++k, ++time)
                block.in[0][k] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * time / fs));
            analyzer.Process(block.context);
            take();
        }
    };
    // The level fed shows, within what counts as visible (a full-scale sine at a bin centre
    // shows at -6.02 dB).
    auto showsLevel = [&](int blocksPerWait = 0) {
        const double level = -6.02 + 20.0 * std::log10(amplitude);
        return Testing::WaitUntil([&] {
            feed(blocksPerWait);
            take();
            return std::fabs(analyzer.GetOutputCurvesValues().GetValue(0).Evaluate(frequency) - level) <
                   CSpectrumAnalyzer::kVisibleChangeDb;
        });
    };

    // The blocks that come before the job made the analyzer's room are not analysed: it is fed
    // until the level shows.
    ASSERT_TRUE(showsLevel(1));
    // The frames that held the sine's first blocks may still be on their way when that level shows
    // (a late job on a busy machine): the curve is steady once a quarter second of blocks, each
    // with time for the job, went by without a new one. A curve that goes out at every block
    // never gets there.
    int quiet = 0;
    ASSERT_TRUE(Testing::WaitUntil([&] {
        handedOver = 0;
        feed(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        take();
        quiet = handedOver == 0 ? quiet + 1 : 0;
        return quiet >= 50;
    })) << "a steady spectrum never settled";
    handedOver = 0;
    // Two seconds, at about the pace a host plays them: blocks fed faster than the job can take
    // them leave gaps in what it analyses, and a gap is a change.
    for (int b = 0; b < 375; ++b, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        feed(1);
    for (int i = 0; i < 20; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(5)))
        take();
    EXPECT_EQ(handedOver, 0) << "a steady spectrum went out again";

    amplitude *= std::pow(10.0, 1.0 / 20.0);
    feed(16);
    EXPECT_TRUE(showsLevel()) << "a step of a decibel";
}

// What makes a new curve, against the one last handed over: a visible change at a point above
// the floor, or other points. Levels under the floor are all the floor.
TEST(CSpectrumAnalyzer, AVisibleChangeIsCountedFromTheCurveLastHandedOver)
{
    constexpr double floor = -120.0;
    const std::vector<double> before{-10.0, -20.0, -150.0, -130.0};
    auto table = [](const std::vector<double>& values, double max = 3.0) {
        Math::CDoubleSplineTable t(static_cast<int>(values.size()), 0.0, max);
        std::copy(values.begin(), values.end(), t.GetValues());
        t.UpdateGuards();
        return t;
    };
    const struct
    {
        const char* name;
        std::vector<double> values;
        double max;
        bool changed;
    } cases[] = {
        {"the same", before, 3.0, false},
        {"less than visible", {-10.09, -20.0, -150.0, -130.0}, 3.0, false},
        {"visible", {-10.0, -19.9, -150.0, -130.0}, 3.0, true},
        {"under the floor", {-10.0, -20.0, -125.0, -200.0}, 3.0, false},
        {"up from under the floor", {-10.0, -20.0, -119.8, -130.0}, 3.0, true},
        {"more points", {-10.0, -20.0, -150.0, -130.0, -130.0}, 3.0, true},
        {"other frequencies", before, 4.0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSpectrumAnalyzer::CShownCurve shown;
        ASSERT_TRUE(CSpectrumAnalyzer::TakeVisibleChange(table(before), shown, floor));
        EXPECT_EQ(CSpectrumAnalyzer::TakeVisibleChange(table(c.values, c.max), shown, floor), c.changed);
        EXPECT_EQ(shown.values, c.changed ? c.values : before);
    }

    // A drift by a third of the visible step a frame, which no frame shows against the one
    // before: it goes out every third frame.
    CSpectrumAnalyzer::CShownCurve shown;
    ASSERT_TRUE(CSpectrumAnalyzer::TakeVisibleChange(table(before), shown, floor));
    std::vector<double> drifting = before;
    for (int frame = 1; frame <= 8; ++frame)
    {
        drifting[0] += CSpectrumAnalyzer::kVisibleChangeDb / 3.0 + 1e-9;
        EXPECT_EQ(CSpectrumAnalyzer::TakeVisibleChange(table(drifting), shown, floor), frame % 3 == 0)
            << "frame " << frame;
    }
}

/** Keeps every worker of the background pool busy until released, so no job can run. */
class CBackgroundPoolHold
{
public:
    CBackgroundPoolHold()
    {
        System::CWorkerThreadsPool& pool = GetBackgroundProcessingPool();
        for (int i = 0; i < pool.GetSize(); ++i)
            mTasks.emplace_back(pool.CreateTask(new CWait(*this), true));
        for (auto& task : mTasks)
            task->Trigger();
        mHolding = Testing::WaitUntil([&] { return mStarted.load() == static_cast<int>(mTasks.size()); });
    }
    ~CBackgroundPoolHold() { Release(); }
    bool IsHolding() const { return mHolding; }
    void Release()
    {
        mReleased = true;
        mTasks.clear();
    }

private:
    struct CWait : Core::ICommand
    {
        explicit CWait(CBackgroundPoolHold& hold) : owner(hold) {}
        void Execute() override
        {
            ++owner.mStarted;
            while (!owner.mReleased)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        CBackgroundPoolHold& owner;
    };

    std::atomic<int> mStarted{0};
    std::atomic<bool> mReleased{false};
    bool mHolding = false;
    std::vector<std::unique_ptr<System::IPoolWorkerTask>> mTasks;
};

TEST(CSpectrumAnalyzer, SwitchedOffItParksOnlyWhileNoJobIsDueOrRunning)
{
    // Parked, nothing reaches it: that is sound only while its job cannot change the tail or
    // take the gap, which holds once every job it woke has finished.
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, 44100.0);
    CFilterBypassManager manager;
    manager.SetBypass(true);
    manager.Init(&analyzer, 256, 44100.0);
    SBlock block(1, 0, 256);
    block.context.outputs = block.context.inputs;
    // As a chain runs it: a parked manager only counts a block of audio.
    const auto run = [&] {
        if (manager.IsParked() && CFilterBypassManager::CarriesOnlyAudio(block.context))
            manager.AddParkedBlock(block.context.samplesCount);
        else
            manager.Process(block.context, true);
    };
    const auto parks = [&] {
        return Testing::WaitUntil([&] {
            run();
            return manager.IsParked();
        });
    };
    ASSERT_TRUE(parks()); // once the job Init woke is done

    {
        CBackgroundPoolHold hold;
        ASSERT_TRUE(hold.IsHolding());
        Testing::CRamp ramp(analyzer);
        std::vector<double> values = Defaults();
        values[PeakReset] = 60.0;
        block.context.variations = &ramp.To(values, 256);
        run();
        ramp.Commit();
        block.context.variations = nullptr;
        for (int b = 0; b < 8; ++b)
        {
            run();
            EXPECT_FALSE(manager.IsParked()) << b; // its job is due and may change the tail
        }
        EXPECT_EQ(analyzer.GetTailSize(), 136396);
    }
    ASSERT_TRUE(parks());
    EXPECT_EQ(analyzer.GetTailSize(), 151096);

    const std::int64_t silence = analyzer.GetSilenceCount();
    for (int b = 0; b < 4; ++b)
        run();
    EXPECT_EQ(analyzer.GetSilenceCount(), silence); // only counted while parked
    manager.SetBypass(false);
    EXPECT_FALSE(manager.IsParked());
    EXPECT_EQ(analyzer.GetSilenceCount(), silence + 4 * 256); // the counted blocks handed over
    // Switched on, it analyses again once its fade has run.
    std::vector<float>& in = block.in[0];
    int start = 0;
    EXPECT_TRUE(Testing::WaitUntil([&] {
        for (int k = 0; k < 256; ++k)
            in[static_cast<std::size_t>(k)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * (start + k) / 44100.0));
        start += 256;
        run();
        analyzer.UpdateOutputObjects();
        return analyzer.GetOutputCurvesValues().GetValue(0).Evaluate(1000.0) > -100.0;
    }));
    EXPECT_FALSE(manager.IsParked());
}

TEST(CSpectrumAnalyzer, MakesItsTransformOnlyOnceInputReachesIt)
{
    // Most instances keep their analyzers off: those plan no transform and hold no frames.
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, 44100.0);
    CFilterBypassManager manager;
    manager.SetBypass(true);
    manager.Init(&analyzer, 256, 44100.0);
    SBlock block(1, 0, 256);
    block.context.outputs = block.context.inputs;
    ASSERT_TRUE(Testing::WaitUntil([&] {
        manager.Process(block.context, true);
        return manager.IsParked();
    }));
    EXPECT_EQ(analyzer.GetAnalyzers().front().GetFFTSize(), 0);
    EXPECT_EQ(analyzer.GetTailSize(), 136396) << "the tail is told without the transform";

    manager.SetBypass(false);
    int start = 0;
    ASSERT_TRUE(Testing::WaitUntil([&] {
        for (int k = 0; k < 256; ++k)
            block.in[0][k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * (start + k) / 44100.0));
        start += 256;
        manager.Process(block.context, true);
        analyzer.UpdateOutputObjects();
        return analyzer.GetOutputCurvesValues().GetValue(0).Evaluate(1000.0) > -100.0;
    }));
    EXPECT_EQ(analyzer.GetAnalyzers().front().GetFFTSize(), 2048);
}

TEST(CSpectrumAnalyzer, AudioThreadNeitherAllocatesNorWaitsForTheJob)
{
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, 44100.0);
    SBlock block(1, 0, 256);
    for (int k = 0; k < 256; ++k)
        block.in[0][k] = static_cast<float>(std::sin(0.1 * k));
    Velmor::Testing::CAllocationCounter counter;
    for (int i = 0; i < 64; ++i)
        analyzer.Process(block.context);
    analyzer.ProcessIfActive(block.context);
    EXPECT_EQ(counter.GetCount(), 0);
}

// Live blocks hand their input and moving values to the job and publish its curves without
// taking a lock: the job's locks are only tried, and what finds one held waits for a later block.
TEST(CSpectrumAnalyzer, LiveBlocksWithMovingValuesTakeNoLockAndTheSpectrumStillShows)
{
    constexpr double fs = 48000.0;
    constexpr double frequency = 375.0;
    CSpectrumAnalyzer analyzer({});
    Testing::InitModule(analyzer, fs);
    std::vector<double> values = Defaults();
    Testing::CRamp ramp(analyzer);
    (void)ramp.To(values, 256);
    ramp.Commit();
    SBlock block(1, 0, 256);
    std::int64_t locks = 0;
    int time = 0;
    bool shown = false;
    for (int b = 0; b < 4000 && !shown; ++b)
    {
        for (int k = 0; k < 256; ++k, ++time)
            block.in[0][k] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * time / fs));
        if (b < 32)
        {
            values[Release] = 300.0 + 10.0 * b;
            block.context.variations = &ramp.To(values, 256);
        }
        const Velmor::Testing::CLockCounter counter;
        analyzer.Process(block.context);
        analyzer.UpdateOutputObjects();
        locks += counter.GetCount();
        if (block.context.variations != nullptr)
            ramp.Commit();
        block.context.variations = nullptr;
        shown = analyzer.GetOutputCurvesValues().GetValue(0).Evaluate(frequency) > -100.0;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(locks, 0);
}

TEST(CSpectrumAnalyzer, CurvesCrossThreadsWhileAudioRuns)
{
    // An audio thread processes while this thread takes and reads curves and the job publishes.
    CSpectrumAnalyzer::CConfig config;
    config.channelsCount = 2;
    CSpectrumAnalyzer analyzer(config);
    Testing::InitModule(analyzer, 44100.0);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        Testing::CRamp ramp(analyzer);
        SBlock block(2, 0, 256);
        for (int i = 0; i < 400; ++i)
        {
            for (int k = 0; k < 256; ++k)
                block.in[0][k] = block.in[1][k] = static_cast<float>(std::sin(0.05 * (i * 256 + k)));
            std::vector<double> values = Defaults();
            values[Precision] = 5.0 + (i / 50) % 3;
            block.context.variations = &ramp.To(values, 256);
            analyzer.Process(block.context);
            ramp.Commit();
        }
        done = true;
    });
    double sum = 0.0;
    while (!done)
    {
        analyzer.UpdateOutputObjects();
        for (int i = 0; i < 4; ++i)
            sum += analyzer.GetOutputCurvesValues().GetValue(i).Evaluate(1000.0);
    }
    audio.join();
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
} // namespace Velmor::Audio::DSP::Filters
