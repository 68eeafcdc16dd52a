#pragma once

#include "Velmor/Audio/DSP/CAggregateFilter.h"
#include "Velmor/Audio/DSP/Streams/CDynamicAudioStream.h"
#include "Velmor/Audio/DSP/Streams/CEmptyStreams.h"
#include "Velmor/Containers/TVectorMapper.h"

#include <cstdint>
#include <vector>

namespace Velmor::Audio::DSP
{

/** Runs its sub-filters one after the other on one set of channels: each reads what the one
    before wrote, in place from the second on. Channels that exist neither in the chain's inputs
    nor its outputs (a side chain feeding a later sub-filter) live in intermediate streams;
    channels a sub-filter does not produce pass through. Latency and tail are sums. While the
    input is silent, leading sub-filters whose tail has passed are skipped. Routing points
    stream maps at the caller's streams, kept while the caller hands the same ones, and copies
    only pass-through channels; which sub-filters are parked is kept until one of their
    managers parks or leaves the parked state. Buffers are sized by Init, so blocks up to its
    maximum allocate nothing. Init and Clone never run during processing; no lock. */
class CFilterChain : public CAggregateFilter
{
public:
    explicit CFilterChain(int reservedCount);
    IFilter* Clone() const override;

    void Init(const CProcessSetup& setup, double sampleRate) override;
    /** What can still sound: the sum of the audible tails of the sub-filters that are not
        switched off; -1 as soon as one of them is endless. */
    int GetTailSize() const override;
    /** Bypassed sub-filters count too: their managers delay the dry signal as much. */
    int GetLatency() const override;
    void Process(const CProcessContext& context) noexcept override;
    /** True when some sub-filter still sounded. */
    bool ProcessIfActive(const CProcessContext& context) noexcept override;

    /** The leading channels sub-filter index produces; the rest pass through. Default: its
        outputs, at most the chain's output channels. */
    virtual int GetSubFilterChannelsCount(int index) const;
    int GetChannelsCount() const noexcept { return mChannelsCount; }
    int GetIntermediateStreamsCount() const noexcept { return mIntermediateStreams.GetCount(); }

protected:
    /** Copies the sub-filters (cloned), the intermediate streams and the layout. */
    CFilterChain(const CFilterChain& other);

private:
    using CStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;
    using IStreams = Containers::IVector<IAudioStream>;
    using CStreamMap = Containers::TVectorMapper<IAudioStream>;

    /** ProcessIfActive's routing: sizes and clears the intermediate streams and points both maps
        at the block's outputs; drops the routing Process keeps. */
    void MapOutputsBothWays(const CProcessContext& context, IStreams& missing) noexcept;
    void MapSide(CStreamMap& map, IStreams* streams, int count, IStreams& missing) noexcept;
    /** Process's maps: kept from the last block while the caller's streams are the same ones
        (same vectors, counts and stream objects), rebuilt otherwise. */
    bool IsRoutingKept(const CProcessContext& context) noexcept;
    void Route(const CProcessContext& context, IStreams& missing) noexcept;
    /** Process's block when the routing is not kept: routes, then runs it. */
    void Reroute(const CProcessContext& context) noexcept;
    /** Process's block without sub-filters. */
    void PassWithoutSubFilters(const CProcessContext& context) noexcept;
    /** Sizes the intermediate streams for the block and clears those the first sub-filter's
        pass-through does not overwrite. */
    void PrepareIntermediateStreams(int n) noexcept;
    /** Process's loop over the sub-filters on the routed maps. */
    void RunRouted(const CProcessContext& context) noexcept;
    /** Runs sub-filters first on, in place, on a block without variations: on the caller's
        streams when direct, else on the output map (and the through map for a sub-filter with
        fewer outputs than inputs). */
    void RunInPlace(int first, const CProcessContext& context, bool onlyAudio) noexcept;
    /** After the running sub-filters from first on: the parked ones count the block, or run it
        in place when they left the parked state during it. */
    void PassParkedInPlace(int first, const CProcessContext& context) noexcept;
    /** A block with variations but no events, run in place from sub-filter first on: the
        sub-filters the variations leave alone (LeavesSubFilterAlone) run as in a block without
        them, through the parking lists as RunInPlace runs them, the others through
        ProcessSubFilter in their place. False, with nothing run, when the block's flags were not
        read once for all or a parked sub-filter takes them: the caller then walks every
        sub-filter. */
    bool RunChangedInPlace(int first, const CProcessContext& context) noexcept;
    /** Runs sub-filter index with Process on the maps, then passes its unproduced channels on.
        The caller has already let a parked item pass (PassParked). */
    void ProcessSubFilter(int index, const CProcessContext& context) noexcept;
    /** RunRouted's first sub-filter on a block without variations, not in place. */
    void RunFirstRouted(const CProcessContext& context) noexcept;
    /** Copies read's channels, index from and up (those a sub-filter did not produce), to the
        output map, both maps showing every channel again. */
    void PassThrough(int from, CStreamMap& read, int n) noexcept;
    int GetSubFilterInputsCount(int index) const noexcept;
    int GetSubFilterOutputsCount(int index) const noexcept;
    /** The first channel sub-filter index passes through, as taken at Init. */
    int GetPassThroughStart(int index) const noexcept;

