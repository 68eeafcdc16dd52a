// The core's blocks beside a reader on another thread copying its curves, as an editor does:
// the histograms' rings pass from the reader to the blocks without a lock.
#include "Plugins/Kordrax/CKordraxCore.h"
#include "Support/AudioBlock.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProperties.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using PluginsFilters::CKordraxCore;

void InitAt(Velmor::Audio::DSP::IFilter& filter, double rate)
{
    Velmor::Audio::DSP::CProcessSetup setup;
    setup.resetToDefaults = true;
    setup.maxBlockSize = 256;
    setup.variationsCount = 1;
    filter.Init(setup, rate);
}

/** The parameters at their defaults but for the changes, given to the core. */
void Apply(Velmor::Audio::DSP::IFilter& filter, std::initializer_list<std::pair<int, double>> changes)
{
    Velmor::Audio::DSP::CFilterProperties properties;
    properties.SetDefaults(filter);
    for (const auto& [index, value] : changes)
        properties.GetParams().SetValue(index, value);
    filter.SetInputParamsValues(properties);
    properties.ReleaseValues();
}

constexpr int kProbes = 9;
using CProbes = std::array<double, kProbes>;

CProbes Probe(const Velmor::Math::IFunction& curve)
{
    CProbes probes{};
    for (int i = 0; i < kProbes; ++i)
        probes[static_cast<std::size_t>(i)] = curve.Evaluate(-1.0 + 2.0 * i / (kProbes - 1));
    return probes;
}

} // namespace

// An editor copies the transfer curves under the output-objects lock while the blocks reshape
// them without one: each copy is one of the shapes the blocks were given, never half of each.
TEST(CKordraxCoreThreads, AReaderCopiesWholeTransferCurvesWhileTheBlocksReshapeThem)
{
    const std::initializer_list<std::pair<int, double>> shapes[] = {
        {{CKordraxCore::XPlusDown, 0.2}, {CKordraxCore::YPlusDown, 0.7}, {CKordraxCore::XMinusDown, 0.3},
         {CKordraxCore::YMinusDown, 0.5}, {CKordraxCore::Drive, 2.0}, {CKordraxCore::BitDepth, 6.0}},
        {{CKordraxCore::XPlusDown, 0.6}, {CKordraxCore::YPlusDown, 0.2}, {CKordraxCore::XMinusDown, 0.7},
         {CKordraxCore::YMinusDown, 0.1}, {CKordraxCore::Drive, 8.0}, {CKordraxCore::Rectify, 50.0}},
    };
    Velmor::Testing::SAudioBlock block(2, 1, 256);
    std::fill(block.in[0].begin(), block.in[0].end(), 0.5f);
    // Each shape's "Response" as a core alone shows it.
    std::vector<CProbes> expected;
    for (const auto& shape : shapes)
    {
        CKordraxCore alone(1);
        InitAt(alone, 48000.0);
        Apply(alone, shape);
        alone.Process(block.context);
        alone.UpdateOutputParams();
        alone.UpdateOutputObjects();
        expected.push_back(Probe(alone.GetOutputCurvesValues().GetValue(CKordraxCore::Response)));
    }
    CKordraxCore core(1);
    InitAt(core, 48000.0);
    Apply(core, shapes[0]);
    core.Process(block.context);
    std::mutex objects; // the output-objects lock of the product
    core.UpdateOutputObjects();
    std::atomic<bool> done{false};
    std::atomic<int> copies{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load())
        {
            std::unique_ptr<Velmor::Math::IFunction> response, full;
            {
                const std::lock_guard<std::mutex> lock(objects);
                response.reset(core.GetOutputCurvesValues().GetValue(CKordraxCore::Response).Clone());
                full.reset(core.GetOutputCurvesValues().GetValue(CKordraxCore::FullResponse).Clone());
            }
            const CProbes probes = Probe(*response);
            if (probes != expected[0] && probes != expected[1])
                torn.fetch_add(1);
            (void)Probe(*full);
            copies.fetch_add(1);
        }
    });
    int seen = 0;
    for (int b = 0; b < 400; ++b)
    {
        if (b % 8 == 0)
        {
            while (copies.load() == seen)
                std::this_thread::yield();
            seen = copies.load();
        }
        Apply(core, shapes[(b / 2) % 2]);
        core.Process(block.context);
        if (b % 2 == 1)
        {
            const std::lock_guard<std::mutex> lock(objects);
            core.UpdateOutputParams();
            core.UpdateOutputObjects();
        }
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(CKordraxCoreThreads, BlocksTakeTheHistogramRingsAReaderMakesWhileItReads)
{
    CKordraxCore core(1);
    InitAt(core, 1000.0); // windows of 200 values
    Velmor::Testing::SAudioBlock block(2, 1, 256);
    std::fill(block.in[0].begin(), block.in[0].end(), 1.0f);
    core.Process(block.context);
    ASSERT_EQ(core.GetInputHistogram().GetWindow(), 0); // none until a reader comes
    std::atomic<bool> done{false};
    std::atomic<int> copies{0};
    // Copies are made under the output-objects lock in the product; one reader needs none.
    std::thread reader([&] {
        while (!done.load())
        {
            for (const int curve : {CKordraxCore::InputValues, CKordraxCore::OutputValues})
                std::unique_ptr<Velmor::Math::IFunction>(core.GetOutputCurvesValues().GetValue(curve).Clone());
            copies.fetch_add(1);
        }
    });
    // Blocks run while the reader copies. On a busy machine the reader may get no turn for many
    // blocks, so every fourth block (a second here, half the counting's hold) waits for a copy
    // newer than the last one seen: the reader reads all along, as an open editor does.
    int seen = 0;
    for (int b = 0; b < 200; ++b)
    {
        if (b % 4 == 0)
        {
            while (copies.load() == seen)
                std::this_thread::yield();
            seen = copies.load();
        }
        core.Process(block.context);
    }
    done = true;
    reader.join();
    EXPECT_EQ(core.GetInputHistogram().GetWindow(), 200);
    EXPECT_EQ(core.GetOutputHistogram().GetWindow(), 200);
    EXPECT_TRUE(core.IsCountingHistograms());
}
