/*
 * Keeps the audio buses shown to a VST3 host in step with the I/O configuration in use. The
 * constructor sizes the input and output lists once, from the maximum bus counts; after that only
 * their contents change, and buses the configuration lacks stay listed as unused. A host request
 * goes through SelectIOConfiguration, then UpdateBuses rewrites the descriptions, the host's
 * arrangements are laid over them, and UpdateChannelCounts derives the channel totals for the
 * requested setup. That order matters, since each step reads what the one before it wrote. The
 * query methods read the same two lists.
 */
#include "Ext/VST3Plugin/CVST3Buses.h"

#include "Platform/VST3/SpeakerArrangements.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Setup/IBusInfo.h"
#include "Velmor/Audio/DSP/Setup/IOConfigurations.h"
#include "Velmor/Audio/DSP/Setup/IProcessInfo.h"
#include "Velmor/Audio/Plugin/BussesCounts.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace VelmorExt::VST3Plugin
{

namespace VST3 = Velmor::Platform::VST3;
namespace DSP = Velmor::Audio::DSP;

namespace
{

// ASCII names, one byte per unit, cut to leave room for the terminating zero.
void CopyName(VST3::String128& target, const char* name) noexcept
{
    // Zeroing all units first ends the name at any length and removes the rest of a longer earlier
    // one; a null name leaves it empty.
    std::fill(std::begin(target), std::end(target), VST3::char16{0});
    // The cast through unsigned char keeps a byte above 127 from being sign-extended into a
    // different 16-bit unit.
    for (int i = 0; name != nullptr && name[i] != '\0' && i < 127; ++i)
        target[i] = static_cast<VST3::char16>(static_cast<unsigned char>(name[i]));
}

const char* BusName(const DSP::IBusInfo* bus) noexcept
{
    const char* name = bus != nullptr ? bus->GetName() : nullptr;
    return name != nullptr ? name : "Main";
}

void SetDefaultActive(VST3::BusInfo& description, bool on) noexcept
{
    // Only this bit changes; the other flags are kept.
    if (on)
        description.flags |= VST3::BusInfo::kDefaultActive;
    else
        description.flags &= ~static_cast<VST3::uint32>(VST3::BusInfo::kDefaultActive);
}

// Rewrites the description and the arrangement but leaves the flags and the active state alone, so
// a new configuration does not undo an activation. Index 0 is the main bus, later ones are
// auxiliary.
void Describe(CVST3Buses::SBus& bus, VST3::BusDirection direction, int index, int channels, const char* name)
{
    bus.description.mediaType = VST3::kAudio;
    bus.description.direction = direction;
    bus.description.busType = index == 0 ? VST3::kMain : VST3::kAux;
    bus.description.channelCount = channels;
    CopyName(bus.description.name, name);
    bus.arrangement = VST3::SpeakerArr::GetSpeakerArrangementFromChannelCount(channels);
}

int Speakers(const VST3::SpeakerArrangement* arrangements, int count, int index) noexcept
{
    // A bus the host did not list counts as 0 speakers, and a count of 0 keeps a null array from
    // being read.
    return index < count ? VST3::SpeakerArr::GetChannelCount(arrangements[index]) : 0;
}

// 1 + the index of the last arrangement with speakers, 0 when there is none.
int WantedBuses(const VST3::SpeakerArrangement* arrangements, int count) noexcept
{
    // Only trailing empty arrangements are dropped: stereo, empty, mono, empty gives 3, because
    // the empty one in the middle keeps its place.
    for (int i = count - 1; i >= 0; --i)
        if (arrangements[i] != VST3::SpeakerArr::kEmpty)
            return i + 1;
    return 0;
}

// How far a configuration is from the host's request, side by side for inputs and outputs.
struct SFit
{
    // Index 0 is for inputs, 1 for outputs. surplus is the main bus channels beyond the request,
    // extra the buses beyond it, and mismatch the summed channel differences on the auxiliary
    // buses.
    int surplus[2];
    int extra[2];
    int mismatch[2];
};

// One value smaller and the other not larger.
bool IsBetter(const int (&candidate)[2], const int (&best)[2]) noexcept
{
    // This is only a partial order: between {0, 2} and {1, 1} neither is better, so the one found
    // first stays.
    return (candidate[0] < best[0] && candidate[1] <= best[1]) || (candidate[1] < best[1] && candidate[0] <= best[0]);
}

bool IsEqual(const int (&a)[2], const int (&b)[2]) noexcept
{
    return a[0] == b[0] && a[1] == b[1];
}

bool IsBetter(const SFit& candidate, const SFit& best) noexcept
{
    // A later measure counts only when the earlier ones are equal on both sides. Surpluses that
    // differ without a clear winner end the comparison with false.
    if (!IsEqual(candidate.surplus, best.surplus))
        return IsBetter(candidate.surplus, best.surplus);
    if (!IsEqual(candidate.extra, best.extra))
        return IsBetter(candidate.extra, best.extra);
    return IsBetter(candidate.mismatch, best.mismatch);
}

int ChannelsTaken(const std::vector<CVST3Buses::SBus>& buses, int configurationBuses,
                  int (*channelsOf)(const DSP::IIOConfiguration&, int), const DSP::IIOConfiguration& configuration)
{
    const int n = std::min(static_cast<int>(buses.size()), configurationBuses);
    if (n <= 0)
        return 0;
    int last = 0;
    // Finds the last bus that still has channels; when none after the main bus does, last stays 0.
    for (int i = n - 1; i > 0; --i)
        if (buses[i].description.channelCount != 0)
        {
            last = i;
            break;
        }
    int channels = 0;
    // Buses before the last count in full from the configuration, and only the last is capped by
    // its description. With two stereo buses described as 2 and 1 channels the total is 2 + 1 = 3;
    // described as 1 and 2, it is 2 + 2 = 4.
    for (int i = 0; i < last; ++i)
        channels += channelsOf(configuration, i);
    return channels + std::min(channelsOf(configuration, last), static_cast<int>(buses[last].description.channelCount));
}

} // namespace

CVST3Buses::CVST3Buses(const DSP::IProcessInfo& processInfo) : mProcessInfo(processInfo)
{
    int inputs = 0;
    int outputs = 0;
    Velmor::Audio::Plugin::GetMaxBussesCounts(processInfo, inputs, outputs);
    const SBus cleared{VST3::BusInfo{}, VST3::SpeakerArr::kEmpty, true};
    mInputs.assign(static_cast<std::size_t>(inputs), cleared);
    mOutputs.assign(static_cast<std::size_t>(outputs), cleared);
    // Passing true sets the default-active flags from the current configuration;
    // SetBusArrangements passes false, so a host request leaves them as they are.
    UpdateBuses(DSP::GetCurrentIOConfiguration(processInfo), true);
}

CVST3Buses::int32 CVST3Buses::GetBusCount(int32 type, int32 direction) const noexcept
{
    if (direction != VST3::kInput && direction != VST3::kOutput)
        return 0;
    // Each direction has one event bus whatever the configuration, so it is not held in the lists.
    if (type == VST3::kEvent)
        return 1;
    if (type == VST3::kAudio)
        return static_cast<int32>(direction == VST3::kInput ? mInputs.size() : mOutputs.size());
    return 0;
}

CVST3Buses::tresult CVST3Buses::GetBusInfo(int32 type, int32 direction, int32 index, BusInfo& info) const noexcept
{
    if (type == VST3::kEvent)
    {
        if (direction != VST3::kInput && direction != VST3::kOutput)
            return VST3::kResultFalse;
        info.mediaType = VST3::kEvent;
        info.direction = direction;
        info.channelCount = 0;
        CopyName(info.name, direction == VST3::kInput ? "MIDI In" : "MIDI Out");
        info.busType = VST3::kMain;
        info.flags = VST3::BusInfo::kDefaultActive;
        return VST3::kResultOk;
    }
    if (type != VST3::kAudio)
        return VST3::kResultOk;
    if (direction != VST3::kInput && direction != VST3::kOutput)
        return VST3::kResultFalse;
    const std::vector<SBus>& buses = direction == VST3::kInput ? mInputs : mOutputs;
    if (index < 0 || index >= static_cast<int32>(buses.size()))
        return VST3::kResultFalse;
    info = buses[static_cast<std::size_t>(index)].description;
    return VST3::kResultOk;
}

CVST3Buses::tresult CVST3Buses::ActivateBus(int32 type, int32 direction, int32 index, bool state) noexcept
{
    if (type != VST3::kAudio)
        return VST3::kResultOk;
    if (direction != VST3::kInput && direction != VST3::kOutput)
        return VST3::kResultFalse;
    std::vector<SBus>& buses = direction == VST3::kInput ? mInputs : mOutputs;
    if (index < 0 || index >= static_cast<int32>(buses.size()))
        return VST3::kResultFalse;
    // Records the host's choice only; the description with its default-active flag and the channel
    // counts stay as they are.
    buses[static_cast<std::size_t>(index)].active = state;
    return VST3::kResultOk;
}

CVST3Buses::tresult CVST3Buses::GetBusArrangement(int32 direction, int32 index,
                                                  SpeakerArrangement& arrangement) const noexcept
{
    if (direction != VST3::kInput && direction != VST3::kOutput)
        return VST3::kResultFalse;
    const std::vector<SBus>& buses = direction == VST3::kInput ? mInputs : mOutputs;
    if (index < 0 || index >= static_cast<int32>(buses.size()))
        return VST3::kResultFalse;
    // This is the host's own arrangement where SetBusArrangements took it, otherwise the one
    // derived from the channel count.
    arrangement = buses[static_cast<std::size_t>(index)].arrangement;
    return VST3::kResultOk;
}

void CVST3Buses::UpdateBuses(const DSP::IIOConfiguration& configuration, bool activate)
{
    const int inputBuses = DSP::GetInputBussesCount(configuration);
    // Runs over the whole list, not just the configuration's buses, so that entries left from a
    // larger configuration become "Unused" with 0 channels.
    for (int i = 0; i < static_cast<int>(mInputs.size()); ++i)
    {
        SBus& bus = mInputs[static_cast<std::size_t>(i)];
        const bool used = i < inputBuses;
        Describe(bus, VST3::kInput, i, used ? DSP::GetInputBusChannelsCount(configuration, i) : 0,
                 used ? BusName(DSP::GetInputBus(configuration, i)) : "Unused");
        if (activate)
            SetDefaultActive(bus.description, used);
    }
    // Outputs come after inputs because a mirrored main output reads the channel count just
    // written to mInputs[0]. With a stereo input and no outputs, output 0 gets 2 channels but is
    // still named "Unused".
    const int outputBuses = DSP::GetOutputBussesCount(configuration);
    for (int i = 0; i < static_cast<int>(mOutputs.size()); ++i)
    {
        SBus& bus = mOutputs[static_cast<std::size_t>(i)];
        const bool used = i < outputBuses;
        int channels = used ? DSP::GetOutputBusChannelsCount(configuration, i) : 0;
        // Without outputs the main output mirrors the main input, which process passes through.
        if (!used && i == 0 && !mInputs.empty())
            channels = mInputs[0].description.channelCount;
        Describe(bus, VST3::kOutput, i, channels, used ? BusName(DSP::GetOutputBus(configuration, i)) : "Unused");
        // Unlike the inputs, unused outputs are marked default-active as well.
        if (activate)
            SetDefaultActive(bus.description, true);
    }
}

int CVST3Buses::SelectIOConfiguration(const SpeakerArrangement* inputs, int32 numInputs,
                                      const SpeakerArrangement* outputs, int32 numOutputs, bool& exact) const
{
    // A null array or a negative count is treated as a request for no buses on that side.
    const int numIns = inputs != nullptr ? std::max(numInputs, 0) : 0;
    const int numOuts = outputs != nullptr ? std::max(numOutputs, 0) : 0;
    const int wantIns = WantedBuses(inputs, numIns);
    const int wantOuts = WantedBuses(outputs, numOuts);

    int best = -1;
    SFit bestFit{};
    const int count = DSP::GetIOConfigurationsCount(mProcessInfo);
    for (int position = 0; position < count; ++position)
    {
        const DSP::IIOConfiguration& configuration = DSP::GetIOConfiguration(mProcessInfo, position);
        int mainIn = DSP::GetInputBusChannelsCount(configuration, 0);
        int mainOut = DSP::GetOutputBusChannelsCount(configuration, 0);
        // Takes both counts together and may adjust them, so it has to run before the surplus is
        // computed.
        Velmor::Audio::Plugin::ResolveMainChannelCounts(mainIn, mainOut);
        const int inputBuses = DSP::GetInputBussesCount(configuration);
        const int outputBuses = DSP::GetOutputBussesCount(configuration);

        SFit fit{};
        // A side on which the host wants no bus has no surplus, so its main bus cannot rule a
        // configuration out. For a stereo request, 6 channels give 4 and 1 channel gives -1.
        fit.surplus[0] = wantIns > 0 ? mainIn - Speakers(inputs, numIns, 0) : 0;
        fit.surplus[1] = wantOuts > 0 ? mainOut - Speakers(outputs, numOuts, 0) : 0;
        fit.extra[0] = inputBuses - wantIns;
        fit.extra[1] = outputBuses - wantOuts;
        // Starts at 1 because surplus already covers the main bus. Auxiliary buses of 1 and 4
        // channels against a request for 2 and 2 give 1 + 2 = 3.
        for (int bus = 1; bus < std::min(wantIns, inputBuses); ++bus)
            fit.mismatch[0] +=
                std::abs(DSP::GetInputBusChannelsCount(configuration, bus) - Speakers(inputs, numIns, bus));
        for (int bus = 1; bus < std::min(wantOuts, outputBuses); ++bus)
            fit.mismatch[1] +=
                std::abs(DSP::GetOutputBusChannelsCount(configuration, bus) - Speakers(outputs, numOuts, bus));

        // The configuration must have at least the main channels and the buses asked for; a
        // mismatch on auxiliary buses only lowers its rank. Of equal fits the first stays.
        const bool usable = fit.surplus[0] >= 0 && fit.surplus[1] >= 0 && fit.extra[0] >= 0 && fit.extra[1] >= 0;
        if (usable && (best < 0 || IsBetter(fit, bestFit)))
        {
            best = position;
            bestFit = fit;
        }
    }
    // best is tested because bestFit is all zeros when nothing was chosen and would pass for
    // exact. Extra buses do not prevent an exact fit.
    exact = best >= 0 && bestFit.surplus[0] == 0 && bestFit.surplus[1] == 0 && bestFit.mismatch[0] == 0 &&
            bestFit.mismatch[1] == 0;
    return best;
}

CVST3Buses::EArrangementFit CVST3Buses::SetBusArrangements(const SpeakerArrangement* inputs, int32 numInputs,
                                                           const SpeakerArrangement* outputs, int32 numOutputs,
                                                           DSP::CProcessSetup& requested)
{
    bool exact = false;
    const int position = SelectIOConfiguration(inputs, numInputs, outputs, numOutputs, exact);
    // A refusal keeps the configuration in use: the buses and the requested setup stay in step.
    if (position < 0)
        return EArrangementFit::None;
    // The setup holds a configuration index rather than the list position, and UpdateChannelCounts
    // looks the configuration up by that index.
    requested.ioConfigurationIndex = DSP::ToConfigurationIndex(mProcessInfo, position);
    // Has to precede take, since it overwrites the channel counts and arrangements that take then
    // adjusts.
    UpdateBuses(DSP::GetIOConfiguration(mProcessInfo, position), false);

    const auto take = [exact](std::vector<SBus>& buses, const SpeakerArrangement* wanted, int32 count) {
        // Limited by both the request and the list, so buses the host did not mention keep what
        // UpdateBuses gave them.
        const int n = wanted != nullptr ? std::min(std::max(count, 0), static_cast<int>(buses.size())) : 0;
        for (int i = 0; i < n; ++i)
        {
            SBus& bus = buses[static_cast<std::size_t>(i)];
            const int speakers = VST3::SpeakerArr::GetChannelCount(wanted[i]);
            // In an exact fit the host's count wins even on an extra bus: for a stereo main and a
            // stereo auxiliary input, a request of stereo and empty sets the second to 0 channels,
            // and ChannelsTaken then gives 2.
            if (exact)
                bus.description.channelCount = speakers;
            // In an approximate fit the host's arrangement is taken only where its speakers equal
            // the bus's channels, so the two agree. Mono asked of a stereo bus keeps the derived
            // arrangement.
            if (exact || speakers == bus.description.channelCount)
                bus.arrangement = wanted[i];
        }
    };
    take(mInputs, inputs, numInputs);
    take(mOutputs, outputs, numOutputs);
    // Runs last because it reads the channel counts that take may have changed.
    UpdateChannelCounts(requested);
    return exact ? EArrangementFit::Exact : EArrangementFit::Approximate;
}

void CVST3Buses::UpdateChannelCounts(DSP::CProcessSetup& requested) const
{
    // The index in requested must already be set, as it decides which configuration the bus lists
    // are measured against.
    const DSP::IIOConfiguration& configuration =
        DSP::GetIOConfigurationAt(mProcessInfo, requested.ioConfigurationIndex);
    requested.inputChannelsCount =
        ChannelsTaken(mInputs, DSP::GetInputBussesCount(configuration), &DSP::GetInputBusChannelsCount, configuration);
    requested.outputChannelsCount = ChannelsTaken(mOutputs, DSP::GetOutputBussesCount(configuration),
                                                  &DSP::GetOutputBusChannelsCount, configuration);
}

} // namespace VelmorExt::VST3Plugin
