/*
 * Checks a process description that is itself an IO configuration and also holds a list of
 * alternatives, with an index telling which one is current. Index −1, or one outside the list,
 * stands for the description itself. The free functions search the alternatives for the best fit
 * to requested channel and bus counts, and can write the outcome into a setup. Further tests cover
 * taking the largest counts and bus layouts from the alternatives, and copying.
 */
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"

#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor::Audio::DSP;

TEST(CProcessInfo, ChannelsCountBuildsOneAlternativePerCount)
{
    // A count of 2 yields a main layout of 2/2 and the alternatives 1/1 and 2/2, so alternative i
    // has i + 1 channels each way. None is selected yet, hence index −1.
    const CProcessInfo info(2);
    EXPECT_STREQ(info.GetName(), "Main");
    EXPECT_EQ(info.GetInputs().GetCount(), 2);
    EXPECT_EQ(info.GetConfigurationIndex(), -1);
    ASSERT_EQ(info.GetIOConfigurations().GetCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const IIOConfiguration& alternative = info.GetIOConfigurations().GetItem(i);
        EXPECT_STREQ(alternative.GetName(), "");
        EXPECT_EQ(alternative.GetInputs().GetCount(), i + 1);
        EXPECT_EQ(alternative.GetOutputs().GetCount(), i + 1);
        EXPECT_STREQ(alternative.GetInputBusses().GetItem(0).GetName(), "Input");
    }
}

TEST(CProcessInfo, FindsTheClosestConfiguration)
{
    const CProcessInfo info(2);
    const struct
    {
        int inputs, outputs, inputBusses, outputBusses, expected;
    } cases[] = {
        {1, 1, 0, 0, 0},
        {-1, -1, 0, 0, 1},
        {2, 2, 0, 0, 1},
        {8, 8, 0, 0, 1},
        {0, 0, 0, 0, 0},
        {1, 2, 0, 0, 1},
        // One bus each is what both alternatives declare; two busses match none exactly.
        {1, 1, 1, 1, 0},
        {2, 2, 2, 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.inputs << "/" << c.outputs << " busses " << c.inputBusses << "/"
                                        << c.outputBusses);
        EXPECT_EQ(FindClosestIOConfiguration(info, c.inputs, c.outputs, c.inputBusses, c.outputBusses), c.expected);
    }
}

TEST(CProcessInfo, PrefersMatchingBusLayoutsAmongEqualChannelFits)
{
    CProcessInfo info(2, 2);
    CIOConfigurations& alternatives = info.GetConfigurations();
    // Each half holds one channel, so both alternatives have 2/2 channels and differ only in their
    // busses.
    const CBusInfo halves[] = {CBusInfo("A", 0, 1), CBusInfo("B", 0, 1)};
    alternatives.SetSize(2, false);
    alternatives[0] = CIOConfiguration(2, 2, "One bus");
    alternatives[1] = CIOConfiguration(2, 2, "Two busses", nullptr, nullptr, 2, 2, halves, halves);
    // The first alternative already fits the channels, so the search must go on past it to find
    // the one with two busses.
    EXPECT_EQ(FindClosestIOConfiguration(info, 2, 2, 2, 2), 1);
    EXPECT_EQ(FindClosestIOConfiguration(info, 2, 2, 1, 1), 0);
    // Any layout: the first exact channel match.
    EXPECT_EQ(FindClosestIOConfiguration(info, 2, 2, 0, 0), 0);
}

TEST(CProcessInfo, WithoutAlternativesTheDefaultIsTheOnlyChoice)
{
    const CProcessInfo none(0);
    const CProcessInfo empty;
    for (const CProcessInfo* info : {&none, &empty})
    {
        // −1 says that no alternative was found. The list helpers still offer one entry: position
        // 0 is the description itself, which ToConfigurationIndex translates back to −1.
        EXPECT_EQ(FindClosestIOConfiguration(*info, 2, 2, 0, 0), -1);
        EXPECT_EQ(GetIOConfigurationsCount(*info), 1);
        // Addresses are compared because the result has to be this very object and not an equal
        // copy.
        EXPECT_EQ(&GetIOConfiguration(*info, 0), static_cast<const IIOConfiguration*>(info));
        EXPECT_EQ(ToConfigurationIndex(*info, 0), -1);
        EXPECT_EQ(&GetCurrentIOConfiguration(*info), static_cast<const IIOConfiguration*>(info));
    }
    EXPECT_EQ(none.GetInputs().GetCount(), 0);
    EXPECT_EQ(none.GetInputBusses().GetCount(), 0);
}

TEST(CProcessInfo, ApplyClosestLimitsTheSetup)
{
    const CProcessInfo info(2);
    CProcessSetup setup;
    setup.inputChannelsCount = 8;
    setup.outputChannelsCount = 8;
    // The call overwrites the requested counts with those of the chosen alternative, 8/8 becoming
    // 2/2. A caller that needs the original request must keep it separately.
    ApplyClosestIOConfiguration(info, setup);
    EXPECT_EQ(setup.inputChannelsCount, 2);
    EXPECT_EQ(setup.outputChannelsCount, 2);
    EXPECT_EQ(setup.ioConfigurationIndex, 1);

    setup.inputChannelsCount = 1;
    setup.outputChannelsCount = 1;
    // The setup still carries index 1 from the first call, so this shows that the index is chosen
    // anew.
    ApplyClosestIOConfiguration(info, setup);
    EXPECT_EQ(setup.ioConfigurationIndex, 0);
    EXPECT_EQ(setup.inputChannelsCount, 1);
}

