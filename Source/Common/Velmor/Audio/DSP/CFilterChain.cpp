#include "Velmor/Audio/DSP/CFilterChain.h"

#include "Velmor/Audio/DSP/Streams/AudioStreams.h"
#include "Velmor/Audio/DSP/Streams/CEmptyStreams.h"
#include "Velmor/Audio/DSP/CFilterBypassManager.h"
#include "Velmor/Audio/DSP/Setup/CProcessContext.h"
#include "Velmor/Audio/DSP/Setup/CProcessSetup.h"
#include "Velmor/Audio/DSP/Setup/IIOConfiguration.h"
#include "Velmor/Audio/DSP/Setup/IInputInfo.h"
#include "Velmor/Audio/DSP/Setup/IOutputInfo.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Velmor::Audio::DSP
{

namespace
{

constexpr int kDefaultBlockSize = 256;

} // namespace

CFilterChain::CFilterChain(int reservedCount) : CAggregateFilter(reservedCount)
{
}

CFilterChain::CFilterChain(const CFilterChain& other)
    : IFilter(),
      CAggregateFilter(other),
      mSubFilterCounts(other.mSubFilterCounts),
      mIntermediateStreams(other.mIntermediateStreams),
      mChannelsCount(other.mChannelsCount),
      mUniform(other.mUniform),
      mInputsCount(other.mInputsCount),
      mOutputsCount(other.mOutputsCount)
{
    mRoutedStreams.assign(other.mRoutedStreams.size(), nullptr);
    // Sized now so a copy never grows them while processing; pointed at streams per block.
    mInputMap.SetSize(mChannelsCount, true);
    mOutputMap.SetSize(mChannelsCount, true);
    mThroughMap.SetSize(mChannelsCount, true);
    for (std::size_t i = 0; i < mSubFilterCounts.size(); ++i)
    {
        mSubFilterCounts[i].manager = GetFilterItem(static_cast<int>(i)).GetBypassManager();
        mSubFilterCounts[i].filter = GetFilterItem(static_cast<int>(i)).GetFilter();
        mSubFilterCounts[i].module = dynamic_cast<CBaseCoreDSPFilter*>(mSubFilterCounts[i].filter);
    }
    WatchParking();
}

IFilter* CFilterChain::Clone() const
{
    return new CFilterChain(*this);
}

int CFilterChain::GetSubFilterInputsCount(int index) const noexcept
{
    if (index >= 0 && index < static_cast<int>(mSubFilterCounts.size()))
        return mSubFilterCounts[static_cast<std::size_t>(index)].inputs;
    const IFilter* filter = GetFilterItem(index).GetFilter();
    return filter != nullptr ? filter->GetCurrentIOConfiguration().GetInputs().GetCount() : 0;
}

int CFilterChain::GetPassThroughStart(int index) const noexcept
{
    if (index >= 0 && index < static_cast<int>(mSubFilterCounts.size()))
        return mSubFilterCounts[static_cast<std::size_t>(index)].produced;
    return std::max(GetSubFilterChannelsCount(index), 0);
}

int CFilterChain::GetSubFilterOutputsCount(int index) const noexcept
{
    if (index >= 0 && index < static_cast<int>(mSubFilterCounts.size()))
        return mSubFilterCounts[static_cast<std::size_t>(index)].outputs;
    const IFilter* filter = GetFilterItem(index).GetFilter();
    return filter != nullptr ? filter->GetCurrentIOConfiguration().GetOutputs().GetCount() : 0;
}

void CFilterChain::Init(const CProcessSetup& setup, double sampleRate)
{
    CAggregateFilter::Init(setup, sampleRate);
    mSubFilterCounts.clear();
    // The pass-through start is asked once here: the derived class's answer is virtual and would
    // cost a call per block.
    for (int i = 0; i < GetFiltersCount(); ++i)
        mSubFilterCounts.push_back(SChannelCounts{GetSubFilterInputsCount(i), GetSubFilterOutputsCount(i),
                                                  std::max(GetSubFilterChannelsCount(i), 0),
                                                  GetFilterItem(i).GetBypassManager(), GetFilterItem(i).GetFilter(),
                                                  dynamic_cast<CBaseCoreDSPFilter*>(GetFilterItem(i).GetFilter())});
    const IIOConfiguration& configuration = GetCurrentIOConfiguration();
    mInputsCount = configuration.GetInputs().GetCount();
    mOutputsCount = configuration.GetOutputs().GetCount();
    int channels = std::max(mInputsCount, mOutputsCount);
    for (int i = 0; i < GetFiltersCount(); ++i)
        channels = std::max({channels, GetSubFilterInputsCount(i), GetSubFilterOutputsCount(i)});
    mChannelsCount = channels;
    mUniform = channels > 0 && mInputsCount == channels && mOutputsCount == channels;
    for (const SChannelCounts& counts : mSubFilterCounts)
        mUniform = mUniform && counts.inputs == channels && (counts.outputs == channels || counts.outputs == 0);

    mInputMap.SetSize(mChannelsCount, true);
    mOutputMap.SetSize(mChannelsCount, true);
    mThroughMap.SetSize(mChannelsCount, true);
    mReadMap = &mInputMap;
    mRouting = SRouting();
    mRoutedStreams.assign(static_cast<std::size_t>(mInputsCount + mOutputsCount), nullptr);
    WatchParking();
    mIntermediateStreams.SetSize(std::max(0, mChannelsCount - std::min(mInputsCount, mOutputsCount)), true);
    const int blockSize = setup.maxBlockSize < 0 ? kDefaultBlockSize : setup.maxBlockSize;
    for (int i = 0; i < mIntermediateStreams.GetCount(); ++i)
        mIntermediateStreams[i].SetSize(blockSize, false);
}

void CFilterChain::WatchParking() noexcept
{
    mParking.known = false;
    mParking.running.assign(mSubFilterCounts.size(), nullptr);
    mParking.inLine.assign(mSubFilterCounts.size(), nullptr);
    mParking.parked.assign(mSubFilterCounts.size(), 0);
    mParking.parkedManagers.assign(mSubFilterCounts.size(), nullptr);
    mParking.tailAsked.assign(mSubFilterCounts.size(), nullptr);
    for (const SChannelCounts& counts : mSubFilterCounts)
        if (counts.manager != nullptr)
            counts.manager->SetParkingWatch(&mParkingChanges, &mParkedClock);
}

void CFilterChain::RebuildParking() const noexcept
{
    mParking.known = true;
    mParking.seen = mParkingChanges;
    mParking.parkedLatency = 0;
    mParking.runningCount = 0;
    mParking.parkedCount = 0;
    mParking.tailAskedCount = 0;
    for (std::size_t i = 0; i < mSubFilterCounts.size(); ++i)
    {
        const SChannelCounts& counts = mSubFilterCounts[i];
        if (counts.manager != nullptr && counts.manager->IsParked())
        {
            mParking.parkedLatency += counts.manager->GetParkedLatency();
            mParking.parkedManagers[mParking.parkedCount] = counts.manager;
            mParking.parked[mParking.parkedCount++] = static_cast<int>(i);
        }
        else if (counts.filter != nullptr)
        {
            const bool inLine = counts.manager != nullptr && counts.manager->RunsInLine() && counts.module != nullptr;
            mParking.inLine[mParking.runningCount] = inLine ? counts.module : nullptr;
            mParking.running[mParking.runningCount++] = &counts;
            if (counts.module == nullptr || !counts.module->IsTailInaudible())
                mParking.tailAsked[mParking.tailAskedCount++] = &counts;
        }
    }
}

int CFilterChain::GetTailSize() const
{
    // A sub-filter switched off, once its fade is over, adds nothing that can still sound.
    const auto add = [](const IFilter* filter, const CFilterBypassManager* manager, std::int64_t& tail) {
        if (filter == nullptr ||
            (manager != nullptr && !manager->IsActive() && manager->GetState() == CFilterBypassManager::kSteady))
            return true;
        const int size = filter->GetAudibleTailSize();
        tail += size;
        return size >= 0;
    };
    std::int64_t tail = 0;
    if (mSubFilterCounts.size() == static_cast<std::size_t>(GetFiltersCount()))
    {
        // Asked after every block (a host's tail). A parked sub-filter is switched off past its
        // fade, and a meter or a gain stage leaves nothing sounding: only the others are asked.
        RefreshParking();
        const SChannelCounts* const* asked = mParking.tailAsked.data();
        for (std::size_t k = 0; k < mParking.tailAskedCount; ++k)
            if (!add(asked[k]->filter, asked[k]->manager, tail))
                return -1;
    }
    else
    {
        for (int i = 0; i < GetFiltersCount(); ++i)
        {
            const CFilterItem& item = GetFilterItem(i);
            if (!add(item.GetFilter(), item.GetBypassManager(), tail))
                return -1;
        }
    }
    return static_cast<int>(std::min<std::int64_t>(tail, INT_MAX));
}

int CFilterChain::GetLatency() const
{
    std::int64_t latency = 0;
    if (mSubFilterCounts.size() == static_cast<std::size_t>(GetFiltersCount()))
    {
        // Asked by the bypass manager around this chain every block. Nothing reaches a parked
        // sub-filter, so the latency read when it parked holds while it stays parked; the
        // others are asked every time.
        RefreshParking();
        latency = mParking.parkedLatency;
        const SChannelCounts* const* running = mParking.running.data();
        for (std::size_t k = 0; k < mParking.runningCount; ++k)
            latency += std::max(GetFilterLatency(*running[k]->filter, running[k]->module), 0);
    }
    else
    {
        for (int i = 0; i < GetFiltersCount(); ++i)
        {
            const CFilterItem& item = GetFilterItem(i);
            const CFilterBypassManager* manager = item.GetBypassManager();
            if (manager != nullptr && manager->IsParked())
                latency += manager->GetParkedLatency();
            else if (const IFilter* filter = item.GetFilter())
                latency += std::max(filter->GetLatency(), 0);
        }
    }
    return static_cast<int>(std::min<std::int64_t>(latency, INT_MAX));
}

int CFilterChain::GetSubFilterChannelsCount(int index) const
{
    return std::min(GetSubFilterOutputsCount(index), GetOutputChannelsCount());
}

void CFilterChain::MapSide(CStreamMap& map, IStreams* streams, int count, IStreams& missing) noexcept
{
    // Channels below count are the block's own (silence stands in for any the caller did not
    // give), the others intermediate streams.
    const int available = streams != nullptr ? streams->GetCount() : 0;
    const int size = std::min(mChannelsCount, map.GetSize());
    for (int i = 0; i < size; ++i)
    {
        if (i < count)
        {
            if (i < available)
                map.SetEntry(i, *streams, i);
            else
                map.SetEntry(i, missing, 0);
        }
        else if (i - count < mIntermediateStreams.GetCount())
        {
            map.SetEntry(i, mIntermediateStreams, i - count);
        }
        else
        {
            map.SetEntry(i, missing, 0);
        }
    }
    map.SetVisibleCount(size);
}

void CFilterChain::MapOutputsBothWays(const CProcessContext& context, IStreams& missing) noexcept
{
    // The next Process routes afresh; with no routing kept every intermediate stream is cleared.
    mRouting = SRouting();
    mReadMap = &mInputMap;
    PrepareIntermediateStreams(std::max(context.samplesCount, 0));
    if (mChannelsCount == 0)
        return;
    MapSide(mInputMap, context.outputs, mOutputsCount, missing);
    MapSide(mOutputMap, context.outputs, mOutputsCount, missing);
}

bool CFilterChain::IsRoutingKept(const CProcessContext& context) noexcept
{
    // A host may hand other vectors, other counts, or re-point an entry of the same vector.
    if (!mRouting.valid || context.inputs != mRouting.inputs || context.outputs != mRouting.outputs)
        return false;
    const bool shared = context.inputs == context.outputs;
    const int inputs = context.inputs != nullptr ? context.inputs->GetCount() : 0;
    const int outputs = shared ? inputs : (context.outputs != nullptr ? context.outputs->GetCount() : 0);
    if (inputs != mRouting.inputsCount || outputs != mRouting.outputsCount)
        return false;
    IAudioStream* const* routed = mRoutedStreams.data();
    for (int i = 0; i < mRouting.mappedInputs; ++i)
        if (&context.inputs->GetItem(i) != routed[i])
            return false;
    // One vector both ways: both maps took its first entries at once, so those still agree.
    routed += mInputsCount;
    for (int i = shared ? mRouting.mappedInputs : 0; i < mRouting.mappedOutputs; ++i)
        if (&context.outputs->GetItem(i) != routed[i])
            return false;
    return true;
}

void CFilterChain::Route(const CProcessContext& context, IStreams& missing) noexcept
{
    mRouting = SRouting();
    mReadMap = &mInputMap;
    if (mChannelsCount == 0)
        return;
    MapSide(mInputMap, context.inputs, mInputsCount, missing);
    MapSide(mOutputMap, context.outputs, mOutputsCount, missing);
    MapSide(mThroughMap, context.outputs, mOutputsCount, missing);
    const int size = std::min(mChannelsCount, mInputMap.GetSize());
    bool inPlace = size > 0;
    bool usesMissing = false;
    for (int j = 0; j < size; ++j)
    {
        IAudioStream* input = &mInputMap.GetItem(j);
        IAudioStream* output = &mOutputMap.GetItem(j);
        inPlace = inPlace && input == output;
        usesMissing = usesMissing || input == &missing.GetItem(0) || output == &missing.GetItem(0);
    }
    mRouting.inPlace = inPlace;
    mRouting.inputs = context.inputs;
    mRouting.outputs = context.outputs;
    mRouting.inputsCount = context.inputs != nullptr ? context.inputs->GetCount() : 0;
    mRouting.outputsCount = context.outputs != nullptr ? context.outputs->GetCount() : 0;
    mRouting.mappedInputs = std::min({mInputsCount, mRouting.inputsCount, mInputMap.GetSize()});
    mRouting.mappedOutputs = std::min({mOutputsCount, mRouting.outputsCount, mOutputMap.GetSize()});
    const bool sized = mRoutedStreams.size() >= static_cast<std::size_t>(mInputsCount + mOutputsCount);
    for (int i = 0; sized && i < mRouting.mappedInputs; ++i)
        mRoutedStreams[static_cast<std::size_t>(i)] = &mInputMap.GetItem(i);
    for (int i = 0; sized && i < mRouting.mappedOutputs; ++i)
        mRoutedStreams[static_cast<std::size_t>(mInputsCount + i)] = &mOutputMap.GetItem(i);
    // The stand-in for a missing stream lives for this block only.
    mRouting.valid = sized && !usesMissing;
    if (inPlace || GetFiltersCount() == 0 || mSubFilterCounts.empty())
        return;
    // Channel j >= the first sub-filter's produced ones passes through from input j to output
    // j; where input j is a caller's stream and output j an intermediate one, the copy writes
    // every sample (or marks it silent), so clearing it before is wasted.
    const int from = std::max(mSubFilterCounts.front().produced, mOutputsCount);
    const int to = std::min({mInputsCount, mRouting.inputsCount, size});
    if (from < to)
    {
        mRouting.overwrittenFrom = from - mOutputsCount;
        mRouting.overwrittenTo = to - mOutputsCount;
    }
}

void CFilterChain::PrepareIntermediateStreams(int n) noexcept
{
    for (int i = 0; i < mIntermediateStreams.GetCount(); ++i)
    {
        CDynamicAudioStream& stream = mIntermediateStreams[i];
        stream.SetSize(n, false);
        if (n > 0 && stream.GetSize() == n && i >= mRouting.overwrittenFrom && i < mRouting.overwrittenTo)
            continue;
        ClearAudioStream(stream, n);
    }
}

void CFilterChain::ProcessSubFilter(int index, const CProcessContext& context) noexcept
{
    const bool counted = static_cast<std::size_t>(index) < mSubFilterCounts.size();
    CProcessContext inner = context;
    inner.variations = context.variations != nullptr ? MapSubFilterVariations(index, *context.variations) : nullptr;
    if (mChannelsCount == 0)
    {
        inner.inputs = context.outputs;
        inner.outputs = context.outputs;
    }
    else if (mDirect)
    {
        inner.inputs = context.outputs;
        if (counted && mSubFilterCounts[static_cast<std::size_t>(index)].outputs == 0)
            inner.outputs = &mNoOutputs;
    }
    else
    {
        const int inputs = counted ? mSubFilterCounts[static_cast<std::size_t>(index)].inputs
                                   : GetSubFilterInputsCount(index);
        const int outputs = counted ? mSubFilterCounts[static_cast<std::size_t>(index)].outputs
                                    : GetSubFilterOutputsCount(index);
        mOutputMap.SetVisibleCount(outputs);
        inner.outputs = &mOutputMap;
        if (mInPlace && inputs == outputs)
        {
            // The same streams both ways as one vector: a sub-chain then runs on them directly.
            inner.inputs = &mOutputMap;
        }
        else
        {
            mReadMap->SetVisibleCount(inputs);
            inner.inputs = mReadMap;
        }
    }
    // In place both maps name the same streams, entry by entry. The table holds what the item
    // would look up, so the item itself is not visited.
    if (counted)
    {
        const SChannelCounts& counts = mSubFilterCounts[static_cast<std::size_t>(index)];
        CFilterItem::Run(counts.filter, counts.module, counts.manager, inner, mInPlace);
    }
    else
    {
        GetFilterItem(index).Process(inner, mInPlace);
    }
    if (inner.variations != nullptr)
        ReleaseSubFilterVariations();
    if (!mInPlace)
        PassThrough(GetPassThroughStart(index), *mReadMap, std::max(context.samplesCount, 0));
}

void CFilterChain::PassThrough(int from, CStreamMap& read, int n) noexcept
{
    // Both maps show every channel again for the next sub-filter's pass-through.
    read.SetVisibleCount(mChannelsCount);
    mOutputMap.SetVisibleCount(mChannelsCount);
    const int passed = std::min(read.GetCount(), mOutputMap.GetCount());
    for (int j = from; j < passed; ++j)
        CopyAudioStream(read.GetItem(j), mOutputMap.GetItem(j), n);
}

void CFilterChain::RunFirstRouted(const CProcessContext& context) noexcept
{
    // ProcessSubFilter's block for the first sub-filter, from the input map to the output map,
    // when nothing but audio needs mapping.
    const SChannelCounts& counts = mSubFilterCounts.front();
    CProcessContext inner = context;
    mInputMap.SetVisibleCount(counts.inputs);
    mOutputMap.SetVisibleCount(counts.outputs);
    inner.inputs = &mInputMap;
    inner.outputs = &mOutputMap;
    CFilterItem::Run(counts.filter, counts.module, counts.manager, inner, false);
    PassThrough(counts.produced, mInputMap, std::max(context.samplesCount, 0));
}

void CFilterChain::PassWithoutSubFilters(const CProcessContext& context) noexcept
{
    // Nothing to run: the input goes through rather than leaving the outputs stale.
    if (context.outputs == nullptr)
        return;
    const int n = std::max(context.samplesCount, 0);
    CEmptyStreams none(0, n);
    CopyOrClearAudioStreams(context.inputs != nullptr ? *context.inputs : none, *context.outputs, n);
}

void CFilterChain::Reroute(const CProcessContext& context) noexcept
{
    const int n = std::max(context.samplesCount, 0);
    CEmptyStreams missing(1, n);
    Route(context, missing);
    PrepareIntermediateStreams(n);
    RunRouted(context);
}

void CFilterChain::Process(const CProcessContext& context) noexcept
{
    BeginBlockChanges();
    // The rare cases live in functions of their own, so the usual block sets up little.
    if (GetFiltersCount() == 0)
    {
        PassWithoutSubFilters(context);
        return;
    }
    // Run in place on as many streams as every sub-filter takes, the chain hands the caller's
    // streams on as they are: its maps would name the same streams, entry by entry.
    mDirect = mUniform && context.inputs == context.outputs && context.outputs != nullptr &&
              context.outputs->GetCount() == mChannelsCount;
    if (mDirect)
    {
        mInPlace = true;
        const bool onlyAudio = CFilterBypassManager::CarriesOnlyAudio(context);
        if (context.variations == nullptr && mSubFilterCounts.size() == static_cast<std::size_t>(GetFiltersCount()))
        {
            RunInPlace(0, context, onlyAudio);
            return;
        }
        const bool audioOnly = CarriesOnlyAudioAndValues(context);
        if (audioOnly && context.variations != nullptr && RunChangedInPlace(0, context))
            return;
        for (int i = 0; i < GetFiltersCount(); ++i)
            if (!PassParked(i, context, onlyAudio) && !PassParkedUnchanged(i, context, audioOnly))
                ProcessSubFilter(i, context);
        return;
    }
    if (!IsRoutingKept(context))
    {
        Reroute(context);
        return;
    }
    if (mIntermediateStreams.GetCount() > 0)
        PrepareIntermediateStreams(std::max(context.samplesCount, 0));
    RunRouted(context);
}

void CFilterChain::RunOneInPlace(const SChannelCounts& counts, const CProcessContext& context) noexcept
{
    if (counts.filter == nullptr)
        return;
    CProcessContext inner = context;
    if (mDirect)
    {
        if (counts.outputs == 0)
            inner.outputs = &mNoOutputs; // a sink reads the streams and writes none
    }
    else
    {
        inner.outputs = &mOutputMap;
        ShowMapsFor(counts, inner);
    }
    CFilterItem::Run(counts.filter, counts.module, counts.manager, inner, true);
}

void CFilterChain::RunInPlace(int first, const CProcessContext& context, bool onlyAudio) noexcept
{
    const SChannelCounts* const table = mSubFilterCounts.data();
    if (!onlyAudio)
    {
        const std::size_t count = mSubFilterCounts.size();
        for (std::size_t i = static_cast<std::size_t>(first); i < count; ++i)
            RunOneInPlace(table[i], context);
        return;
    }
    // The usual block: only the sub-filters that are not parked run, each called straight from
    // the table with one context for all; the parked ones count the block. Both lists are in
    // order, and are walked through locals: the calls cannot move them.
    RefreshParking();
    const SChannelCounts* const* const running = mParking.running.data();
    CBaseCoreDSPFilter* const* const inLine = mParking.inLine.data();
    const std::size_t runningCount = mParking.runningCount;
    std::size_t k = 0;
    while (first > 0 && k < runningCount && running[k] - table < first)
        ++k;
    // The calls are written out in each loop rather than made: a call per sub-filter costs as
    // much as what it does. A module its manager runs in line is called without reading the
    // manager (a latency it took on since sends it back there): one object fewer to fetch per
    // sub-filter and block.
    if (mDirect)
    {
        // The caller's context serves as it stands (the same streams both ways); a sink reads
        // them and writes none.
        CProcessContext sink = context;
        sink.outputs = &mNoOutputs;
        for (; k < runningCount; ++k)
        {
            const SChannelCounts& counts = *running[k];
            RunEntry(counts, inLine[k], counts.outputs == 0 ? sink : context);
        }
    }
    else
    {
        CProcessContext inner = context;
        inner.outputs = &mOutputMap;
        for (; k < runningCount; ++k)
        {
            const SChannelCounts& counts = *running[k];
            ShowMapsFor(counts, inner);
            RunEntry(counts, inLine[k], inner);
        }
    }
    PassParkedInPlace(first, context);
}

void CFilterChain::PassParkedInPlace(int first, const CProcessContext& context) noexcept
{
    const int* parked = mParking.parked.data();
    const int* const parkedEnd = parked + mParking.parkedCount;
    if (mParking.seen == mParkingChanges && (parked == parkedEnd || *parked >= first))
    {
        // Every parked one is still parked and none parked while running: one count for all.
        mParkedClock += context.samplesCount;
        return;
    }
    const SChannelCounts* const table = mSubFilterCounts.data();
    CFilterBypassManager* const* managers = mParking.parkedManagers.data();
    const int n = context.samplesCount;
    for (; parked != parkedEnd; ++parked, ++managers)
    {
        if (*parked < first)
            continue;
        CFilterBypassManager* manager = *managers;
        if (manager->IsParked())
            manager->AddParkedBlock(n);
        else
            RunOneInPlace(table[*parked], context); // left the parked state during this block
    }
}

bool CFilterChain::RunChangedInPlace(int first, const CProcessContext& context) noexcept
{
    const IConstFilterPropertiesVariations& variations = *context.variations;
    if (!mInPlace || mSubFilterCounts.size() != static_cast<std::size_t>(GetFiltersCount()) ||
        !KnowsBlockChanges(variations))
        return false;
    RefreshParking();
    const int* const parkedBegin = mParking.parked.data();
    const int* const parkedEnd = parkedBegin + mParking.parkedCount;
    // A parked sub-filter the block reaches leaves the parked state in its place, not after the
    // running ones: that block takes the walk of every sub-filter.
    for (const int* parked = parkedBegin; parked != parkedEnd; ++parked)
        if (*parked >= first && !LeavesKnownSubFilterAlone(*parked))
            return false;
    // What RunInPlace does for the block without variations, but for the sub-filters they reach.
    CProcessContext plain = context;
    plain.variations = nullptr;
    CProcessContext sink = plain;
    sink.outputs = &mNoOutputs;
    CProcessContext inner = plain;
    inner.outputs = &mOutputMap;
    const SChannelCounts* const table = mSubFilterCounts.data();
    const SChannelCounts* const* const running = mParking.running.data();
    CBaseCoreDSPFilter* const* const inLine = mParking.inLine.data();
    const std::size_t runningCount = mParking.runningCount;
    for (std::size_t k = 0; k < runningCount; ++k)
    {
        const SChannelCounts& counts = *running[k];
        const int index = static_cast<int>(&counts - table);
        if (index < first)
            continue;
        // A sub-filter run in line is switched on: its manager need not be read to know it.
        if (!LeavesKnownSubFilterAlone(index, inLine[k] != nullptr))
            ProcessSubFilter(index, context);
        else if (mDirect)
            RunEntry(counts, inLine[k], counts.outputs == 0 ? sink : plain);
        else
        {
            ShowMapsFor(counts, inner);
            RunEntry(counts, inLine[k], inner);
        }
    }
    PassParkedInPlace(first, plain);
    return true;
}

void CFilterChain::RunRouted(const CProcessContext& context) noexcept
{
    // A caller that runs this chain in place (an outer chain) gives the same streams both ways.
    mInPlace = mRouting.inPlace;
    mReadMap = &mInputMap;
    const bool onlyAudio = CFilterBypassManager::CarriesOnlyAudio(context);
    const bool audioOnly = context.variations != nullptr && CarriesOnlyAudioAndValues(context);
    const int count = GetFiltersCount();
    int i = 0;
    if (context.variations == nullptr && mChannelsCount > 0 &&
        mSubFilterCounts.size() == static_cast<std::size_t>(count))
    {
        if (!mInPlace && count > 0)
        {
            RunFirstRouted(context);
            i = 1;
        }
        mReadMap = &mThroughMap;
        mInPlace = true;
        RunInPlace(i, context, onlyAudio);
        i = count;
    }
    // Variations without events: once the sub-filters run in place, those the variations leave
    // alone run as without them (asked once a block).
    bool changedTried = !audioOnly || mChannelsCount == 0;
    for (; i < count; ++i)
    {
        // From the second sub-filter on everything reads what the one before wrote.
        if (i == 1 && mChannelsCount > 0 && !mInPlace)
        {
            mReadMap = &mThroughMap;
            mInPlace = true;
        }
        if (!changedTried && mInPlace)
        {
            changedTried = true;
            if (RunChangedInPlace(i, context))
                break;
        }
        if (!PassParked(i, context, onlyAudio) && !PassParkedUnchanged(i, context, audioOnly))
            ProcessSubFilter(i, context);
    }
    mReadMap->SetVisibleCount(mChannelsCount);
    mOutputMap.SetVisibleCount(mChannelsCount);
}

bool CFilterChain::ProcessIfActive(const CProcessContext& context) noexcept
{
    BeginBlockChanges();
    const int n = std::max(context.samplesCount, 0);
    if (GetFiltersCount() == 0)
    {
        if (context.outputs != nullptr)
            for (int j = 0; j < context.outputs->GetCount(); ++j)
                ClearAudioStream(context.outputs->GetItem(j), n);
        return false;
    }
    CEmptyStreams missing(1, n);
    MapOutputsBothWays(context, missing);
    mInPlace = mChannelsCount > 0;
    mDirect = false;

    // Leading sub-filters whose tail has passed skip with silent outputs; from the first that
    // still sounds on, everything runs on its output.
    bool active = false;
    int i = 0;
    while (i < GetFiltersCount() && !active)
    {
        CProcessContext inner = context;
        inner.variations = context.variations != nullptr ? MapSubFilterVariations(i, *context.variations) : nullptr;
        if (mChannelsCount == 0)
        {
            inner.outputs = context.outputs;
        }
        else
        {
            mOutputMap.SetVisibleCount(GetSubFilterOutputsCount(i));
            inner.outputs = &mOutputMap;
        }
        active = GetFilterItem(i).ProcessIfActive(inner);
        mOutputMap.SetVisibleCount(mChannelsCount);
        if (inner.variations != nullptr)
            ReleaseSubFilterVariations();
        if (i == 0)
            for (int j = GetPassThroughStart(0); j < mOutputMap.GetCount(); ++j)
                ClearAudioStream(mOutputMap.GetItem(j), n);
        ++i;
    }
    const bool onlyAudio = CFilterBypassManager::CarriesOnlyAudio(context);
    for (; i < GetFiltersCount(); ++i)
        if (!PassParked(i, context, onlyAudio))
            ProcessSubFilter(i, context);
    mInputMap.SetVisibleCount(mChannelsCount);
    mOutputMap.SetVisibleCount(mChannelsCount);
    return active;
}

} // namespace Velmor::Audio::DSP
