/*
 * Adds a set of alternative layouts, and the index of the chosen one, to the default layout
 * inherited from CIOConfiguration. The constructors fill the default layout and, for the
 * single-count form, the alternatives too. Code that fills the alternatives itself can then call
 * the two Adopt methods, which derive the default channels and busses from them; neither changes
 * the alternatives or the index. SharedProcessInfo keeps one finished object per combination of
 * channel count and output flag, so that equal requests get the same instance.
 */
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Velmor::Audio::DSP
{

namespace
{
constexpr const char* kMainName = "Main";

void CopyBusses(CBusInfos& target, const Containers::IVector<IBusInfo>& source)
{
    const int count = source.GetCount();
    target.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        target[i].CopyFrom(source.GetItem(i));
}

/** The alternative with the most busses, then the most channels, then the earliest; -1 when none
    beats 0 busses and 0 channels. */
template <class BussesOf, class ChannelsOf>
int FindLargestLayout(const CIOConfigurations& configurations, BussesOf bussesOf, ChannelsOf channelsOf)
{
    int best = -1;
    int bestBusses = 0;
    int bestChannels = 0;
    for (int i = 0; i < configurations.GetCount(); ++i)
    {
        const int busses = bussesOf(configurations[i]);
        const int channels = channelsOf(configurations[i]);
        // The strict comparisons keep the earliest of equals. For (1 bus, 2 channels), (2, 2), (2,
        // 6), (2, 6) the result is index 2: busses decide first, then channels, and the last entry
        // only ties.
        if (busses > bestBusses || (busses == bestBusses && channels > bestChannels))
        {
            best = i;
            bestBusses = busses;
            bestChannels = channels;
        }
    }
    return best;
}

} // namespace

CProcessInfo::CProcessInfo() = default;

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
                           const COutputInfo* outputInfos)
    : CIOConfiguration(inputsCount, outputsCount, kMainName, inputInfos, outputInfos)
{
}

CProcessInfo::CProcessInfo(int inputsCount, int outputsCount, const CInputInfo* inputInfos,
                           const COutputInfo* outputInfos, int inputBussesCount, int outputBussesCount,
                           const CBusInfo* inputBusInfos, const CBusInfo* outputBusInfos)
    : CIOConfiguration(inputsCount, outputsCount, kMainName, inputInfos, outputInfos, inputBussesCount,
                       outputBussesCount, inputBusInfos, outputBusInfos)
{
}

CProcessInfo::CProcessInfo(int channelsCount) : CIOConfiguration(channelsCount, channelsCount, kMainName)
{
    // A count of zero or less leaves the list of alternatives empty.
    if (channelsCount <= 0)
        return;
    mConfigurations.SetSize(channelsCount, true);
    // Alternative i has i + 1 channels in each direction, so a count of 2 gives index 0 with one
    // channel and index 1 with two. The alternatives stay unnamed, and the chosen index stays -1,
    // the default layout.
    for (int i = 0; i < channelsCount; ++i)
        mConfigurations[i] = CIOConfiguration(i + 1, i + 1, nullptr);
}

CProcessInfo::CProcessInfo(const CProcessInfo& other)
    : IConstObjectInfo(),
      IIOConfiguration(),
      IProcessInfo(),
      CIOConfiguration(other),
      mConfigurations(other.mConfigurations),
      mConfigurationIndex(other.mConfigurationIndex)
{
}

CProcessInfo::CProcessInfo(const IProcessInfo& other)
    : CIOConfiguration(static_cast<const IIOConfiguration&>(other)), mConfigurationIndex(other.GetConfigurationIndex())
{
    const Containers::IVector<IIOConfiguration>& configurations = other.GetIOConfigurations();
    mConfigurations.SetSize(configurations.GetCount(), true);
    for (int i = 0; i < configurations.GetCount(); ++i)
    {
        // The object info is copied separately because CopyConfigurationFrom transfers only
        // channels and busses; without this step the alternatives would lose their names.
        mConfigurations[i].CObjectInfo::CopyFrom(configurations.GetItem(i));
        mConfigurations[i].CopyConfigurationFrom(configurations.GetItem(i));
    }
}

CProcessInfo& CProcessInfo::operator=(const CProcessInfo& other)
{
    if (this != &other)
    {
        CIOConfiguration::operator=(other);
        mConfigurations = other.mConfigurations;
        mConfigurationIndex = other.mConfigurationIndex;
    }
    return *this;
}

void CProcessInfo::AdoptLargestChannelCounts()
{
    // The two maxima are independent and may come from different alternatives: 1 in with 4 out and
    // 2 in with 2 out give 2 in and 4 out. Busses are left alone here; AdoptLargestBusLayouts sets
    // them.
    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < mConfigurations.GetCount(); ++i)
    {
        inputs = std::max(inputs, mConfigurations[i].GetInputs().GetCount());
        outputs = std::max(outputs, mConfigurations[i].GetOutputs().GetCount());
    }
    GetInputInfos().SetSize(inputs, true);
    GetOutputInfos().SetSize(outputs, true);
}

void CProcessInfo::AdoptLargestBusLayouts()
{
    // Each direction searches on its own, so the output busses may come from another alternative
    // than the input busses.
    const int outputsSource = FindLargestLayout(
        mConfigurations, [](const CIOConfiguration& c) { return c.GetOutputBusses().GetCount(); },
        [](const CIOConfiguration& c) { return c.GetOutputs().GetCount(); });
    // An alternative can win on channels alone with 0 busses; the copy then leaves this direction
    // without busses.
    if (outputsSource >= 0)
        CopyBusses(GetOutputBusInfos(), mConfigurations[outputsSource].GetOutputBusses());
    const int inputsSource = FindLargestLayout(
        mConfigurations, [](const CIOConfiguration& c) { return c.GetInputBusses().GetCount(); },
        [](const CIOConfiguration& c) { return c.GetInputs().GetCount(); });
    if (inputsSource >= 0)
        CopyBusses(GetInputBusInfos(), mConfigurations[inputsSource].GetInputBusses());
}

const CProcessInfo& SharedProcessInfo(int channelsCount, bool outputs)
{
    static std::mutex lock;
    static std::map<std::pair<int, bool>, std::unique_ptr<const CProcessInfo>> infos;
    // Held through the construction as well, so two threads asking first for the same key do not
    // build it twice.
    const std::lock_guard<std::mutex> guard(lock);
    // The first lookup of a key inserts a null entry, which is what marks it as not built yet.
    // Entries are not removed or replaced, so returned references stay valid while the map grows.
    std::unique_ptr<const CProcessInfo>& info = infos[{channelsCount, outputs}];
    // The two forms differ in more than their outputs: the single-count constructor also lists
    // alternatives from 1 to channelsCount, while the one with 0 outputs has none.
    if (info == nullptr)
        info = std::make_unique<const CProcessInfo>(outputs ? CProcessInfo(channelsCount)
                                                            : CProcessInfo(channelsCount, 0));
    return *info;
}

} // namespace Velmor::Audio::DSP
