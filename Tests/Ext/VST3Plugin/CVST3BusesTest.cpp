/*
 * Checks how the plug-in's buses answer a host: which speaker arrangements they accept, how they
 * describe themselves and which can be activated. Each test builds a CProcessInfo, selects a
 * configuration where it needs one, and only then makes the CVST3Buses from it. A negotiation has
 * three results to compare: the returned fit, the channel counts and index written to the
 * CProcessSetup, and the arrangement each bus reports afterwards. The buses keep that last result
 * between calls, so the order of requests within a test matters.
 */
#include <gtest/gtest.h>

#include "Ext/VST3Plugin/CVST3Buses.h"
#include "Platform/VST3/SpeakerArrangements.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"

#include <string>

namespace VelmorExt::VST3Plugin
{
namespace
{

namespace VST3 = Velmor::Platform::VST3;
namespace SpeakerArr = Velmor::Platform::VST3::SpeakerArr;
using Velmor::Audio::DSP::CBusInfo;
using Velmor::Audio::DSP::CIOConfiguration;
using Velmor::Audio::DSP::CProcessInfo;
using Velmor::Audio::DSP::CProcessSetup;
using EFit = CVST3Buses::EArrangementFit;

// Narrows the name one unit at a time, which suits the plain ASCII names compared here. It stops
// at the terminator or after 128 units, so a name that fills the array is read without running
// past it.
std::string Name(const VST3::BusInfo& info)
{
    std::string name;
    for (int i = 0; i < 128 && info.name[i] != 0; ++i)
        name += static_cast<char>(info.name[i]);
    return name;
}

// The odd start value makes a call that reports success without writing show up in the caller's
// comparison. The check is an EXPECT because gtest's ASSERT macros can't be used in a function
// that returns a value.
VST3::SpeakerArrangement Arrangement(const CVST3Buses& buses, VST3::int32 direction, int index)
{
    VST3::SpeakerArrangement arrangement = 12345;
    EXPECT_EQ(buses.GetBusArrangement(direction, index, arrangement), VST3::kResultOk);
    return arrangement;
}

// Stereo in and out on a main bus, with a mono side chain as a second input bus.
CIOConfiguration SideChained()
{
    // The side chain starts at channel 2, right after the main bus's channels 0 and 1, which makes
    // the total of 3 given below.
    const CBusInfo inputs[] = {CBusInfo("Main In", 0, 2), CBusInfo("Side Chain", 2, 1)};
    const CBusInfo outputs[] = {CBusInfo("Main Out", 0, 2)};
    return CIOConfiguration(3, 2, "Side", nullptr, nullptr, 2, 1, inputs, outputs);
}

TEST(CVST3Buses, MonoProcessorRefusesStereoAndKeepsMono)
{
    const CProcessInfo mono(1, 1);
    CVST3Buses buses(mono);
    CProcessSetup requested;
    requested.ioConfigurationIndex = 7; // a refusal leaves the request alone

    VST3::SpeakerArrangement stereo = SpeakerArr::kStereo;
    EXPECT_EQ(buses.SetBusArrangements(&stereo, 1, &stereo, 1, requested), EFit::None);
    EXPECT_EQ(requested.ioConfigurationIndex, 7);
    EXPECT_EQ(Arrangement(buses, VST3::kInput, 0), SpeakerArr::kMono);
    EXPECT_EQ(Arrangement(buses, VST3::kOutput, 0), SpeakerArr::kMono);

    VST3::SpeakerArrangement monoArrangement = SpeakerArr::kMono;
    EXPECT_EQ(buses.SetBusArrangements(&monoArrangement, 1, &monoArrangement, 1, requested), EFit::Exact);
    // Acceptance overwrites the request, so the 7 that survived the refusal becomes -1 here.
    EXPECT_EQ(requested.ioConfigurationIndex, -1);
    EXPECT_EQ(requested.inputChannelsCount, 1);
    EXPECT_EQ(requested.outputChannelsCount, 1);
    EXPECT_EQ(Arrangement(buses, VST3::kOutput, 0), SpeakerArr::kMono);

    EXPECT_EQ(buses.SetBusArrangements(nullptr, 0, nullptr, 0, requested), EFit::Exact) << "nothing asked for";
}

TEST(CVST3Buses, ChoosesTheConfigurationThatFitsTheHostBest)
{
    // "Main" with two channels, and alternatives of one and two channels.
    const CProcessInfo info(2);
    const struct
    {
        VST3::SpeakerArrangement in, out;
        EFit fit;
        int index, inputs, outputs;
        VST3::SpeakerArrangement takenIn, takenOut;
    } cases[] = {
        {SpeakerArr::kMono, SpeakerArr::kMono, EFit::Exact, 0, 1, 1, SpeakerArr::kMono, SpeakerArr::kMono},
        {SpeakerArr::kStereo, SpeakerArr::kStereo, EFit::Exact, 1, 2, 2, SpeakerArr::kStereo, SpeakerArr::kStereo},
        // Mono in only fits the stereo alternative, whose input keeps its own arrangement.
        {SpeakerArr::kMono, SpeakerArr::kStereo, EFit::Approximate, 1, 2, 2, SpeakerArr::kStereo, SpeakerArr::kStereo},
        {SpeakerArr::k40Music, SpeakerArr::kStereo, EFit::None, 1, 2, 2, SpeakerArr::kStereo, SpeakerArr::kStereo},
    };
    // One object serves all rows, so the refused last row still reports the stereo arrangements
    // left by the row before it.
    CVST3Buses buses(info);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in);
        SCOPED_TRACE(c.out);
        CProcessSetup requested;
        // These start values equal what the refused row expects, which shows that a refusal writes
        // nothing; the mono row shows that an exact fit replaces all three.
        requested.ioConfigurationIndex = 1;
        requested.inputChannelsCount = 2;
        requested.outputChannelsCount = 2;
        VST3::SpeakerArrangement in = c.in;
        VST3::SpeakerArrangement out = c.out;
        EXPECT_EQ(buses.SetBusArrangements(&in, 1, &out, 1, requested), c.fit);
        EXPECT_EQ(requested.ioConfigurationIndex, c.index);
        EXPECT_EQ(requested.inputChannelsCount, c.inputs);
        EXPECT_EQ(requested.outputChannelsCount, c.outputs);
        EXPECT_EQ(Arrangement(buses, VST3::kInput, 0), c.takenIn);
        EXPECT_EQ(Arrangement(buses, VST3::kOutput, 0), c.takenOut);
    }
}