    /** Each sub-filter's input and output counts, taken at Init (they change only there). */
    struct SChannelCounts
    {
        int inputs = 0;
        int outputs = 0;
        /** GetSubFilterChannelsCount, never negative: where the pass-through channels start. */
        int produced = 0;
        /** The item's manager, here so that a parked one is found without visiting the item. */
        CFilterBypassManager* manager = nullptr;
        /** The item's filter: the chain calls it, or its manager, without visiting the item. */
        IFilter* filter = nullptr;
        /** The filter's module base, null when it has none: called directly. */
        CBaseCoreDSPFilter* module = nullptr;
    };

    /** RunInPlace's call of one table entry in its usual loops: straight to the module while
        its manager runs it in line (inLine, from SParking) and it has no latency, else through
        the item. Inline, so each loop holds the call itself. */
    [[gnu::always_inline]] static void RunEntry(const SChannelCounts& counts, CBaseCoreDSPFilter* inLine,
                                                const CProcessContext& context) noexcept
    {
        if (inLine != nullptr && inLine->GetLatency() <= 0)
            inLine->Process(context);
        else
            CFilterItem::Run(counts.filter, counts.module, counts.manager, context, true);
    }
    /** RunInPlace's call of one sub-filter outside its usual loops (a block with events, one
        that left the parked state). */
    void RunOneInPlace(const SChannelCounts& counts, const CProcessContext& context) noexcept;
    /** The maps show what a sub-filter of these counts reads and writes; inner reads them. */
    void ShowMapsFor(const SChannelCounts& counts, CProcessContext& inner) noexcept
    {
        mOutputMap.SetVisibleCount(counts.outputs);
        if (counts.inputs == counts.outputs)
        {
            inner.inputs = &mOutputMap;
        }
        else
        {
            mThroughMap.SetVisibleCount(counts.inputs);
            inner.inputs = &mThroughMap;
        }
    }

    /** Brings mParking up to date with the managers (after Init only). In line: asked at least
        once a block, and the count rarely moves. */
    void RefreshParking() const noexcept
    {
        if (!mParking.known || mParking.seen != mParkingChanges)
            RebuildParking();
    }
    void RebuildParking() const noexcept;
    /** Tells every sub-filter's manager to raise mParkingChanges; Init and the copy. */
    void WatchParking() noexcept;

    /** A switched-off sub-filter whose decay has ended only counts the block: true when item
        index's manager is parked and took it. onlyAudio: the block's
        CFilterBypassManager::CarriesOnlyAudio; only blocks run in place may pass. */
    bool PassParked(int index, const CProcessContext& context, bool onlyAudio) noexcept
    {
        if (!onlyAudio || !mInPlace || static_cast<std::size_t>(index) >= mSubFilterCounts.size())
            return false;
        CFilterBypassManager* manager = mSubFilterCounts[static_cast<std::size_t>(index)].manager;
        if (manager == nullptr || !manager->IsParked())
            return false;
        manager->AddParkedBlock(context.samplesCount);
        return true;
    }

