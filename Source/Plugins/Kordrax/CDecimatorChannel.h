#pragma once

#include "Plugins/Kordrax/COversamplingStage.h"
#include "Velmor/Core/Storage/TCircularBuffer.h"

namespace PluginsFilters
{

/** Sample-rate reduction of one channel by 2^N (N from 0 to 8): a cascade of halvings that keeps
    one sample in two per stage on the way down and repeats it on the way up, or, with
    anti-aliasing, low-passes before each decimation and interpolates after each expansion with
    the halfband pair of an oversampling stage. Built and reset off the audio thread; Process,
    SetStageCount and SetAntiAlias allocate nothing. */
class CDecimatorChannel
{
public:
    static constexpr int kMaxStages = 8;

    CDecimatorChannel();
    CDecimatorChannel(const CDecimatorChannel& other) = default;
    CDecimatorChannel& operator=(const CDecimatorChannel& other) = default;

    /** Clears every filter, ring position and counter, so no earlier value is read again. */
    void Reset();
    /** The same within the rings' current sizes: allocates nothing. */
    void Clear() noexcept;
    /** Stages that leave use get their counters cleared; the rest keep their state. */
    void SetStageCount(int count) noexcept;
    /** Level 0 is plain sample-and-hold; levels 1 to 6 design the filters at that order (gentle
        family), keeping their states. */
    void SetAntiAlias(int level) noexcept;

    /** [audio thread] One sample, in place. */
    void Process(double& x) noexcept;

    int GetStageCount() const noexcept { return mStageCount; }
    bool HasAntiAlias() const noexcept { return mAntiAlias; }
    /** Stage k halves the rate of stage k − 1; stage 0 works at the channel's rate. */
    const COversamplingStage& GetStage(int k) const noexcept { return mStages[k]; }

private:
    void Emit(int stage, double value) noexcept;

    int mStageCount = 0;
    bool mAntiAlias = false;
    COversamplingStage mStages[kMaxStages];
    Velmor::Core::TCircularBuffer<double> mInputRings[kMaxStages];
    /** Ring k holds what stage k delivers to the rate above it, 256 / 2^k values. */
    Velmor::Core::TCircularBuffer<double> mOutputRings[kMaxStages];
    int mPhases[kMaxStages] = {};
    int mAvailable[kMaxStages] = {};
};

} // namespace PluginsFilters
