/*
 * Checks how a configuration builds its input and output channels and the busses that group them.
 * The constructor takes counts, optional descriptions and optional bus counts; it then lays the
 * busses out itself or adds one implicit bus for a direction that has channels. The tests read the
 * result through the const views and the free helper functions, and change it through the info
 * collections. Copying and change notification are checked at the end.
 */
#include "Velmor/Audio/DSP/Setup/CIOConfiguration.h"

#include "Common/Velmor/Audio/DSP/EventCounter.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velmor::Audio::DSP;

namespace
{
// Turns the name into a string so that comparisons look at the text and not at the pointer. The
// name must not be null; a configuration built with a null name returns an empty one.
std::string NameOf(const Velmor::DataModel::IConstObjectInfo& info)
{
    return info.GetName();
}
} // namespace

TEST(CIOConfiguration, ChannelsWithoutBussesGetOneImplicitBusPerDirection)
{
    const CIOConfiguration configuration(2, 2, "Main");
    EXPECT_EQ(NameOf(configuration), "Main");
    ASSERT_EQ(configuration.GetInputs().GetCount(), 2);
    ASSERT_EQ(configuration.GetOutputs().GetCount(), 2);
    EXPECT_EQ(NameOf(configuration.GetInputs().GetItem(1)), "In");
    EXPECT_EQ(NameOf(configuration.GetOutputs().GetItem(1)), "Out");
    ASSERT_EQ(configuration.GetInputBusses().GetCount(), 1);
    ASSERT_EQ(configuration.GetOutputBusses().GetCount(), 1);
    EXPECT_EQ(NameOf(configuration.GetInputBusses().GetItem(0)), "Input");
    EXPECT_EQ(NameOf(configuration.GetOutputBusses().GetItem(0)), "Output");
    // The implicit bus starts at channel 0 and spans all channels of its direction.
    EXPECT_EQ(configuration.GetOutputBusses().GetItem(0).GetFirstChannel(), 0);
    EXPECT_EQ(configuration.GetOutputBusses().GetItem(0).GetChannelsCount(), 2);
}

TEST(CIOConfiguration, DirectionWithoutChannelsHasNoBus)
{
    const CIOConfiguration configuration(0, 1, nullptr);
    EXPECT_EQ(NameOf(configuration), "");
    EXPECT_EQ(GetInputBussesCount(configuration), 0);
    // The helpers accept an index that does not exist and answer with 0 channels or a null
    // pointer, so a caller has to test the bus pointer before using it.
    EXPECT_EQ(GetInputBusChannelsCount(configuration, 0), 0);
    EXPECT_EQ(GetInputBus(configuration, 0), nullptr);
    EXPECT_EQ(GetOutputBussesCount(configuration), 1);
    EXPECT_EQ(GetOutputBusChannelsCount(configuration, 0), 1);
}

TEST(CIOConfiguration, GivenBussesAreLaidOutOneAfterTheOther)
{
    // Both busses are declared with first channel 0. The constructor replaces that by a running
    // sum: \"Main\" starts at 0 and \"Aux\" at 0 + 2 = 2.
    const CBusInfo busses[] = {CBusInfo("Main", 0, 2), CBusInfo("Aux", 0, 2)};
    const CInputInfo inputs[] = {CInputInfo("L"), CInputInfo("R"), CInputInfo("SL"), CInputInfo("SR")};
    const CIOConfiguration configuration(4, 2, "Main", inputs, nullptr, 2, 0, busses, nullptr);
    ASSERT_EQ(configuration.GetInputBusses().GetCount(), 2);
    EXPECT_EQ(NameOf(configuration.GetInputBusses().GetItem(1)), "Aux");
    EXPECT_EQ(configuration.GetInputBusses().GetItem(0).GetFirstChannel(), 0);
    EXPECT_EQ(configuration.GetInputBusses().GetItem(1).GetFirstChannel(), 2);
    EXPECT_EQ(NameOf(configuration.GetInputs().GetItem(3)), "SR");
    // Outputs got no bus count, so the implicit one.
    EXPECT_EQ(NameOf(configuration.GetOutputBusses().GetItem(0)), "Output");
}

