#pragma once

#include "Velmor/Audio/DSP/FilterInfo/CParamsValues.h"
#include "Velmor/Audio/DSP/Setup/CProcessInfo.h"
#include "Velmor/Audio/DSP/Filters/PeakEnvelopeProc.h"
#include "Velmor/Audio/DSP/TFrameModule.h"
#include "Velmor/Audio/DSP/TRamp.h"
#include "Velmor/Audio/DSP/Filters/Detail/CachedFromdB.h"

namespace Velmor::Audio::DSP::Filters
{

/** Keeps every output sample within ±1.0 without look-ahead or latency: an instantaneous-attack
    peak follower that releases over "Decay Time", a gain of 1 / peak above the knee and a
    quadratic soft knee of "Knee" dB below it. Reports its gain reduction as "Attenuation" (dB),
    a public or private output by construction; the model side reads it without a lock. */
class CBrickwallLimiter final : public TFrameModule<double>
{
public:
    struct CConfig
    {
        int channelsCount = 1;
        bool privateAttenuation = true;
    };

    explicit CBrickwallLimiter(const CConfig& config);
    CBrickwallLimiter(const CBrickwallLimiter& other) = default;

    IFilter* Clone() const override { return new CBrickwallLimiter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return mProcessInfo; }
    const Containers::IConstValueVector<double>& GetOutputParamsValues() const override;
    const Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;

    double GetGain() const noexcept { return mGain; }

protected:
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
    /** [audio thread] After BeginBlock: the block passed unchanged with the follower stepped,
        when the follower never rises above the knee; false, touching nothing, otherwise. */
    bool PassBelowKnee(const CProcessContext& context) noexcept;
    /** [audio thread] Before BeginBlock: one channel on one vector both ways, passed as above
        without the frame processor's set-up; false, touching nothing but the stream's flags,
        when the block is of another kind or rises above the knee. */
    bool PassInPlace(const CProcessContext& context) noexcept;
    /** Steps follower over n samples; true when it never rose above the knee. */
    bool StaysBelowKnee(const float* data, std::ptrdiff_t stride, int n,
                        PeakEnvelopeProc::SChannel& follower) const noexcept;

    static constexpr int kMaxPassChannels = 8;

    // Shared by every module built alike (SharedProcessInfo).
    const CProcessInfo& mProcessInfo;
    enum ERampIndex
    {
        kDecay,
        kKneeStart
    };
    /** The decay length in samples and the knee start as a linear level. */
    TRamp<double, 2, GeometricAt(kKneeStart)> mRamp;
    /** The geometric increment's factor, taken again only for new bits. */
    Detail::CCachedFromdB mIncrementGain;
    PeakEnvelopeProc mFollower;
    double mLawKneeStart = 1.0;
    double mGain = 1.0;
    CParamsValues mValues{1};
};

} // namespace Velmor::Audio::DSP::Filters
