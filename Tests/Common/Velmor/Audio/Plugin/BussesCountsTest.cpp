/*
 * Checks how bus and channel counts are settled for a plug-in: a missing main channel count is
 * taken from the other side, and bus counts are the largest over a processor's default and
 * alternative layouts.
 */
#include <gtest/gtest.h>

#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/Plugin/BussesCounts.h"

namespace Velmor::Audio::Plugin
{
namespace
{

TEST(BussesCounts, MainChannelCountsFillInFromEachOther)
{
    const struct
    {
        // 0 means not given. One missing side copies the other, and if both are missing they
        // become stereo.
        int in, out, resolvedIn, resolvedOut;
    } cases[] = {{0, 0, 2, 2}, {0, 1, 1, 1}, {6, 0, 6, 6}, {1, 2, 1, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.out);
        int in = c.in;
        int out = c.out;
        ResolveMainChannelCounts(in, out);
        EXPECT_EQ(in, c.resolvedIn);
        EXPECT_EQ(out, c.resolvedOut);
    }
}

TEST(BussesCounts, MaxOverDefaultAndAlternativesWithAnOutputForInputOnlyProcessors)
{
    DSP::CProcessInfo inputOnly(1, 0);
    int inputs = -1;
    int outputs = -1;
    GetMaxBussesCounts(inputOnly, inputs, outputs);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(outputs, 1);

    // The counts still hold 1 from the call above, so 0 proves that both are written. Without
    // inputs no output is added.
    DSP::CProcessInfo none;
    GetMaxBussesCounts(none, inputs, outputs);
    EXPECT_EQ(inputs, 0);
    EXPECT_EQ(outputs, 0);

    const DSP::CBusInfo twoBusses[] = {DSP::CBusInfo("Main", 0, 1), DSP::CBusInfo("Side", 1, 1)};
    // The default has 1 input and 1 output, the alternative 2 and 0. Each direction takes its own
    // maximum, giving 2 and 1, a pair that neither layout has.
    DSP::CProcessInfo withAlternative(1, 1);
    withAlternative.GetConfigurations().SetSize(1, true);
    withAlternative.GetConfigurations()[0] =
        DSP::CIOConfiguration(2, 0, "Side", nullptr, nullptr, 2, 0, twoBusses, nullptr);
    GetMaxBussesCounts(withAlternative, inputs, outputs);
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(outputs, 1);
}

} // namespace
} // namespace Velmor::Audio::Plugin