TEST(CVST3Buses, EmptyRequestKeepsTheFirstOfTheFewestBuses)
{
    CProcessInfo info(2, 2);
    info.GetConfigurations().SetSize(3, true);
    info.GetConfigurations()[0] = SideChained();
    info.GetConfigurations()[1] = CIOConfiguration(2, 2, "Plain A");
    info.GetConfigurations()[2] = CIOConfiguration(2, 2, "Plain B");
    const CVST3Buses buses(info);
    bool exact = false;
    // Configuration 0 has two input buses while 1 and 2 have one each, so the tie between those
    // two goes to the lower index, 1.
    EXPECT_EQ(buses.SelectIOConfiguration(nullptr, 0, nullptr, 0, exact), 1);
    EXPECT_TRUE(exact);
}

TEST(CVST3Buses, SideChainIsCountedOnlyWhenTheHostGivesItChannels)
{
    CProcessInfo info(2, 2);
    info.GetConfigurations().SetSize(1, true);
    info.GetConfigurations()[0] = SideChained();
    info.SetConfigurationIndex(0);
    CVST3Buses buses(info);
    // An ASSERT, since the steps below address the second input bus by index.
    ASSERT_EQ(buses.GetBusCount(VST3::kAudio, VST3::kInput), 2);

    VST3::SpeakerArrangement withSide[] = {SpeakerArr::kStereo, SpeakerArr::kMono};
    VST3::SpeakerArrangement withoutSide[] = {SpeakerArr::kStereo, SpeakerArr::kEmpty};
    VST3::SpeakerArrangement out = SpeakerArr::kStereo;
    CProcessSetup requested;
    EXPECT_EQ(buses.SetBusArrangements(withSide, 2, &out, 1, requested), EFit::Exact);
    EXPECT_EQ(requested.inputChannelsCount, 3);
    EXPECT_EQ(buses.SetBusArrangements(withoutSide, 2, &out, 1, requested), EFit::Exact);
    // The main bus's 2 channels plus 0 for the empty side chain. The bus itself stays in the list
    // and reports an empty arrangement.
    EXPECT_EQ(requested.inputChannelsCount, 2);
    EXPECT_EQ(Arrangement(buses, VST3::kInput, 1), SpeakerArr::kEmpty);

    // A side chain of the wrong width is a mismatch: the bus keeps its own arrangement.
    VST3::SpeakerArrangement wideSide[] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(buses.SetBusArrangements(wideSide, 2, &out, 1, requested), EFit::Approximate);
    EXPECT_EQ(Arrangement(buses, VST3::kInput, 1), SpeakerArr::kMono);
    // The count is back to 2 + 1 = 3: the mismatched side chain returns to its own mono, although
    // the previous request had left it empty.
    EXPECT_EQ(requested.inputChannelsCount, 3);
}

