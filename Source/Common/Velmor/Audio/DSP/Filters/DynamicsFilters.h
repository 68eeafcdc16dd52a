#pragma once

#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Filters/PeakEnvelopeProc.h"
#include "Velmor/Audio/DSP/TFrameModule.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Audio/DSP/Filters/Detail/CachedFromdB.h"

#include <cstdint>

namespace Velmor::Audio::DSP::Filters
{

/** What the gate and the compressor share: a peak follower on every channel of the frame, one
    hard-kneed gain law driven by the loudest envelope, that gain applied to every channel, and
    the gain in dB published as the private output "GR". They differ in their parameter tables
    and in which side of the threshold the law acts on. Detection runs over all channels that
    reach the module. The model side reads the gain without a lock. */
class CPeakDynamicsFilter : public TFrameModule<double>
{
public:
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override { return mValues; }

    double GetGain() const noexcept { return mGain; }

protected:
    CPeakDynamicsFilter(int channelsCount, bool gate);
    CPeakDynamicsFilter(const CPeakDynamicsFilter& other) = default;

    void OnInputParamsChange(const Containers::IConstValueVector<double>& values) noexcept override;
    void OnUpdateOutputParams() override;
    void OnInit(const CProcessSetup& setup, double sampleRate) override;
    void OnReset() override;
    void OnProcess(const CProcessContext& context) noexcept override;

private:
    friend class CFrameProcessor<double>;
    void SetParamsIncrements(const Containers::IConstValueVector<double>& increments, int slot) noexcept;
    void StepParams(int slot) noexcept { mRamp.Step(slot); }
    void UpdateControl() noexcept;
    [[gnu::always_inline]] void ProcessFrame(double* frame) noexcept;
    /** [audio thread] After BeginBlock, a one-channel block with the follower and the law in
        registers: the frame loop's reads, steps and control updates in the same order. False,
        touching nothing, for any other layout. */
    bool RunMonoBlock(const CProcessContext& context) noexcept;

    bool mGate;
    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    enum ERampIndex
    {
        kThreshold,
        kRatio,
        kAttack,
        kRelease
    };
    /** The threshold as a linear gain, the ratio, attack and release lengths in samples. */
    TRamp<double, 4, GeometricAt(kThreshold)> mRamp{{1.0, 1.0, 0.0, 0.0}};
    /** The geometric increment's factor, taken again only for new bits. */
    Detail::CCachedFromdB mIncrementGain;
    PeakEnvelopeProc mFollower;
    /** The bits of the attack and release lengths the follower's coefficients were made from. */
    std::uint64_t mDesignedAttack = 0;
    std::uint64_t mDesignedRelease = 0;
    bool mLengthsDesigned = false;
    double mExponent = 1.0;
    double mLawThreshold = 1.0;
    double mGain = 1.0;
    CParamsValues mValues{1};
};

/** "Gate": lowers a level m below the threshold to threshold × (m / threshold)^ratio. */
class CSimpleGate final : public CPeakDynamicsFilter
{
public:
    explicit CSimpleGate(int channelsCount);
    IFilter* Clone() const override { return new CSimpleGate(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
};

/** "Compressor": brings a level m above the threshold to threshold × (m / threshold)^v, v the
    "Ratio" value (the inverse of the ratio; 0 is "oo:1"). */
class CSimpleCompressor final : public CPeakDynamicsFilter
{
public:
    explicit CSimpleCompressor(int channelsCount);
    IFilter* Clone() const override { return new CSimpleCompressor(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
};

} // namespace Velmor::Audio::DSP::Filters
