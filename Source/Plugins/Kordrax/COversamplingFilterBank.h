#pragma once

#include "Plugins/Kordrax/COversamplingStage.h"
#include "Velmor/Core/Storage/Array.h"

namespace PluginsFilters
{

/** Stages of oversampling by 2 that run one sample at a time by recursion: stage count − 1 works
    at the base rate, stage 0 at the highest. Every stage up to the capacity given at construction
    stays constructed, so changing the count on the audio thread allocates nothing and a
    stage that comes back keeps its design and state. No lock. */
class COversamplingFilterBank
{
public:
    /** The order of the stages' filters the bank runs fastest. */
    static constexpr int kCoreOrder = 3;

    COversamplingFilterBank(int channels, int maxStages);

    /** [not audio] count stages (growing beyond the capacity constructs more), each Setup
        with order 6 and channels. */
    void Setup(int channels, int stagesCount);
    /** Changes the count only; within the capacity nothing is built, destroyed or cleared. */
    void SetStageCount(int count) noexcept;

    int GetStageCount() const noexcept { return mStages.GetCount(); }
    int GetCapacity() const noexcept { return mStages.GetCapacity(); }
    COversamplingStage& GetStage(int index) noexcept { return mStages[index]; }

    /** [audio thread] x of channel through the first depth stages: up-sampled, inner applied
        to every sample at the highest rate, then decimated. Depth 0 applies inner to x alone. */
    template <class Inner>
    [[gnu::always_inline]] void Process(double& x, int channel, int depth, Inner&& inner) noexcept
    {
        if (depth <= 0)
        {
            inner(x);
            return;
        }
        // The order the core designs, fixed at compile time; other designs take one call a filter.
        if (depth <= 2 && AllPairOrdersAre<kCoreOrder>(channel, depth))
        {
            ProcessFixed<kCoreOrder>(x, channel, depth, inner);
            return;
        }
        ProcessAnyOrder(x, channel, depth, inner);
    }

    /** The same filtering without an inner operation: the dry path that stays aligned with a wet
        path run through a bank of the same design. */
    void ProcessDry(double& x, int channel, int depth) noexcept
    {
        Process(x, channel, depth, [](double&) noexcept {});
    }

private:
    /** Whether both filters of the first depth stages run pairs of order N on channel, the
        interpolators at their gain of 1. */
    template <int N>
    bool AllPairOrdersAre(int channel, int depth) noexcept
    {
        for (int s = 0; s < depth; ++s)
        {
            COversamplingStage& stage = mStages[s];
            if (stage.up.GetOutputGain() != 1.0 || stage.up.PairOrder(stage.up.GetChannelState(channel)) != N ||
                stage.down.PairOrder(stage.down.GetChannelState(channel)) != N)
                return false;
        }
        return true;
    }

    /** Depth 1 or 2 with every filter of order N. */
    template <int N, class Inner>
    [[gnu::always_inline]] void ProcessFixed(double& x, int channel, int depth, Inner& inner) noexcept
    {
        COversamplingStage& stage = mStages[depth - 1];
        CPolyphaseHalfbandFilter::ChannelState& upState = stage.up.GetChannelState(channel);
        CPolyphaseHalfbandFilter::ChannelState& downState = stage.down.GetChannelState(channel);
        double s0;
        double s1;
        stage.up.InterpolateFixed<N, true>(upState, x, s0, s1);
        if (depth == 1)
        {
            inner(s0);
            inner(s1);
        }
        else
        {
            COversamplingStage& top = mStages[0];
            CPolyphaseHalfbandFilter::ChannelState& topUp = top.up.GetChannelState(channel);
            CPolyphaseHalfbandFilter::ChannelState& topDown = top.down.GetChannelState(channel);
            double t0;
            double t1;
            top.up.InterpolateFixed<N, true>(topUp, s0, t0, t1);
            inner(t0);
            inner(t1);
            s0 = top.down.DecimateFixed<N>(topDown, t0, t1);
            top.up.InterpolateFixed<N, true>(topUp, s1, t0, t1);
            inner(t0);
            inner(t1);
            s1 = top.down.DecimateFixed<N>(topDown, t0, t1);
        }
        x = stage.down.DecimateFixed<N>(downState, s0, s1);
    }

    /** Any depth and design, one stage a call. */
    template <class Inner>
    void ProcessAnyOrder(double& x, int channel, int depth, Inner& inner) noexcept
    {
        if (depth <= 0)
        {
            inner(x);
            return;
        }
        COversamplingStage& stage = mStages[depth - 1];
        CPolyphaseHalfbandFilter::ChannelState& upState = stage.up.GetChannelState(channel);
        CPolyphaseHalfbandFilter::ChannelState& downState = stage.down.GetChannelState(channel);
        double s0;
        double s1;
        stage.up.Interpolate(upState, x, s0, s1);
        ProcessAnyOrder(s0, channel, depth - 1, inner);
        ProcessAnyOrder(s1, channel, depth - 1, inner);
        x = stage.down.Decimate(downState, s0, s1);
    }

    Velmor::Core::Array<COversamplingStage> mStages{false};
};

} // namespace PluginsFilters
