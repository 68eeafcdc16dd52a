/*
 * Feeds the second half of the output streams either from the first half of the inputs or from its
 * own inputs, without altering a sample. OnInputParamsChange turns the one switch value into
 * mSelected, and OnProcess reads it per block: selected or bypassed, the streams pass straight on;
 * otherwise each main input goes to both halves. The border between the halves is mMainChannels,
 * read from the current configuration in the constructor and again in OnInit.
 */
#include "Velmor/Audio/DSP/Filters/CSideChainSelector.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/FilterInfo/CFilterProductInfo.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Filters/Detail/ModuleDescriptions.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterProperties.h"
#include "Velmor/Audio/DSP/FilterInfo/IConstFilterPropertiesVariations.h"

#include <algorithm>

namespace Velmor::Audio::DSP::Filters
{

using namespace DataModel::Objects;

namespace
{

const CParamInfos& SideChainParams()
{
    static const CParamInfos table = [] {
        CParamInfos infos(1);
        infos[0] = CParamInfo(EParamType::Boolean, "Side Chain", nullptr, nullptr, nullptr, 0.0, 1.0, 0.0);
        return infos;
    }();
    return table;
}

/** 2i channels each way in a "Main" and an "Aux" bus of i channels. */
CIOConfiguration MakeConfiguration(int i, const char* name)
{
    const CBusInfo busses[2] = {CBusInfo("Main", 0, i), CBusInfo("Aux", i, i)};
    return CIOConfiguration(2 * i, 2 * i, name, nullptr, nullptr, 2, 2, busses, busses);
}

/** n channels each way in "Main" and "Aux", with an alternative for each count up to n; one
    per process for each n. */
const CProcessInfo& SelectorProcessInfo(int n)
{
    static Detail::TSharedTables<int, CProcessInfo> infos;
    // Selectors keep the returned reference as mProcessInfo, so the table is static and outlives
    // them.
    return infos.Get(n, [n] {
        const CBusInfo busses[2] = {CBusInfo("Main", 0, n), CBusInfo("Aux", n, n)};
        CProcessInfo info(2 * n, 2 * n, nullptr, nullptr, 2, 2, busses, busses);
        // For n = 2 the alternatives are 1 + 1 and 2 + 2 channels, entry i - 1 holding i channels
        // per bus. For n = 1 the description above is already the sole layout.
        if (n > 1)
        {
            info.GetConfigurations().SetSize(n, true);
            for (int i = 1; i <= n; ++i)
                info.GetConfigurations()[i - 1] = MakeConfiguration(i, nullptr);
        }
        return info;
    });
}

} // namespace

CSideChainSelector::CSideChainSelector(const CConfig& config)
    : mProcessInfo(SelectorProcessInfo(std::max(config.channelsCount, 1)))
{
    SetTailInaudible(); // copies streams only
    ShareInputParamsInfo(SideChainParams());
    mMainChannels = GetMainChannels();
}

CSideChainSelector::CSideChainSelector(const CSideChainSelector& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      mProcessInfo(other.mProcessInfo),
      mSelected(other.mSelected),
      mMainChannels(other.mMainChannels)
{
}

const IConstFilterProductInfo& CSideChainSelector::GetProductInfo() const
{
    static const CFilterProductInfo info(Detail::kVendor, "Side Chain selector", "1.0", Detail::kRightsNotice);
    return info;
}

void CSideChainSelector::OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept
{
    // An empty list keeps the last choice. The switch travels as a double, so 0.5 divides off from
    // on.
    if (values.GetCount() > 0)
        mSelected = values.GetValue(0) > 0.5;
}

void CSideChainSelector::OnInit(const CProcessSetup& setup, double sampleRate)
{
    // Init can have settled on another configuration than the constructor saw, and a stale half
    // would send the copies to the wrong outputs.
    mMainChannels = GetMainChannels();
}

void CSideChainSelector::OnProcess(const CProcessContext& context) noexcept
{
    // Taken before the copying, so that a switch coming with this block can already decide its
    // routing.
    if (context.variations != nullptr)
        SetInputParamsValues(context.variations->GetCurrent());
    Containers::IVector<IAudioStream>* inputs = context.inputs;
    Containers::IVector<IAudioStream>* outputs = context.outputs;
    if (inputs != nullptr && outputs != nullptr)
    {
        if (IsBypassed() || mSelected)
        {
            CopyAudioStreams(*inputs, *outputs, context.samplesCount);
        }
        else
        {
            const int half = mMainChannels;
            // Only the streams the block really has are touched.
            const int inputsCount = std::min(half, inputs->GetCount());
            const int outputsCount = outputs->GetCount();
            for (int i = 0; i < inputsCount; ++i)
            {
                // With two main channels, input 0 goes to outputs 0 and 2, input 1 to outputs 1
                // and 3. Inputs from half upwards are not read here, so writing output half + i
                // destroys nothing still needed when the block runs in place.
                IAudioStream& input = inputs->GetItem(i);
                if (i < outputsCount)
                    CopyAudioStream(input, outputs->GetItem(i), context.samplesCount);
                if (half + i < outputsCount)
                    CopyAudioStream(input, outputs->GetItem(half + i), context.samplesCount);
            }
        }
    }
    CommitNextParams(context);
}

} // namespace Velmor::Audio::DSP::Filters