TEST(CIOConfiguration, BusCountWithoutDescriptionsGivesEmptyBussesAndNoImplicitOne)
{
    // A bus count other than 0 is enough to suppress the implicit bus, even when no descriptions
    // come with it. The two input busses then exist but have no name and no channels, so the
    // inputs belong to no bus.
    const CIOConfiguration configuration(2, 2, "Main", nullptr, nullptr, 2, 0, nullptr, nullptr);
    ASSERT_EQ(configuration.GetInputBusses().GetCount(), 2);
    EXPECT_EQ(NameOf(configuration.GetInputBusses().GetItem(0)), "");
    EXPECT_EQ(configuration.GetInputBusses().GetItem(1).GetChannelsCount(), 0);
    EXPECT_EQ(GetInputBusChannelsCount(configuration, 0), 0);
    // −1 and 2 lie just outside the two busses and read as 0 channels.
    EXPECT_EQ(GetInputBusChannelsCount(configuration, -1), 0);
    EXPECT_EQ(GetInputBusChannelsCount(configuration, 2), 0);
}

TEST(CIOConfiguration, AssignmentTakesTheSourceLayout)
{
    const CBusInfo main("Main", 0, 2);
    const CInputInfo inputs[] = {CInputInfo("Left"), CInputInfo("Right")};
    // One bus is passed as the address of a single object, to match the bus count of 1.
    const CIOConfiguration source(2, 0, "Stereo", inputs, nullptr, 1, 0, &main, nullptr);
    // The target starts larger in both directions, so the assignment has to remove channels as
    // well as replace names. The output bus must go too, because the source has no outputs.
    CIOConfiguration target(4, 4, "Quad");
    target = source;
    EXPECT_EQ(NameOf(target), "Stereo");
    ASSERT_EQ(target.GetInputs().GetCount(), 2);
    EXPECT_EQ(NameOf(target.GetInputs().GetItem(0)), "Left");
    EXPECT_EQ(NameOf(target.GetInputs().GetItem(1)), "Right");
    EXPECT_EQ(target.GetOutputs().GetCount(), 0);
    ASSERT_EQ(target.GetInputBusses().GetCount(), 1);
    EXPECT_EQ(NameOf(target.GetInputBusses().GetItem(0)), "Main");
    EXPECT_EQ(target.GetInputBusses().GetItem(0).GetFirstChannel(), 0);
    EXPECT_EQ(target.GetInputBusses().GetItem(0).GetChannelsCount(), 2);
    EXPECT_EQ(target.GetOutputBusses().GetCount(), 0);

    // A deep copy: the source keeps its names when the copy changes.
    CIOConfiguration copy(source);
    copy.GetInputInfos()[0].SetName("Changed");
    EXPECT_EQ(NameOf(source.GetInputs().GetItem(0)), "Left");
}

TEST(CIOConfiguration, GrownCollectionsHoldDefaultItems)
{
    CIOConfiguration configuration;
    // Sizing the collections directly bypasses the constructor, so no implicit bus appears and no
    // channels are assigned: added busses stay at first channel 0 with 0 channels until someone
    // fills them in.
    configuration.GetInputInfos().SetSize(3, false);
    configuration.GetOutputInfos().SetSize(2, false);
    configuration.GetInputBusInfos().SetSize(2, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NameOf(configuration.GetInputs().GetItem(i)), "In");
    EXPECT_EQ(NameOf(configuration.GetOutputs().GetItem(1)), "Out");
    EXPECT_EQ(NameOf(configuration.GetInputBusses().GetItem(1)), "");
    EXPECT_EQ(configuration.GetInputBusses().GetItem(1).GetFirstChannel(), 0);
    EXPECT_EQ(configuration.GetInputBusses().GetItem(1).GetChannelsCount(), 0);
}

TEST(CBusInfo, CopyNotifiesOnceAndTakesBothNumbers)
{
    const CBusInfo source("Side Chain", 2, 2);
    CBusInfo target;
    // The counter is attached before the copy. Name, first channel and channel count all change,
    // yet listeners get a single event and do not see a half-copied bus announced.
    Velmor::Audio::DSP::Testing::CEventCounter events(target.GetEventProvider());
    // The cast selects the copy that works through the interface.
    target.CopyFrom(static_cast<const IBusInfo&>(source));
    EXPECT_EQ(events.Take(), 1);
    EXPECT_EQ(NameOf(target), "Side Chain");
    EXPECT_EQ(target.GetFirstChannel(), 2);
    EXPECT_EQ(target.GetChannelsCount(), 2);
}