    /** PassParked for a block with variations: a parked sub-filter they leave alone
        (LeavesSubFilterAlone) only counts the block, as it would without them. audioOnly: the
        block carries nothing but audio and values (no events). */
    bool PassParkedUnchanged(int index, const CProcessContext& context, bool audioOnly) noexcept
    {
        if (!audioOnly || !mInPlace || context.variations == nullptr ||
            static_cast<std::size_t>(index) >= mSubFilterCounts.size())
            return false;
        CFilterBypassManager* manager = mSubFilterCounts[static_cast<std::size_t>(index)].manager;
        if (manager == nullptr || !manager->IsParked() || !LeavesSubFilterAlone(index, *context.variations))
            return false;
        manager->AddParkedBlock(context.samplesCount);
        return true;
    }
    /** CFilterBypassManager::CarriesOnlyAudio but for the variations. */
    static bool CarriesOnlyAudioAndValues(const CProcessContext& context) noexcept
    {
        CProcessContext audio = context;
        audio.variations = nullptr;
        return CFilterBypassManager::CarriesOnlyAudio(audio);
    }

    std::vector<SChannelCounts> mSubFilterCounts;
    /** Raised by the sub-filters' managers whenever one parks or leaves the parked state. */
    std::uint64_t mParkingChanges = 0;
    /** The managers' parking clock: the samples of every block that passed all the parked
        sub-filters by while none parked or left the parked state. */
    std::int64_t mParkedClock = 0;
    /** Which sub-filters were parked when mParkingChanges was seen: the others in order, the
        parked ones in order, the sum of their latencies and which running ones the tail asks.
        Sized at Init; refreshed, without allocating, once the count moves, by Process,
        GetTailSize or GetLatency (hence mutable: the owner serialises every call, as for the
        rest of the chain). */
    struct SParking
    {
        bool known = false;
        std::uint64_t seen = 0;
        std::int64_t parkedLatency = 0;
        /** Items without a filter, which do nothing, are left out. */
        std::vector<const SChannelCounts*> running;
        /** Beside running: the module base a block is handed to straight while its manager
            runs it in line (CFilterBypassManager::RunsInLine) and its latency is none; else
            null. */
        std::vector<CBaseCoreDSPFilter*> inLine;
        std::vector<int> parked;
        std::vector<CFilterBypassManager*> parkedManagers;
        /** Running sub-filters whose audible tail is not 0 for good. */
        std::vector<const SChannelCounts*> tailAsked;
        std::size_t runningCount = 0;
        std::size_t parkedCount = 0;
        std::size_t tailAskedCount = 0;
    };
    mutable SParking mParking;
    CStreams mIntermediateStreams;
    CStreamMap mInputMap;
    CStreamMap mOutputMap;
    /** The output side again, as what the sub-filters after the first read. */
    CStreamMap mThroughMap;
    /** What sub-filters read: mInputMap, or mThroughMap from the second on. */
    CStreamMap* mReadMap = &mInputMap;
    /** What Process's maps were built for; valid only while no entry names a per-block
        stand-in for a missing stream. */
    struct SRouting
    {
        bool valid = false;
        IStreams* inputs = nullptr;
        IStreams* outputs = nullptr;
        int inputsCount = 0;
        int outputsCount = 0;
        /** The leading caller's streams the maps name, kept in mRoutedStreams. */
        int mappedInputs = 0;
        int mappedOutputs = 0;
        /** The input and output maps name the same streams. */
        bool inPlace = false;
        /** Intermediate streams [overwrittenFrom, overwrittenTo) are wholly written by the first
            sub-filter's pass-through from a caller's stream: no need to clear them first. */
        int overwrittenFrom = 0;
        int overwrittenTo = 0;
    };
    SRouting mRouting;
    /** The caller's streams the maps name, inputs then outputs, as Route found them: sized at
        Init, compared against the caller's every block. */
    std::vector<IAudioStream*> mRoutedStreams;
    int mChannelsCount = 0;
    /** Both maps name the same streams, so passing channels through has nothing to copy. */
    bool mInPlace = false;
    /** The chain's inputs, outputs and every sub-filter's inputs have mChannelsCount channels,
        and each sub-filter gives that many outputs or none (a sink: a meter, an analyzer), with
        no intermediate streams: a block run in place on that many needs no maps. */
    bool mUniform = false;
    /** What a sink writes to when run direct: no streams, as the output map it would see. */
    CEmptyStreams mNoOutputs{0, 0};
    /** This block's sub-filters run on the caller's streams instead of the maps. */
    bool mDirect = false;
    int mInputsCount = 0;
    int mOutputsCount = 0;
};

} // namespace Velmor::Audio::DSP
