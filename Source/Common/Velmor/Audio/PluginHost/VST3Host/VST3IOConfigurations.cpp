/*
 * Finds the channel layouts a VST3 plug-in accepts by offering it speaker arrangements and reading
 * back what its buses became. ProbeIOConfigurations records the default layout first, then walks
 * the combinations of channel counts, drops layouts already seen by their key, and fills the
 * process info and the arrangement sets under matching indexes. The offers are real calls that may
 * change the plug-in's arrangements, and the defaults are not put back here.
 */
#include "Velmor/Audio/PluginHost/VST3Host/VST3IOConfigurations.h"

#include "Velmor/Audio/PluginHost/VST3Host/VST3Limits.h"

#include "Platform/VST3/UTF16Text.h"

#include <algorithm>
#include <bit>
#include <set>

namespace Velmor::Audio::VST3Host
{

namespace
{

struct SBusLayout
{
    std::string name;
    int channels = 0;
};

/** The buses the plug-in reports now, of one direction. */
std::vector<SBusLayout> ReadBuses(VST3::IComponent& component, VST3::BusDirection direction, int count)
{
    // A bus whose info cannot be read keeps its place with no name and 0 channels, so indexes
    // still match the plug-in's bus numbers.
    std::vector<SBusLayout> buses(static_cast<std::size_t>(count));
    for (int b = 0; b < count; ++b)
    {
        VST3::BusInfo info{};
        if (component.getBusInfo(VST3::kAudio, direction, b, info) == VST3::kResultOk)
        {
            buses[static_cast<std::size_t>(b)].name = VST3::UTF16ToUTF8(info.name, 128);
            // The count comes from the plug-in. Held to 0 ... 1024, the channels of 1024 buses add
            // up to at most 1048576, which fits an int.
            buses[static_cast<std::size_t>(b)].channels = std::clamp(info.channelCount, 0, kMaxBusChannels);
        }
    }
    return buses;
}

/** The first count buses as one direction of a configuration: bus infos laid one after the
    other. Answers the channel total. */
int Describe(const std::vector<SBusLayout>& buses, int count, std::vector<DSP::CBusInfo>& infos)
{
    // Channel index at which the next bus begins: buses of 2 and 6 channels start at 0 and 2, and
    // the total is 8.
    int first = 0;
    for (int b = 0; b < count; ++b)
    {
        const SBusLayout& bus = buses[static_cast<std::size_t>(b)];
        infos.emplace_back(bus.name.c_str(), first, bus.channels);
        first += bus.channels;
    }
    return first;
}

/** What tells one layout from another: the numbers of buses and the channels of each. */
std::vector<int> LayoutKey(const std::vector<SBusLayout>& inputs, int inputCount, const std::vector<SBusLayout>& outputs,
                           int outputCount)
{
    // One stereo input with outputs of 2 and 1 channels gives {1, 2, 2, 2, 1}. The bus counts
    // lead, so the channel numbers of inputs and outputs cannot be confused. Names are left out:
    // layouts differing only in names count as the same.
    std::vector<int> key{inputCount, outputCount};
    for (int b = 0; b < inputCount; ++b)
        key.push_back(inputs[static_cast<std::size_t>(b)].channels);
    for (int b = 0; b < outputCount; ++b)
        key.push_back(outputs[static_cast<std::size_t>(b)].channels);
    return key;
}

DSP::CIOConfiguration MakeConfiguration(const std::vector<SBusLayout>& inputs, int inputCount,
                                        const std::vector<SBusLayout>& outputs, int outputCount)
{
    std::vector<DSP::CBusInfo> inputInfos, outputInfos;
    const int inputChannels = Describe(inputs, inputCount, inputInfos);
    const int outputChannels = Describe(outputs, outputCount, outputInfos);
    return DSP::CIOConfiguration(inputChannels, outputChannels, nullptr, nullptr, nullptr,
                                 static_cast<int>(inputInfos.size()), static_cast<int>(outputInfos.size()),
                                 inputInfos.data(), outputInfos.data());
}

} // namespace

// Each bit of the mask is one speaker, and each mask listed here has exactly as many bits as
// channels; the probe relies on that when it counts bits to get channels. Counts not listed take
// the lowest bits, so 16 gives 0xFFFF.
VST3::SpeakerArrangement GetDefaultSpeakerArrangement(int channels) noexcept
{
    switch (channels)
    {
    case 0: return 0;
    case 1: return 0x80000;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0x107;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0x13F;
    case 8: return 0xFF;
    case 9: return 0x2D037;
    case 10: return 0x2D03F;
    case 11: return 0x2D83F;
    case 12: return 0x2F83F;
    case 13: return 0x2FE37;
    case 14: return 0x2FE3F;
    case 24: return 0x7307FFFF;
    default: break;
    }
    if (channels < 0)
        return 0;
    // Shifting a 64-bit value by 64 is undefined, so 64 and more channels share the full mask.
    if (channels >= 64)
        return ~VST3::SpeakerArrangement{0};
    return (VST3::SpeakerArrangement{1} << channels) - 1;
}

void ProbeIOConfigurations(VST3::IComponent& component, VST3::IAudioProcessor& processor, DSP::CProcessInfo& info,
                           std::vector<SArrangementSet>& sets)
{
    // Held to 0 ... kMaxBuses because the counts size vectors: a negative one would turn into a
    // huge size.
    const int inputBuses = std::clamp(component.getBusCount(VST3::kAudio, VST3::kInput), 0, kMaxBuses);
    const int outputBuses = std::clamp(component.getBusCount(VST3::kAudio, VST3::kOutput), 0, kMaxBuses);
    DSP::CIOConfigurations& configurations = info.GetConfigurations();
    configurations.SetSize(0, true);
    sets.clear();
    long work = 0; // calls of the plug-in and buses handled, within kMaxProbeWork

    // Configuration 0: the plug-in's default layout.
    SArrangementSet defaults;
    std::vector<SBusLayout> inputs(static_cast<std::size_t>(inputBuses)), outputs(static_cast<std::size_t>(outputBuses));
    // Index of the last bus active by default, per direction; -1 means none, so adding one gives
    // the number of buses to describe.
    int lastActive[2] = {-1, -1};
    for (VST3::BusDirection direction : {VST3::kInput, VST3::kOutput})
    {
        const bool in = direction == VST3::kInput;
        std::vector<SBusLayout>& layouts = in ? inputs : outputs;
        for (int b = 0; b < (in ? inputBuses : outputBuses); ++b)
        {
            VST3::BusInfo busInfo{};
            const bool described = component.getBusInfo(VST3::kAudio, direction, b, busInfo) == VST3::kResultOk;
            // When the plug-in does not tell its arrangement, the default one for the bus's
            // channel count stands in; a bus with no readable info either gets 0, no speakers.
            VST3::SpeakerArrangement arrangement = 0;
            if (processor.getBusArrangement(direction, b, arrangement) != VST3::kResultOk)
                arrangement = GetDefaultSpeakerArrangement(described ? busInfo.channelCount : 0);
            work += 2;
            const bool active = described && (busInfo.flags & VST3::BusInfo::kDefaultActive) != 0;
            (in ? defaults.inputs : defaults.outputs).push_back(arrangement);
            (in ? defaults.inputsActive : defaults.outputsActive).push_back(active);
            layouts[static_cast<std::size_t>(b)].name = described ? VST3::UTF16ToUTF8(busInfo.name, 128) : "";
            // Counted from the arrangement rather than taken from the bus info, so the layout
            // agrees with the set stored for it: 0x3F gives 6.
            layouts[static_cast<std::size_t>(b)].channels = std::popcount(arrangement);
            if (active)
                lastActive[in ? 0 : 1] = b;
        }
    }
    // Gathered first and set once: growing the collection one by one copies it each time.
    std::vector<DSP::CIOConfiguration> found{MakeConfiguration(inputs, lastActive[0] + 1, outputs, lastActive[1] + 1)};
    info.CopyConfigurationFrom(found[0]);
    // The set lists every bus, while the configuration ends at the last active one. An inactive
    // bus before that is still described, but its flag in the set is false.
    sets.push_back(defaults);
    // Starts with the default's key, so an accepted offer leading back to the default layout is
    // not listed twice.
    std::set<std::vector<int>> listed{LayoutKey(inputs, lastActive[0] + 1, outputs, lastActive[1] + 1)};

    // Every combination of channel counts: one digit (1 ... 8) for the first bus of each
    // direction and one shared by its further buses. The work grows with the fourth power of the
    // buses, so it stops at the bound of its work or of the configurations listed.
    const int digits = (inputBuses > 1) + (inputBuses > 0) + (outputBuses > 0) + (outputBuses > 1);
    // Three bits per digit: one input bus and two output buses make 3 digits and 512 combinations.
    // Without buses there is a single, empty one.
    const int combinations = 1 << (3 * digits);
    std::vector<VST3::SpeakerArrangement> inputArrangements(static_cast<std::size_t>(inputBuses));
    std::vector<VST3::SpeakerArrangement> outputArrangements(static_cast<std::size_t>(outputBuses));
    bool full = false;
    for (int k = 0; k < combinations && !full; ++k)
    {
        // Three bits of k hold 0 ... 7 and stand for 1 ... 8 channels. With one bus each way, k =
        // 10 gives 3 input channels (10 & 7 = 2) and 2 output channels (10 >> 3 = 1).
        VST3::SpeakerArrangement digit[4];
        for (int d = 0; d < 4; ++d)
            digit[d] = GetDefaultSpeakerArrangement(((k >> (3 * d)) & 7) + 1);
        // Digits go, in this order, only to the bus groups that exist. That matches the count in
        // digits, so no combination is walked twice.
        int next = 0;
        const VST3::SpeakerArrangement firstIn = inputBuses > 0 ? digit[next++] : 0;
        const VST3::SpeakerArrangement furtherIn = inputBuses > 1 ? digit[next++] : 0;
        const VST3::SpeakerArrangement firstOut = outputBuses > 0 ? digit[next++] : 0;
        const VST3::SpeakerArrangement furtherOut = outputBuses > 1 ? digit[next++] : 0;
        // i and j are the numbers of buses offered with speakers. A direction that has buses is
        // offered at least one; the count 0 occurs only where there are none.
        for (int i = inputBuses > 0 ? 1 : 0; i <= inputBuses && !full; ++i)
            for (int j = outputBuses > 0 ? 1 : 0; j <= outputBuses && !full; ++j)
            {
                // Checked before the offer, with the cost of reading every bus afterwards
                // included, so an offer once begun can be read back within the bound.
                if (work + 1 + inputBuses + outputBuses > kMaxProbeWork)
                {
                    full = true;
                    break;
                }
                // Buses from the i-th on are offered no speakers: three buses with i = 2 get
                // firstIn, furtherIn, 0.
                for (int b = 0; b < inputBuses; ++b)
                    inputArrangements[static_cast<std::size_t>(b)] = b >= i ? 0 : (b == 0 ? firstIn : furtherIn);
                for (int b = 0; b < outputBuses; ++b)
                    outputArrangements[static_cast<std::size_t>(b)] = b >= j ? 0 : (b == 0 ? firstOut : furtherOut);
                ++work;
                if (processor.setBusArrangements(inputArrangements.data(), inputBuses, outputArrangements.data(),
                                                 outputBuses) != VST3::kResultOk)
                    continue;
                work += inputBuses + outputBuses;
                // The layout is read back instead of assumed, so what is listed is what the buses
                // report after the offer.
                const std::vector<SBusLayout> nowIn = ReadBuses(component, VST3::kInput, inputBuses);
                const std::vector<SBusLayout> nowOut = ReadBuses(component, VST3::kOutput, outputBuses);
                // One accepted offer also yields its shorter layouts, where only the first ii and
                // jj buses are active: i = 2 and j = 1 give (1, 1) and (2, 1) without another
                // offer.
                for (int ii = i > 0 ? 1 : 0; ii <= i && !full; ++ii)
                    for (int jj = j > 0 ? 1 : 0; jj <= j && !full; ++jj)
                    {
                        work += 1 + ii + jj;
                        if (work > kMaxProbeWork)
                        {
                            full = true;
                            break;
                        }
                        if (!listed.insert(LayoutKey(nowIn, ii, nowOut, jj)).second)
                            continue;
                        found.push_back(MakeConfiguration(nowIn, ii, nowOut, jj));
                        SArrangementSet set;
                        for (int b = 0; b < inputBuses; ++b)
                        {
                            // Keeps the whole arrangement as offered, also for buses from ii to i
                            // that are merely inactive: this is the combination the plug-in
                            // accepted.
                            set.inputs.push_back(b < i ? inputArrangements[static_cast<std::size_t>(b)] : 0);
                            set.inputsActive.push_back(b < ii);
                        }
                        for (int b = 0; b < outputBuses; ++b)
                        {
                            set.outputs.push_back(b < j ? outputArrangements[static_cast<std::size_t>(b)] : 0);
                            set.outputsActive.push_back(b < jj);
                        }
                        sets.push_back(std::move(set));
                        // Configuration 0 counts towards the limit too. Each loop around this
                        // tests full, so setting it ends them all.
                        full = static_cast<int>(found.size()) >= kMaxIOConfigurations;
                    }
            }
    }
    configurations.SetSize(static_cast<int>(found.size()), false);
    for (std::size_t c = 0; c < found.size(); ++c)
        configurations[static_cast<int>(c)] = found[c];
    // Comes after the alternatives are in place, since the largest counts and layouts are taken
    // from them.
    info.AdoptLargestChannelCounts();
    info.AdoptLargestBusLayouts();
}

} // namespace Velmor::Audio::VST3Host