TEST(CProcessInfo, MaxBussesCountsOnlyDeclaredBusses)
{
    CProcessInfo info(2, 2, nullptr, nullptr, 0, 0, nullptr, nullptr);
    // Removes the busses the constructor added, leaving channels without any declared bus.
    info.GetInputBusInfos().SetSize(0, true);
    info.GetOutputBusInfos().SetSize(0, true);
    info.GetConfigurations().SetSize(1, false);
    info.GetConfigurations()[0].GetInputInfos().SetSize(1, false);
    EXPECT_EQ(GetMaxInputBussesCount(info), 0);
    // Channels without a declared bus count as one bus here, whereas the maximum above counts
    // declared busses and stays 0.
    EXPECT_EQ(GetInputBussesCount(info), 1);
    EXPECT_EQ(GetInputBussesCount(info.GetIOConfigurations().GetItem(0)), 1);

    const CProcessInfo stereo(2);
    // Busses added by the constructor do count as declared.
    EXPECT_EQ(GetMaxOutputBussesCount(stereo), 1);
}

TEST(CProcessInfo, CurrentConfigurationFollowsTheIndex)
{
    CProcessInfo info(2);
    const struct
    {
        int index;
        int expectedInputs;
    } cases[] = {{-1, 2}, {0, 1}, {1, 2}, {2, 2}, {5, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        info.SetConfigurationIndex(c.index);
        const IIOConfiguration& current = GetCurrentIOConfiguration(info);
        EXPECT_EQ(current.GetInputs().GetCount(), c.expectedInputs);
        // The main layout and alternative 1 both have two inputs, so only the address tells which
        // of them was returned.
        EXPECT_EQ(&current == static_cast<const IIOConfiguration*>(&info), c.index < 0 || c.index >= 2);
    }
}

TEST(CProcessInfo, AdoptsTheLargestCountsAndBusLayouts)
{
    CProcessInfo empty;
    // With no alternatives there is no maximum to take, and the counts stay at 0.
    empty.AdoptLargestChannelCounts();
    EXPECT_EQ(empty.GetInputs().GetCount(), 0);
    EXPECT_EQ(empty.GetOutputs().GetCount(), 0);

    CProcessInfo hosted;
    const CBusInfo outBusses[] = {CBusInfo("Main", 0, 2), CBusInfo("Aux", 0, 2)};
    hosted.GetConfigurations().SetSize(3, false);
    // The largest counts come from different alternatives, 4 inputs from \"c\" and 4 outputs from
    // \"b\", so the result 4/4 equals none of them.
    hosted.GetConfigurations()[0] = CIOConfiguration(1, 2, "a");
    hosted.GetConfigurations()[1] = CIOConfiguration(2, 4, "b", nullptr, nullptr, 0, 2, nullptr, outBusses);
    hosted.GetConfigurations()[2] = CIOConfiguration(4, 1, "c");
    hosted.AdoptLargestChannelCounts();
    EXPECT_EQ(hosted.GetInputs().GetCount(), 4);
    EXPECT_EQ(hosted.GetOutputs().GetCount(), 4);
    EXPECT_STREQ(hosted.GetInputs().GetItem(3).GetName(), "In");

    // Bus layouts are taken by a separate call. For the outputs \"b\" wins with two busses, and
    // its offsets come along.
    hosted.AdoptLargestBusLayouts();
    ASSERT_EQ(hosted.GetOutputBusses().GetCount(), 2);
    EXPECT_STREQ(hosted.GetOutputBusses().GetItem(1).GetName(), "Aux");
    EXPECT_EQ(hosted.GetOutputBusses().GetItem(1).GetFirstChannel(), 2);
    // Inputs: all have one bus, so the one with the most inputs.
    ASSERT_EQ(hosted.GetInputBusses().GetCount(), 1);
    EXPECT_EQ(hosted.GetInputBusses().GetItem(0).GetChannelsCount(), 4);
}

TEST(CProcessInfo, CopyKeepsAlternativesAndIndex)
{
    CProcessInfo source(2);
    // An index other than the initial −1, so that a copy which forgot it would be noticed.
    source.SetConfigurationIndex(0);
    const CProcessInfo copy(source);
    // The cast picks the constructor that reads through the interface; it has to carry over the
    // same state as the plain copy.
    const CProcessInfo viaInterface(static_cast<const IProcessInfo&>(source));
    for (const CProcessInfo* info : {&copy, &viaInterface})
    {
        EXPECT_EQ(info->GetConfigurationIndex(), 0);
        ASSERT_EQ(info->GetIOConfigurations().GetCount(), 2);
        EXPECT_EQ(info->GetIOConfigurations().GetItem(1).GetOutputs().GetCount(), 2);
        EXPECT_STREQ(info->GetName(), "Main");
    }
}
