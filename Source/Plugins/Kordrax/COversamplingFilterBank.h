#pragma once

#include "Plugins/Kordrax/COversamplingStage.h"
#include "Velmor/Core/Array.h"

namespace PluginsFilters
{

/** Stages of oversampling by 2 that run one sample at a time by recursion: stage count − 1 works
    at the base rate, stage 0 at the highest. Every stage up to the capacity given at construction
    stays constructed, so changing the count on the audio thread allocates nothing and a
    stage that comes back keeps its design and state. No lock. */
class COversamplingFilterBank
{
public:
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
    void Process(double& x, int channel, int depth, Inner&& inner) noexcept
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
        if (depth == 1)
        {
            // The highest rate, without a call of its own.
            inner(s0);
            inner(s1);
        }
        else if (depth == 2)
        {
            // The top stage in line for both samples: the recursive call would not be inlined.
            COversamplingStage& top = mStages[0];
            CPolyphaseHalfbandFilter::ChannelState& topUp = top.up.GetChannelState(channel);
            CPolyphaseHalfbandFilter::ChannelState& topDown = top.down.GetChannelState(channel);
            for (double* s : {&s0, &s1})
            {
                double t0;
                double t1;
                top.up.Interpolate(topUp, *s, t0, t1);
                inner(t0);
                inner(t1);
                *s = top.down.Decimate(topDown, t0, t1);
            }
        }
        else
        {
            Process(s0, channel, depth - 1, inner);
            Process(s1, channel, depth - 1, inner);
        }
        x = stage.down.Decimate(downState, s0, s1);
    }

    /** The same filtering without an inner operation: the dry path that stays aligned with a wet
        path run through a bank of the same design. */
    void ProcessDry(double& x, int channel, int depth) noexcept
    {
        Process(x, channel, depth, [](double&) noexcept {});
    }

private:
    Velmor::Core::Array<COversamplingStage> mStages{false};
};

} // namespace PluginsFilters
