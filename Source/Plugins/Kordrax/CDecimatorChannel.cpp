/*
 * Runs one channel sample by sample through a cascade of rate halvings and plays the reduced
 * signal back at the original rate. Process carries a sample down until it meets a stage that
 * still waits for the second half of its pair; when the last stage completes, Emit fills the
 * output rings stage by stage up to ring 0, from which each call takes one waiting value. Rings,
 * phases and available counts carry the state from call to call.
 */
#include "Plugins/Kordrax/CDecimatorChannel.h"

#include <algorithm>

namespace PluginsFilters
{

CDecimatorChannel::CDecimatorChannel()
{
    Reset();
}

void CDecimatorChannel::Reset()
{
    // An input ring needs just the current pair. Output ring k must take a whole burst with all 8
    // stages on: 256 values for ring 0, 128 for ring 1, down to 2 for ring 7.
    for (int k = 0; k < kMaxStages; ++k)
    {
        (void)mInputRings[k].SetSize(2);
        (void)mOutputRings[k].SetSize(256 >> k);
    }
    Clear();
}

void CDecimatorChannel::Clear() noexcept
{
    for (int k = 0; k < kMaxStages; ++k)
    {
        mStages[k].Reset();
        for (Velmor::Core::TCircularBuffer<double>* ring : {&mInputRings[k], &mOutputRings[k]})
        {
            std::fill_n(ring->GetData(), ring->GetCount(), 0.0);
            ring->SetPosition(0);
        }
        mPhases[k] = 0;
        mAvailable[k] = 0;
    }
}

void CDecimatorChannel::SetStageCount(int count) noexcept
{
    count = std::clamp(count, 0, kMaxStages);
    for (int k = count; k < mStageCount; ++k)
    {
        mPhases[k] = 0;
        mAvailable[k] = 0;
    }
    mStageCount = count;
}

void CDecimatorChannel::SetAntiAlias(int level) noexcept
{
    mAntiAlias = level > 0;
    if (!mAntiAlias)
        return;
    const int order = std::min(level, CPolyphaseHalfbandFilter::kMaxOrder);
    for (COversamplingStage& stage : mStages)
    {
        stage.up.Design(order, false);
        stage.down.Design(order, false);
    }
}

void CDecimatorChannel::Emit(int stage, double value) noexcept
{
    double pair[2] = {value, value};
    if (mAntiAlias)
    {
        CPolyphaseHalfbandFilter::ChannelState& state = mStages[stage].up.GetChannelState(0);
        mStages[stage].up.Interpolate(state, value, pair[0], pair[1]);
    }
    Velmor::Core::TCircularBuffer<double>& ring = mOutputRings[stage];
    for (double v : pair)
    {
        ring.SetPosition(ring.GetPosition() + 1);
        ring[0] = v;
    }
    mAvailable[stage] += 2;
}

void CDecimatorChannel::Process(double& x) noexcept
{
    if (mStageCount == 0)
        return;
    double v = x;
    for (int k = 0; k < mStageCount; ++k)
    {
        Velmor::Core::TCircularBuffer<double>& ring = mInputRings[k];
        ring.SetPosition(ring.GetPosition() + 1);
        ring[0] = v;
        if (++mPhases[k] != 2)
            break;
        mPhases[k] = 0;
        if (mAntiAlias)
        {
            CPolyphaseHalfbandFilter& down = mStages[k].down;
            CPolyphaseHalfbandFilter::ChannelState& state = down.GetChannelState(0);
            v = down.Decimate(state, ring[-1], ring[0]);
        }
        else
        {
            v = ring[0];
        }
        if (k == mStageCount - 1)
        {
            // Once in 2^N samples: the whole way back up.
            Emit(k, v);
            for (int j = k - 1; j >= 0; --j)
            {
                Velmor::Core::TCircularBuffer<double>& source = mOutputRings[j + 1];
                while (mAvailable[j + 1] > 0)
                {
                    // The oldest waiting value goes first: with 2 available the index is -1, with
                    // 1 it is 0, the newest.
                    const double w = source[1 - mAvailable[j + 1]];
                    --mAvailable[j + 1];
                    Emit(j, w);
                }
            }
        }
    }
    // Until the first burst x passes unchanged. With one stage, no anti-aliasing and inputs a, b,
    // c, d the outputs are a, b, b, d.
    if (mAvailable[0] > 0)
    {
        x = mOutputRings[0][1 - mAvailable[0]];
        --mAvailable[0];
    }
}

} // namespace PluginsFilters