TEST(CVST3Buses, DescribesConfiguredSpareAndEventBuses)
{
    CProcessInfo info(1, 1);
    info.GetConfigurations().SetSize(2, true);
    info.GetConfigurations()[0] = CIOConfiguration(1, 0, "In only");
    info.GetConfigurations()[1] = SideChained();
    info.SetConfigurationIndex(0);
    CVST3Buses buses(info);

    VST3::BusInfo busInfo{};
    // The selected configuration has one input, but the side-chained one has two, so index 1 is
    // still a valid bus and is described as a spare.
    ASSERT_EQ(buses.GetBusInfo(VST3::kAudio, VST3::kInput, 1, busInfo), VST3::kResultOk);
    EXPECT_EQ(Name(busInfo), "Unused");
    EXPECT_EQ(busInfo.busType, VST3::kAux);
    EXPECT_EQ(busInfo.channelCount, 0);
    EXPECT_EQ(busInfo.flags & VST3::BusInfo::kDefaultActive, 0u) << "a spare input is not default-active";

    // Without outputs the main output shows the main input's channels, default-active.
    ASSERT_EQ(buses.GetBusInfo(VST3::kAudio, VST3::kOutput, 0, busInfo), VST3::kResultOk);
    EXPECT_EQ(busInfo.channelCount, 1);
    EXPECT_EQ(busInfo.busType, VST3::kMain);
    EXPECT_NE(busInfo.flags & VST3::BusInfo::kDefaultActive, 0u);
    EXPECT_EQ(Arrangement(buses, VST3::kOutput, 0), SpeakerArr::kMono);

    VST3::BusInfo untouched{};
    // The marker 99 shows whether the call wrote to the struct. An index past the last bus fails
    // and an unknown media type succeeds, yet neither writes, so a success result alone doesn't
    // mean the struct was filled.
    untouched.channelCount = 99;
    EXPECT_EQ(buses.GetBusInfo(VST3::kAudio, VST3::kInput, 2, untouched), VST3::kResultFalse);
    EXPECT_EQ(untouched.channelCount, 99);
    EXPECT_EQ(buses.GetBusInfo(VST3::kNumMediaTypes, VST3::kInput, 0, untouched), VST3::kResultOk);
    EXPECT_EQ(untouched.channelCount, 99);

    VST3::BusInfo first{};
    VST3::BusInfo fifth{};
    ASSERT_EQ(buses.GetBusInfo(VST3::kEvent, VST3::kInput, 0, first), VST3::kResultOk);
    // Event inputs answer alike for different indices: 0 and 5 both give the same name.
    ASSERT_EQ(buses.GetBusInfo(VST3::kEvent, VST3::kInput, 5, fifth), VST3::kResultOk);
    EXPECT_EQ(Name(fifth), "MIDI In");
    EXPECT_EQ(Name(first), Name(fifth));
    ASSERT_EQ(buses.GetBusInfo(VST3::kEvent, VST3::kOutput, 0, first), VST3::kResultOk);
    EXPECT_EQ(Name(first), "MIDI Out");
    EXPECT_EQ(buses.GetBusCount(VST3::kEvent, VST3::kOutput), 1);
    // Direction 2 is neither input nor output and counts as having no buses.
    EXPECT_EQ(buses.GetBusCount(VST3::kAudio, 2), 0);

    EXPECT_EQ(buses.ActivateBus(VST3::kAudio, VST3::kInput, 1, false), VST3::kResultOk);
    // Even the spare bus without channels keeps its own active state.
    EXPECT_FALSE(buses.GetInputBuses()[1].active);
    EXPECT_EQ(buses.ActivateBus(VST3::kAudio, VST3::kInput, 2, true), VST3::kResultFalse);
    // Audio indices are checked against the bus list, so 2 fails above, while event index 9 is
    // accepted.
    EXPECT_EQ(buses.ActivateBus(VST3::kEvent, VST3::kInput, 9, true), VST3::kResultOk);
}

} // namespace
} // namespace VelmorExt::VST3Plugin
