// The core's blocks beside a reader on another thread copying its curves, as an editor does:
// the histograms' rings pass from the reader to the blocks without a lock.
#include "Plugins/Kordrax/CKordraxCore.h"
#include "Support/AudioBlock.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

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

} // namespace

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
